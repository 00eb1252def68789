// Films: the AVI stream operations. The player that shows one full screen as the menu step is
// the front end's (frontend/film.h).
#pragma once
#include <cstdint>

#include "platform/plat_media.h"

// One stream of an opened film.
struct AviStreamRecord {
    int32_t  slot;            // platform media slot, -1 when the stream is not open
    uint32_t lengthMs;
    int32_t  samples;         // frames of the video, samples of the sound
    double   msPerSample;
};

// An opened film: its streams, decoding positions and the picture's destination. The info pages
// keep one of their own; the player's is static.
enum { AVI_PATH_MAX = 1024 };
struct AviPlayer {
    int32_t         opened;
    char            path[AVI_PATH_MAX];   // host path of the file
    AviStreamRecord video;
    AviStreamRecord audio;
    PlatVideoInfo   videoInfo;
    PlatAudioInfo   audioInfo;
    int32_t         lastError;
    // picture
    uint16_t*       out;          // frame surface the decoder writes into (width x height)
    int32_t         outPitch;     // bytes
    uint16_t*       frameBuffer;  // owned surface used when the caller gives none
    int32_t         current;      // frame in out, -1 none
    // sound
    uint32_t        blockBytes;   // 250 ms rounded down to whole samples
    uint8_t*        stage;        // the block being filled
    int64_t         samplesRead;
    uint32_t        produced;     // bytes of the last read
};

int  AviLibInit();
// Film and subtitle names: relative, no drive, no ".." component. 1 when safe.
int  AviNameIsSafe(const char* name);
// The stream operations, used by the film player and the info pages' looping films. Codes: 0
// success.
enum { AVIERR_OK = 0, AVIERR_FILEOPEN = -1, AVIERR_NODATA = -2, AVIERR_BADNAME = -3, AVIERR_MEMORY = -4,
       AVIERR_DECODE = -5 };
int  AviOpen(AviPlayer* p, const char* gameName);        // clears the record; the name may be under any root
int  AviOpenStream(AviPlayer* p, const char* type, int index);   // "vids" or "auds"
int  AviAudioDecompress(AviPlayer* p);                     // decoders, the frame buffer, the sound block
int  AviVideoDecompress(AviPlayer* p, uint32_t clockMs);  // the frame at the clock into p->out
int  AviVideoReadFrames(AviPlayer* p, int n);              // frames 0..n-1 one after another; n read
int  AviAudioRead(AviPlayer* p, uint32_t timeMs);          // the next block into p->stage
void AviDecodersClose(AviPlayer* p);
void AviClose(AviPlayer* p);
// The frame a clock shows: modulo the length while playing; the last frame from the length on.
int  AviFrameAt(const AviPlayer* p, uint32_t clockMs, int wrap);
// Bytes of the 250 ms sound block of a format, a whole number of samples.
uint32_t AviAudioBlockBytes(int channels, int rate, int bits);
