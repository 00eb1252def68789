// FLI/FLC animations held whole in memory: 8-bit frames and a 256-colour palette. The caller owns
// the player record, the file image and a frame buffer of width x height bytes.
#pragma once
#include <cstdint>

struct FlcPlayer {
    const uint8_t* image;
    uint32_t       imageSize;
    int32_t        width, height;
    int32_t        pixelCount;       // width x height
    uint32_t       frameOffset;      // of the current frame in the image
    int32_t        frameIndex;
    int32_t        frameCount;
    int32_t        paletteChanged;
    uint8_t        palette[256][3];  // 6-bit components, 0..63
};

enum {
    FLC_OK          = 0,
    FLC_BAD_MAGIC   = -2,
    FLC_BAD_DEPTH   = -3,
    FLC_BAD_HEADER  = -4,   // header cut short, a size of 0, or more pixels than an int32 counts
    FLC_BAD_FRAME   = -5,   // a frame or chunk does not fit the file, or writes past the frame
};

// Checks the header and makes the first frame current. FLC_OK or an FLC_BAD_ code.
int  FlcOpen(const uint8_t* image, uint32_t imageSize, FlcPlayer* player);
// Decodes the current frame into frame (pitch = width) and the palette; with advance moves to the
// next frame, back to the first after the last. A damaged frame or chunk is decoded up to the
// damage, FLC_BAD_FRAME is returned and playing restarts at the first frame.
int  FlcNextFrame(FlcPlayer* player, uint8_t* frame, int advance);
