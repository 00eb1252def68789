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

static void BackDraw(MenuItem*) {
    int x0 = gScreenWidth / 2 - 220, y0 = 40;
    Plate(x0, y0, x0 + 440, y0 + 380, 0);
    Plate(x0, y0, x0 + 440, y0 + 380, 0);
    Text(sTitle, 1, x0 + 20, y0 + 10, 400);
    Text(GameText(653), 0, x0 + 20, y0 + 34, 400);
}

// Box k of row r: 0 alliance (with the name), 1 shared vision, 2 chat.
static void BoxDraw(MenuItem* it) {
    int v = int(reinterpret_cast<intptr_t>(it->data));
    int row = v / 3, box = v % 3;
    if (row >= gPlayerRowCount) return;
    const PlayerRow& r = gPlayerRows[row];
    if ((box == 1 && !r.visionShown) || (box == 2 && !r.chatShown)) return;
    int value = box == 0 ? r.alliance : box == 1 ? r.vision : r.chat;
    bool hover = it == gMenuHoverItem;
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + 20, gMenuCursor.y + 20, hover);
    Text(value ? u"X" : u" ", 1, gMenuCursor.x + 5, gMenuCursor.y + 2, 14);
    if (box == 0) Text(sRowNames[row], 0, gMenuCursor.x + 26, gMenuCursor.y + 2, 150);
    if (box == 1 && r.visionText) Text(GameText(r.visionText), 2, gMenuCursor.x + 26, gMenuCursor.y + 2, 100);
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

static void ButtonDraw(MenuItem* it) {
    bool hover = it == gMenuHoverItem;
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    Text(it->text, hover ? 1 : 0, gMenuCursor.x + 8, gMenuCursor.y + 6, gMenuCursor.w - 16);
}

#define TG(n) static int Tg##n() { return Toggle(n); }
TG(0) TG(1) TG(2) TG(3) TG(4) TG(5) TG(6) TG(7) TG(8) TG(9) TG(10) TG(11) TG(12) TG(13) TG(14) TG(15)
TG(16) TG(17) TG(18) TG(19) TG(20)
#define BOX(n, x) {nullptr, Tg##n, 0x00, 0x00, 0, 0, BoxDraw, 0, 0, 0, x, 110 + 32 * ((n) / 3), 20, 20, 0, reinterpret_cast<void*>(intptr_t(n)), 0, nullptr, nullptr}
static MenuItem sBoxes[PLAYER_ROWS * 3] = {
    BOX(0, 120), BOX(1, 330), BOX(2, 470),
    BOX(3, 120), BOX(4, 330), BOX(5, 470),
    BOX(6, 120), BOX(7, 330), BOX(8, 470),
    BOX(9, 120), BOX(10, 330), BOX(11, 470),
    BOX(12, 120), BOX(13, 330), BOX(14, 470),
    BOX(15, 120), BOX(16, 330), BOX(17, 470),
    BOX(18, 120), BOX(19, 330), BOX(20, 470)};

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
