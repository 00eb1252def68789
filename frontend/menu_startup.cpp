// The start-up pieces the menus build once for the other screens.
#include "frontend/menu_startup.h"
#include "frontend/frontend.h"
#include "frontend/menu_widgets.h"
#include "defs/anims.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include <cstdio>
#include <cstring>

ResourceLabel gResourceLabels[RESOURCE_LABELS];
char          gLobbyNoticeText[LOBBY_NOTICES][LOBBY_NOTICE_CHARS];
int32_t       gLobbyNoticeLength[LOBBY_NOTICES];
GfxImage*     gInfoTextPageBackground;

void MenuCursorAnimsBuild() {
    for (int k = 0; k < 3; k++) {
        CursorAnim& a = gCursorAnims[MENU_CURSOR_FIRST_TYPE + k];
        int32_t sprite = gMenuSpriteBase + MENU_CURSOR_FIRST_SPRITE + k;
        // A second start of the menus finds its frame made already.
        if (a.first >= 0 && a.first < gAnimFrameCount && gAnimFrames[a.first].sprite == sprite) continue;
        int32_t f = AddAnimSequence(sprite, 1, 0.0, 1, 1, 1);
        if (f < 0) continue;   // the table is full: the type keeps what it had
        a.first = a.frame = f;
    }
}

// The statistics line: each label's value a fixed run of wide digits after its name's icon.
void ResourceLabelInit() {
    int wide = GlyphWidthOf(1, 135), x = 40;
    for (int k = 0; k < RESOURCE_LABELS; k++) {
        ResourceLabel& r = gResourceLabels[k];
        r.name = GameText(73 + k);
        char icon[8];
        snprintf(icon, sizeof icon, " $S%d ", k + 1);
        for (int i = 0; i < 8; i++) r.icon[i] = char16_t(uint8_t(icon[i]));
        r.x = x;
        r.valueX = x + wide + 25;
        x = r.valueX + 9 * wide;
    }
}

void LobbyNoticesBuild() {
    static const int kTexts[LOBBY_NOTICES] = {619, 620, 621, 795};
    for (int k = 0; k < LOBBY_NOTICES; k++) {
        const char16_t* t = GameText(kTexts[k]);
        int n = 0;
        for (; t && t[n] && n + 1 < LOBBY_NOTICE_CHARS; n++) gLobbyNoticeText[k][n] = t[n] < 256 ? char(t[n]) : '?';
        gLobbyNoticeText[k][n] = 0;
        gLobbyNoticeLength[k] = n;
    }
}

void InfoTextPageBackgroundBuild() {
    MemFree(gInfoTextPageBackground);
    size_t bytes = 4 + size_t(INFO_TEXT_PAGE_W) * INFO_TEXT_PAGE_H * 2;
    gInfoTextPageBackground = static_cast<GfxImage*>(MemAllocZeroed(bytes, 1));
    if (!gInfoTextPageBackground) AppFatal("not enough memory for the encyclopaedia page background");
    gInfoTextPageBackground->width = INFO_TEXT_PAGE_W;
    gInfoTextPageBackground->height = INFO_TEXT_PAGE_H;
    SpriteDrawToImage(gInfoTextPageBackground, gMenuSpriteBase + 67, -15, -343);
}
