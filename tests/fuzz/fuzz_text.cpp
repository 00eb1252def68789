// UTF-16 text with the menus' markup, measured, fitted and drawn in a box taken from the
// bytes, in every alignment, with a small font bound to all the menu records.
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Builds a font three rows high, binds it to the menu records, then measures, draws and fits text
// from the input on a private 320 by 200 screen. The first eight bytes are four signed values for
// the box, limits and flags; the text follows. The buffer, pitch and screen size are saved and put
// back, and the font records are cleared before the fonts are freed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint16_t screen[320 * 200];
    static bool once = false;
    if (!once) {
        BlendBuildTables(565);
        PixSetFormat(565);
        once = true;
    }
    if (size < 8) return 0;
    // Height 3: glyphs of widths 1..6.
    uint8_t font[1 + 6 + 3 * 21];
    size_t at = 0;
    font[at++] = 3;
    // Each glyph is a width byte and three rows of that many bytes, so the six take 6 + 3 * 21 =
    // 69 bytes after the height.
    for (int w = 1; w <= 6; w++) {
        font[at++] = uint8_t(w);
        for (int i = 0; i < 3 * w; i++) font[at++] = uint8_t((i * 7) % 32);
    }
    uint8_t* copy = static_cast<uint8_t*>(MemAllocZeroed(at, 1));
    memcpy(copy, font, at);
    if (FontParse(copy, uint32_t(at), 2) != 0) return 0;
    static const uint8_t lay[] = {0xFF, 0xFE, 'a', 0, 'b', 0, ' ', 0, 'S', 0, '$', 0, '&', 0};
    GlyphIndexMapBuild(lay, sizeof lay);
    for (int r = 0; r < MENU_FONTS; r++) MenuFontBind(r, 2);
    uint16_t* savedBuffer = gBackBuffer;
    int32_t savedPitch = gBackBufferPitch, sw = gScreenWidth, sh = gScreenHeight;
    gBackBuffer = screen;
    // The pitch is in bytes: 320 pixels of two bytes.
    gBackBufferPitch = 640;
    gScreenWidth = 320;
    gScreenHeight = 200;
    gClipTop = 0;
    gClipBottom = 200;
    gTextIconSpriteBase = -1;
    char16_t text[256] = {};
    // At most 255 characters, so the last zero stays as the terminator.
    size_t n = (size - 8) / 2 < 255 ? (size - 8) / 2 : 255;
    for (size_t i = 0; i < n; i++) text[i] = char16_t(data[8 + 2 * i] | data[9 + 2 * i] << 8);
    int16_t v[4];
    memcpy(v, data, 8);
    MenuRect box = {v[0] % 400 - 40, v[1] % 260 - 30, 0, 0};
    // A remainder keeps its sign, so v[2] of -10 puts right ten pixels left of left.
    box.right = box.left + v[2] % 360;
    box.bottom = box.top + 50;
    for (int align : {0, 8, 16, 24}) {
        int flags = align | ((v[3] & 1) ? TEXT_LITERAL_AMP : 0);
        MenuTextMeasure(v[3] & 3, text, &box, flags);
        MenuTextDraw(v[3] & 3, (v[3] >> 2) & 7, text, &box, flags);
    }
    char16_t out[32];
    int len = 0;
    TextFitPrefix(0, text, out, 32, v[2] % 200);
    TextFitTail(0, text, out, 32, v[2] % 200, v[1] % 300, &len);
    MenuTextWidth(1, text);
    TabNext(&box, v[0]);
    gBackBuffer = savedBuffer;
    gBackBufferPitch = savedPitch;
    gScreenWidth = sw;
    gScreenHeight = sh;
    for (auto& f : gMenuFonts) f = MenuFont{};
    FontsFree();
    return 0;
}
