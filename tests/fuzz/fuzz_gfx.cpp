// A picture block of any bytes, then the clipped blit of what is accepted at a position and
// column window taken from the same bytes, anywhere on and off a 640 x 480 screen.
#include "engine/display.h"
#include "engine/gfximage.h"
#include "engine/tiles.h"
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint16_t screen[640 * 480];
    std::vector<uint8_t> block(data, data + size);
    const GfxImage* g = GfxImageFromBlock(block.empty() ? nullptr : block.data(), uint32_t(size));
    if (!g || size < 12) return 0;
    uint16_t* savedBuffer = gBackBuffer;
    int32_t savedPitch = gBackBufferPitch, sw = gScreenWidth, sh = gScreenHeight;
    gBackBuffer = screen;
    gBackBufferPitch = 1280;
    gScreenWidth = 640;
    gScreenHeight = 480;
    int16_t v[4];
    memcpy(v, data + size - 8, 8);
    ImageDrawClippedX(g, v[0] % 1400 - 700, v[1] % 1000 - 500, v[2] % 1400 - 700, v[3] % 1400 - 700);
    gBackBuffer = savedBuffer;
    gBackBufferPitch = savedPitch;
    gScreenWidth = sw;
    gScreenHeight = sh;
    return 0;
}
