// Writers of the demo films, the FLC animation and the music tracks; the tests build their
// fixtures with them.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/databuild.h"

struct DbFilmSpec {
    const char* title;
    int width, height;
    int fps;
    int frames;
    int keyEvery;          // a key frame every that many frames
    int audioRate;         // 0: no sound
    int audioBits;         // 8 or 16
    int audioChannels;
    int seed;              // picks shapes and tone
};

DbBytes DbWavFile(int rate, int bits, int channels, const DbBytes& pcm);
DbBytes DbFilmPcm(const DbFilmSpec& s, int samples);
void    DbFilmPicture(const DbFilmSpec& s, int frame, std::vector<uint8_t>& pixels);
void    DbFilmPalette(int seed, uint8_t pal[256][3]);
DbBytes DbRle8Frame(const std::vector<uint8_t>& cur, const std::vector<uint8_t>* prev, int w, int h);
DbBytes DbAviFile(const DbFilmSpec& s);

DbBytes DbFlcChunk(int type, const DbBytes& body);
DbBytes DbFlcFrame(const std::vector<DbBytes>& chunks);
DbBytes DbFlcFile(int width, int height, const std::vector<DbBytes>& frames, bool fli);
DbBytes DbFlcPalette(int type, const uint8_t pal[256][3]);
DbBytes DbFlcByteRun(const std::vector<uint8_t>& px, int w, int h);
DbBytes DbFlcByteDelta(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur, int w, int h);
DbBytes DbFlcWordDelta(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur, int w, int h);
DbBytes DbFlcRaw(const std::vector<uint8_t>& px);
DbBytes DbBlueFlc();

DbBytes DbUtf16Text(const char* text);
