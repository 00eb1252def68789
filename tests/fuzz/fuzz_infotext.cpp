// The encyclopaedia's text file on any bytes (after a first byte that picks the objects): the
// section index, then for a few sections the statistics part of a demo unit, building or
// project joined with the section's body, laid out in pages and each page drawn near the
// screen's edges. Nothing reads or writes outside the text, the pages or the screen.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/research.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/infotext.h"
#include "engine/pixel.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include "frontend/info_page.h"
#include "tools/databuild.h"

namespace {

uint16_t sScreen[640 * 480];

// The demo definitions, and a small font of glyph widths 1..6 bound to every menu record.
void Setup() {
    BlendBuildTables(565);
    PixSetFormat(565);
    gDefsQuiet = 1;
    DbBytes initCfg, langCfg;
    DbDefsText(&initCfg, &langCfg);
    if (DefsLoadImages(initCfg.data(), initCfg.size(), langCfg.data(), langCfg.size()) != 0) __builtin_trap();
    uint8_t font[1 + 6 + 3 * 21];
    size_t at = 0;
    font[at++] = 3;
    for (int w = 1; w <= 6; w++) {
        font[at++] = uint8_t(w);
        for (int i = 0; i < 3 * w; i++) font[at++] = uint8_t((i * 7) % 32);
    }
    uint8_t* copy = static_cast<uint8_t*>(MemAllocZeroed(at, 1));
    memcpy(copy, font, at);
    if (FontParse(copy, uint32_t(at), 2) != 0) __builtin_trap();
    static const uint8_t lay[] = {0xFF, 0xFE, 'a', 0, 'b', 0, ' ', 0, '0', 0, '9', 0, '~', 0};
    GlyphIndexMapBuild(lay, sizeof lay);
    for (int r = 0; r < MENU_FONTS; r++) MenuFontBind(r, 2);
    gBackBuffer = sScreen;
    gBackBufferPitch = 640 * 2;
    gScreenWidth = 640;
    gScreenHeight = 480;
    TilesLayout(640, 480);
    gClipTop = 0;
    gClipBottom = 480;
    gTextIconSpriteBase = -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        Setup();
        ready = true;
    }
    if (size < 1) return 0;
    const int pick = data[0];
    data++;
    size--;
    static InfoTextIndex index;
    char16_t* text = nullptr;
    const char* why = nullptr;
    if (InfoTextLoad(data, size, &text, &index, &why) != 0) {
        if (!why || text) __builtin_trap();
        return 0;
    }
    for (int i = 0; i < index.count; i++) {
        const InfoSection& s = index.sections[i];
        if (s.nameAt + s.nameLength > index.length || s.bodyAt + s.bodyLength > index.length || s.nameLength > INFO_NAME_MAX)
            __builtin_trap();
    }
    InfoTextFind(&index, "info\\h_base.txt");
    InfoTextFind(&index, "");
    const int counts[3] = {gUnitTypeCount, gBuildingTypeCount, gProjectDefCount};
    static uint32_t starts[INFO_PAGES_MAX];
    for (int i = 0; i < index.count && i < 4; i++) {
        const InfoSection& s = index.sections[i];
        int kind = (pick + i) % 3;
        int object = counts[kind] > 1 ? 1 + (pick * 7 + i) % (counts[kind] - 1) : 0;
        uint32_t length = 0;
        char16_t* joined = RichTextStatsPage(object, kind, index.text + s.bodyAt, s.bodyLength, &length);
        if (!joined) continue;
        int pages = RichTextLayout(joined, length, starts, INFO_PAGES_MAX);
        if (pages < 1 || pages > INFO_PAGES_MAX) __builtin_trap();
        int x = (pick & 1) ? 640 - RICH_PAGE_W / 2 : -RICH_PAGE_W / 3, y = (pick & 2) ? 480 - RICH_PAGE_H / 2 : -10;
        for (int p = 0; p < pages; p++) {
            if (starts[p] > length) __builtin_trap();
            RichTextPage(joined, length, starts[p], x, y, true);
        }
        MemFree(joined);
    }
    MemFree(text);
    return 0;
}
