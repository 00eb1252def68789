// The run-length sprite drawer on any sprite bytes, at any place against any clip, into a
// buffer with guard rows and columns that must stay untouched.
#include "engine/blend.h"
#include "engine/tiles.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    static bool once = false;
    if (!once) { BlendBuildTables(565); once = true; }
    enum { W = 96, H = 64, G = 4, STRIDE = W + 2 * G };
    static uint16_t buf[STRIDE * (H + 2 * G)];
    static uint16_t pal[256];
    for (int i = 0; i < 256; i++) pal[i] = uint16_t(i * 0x0101);
    for (auto& v : buf) v = 0xABCD;
    int x = int8_t(data[0]) - 16, y = int8_t(data[1]) - 16;
    BlitClip clip{1 + data[2] % W, 1 + data[3] % H, data[4] % H, 1 + data[5] % H};
    // Copy so the drawer's bound is the real end of the bytes.
    std::vector<uint8_t> s(data + 6, data + size);
    SpriteBlit(s.data(), s.data() + s.size(), pal, x, y, buf + G * STRIDE + G, STRIDE * 2, &clip);
    int rowEnd = clip.bottom < clip.bandBottom ? clip.bottom : clip.bandBottom;
    for (int r = 0; r < H + 2 * G; r++)
        for (int c = 0; c < STRIDE; c++) {
            int px = c - G, py = r - G;
            bool inside = px >= 0 && px < clip.right && py >= 0 && py >= clip.bandTop && py < rowEnd;
            if (!inside && buf[r * STRIDE + c] != 0xABCD) abort();
        }
    uint32_t used = 0;
    RleSpriteCheck(s.data(), uint32_t(s.size()), &used);
    if (used > s.size()) abort();
    return 0;
}
