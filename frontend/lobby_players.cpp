// The player screen of the in-game menu: a row for every other side with its alliance,
// shared-vision and chat boxes. OK sends what changed: the alliance and the shared vision as
// orders (the simulation's alliance changes only when the order runs), the chat recipients
// at once. Sides that are not human keep their rows but OK changes nothing for them.
#include "frontend/lobby.h"
#include "defs/texts.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "platform/plat.h"
#include "engine/pixel.h"
#include "engine/text.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include "frontend/menu_save.h"
#include "frontend/menu_widgets.h"
#include "net/net.h"
#include "world/fog.h"
#include "world/issue_building.h"
#include "world/session.h"
#include <algorithm>
#include <cstring>

PlayerRow gPlayerRows[PLAYER_ROWS];
int32_t   gPlayerRowCount;
static char16_t sRowNames[PLAYER_ROWS][40];
static char16_t sTitle[40];

static int PlaceCount() {
    int n = 0;
    for (int s = 0; s < 8; s++)
        if (gPlayers[s].flags & PLAYER_PRESENT) n = s + 1;
    return n;
}

int PlayerInfoBuild() {
    gPlayerRowCount = 0;
    if (gLocalSide < 0 || gLocalSide >= 8) return 0;
    for (int i = 0; i < PlaceCount() && gPlayerRowCount < PLAYER_ROWS; i++) {
        if (i == gLocalSide) continue;
        PlayerRow& r = gPlayerRows[gPlayerRowCount++];
        int f = gPlayers[i].flags;
        r.side = i;
        int v = 2 - gSessionSides[gLocalSide].relations[i];
        r.alliance = v > 1 || v < 0 ? 0 : v;
        r.vision = (gVisionShareMask >> i) & 1;
        r.chat = (gChatRecipientMask >> i) & 1;
        bool activeHuman = (f & PLAYER_ACTIVE) && (f & PLAYER_HUMAN);
        // The vision column: 618 present but no longer active, else 619 once it left.
        r.visionText = (f & 3) == PLAYER_PRESENT ? 618 : (f & 0x10) ? 619 : 0;
        r.visionShown = activeHuman || r.visionText != 0;
        r.chatShown = activeHuman;
        r.image = activeHuman ? 36 : 0;
        char name[40];
        snprintf(name, sizeof name, "%.31s", (f & PLAYER_PRESENT) ? gPlayers[i].name : "");
        AnsiToWide(sRowNames[gPlayerRowCount - 1], 40, name);
    }
    return gPlayerRowCount;
}

int PlayerInfoApply() {
    int local = gLocalSide;
    if (local < 0 || local >= 8) return 1;
    for (int k = 0; k < gPlayerRowCount; k++) {
        const PlayerRow& r = gPlayerRows[k];
        int i = r.side;
        if (!(gPlayers[i].flags & PLAYER_HUMAN)) continue;   // its own row, skipped whole
        int relation = 2 - r.alliance;
        if (relation != gSessionSides[local].relations[i]) {
            PlayerCmdSetAlliance(local, i, relation);
            gSessionSides[local].relations[i] = uint8_t(relation);
        }
        if (((gVisionShareMask >> i) & 1) != r.vision) PlayerCmdShareVision(local, i, r.vision);
        if (((gChatRecipientMask >> i) & 1) != r.chat) {
            if (r.chat) ChatRecipientAdd(i);
            else ChatRecipientRemove(i);
        }
    }
    return 1;
}

// ---- The screen ----

static void Plate(int x0, int y0, int x1, int y1, int bright) {
    if (!gBackBuffer) return;
    int pitch = gBackBufferPitch / 2;
    uint16_t mask = gPixelFormat == 555 ? 0x3DEF : 0x7BEF;
    for (int y = std::max(y0, 0); y < y1 && y < gScreenHeight; y++)
        for (int x = std::max(x0, 0); x < x1 && x < gScreenWidth; x++) {
            uint16_t& p = gBackBuffer[size_t(y) * pitch + x];
            p = uint16_t((p >> 1) & mask);
            if (bright) p = uint16_t(p + ((p >> 1) & mask));
        }
}

static void Text(const char16_t* t, int slot, int x, int y, int w) {
    if (!t || !gBackBuffer) return;
    MenuRect r = {x, y, x + w, y + gMenuFonts[0].height + 4};
    MenuTextDraw(0, slot, t, &r, TEXT_LITERAL_AMP | 16);
}

// A menu sprite at a point; nothing when the menu data lacks it.
static void Sprite(int n, int x, int y) {
    if (gBackBuffer && MenuSpriteWidth(n) > 0) SpriteDrawFullScreen(gMenuSpriteBase + n, x, y);
}

static void BackDraw(MenuItem*) {
    int x0 = gScreenWidth / 2 - 220, y0 = 40;
    if (MenuSpriteWidth(MENU_SPRITE_PANEL) > 0) {
        Sprite(MENU_SPRITE_PANEL, gScreenWidth / 2 - MenuSpriteWidth(MENU_SPRITE_PANEL) / 2, y0);
    } else {
        Plate(x0, y0, x0 + 440, y0 + 380, 0);
        Plate(x0, y0, x0 + 440, y0 + 380, 0);
    }
    Text(sTitle, 1, x0 + 20, y0 + 10, 400);
    Text(GameText(653), 0, x0 + 20, y0 + 34, 400);
}

// Box k of row r: 0 alliance (the side's colour swatch and name), 1 shared vision, 2 chat.
// A box shows its switch sprite (the row's image + value) only for an active human player.
static void BoxDraw(MenuItem* it) {
    int v = int(reinterpret_cast<intptr_t>(it->data));
    int row = v / 3, box = v % 3;
    if (row >= gPlayerRowCount) return;
    const PlayerRow& r = gPlayerRows[row];
    if ((box == 1 && !r.visionShown) || (box == 2 && !r.chatShown)) return;
    int value = box == 0 ? r.alliance : box == 1 ? r.vision : r.chat;
    if (r.image) {
        Sprite(r.image + value, gMenuCursor.x, gMenuCursor.y);
        if (it == gMenuHoverItem && gBackBuffer)
            Plate(gMenuCursor.x, gMenuCursor.y + gMenuCursor.h, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h + 2, 1);
    }
    int tx = gMenuCursor.x + gMenuCursor.w + 6;
    if (box == 0) {
        if (gPlayers[r.side].flags & PLAYER_PRESENT) {
            Sprite(20 + (gPlayers[r.side].colour & 7), tx, gMenuCursor.y + 2);
            tx += 22;
        }
        Text(sRowNames[row], 0, tx, gMenuCursor.y, 150);
    }
    if (box == 1 && r.visionText) Text(GameText(r.visionText), 2, tx, gMenuCursor.y, 100);
}

static int Toggle(int v) {
    int row = v / 3, box = v % 3;
    if (row >= gPlayerRowCount) return 1;
    PlayerRow& r = gPlayerRows[row];
    if (box == 0) r.alliance ^= 1;
    else if (box == 1 && r.visionShown) r.vision ^= 1;
    else if (box == 2 && r.chatShown) r.chat ^= 1;
    return 1;
}

// Button labels are game texts: their '&' marks the hot key.
static void ButtonDraw(MenuItem* it) {
    bool hover = it == gMenuHoverItem;
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    if (!it->text || !gBackBuffer) return;
    MenuRect r = {gMenuCursor.x + 8, gMenuCursor.y + 6, gMenuCursor.x + gMenuCursor.w - 8, gMenuCursor.y + 6 + gMenuFonts[0].height + 4};
    MenuTextDraw(0, hover ? 1 : 0, it->text, &r, 16);
}

#define TG(n) static int Tg##n() { return Toggle(n); }
TG(0) TG(1) TG(2) TG(3) TG(4) TG(5) TG(6) TG(7) TG(8) TG(9) TG(10) TG(11) TG(12) TG(13) TG(14) TG(15)
TG(16) TG(17) TG(18) TG(19) TG(20)
#define BOX(n, x) {nullptr, Tg##n, 0x00, 0x00, 0, 0, BoxDraw, 0, 0, 0, x, 110 + 32 * ((n) / 3), 32, 16, 0, reinterpret_cast<void*>(intptr_t(n)), 0, nullptr, nullptr}
static MenuItem sBoxes[PLAYER_ROWS * 3] = {
    BOX(0, 110), BOX(1, 340), BOX(2, 480),
    BOX(3, 110), BOX(4, 340), BOX(5, 480),
    BOX(6, 110), BOX(7, 340), BOX(8, 480),
    BOX(9, 110), BOX(10, 340), BOX(11, 480),
    BOX(12, 110), BOX(13, 340), BOX(14, 480),
    BOX(15, 110), BOX(16, 340), BOX(17, 480),
    BOX(18, 110), BOX(19, 340), BOX(20, 480)};

// Back into the battle: nothing of the panel stays where the battle does not paint.
static int Back() {
    gMenuFromGame = 0;
    gMenuPopup = nullptr;
    ScreenClearBoth();
    return MenuReturn();
}
static int ApplyAndBack() {
    PlayerInfoApply();
    return Back();
}

static MenuItem sBack     = {nullptr, nullptr,      0x40, 0x00, 0, 0, BackDraw,   0, 0, 0,   0,   0,   0,  0,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sOk       = {nullptr, ApplyAndBack, 0x00, 0x20, 0, 0, ButtonDraw, 0, 0, 0, 160, 370, 140, 30,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sCancel   = {nullptr, Back,         0x00, 0x40, 0, 0, ButtonDraw, 0, 0, 0, 340, 370, 140, 30,  0, nullptr, 0, nullptr, nullptr};
static MenuItem* sItems[PLAYER_ROWS * 3 + 3];
MenuScreen PlayerScreen = {sItems, -1, {&sBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

int PlayerInfoScreen() {
    char name[40];
    snprintf(name, sizeof name, "%.31s", gLocalSide >= 0 && gLocalSide < 8 ? gPlayers[gLocalSide].name : "");
    AnsiToWide(sTitle, 40, name);
    PlayerInfoBuild();
    int n = 0;
    for (int i = 0; i < gPlayerRowCount * 3; i++) sItems[n++] = &sBoxes[i];
    sOk.text = GameText(609);
    sCancel.text = GameText(611);
    sItems[n++] = &sOk;
    sItems[n++] = &sCancel;
    sItems[n] = nullptr;
    if (gGameState == GS_GAME) return MenuOpenOverGame(&PlayerScreen);
    // From the in-game menu: the player screen takes its place.
    PlayerScreen.next = nullptr;
    gMenuHead = &PlayerScreen;
    gMenuPopup = nullptr;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    PlatTrace("player_screen", gPlayerRowCount);
    return 1;
}
