// The font reader on any bytes; an accepted font then draws a text made of the same bytes
// into a small target and into a picture, and lays out a character map from them.
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/fonts.h"
#include "engine/tiles.h"
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = false;
    if (!once) { BlendBuildTables(565); once = true; }
    uint8_t* copy = static_cast<uint8_t*>(MemAllocZeroed(size ? size : 1, 1));
    if (size) memcpy(copy, data, size);
    int slot = size ? data[size - 1] % FONT_SLOTS : 1;
    if (FontParse(copy, uint32_t(size), slot) == 0) {
        char16_t text[64] = {};
        size_t n = size / 2 < 63 ? size / 2 : 63;
        for (size_t i = 0; i < n; i++) text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
        FontLayoutBuild(text, int(n));
        for (int i = 0; i < FONT_IDENTITY; i++) gFontIdentityMap[i] = i;
        FontSelect(slot);
        static uint16_t target[80 * 40];
        gTextTarget = TextTarget{target, 160, 40};
        gClipTop = 0;
        gClipBottom = 40;
        TextDraw(int(data[0] % 100) - 50, int(data[size > 1 ? 1 : 0] % 60) - 20, text, 0xFFFF);
        static uint16_t image[2 + 20 * 12];
        image[0] = 20;
        image[1] = 12;
        for (size_t i = 0; i < n; i++) GlyphDrawToImage(image, int(i) - 5, int(i % 9) - 4, text[i], 0x1234);
        FontTextWidthN(text, 70);
        gTextTarget = TextTarget{};
    }
    FontsFree();
    return 0;
}
