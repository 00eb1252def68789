/*
 * Saves the 16-bit back buffer as a PCX picture under the first unused number. ScreenshotSave
 * picks the name, then PcxWrite has PcxEncode build the whole picture in memory and writes it in
 * one go. gPixelFormat decides how the channels are split, so it must match the pixels at the time
 * of the call. The counter lasts between calls, so the search goes on from the last number tried.
 */
#include "engine/screenshot.h"
#include "engine/display.h"
#include "engine/pixel.h"
#include "platform/plat.h"
#include <cstdio>

static int sShotCounter;

// Channels are scaled by shifting only, so full white becomes 248, 252, 248 in 565 and 248 three
// times in 555.
static void Channels(uint16_t p, uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (gPixelFormat == 555) {
        *r = uint8_t(((p >> 10) & 0x1F) * 8);
        *g = uint8_t(((p & 0x3E0) >> 5) * 8);
    } else {
        *r = uint8_t((p >> 11) * 8);
        *g = uint8_t(((p & 0x7E0) >> 5) * 4);
    }
    *b = uint8_t((p & 0x1F) * 8);
}

static void PutU16(std::vector<uint8_t>* o, int at, int v)
{
    (*o)[at] = uint8_t(v);
    (*o)[at + 1] = uint8_t(v >> 8);
}

void PcxEncode(const uint16_t* pixels, int width, int height, std::vector<uint8_t>* out)
{
    out->assign(128, 0);
    (*out)[0] = 10;
    (*out)[1] = 5;
    (*out)[2] = 1;
    (*out)[3] = 8;
    // PCX stores the last column and row, not the size: 639 for a width of 640.
    PutU16(out, 8, width - 1);
    PutU16(out, 10, height - 1);
    (*out)[65] = 3;
    PutU16(out, 66, width);
    PutU16(out, 68, 1);
    std::vector<uint8_t> plane[3];
    for (auto& p : plane) p.resize(size_t(width));
    for (int y = 0; y < height; y++) {
        const uint16_t* row = pixels + size_t(y) * width;
        for (int x = 0; x < width; x++) Channels(row[x], &plane[0][x], &plane[1][x], &plane[2][x]);
        // No repeated runs: a byte of 0xC0 or more goes out as a run of one.
        for (auto& p : plane)
            for (uint8_t v : p) {
                // The two top bits mark a run count in PCX, so 0xC8 must be written as C1 C8.
                if (v >= 0xC0) out->push_back(0xC1);
                out->push_back(v);
            }
    }
}

int PcxWrite(const uint16_t* pixels, const char* fileName)
{
    std::vector<uint8_t> img;
    PcxEncode(pixels, gScreenWidth, gScreenHeight, &img);
    FILE* f = PlatFileOpen(fileName, "wb");
    if (!f) {
        fprintf(stderr, "screenshot %s: the file cannot be created\n", fileName);
        return -1;
    }
    size_t put = fwrite(img.data(), 1, img.size(), f);
    // Buffered bytes may reach the disk only on closing, so its result counts as part of the
    // write.
    int closed = fclose(f);
    if (put != img.size() || closed != 0) {
        fprintf(stderr, "screenshot %s: writing failed\n", fileName);
        return -1;
    }
    return 0;
}

int ScreenshotSave()
{
    if (!gBackBuffer) return -1;
    char name[32];
    // Earlier runs' pictures are kept: the number goes on to the first free one.
    for (; sShotCounter <= 9999; sShotCounter++) {
        snprintf(name, sizeof name, "shot%04d.pcx", sShotCounter);
        char path[1024];
        if (PlatResolvePath(name, path, sizeof path) != 0) break;
    }
    if (sShotCounter > 9999) {
        fprintf(stderr, "screenshot: shot0000.pcx to shot9999.pcx all exist\n");
        return -1;
    }
    sShotCounter++;
    return PcxWrite(gBackBuffer, name);
}
