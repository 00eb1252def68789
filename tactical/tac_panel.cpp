// The assault's HUD panel. It draws into its own picture, only when something changed; the
// frame copies the picture to the screen. Presses act once and wait for every button to be
// released; the release finishes what the press began (a soldier joins or leaves a squad, a
// button loses its pressed look).
#include "tactical/tac_panel.h"

#include <cstdio>
#include <cstring>

#include "defs/texts.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "tactical/tac_rules.h"
#include "tactical/tactical.h"

// Mouse input and drawing meet in this state. A press stores a code in pending, which blocks new
// presses, and Release acts on that code once both buttons are up. The scroll positions and button
// states kept here are corrected by ClampList on each redraw, so click code may leave a position
// out of range for a moment.
TacPanelState gTacPanel = {0, {}, TAC_PANEL_IMAGES, {}, 0, 5, {}, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};
// The two leading words are width and height, the header the panel images also carry. That lets
// GlyphDrawToImage take the whole array, while ImageRectDraw gets the bare pixels that start two
// words in.
uint16_t gTacPanelPicture[2 + TAC_PANEL_W * TAC_PANEL_H] = {TAC_PANEL_W, TAC_PANEL_H};
// Filled from index 0 with soldier slots, the rest zero. Slot 0 is never listed, so a zero means
// an empty row; a full list has no closing zero, hence the k < 64 tests in its readers.
int32_t gTacPanelSelectedList[64];
// Element 0 holds the count and the slots follow from element 1, so row r of a page that starts at
// first shows element first + r + 1.
int32_t gTacPanelUnassigned[65], gTacPanelSquads[8][65];

// The order must match the image indices below. The buttons come in threes, and Button relies on
// that when it adds 0, 1 or 2 to the start of a set.
const char* const kTacPanelImageNames[TAC_PANEL_IMAGES] = {
    "gora", "dol", "nowe_pol", "zaklad_1", "zaklad_2", "oddz_off", "oddz_on",
    "buton2_0", "buton2_1", "buton2_2", "buton1_0", "buton1_1", "buton1_2",
    "buton3_0", "buton3_1", "buton3_2", "buton4_0", "buton4_1", "buton4_2",
    "buton5_0", "buton5_1", "buton5_2", "buton6_0", "buton6_1", "buton6_2",
    "buton7_0", "buton7_1", "buton7_2", "buton8_0", "buton8_1", "buton8_2",
    "pan2_lof", "pan2_lon", "pan2_pof", "pan2_pon", "progrec", "progrec2", "progplay",
    "def_pres", "gun_pres", "progstop",
};

enum {                          // image indices
    PI_GORA = 0, PI_DOL = 1, PI_ENTRY = 2, PI_STRIP1 = 3, PI_STRIP2 = 4, PI_TAB_OFF = 5, PI_TAB_ON = 6,
    PI_SETS = 7, PI_LOF = 31, PI_LON = 32, PI_POF = 33, PI_PON = 34, PI_REC = 35, PI_REC2 = 36,
    PI_PLAY = 37, PI_DEF = 38, PI_GUN = 39, PI_STOP = 40,
};
// Button sets: the soldier page's top, up, down, end, then the squad page's four.
static const int kSoldierSets[4] = {PI_SETS + 0, PI_SETS + 3, PI_SETS + 6, PI_SETS + 9};
static const int kSquadSets[4] = {PI_SETS + 12, PI_SETS + 15, PI_SETS + 18, PI_SETS + 21};

static uint16_t* Pixels() { return gTacPanelPicture + 2; }

// Draws a whole image, cut at the panel's right and bottom edges. Nothing cuts at the left or top,
// so x and y must not be negative. An image that failed to load is skipped.
static void Image(int i, int x, int y) {
    const void* im = gTacPanel.images[i];
    if (!im) return;
    uint16_t wh[2];
    memcpy(wh, im, 4);
    int w = wh[0], h = wh[1];
    if (x + w > TAC_PANEL_W) w = TAC_PANEL_W - x;
    if (y + h > TAC_PANEL_H) h = TAC_PANEL_H - y;
    ImageRectDraw(Pixels(), TAC_PANEL_W * 2, x, y, 0, 0, w, h, im);
}

// Copies a part of an image without clipping, so the caller's rectangle has to lie inside both. It
// mostly serves to put clean background back before changed text is drawn.
static void Piece(int i, int sx, int sy, int w, int h, int x, int y) {
    ImageRectDraw(Pixels(), TAC_PANEL_W * 2, x, y, sx, sy, w, h, gTacPanel.images[i]);
}

// Draws until the string ends or the pen passes the panel's right edge, moving on by each
// character's own width.
static void Text(int x, int y, const char16_t* t, uint16_t colour) {
    for (; *t && x < TAC_PANEL_W; t++) {
        GlyphDrawToImage(gTacPanelPicture, x, y, *t, colour);
        x += FontCharWidth(*t);
    }
}

// Flags panel cells for the frame's copy to the screen. Cells are 32 by 24 pixels, so the panel's
// five columns are screen columns 15 to 19 (480 / 32 = 15), and a thing drawn at y = 240 is in row
// 10. Rows off the screen are ignored; columns are not checked.
static void Mark(int c1, int c2, int r) {
    if (r < 0 || r >= 20) return;
    for (int c = c1; c <= c2; c++) gTacDirty1[r][15 + c] |= 2;
}

static void MarkPanelAll() {
    for (int r = 0; r < 20; r++) Mark(0, 4, r);
}

// Character 0 is an empty slot, and values from TAC_EXIT_MARK up are not counted as present
// either.
static bool InPlay(const TacSoldier& t) { return t.character >= 1 && t.character < TAC_EXIT_MARK; }

// Reads a leading number from a name: blanks, an optional sign, then digits up to the first other
// character. " -12ab" gives -12 and a name with no digits gives 0. The loop stops once n reaches
// 100000, so the result cannot overflow.
int TacNameNumber(const char* name) {
    const char* p = name;
    while (*p == ' ' || *p == '\t') p++;
    int sign = 1;
    if (*p == '-' || *p == '+') { if (*p == '-') sign = -1; p++; }
    int n = 0;
    while (*p >= '0' && *p <= '9' && n < 100000) n = n * 10 + (*p++ - '0');
    return sign * n;
}

static const char16_t* CharacterName(const TacSoldier& t) {
    // The mask keeps the index within 0 to 127. The number in the character's name is an offset
    // into the game texts, so a name that starts with 7 shows text 598.
    return GameText(591 + TacNameNumber(gTacCharacters[t.character & 0x7F].name));
}

static const char16_t* GunName(const TacSoldier& t) {
    const TacCharacterDef& c = gTacCharacters[t.character & 0x7F];
    // gunNow picks one of the character's two guns, and the & 63 bounds the gun index before the
    // table is read.
    return GameText(582 + TacNameNumber(gTacGuns[c.gun[t.gunNow & 1] & 63].name));
}

// ---- Loading ----

void TacPanelLoad() {
    for (int i = 0; i < TAC_PANEL_IMAGES; i++) {
        // Frees what an earlier load left, so the panel can be loaded again without a TacPanelFree
        // between.
        if (gTacPanel.images[i]) MemFree(gTacPanel.images[i]);
        char name[48];
        snprintf(name, sizeof name, "panelb\\%s.gfx", kTacPanelImageNames[i]);
        uint32_t size = 0;
        void* im = ResLoad(name, &size);
        // A damaged or missing image stays empty rather than being drawn out of its block.
        if (im && (size < 4 || PixImageTo555(im, size) != 0)) { MemFree(im); im = nullptr; }
        if (!im) fprintf(stderr, "velmora: %s is missing or damaged\n", name);
        gTacPanel.images[i] = im;
    }
    // Cleared first, so the place of an image that did not load stays black instead of keeping old
    // pixels.
    memset(Pixels(), 0, sizeof(uint16_t) * TAC_PANEL_W * TAC_PANEL_H);
    Image(PI_GORA, 0, 0);
    Image(PI_DOL, 0, 168);
    Image(PI_STRIP1, 0, 168);
    FontSelect(0);
    FontSelect(1);
    uint16_t label = PixFromRgb(200, 200, 0);
    Text(82, 144, GameText(580), label);
    Text(82, 154, GameText(581), label);
    gTacPanel.page = 0;
    gTacPanel.pending = 0;
    // The redraw builds the squad lists, so it has to come before TacPanelSquadTabs, which prints
    // their counts.
    TacPanelRedraw();
    TacPanelButtons();
    TacPanelSquadTabs(-1);
}

void TacPanelFree() {
    for (int i = 0; i < TAC_PANEL_IMAGES; i++) {
        if (gTacPanel.images[i]) MemFree(gTacPanel.images[i]);
        // The null lets Image skip the entry and keeps a later load from freeing the block twice.
        gTacPanel.images[i] = nullptr;
    }
}

// ---- Drawing ----

static void CountsDraw() {
    TacPanelCounts();
    gTacPanel.living = gTacLiving;
    gTacPanel.selected = gTacSelected;
    // The glyphs are drawn over what is there, so the old numbers are first covered with the same
    // rectangle of the background.
    Piece(PI_GORA, 138, 144, 22, 24, 138, 144);
    uint16_t green = PixFromRgb(180, 250, 0);
    char16_t w[16];
    U16Format(w, 16, u": %2d", gTacLiving);
    Text(138, 144, w, green);
    U16Format(w, 16, u": %2d", gTacSelected);
    Text(138, 154, w, green);
    MarkPanelAll();
}

// Order matters here: the groups are built first, drawing a list clamps its scroll position and
// sets its buttons, and only then are the buttons drawn. The squad tabs are left out, so code that
// changes squad membership draws them afterwards.
void TacPanelRedraw() {
    // PI_DOL sits at y = 168, so its row 72 belongs at 240. This wipes all the list rows, and rows
    // without a soldier then stay bare.
    Piece(PI_DOL, 0, 72, 160, 240, 0, 240);
    TacPanelBuildGroups();
    if (gTacPanel.page == 1) TacPanelDrawSquadLists();
    else TacPanelDrawSoldierList();
    TacPanelButtons();
    CountsDraw();
}

// Bit 1 of a button's state means usable and bit 0 means pressed: 0 is disabled, 2 ready, 3 held
// down. Only bit 1 changes here, so a redraw during a press keeps the pressed look.
static void Enable(int32_t* state, bool on) { *state = on ? (*state | 2) : (*state & ~2); }

// Slots past the 64th are dropped without notice, which keeps the write inside the 65 elements.
static void ListAdd(int32_t* list, int32_t slot) {
    if (list[0] < 64) list[++list[0]] = slot;
}

// Pulls the scroll position back so the last page is full, then enables top and up, down and end.
// With 12 entries, 5 rows and first at 9, first becomes 7, the upward buttons work and the
// downward ones do not. With fewer entries than rows, first is 0 and all four are off.
static void ClampList(int32_t* first, int32_t count, int32_t rows, int32_t* buttons) {
    if (count < *first + rows) *first = count - rows < 0 ? 0 : count - rows;
    if (*first < 0) *first = 0;
    Enable(&buttons[0], *first != 0);
    Enable(&buttons[1], *first != 0);
    Enable(&buttons[2], count > *first + rows);
    Enable(&buttons[3], count > *first + rows);
}

// Sorts the player's side into the eight squads and the unassigned. Squad 255, or any value above
// 7, counts as unassigned. Both scroll positions are clamped here because joining, leaving or
// losing a soldier can shorten a list.
void TacPanelBuildGroups() {
    memset(gTacPanelUnassigned, 0, sizeof gTacPanelUnassigned);
    memset(gTacPanelSquads, 0, sizeof gTacPanelSquads);
    gTacPanel.living = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!InPlay(t) || t.side != 0) continue;
        gTacPanel.living++;
        if (t.squad == 255 || t.squad > 7) ListAdd(gTacPanelUnassigned, s);
        else ListAdd(gTacPanelSquads[t.squad], s);
    }
    int q = gTacPanel.chosenSquad & 7;
    ClampList(&gTacPanel.unassignedFirst, gTacPanelUnassigned[0], gTacPanel.squadRows, &gTacPanel.squadButtons[0]);
    ClampList(&gTacPanel.memberFirst, gTacPanelSquads[q][0], gTacPanel.squadRows, &gTacPanel.squadButtons[4]);
}

// Gathers the selected soldiers in slot order. Unlike TacPanelBuildGroups it does not look at the
// side.
static int BuildSelected() {
    int n = 0;
    memset(gTacPanelSelectedList, 0, sizeof gTacPanelSelectedList);
    for (int s = 1; s < TAC_SOLDIERS && n < 64; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (InPlay(t) && (t.flags & TSF_SELECTED)) gTacPanelSelectedList[n++] = s;
    }
    return n;
}

void TacPanelDrawSoldierList() {
    int n = BuildSelected();
    ClampList(&gTacPanel.soldierFirst, n, gTacPanel.soldierRows, gTacPanel.soldierButtons);
    for (int r = 0; r < 5; r++) {
        int k = gTacPanel.soldierFirst + r;
        if (k < 64 && gTacPanelSelectedList[k]) TacPanelSoldierEntry(gTacPanelSelectedList[k], r);
    }
}

void TacPanelDrawSquadLists() {
    int q = gTacPanel.chosenSquad & 7;
    for (int r = 0; r < 10; r++) {
        int k = gTacPanel.unassignedFirst + r + 1;
        if (k <= gTacPanelUnassigned[0]) TacPanelSquadEntry(gTacPanelUnassigned[k], r, 0);
    }
    for (int r = 0; r < 10; r++) {
        int k = gTacPanel.memberFirst + r + 1;
        if (k <= gTacPanelSquads[q][0]) TacPanelMemberEntry(gTacPanelSquads[q][k], r, 0);
    }
}

void TacPanelSoldierEntry(int32_t s, int32_t r) {
    const TacSoldier& t = gTacSoldiers[s];
    int y = 240 + 48 * r, ch = t.character & 0x7F;
    Image(PI_ENTRY, 0, y);
    if (gTacPanelSize[ch] >= 4) {
        const uint8_t* im = gTacPanelImages + gTacPanelOffset[ch];
        uint16_t wh[2];
        memcpy(wh, im, 4);
        // The portrait is cut to what is left of the entry: 14 + 146 reaches the panel's edge at
        // 160, and 5 + 43 the row's end at 48.
        int w = wh[0] > 146 ? 146 : wh[0], h = wh[1] > 43 ? 43 : wh[1];
        // The size given in the header must fit the stored block, or the portrait is left out. A
        // 146 by 43 picture needs 4 + 146 * 43 * 2 = 12560 bytes.
        if (4u + uint32_t(wh[0]) * wh[1] * 2 <= gTacPanelSize[ch]) ImageRectDraw(Pixels(), TAC_PANEL_W * 2, 14, y + 5, 0, 0, w, h, im);
    }
    char16_t w[64];
    U16Format(w, 64, u"%2d.%ls", int(s), CharacterName(t));
    Text(67, y + 8, w, PixFromRgb(255, 255, 255));
    uint16_t yellow = PixFromRgb(255, 255, 0);
    // A defence value above 4 has no text of its own and shows the first one.
    Text(91, y + 20, GameText(575 + (t.defence <= 4 ? t.defence : 0)), yellow);
    Text(91, y + 32, GunName(t), yellow);
    TacPanelAmmo(s, r);
    TacPanelHealthBar(s, r);
    // An entry is 48 pixels high, so it covers two rows of 24-pixel cells.
    Mark(0, 4, 10 + 2 * r);
    Mark(0, 4, 11 + 2 * r);
}

void TacPanelAmmo(int32_t s, int32_t r) {
    const TacSoldier& t = gTacSoldiers[s];
    // The source starts 20 rows into the entry image, which lands on 260 in the first row.
    // Restoring it alone lets the ammunition change without redrawing the whole entry.
    Piece(PI_ENTRY, 124, 20, 36, 26, 124, 260 + 48 * r);
    char16_t w[16];
    U16Format(w, 16, u"%2d/%2d", int(t.mags[t.gunNow & 1]), int(t.shots[t.gunNow & 1]));
    Text(124, 272 + 48 * r, w, PixFromRgb(255, 255, 0));
    Mark(3, 4, 11 + 2 * r);
}

void TacPanelHealthBar(int32_t s, int32_t r) {
    const TacSoldier& t = gTacSoldiers[s];
    int full = gTacCharacters[t.character & 0x7F].energy;
    if (full == 0) return;
    // Scales the energy to 30 pixel rows. With 50 of 80 it gives 18: the lowest 18 rows are filled
    // and the 12 above are cleared, so a shrinking bar leaves nothing behind. A full energy of 0
    // has returned already, before the division.
    int h = t.energy * 30 / full;
    if (h < 0) h = 0;
    if (h > 30) h = 30;
    int bottom = 277 + 48 * r;
    for (int i = 0; i < 30; i++) {
        uint16_t* row = Pixels() + (bottom - i) * TAC_PANEL_W;
        for (int x = 5; x <= 8; x++) row[x] = i < h ? 0x72FD : 0;
    }
    Mark(0, 0, 10 + 2 * r);
    Mark(0, 0, 11 + 2 * r);
}

static void SquadItem(int32_t s, int32_t r, int32_t pressed, int x0, int off, int on, int tx) {
    const TacSoldier& t = gTacSoldiers[s];
    // A pressed item moves its text one pixel right and down along with the other image and
    // colour.
    int y = 240 + 24 * r, d = pressed ? 1 : 0;
    Image(pressed ? on : off, x0, y);
    uint16_t c = pressed ? PixFromRgb(120, 200, 120) : PixFromRgb(255, 255, 0);
    char16_t w[16];
    U16Format(w, 16, u"%2d", int(s));
    Text(tx + d, y + 4 + d, w, c);
    Text(tx + d, y + 14 + d, CharacterName(t), c);
}

void TacPanelSquadEntry(int32_t s, int32_t r, int32_t pressed) {
    SquadItem(s, r, pressed, 0, PI_LOF, PI_LON, 4);
    // Squad rows are 24 pixels high, one cell row each. The halves meet at x = 80, inside cell
    // column 2, so both entry kinds mark that column.
    Mark(0, 2, 10 + r);
}

void TacPanelMemberEntry(int32_t s, int32_t r, int32_t pressed) {
    SquadItem(s, r, pressed, 80, PI_POF, PI_PON, 94);
    Mark(2, 4, 10 + r);
}

// Image set + 1 is the pressed look and is always drawn first. State 0 covers it with the disabled
// image and state 2 with the ready one, so states 1 and 3 stay pressed.
static void Button(int set, int state, int x) {
    Image(set + 1, x, 216);
    if (state == 0) Image(set + 2, x, 216);
    else if (state == 2) Image(set, x, 216);
}

void TacPanelButtons() {
    if (gTacPanel.page == 1)
        for (int i = 0; i < 4; i++) {
            Button(kSquadSets[i], gTacPanel.squadButtons[i], 20 * i);
            Button(kSquadSets[i], gTacPanel.squadButtons[4 + i], 80 + 20 * i);
        }
    else
        for (int i = 0; i < 4; i++) Button(kSoldierSets[i], gTacPanel.soldierButtons[i], 40 * i);
    Mark(0, 4, 9);
}

// Draws all eight tabs with their member counts, which must be up to date. A highlight of -1
// leaves no tab lit; the chosen squad then shows only by its white number.
void TacPanelSquadTabs(int32_t highlight) {
    char16_t w[8];
    for (int i = 0; i < 8; i++) {
        U16Format(w, 8, u"%2d", int(gTacPanelSquads[i][0]));
        if (i == highlight) {
            Image(PI_TAB_ON, 20 * i, 192);
            Text(20 * i + 2, 202, w, PixFromRgb(255, 200, 100));
        } else {
            Image(PI_TAB_OFF, 20 * i, 192);
            Text(20 * i + 3, 201, w, i == gTacPanel.chosenSquad ? PixFromRgb(255, 255, 255) : PixFromRgb(100, 255, 100));
        }
    }
    Mark(0, 4, 8);
}

// Finds the row a soldier has on the soldier page, or -1 when he is scrolled away or the squad
// page is open. It searches the list as last built, and slot 0 is refused since it would match an
// empty row.
static int ShownRow(int32_t s) {
    if (gTacPanel.page == 1) return -1;
    for (int i = 0; i < 5; i++) {
        int k = gTacPanel.soldierFirst + i;
        if (k < 64 && gTacPanelSelectedList[k] == s && s) return i;
    }
    return -1;
}

void TacPanelUpdateEntry(int32_t s)  { int r = ShownRow(s); if (r >= 0) TacPanelSoldierEntry(s, r); }
void TacPanelUpdateHealth(int32_t s) { int r = ShownRow(s); if (r >= 0) TacPanelHealthBar(s, r); }
void TacPanelUpdateAmmo(int32_t s)   { int r = ShownRow(s); if (r >= 0) TacPanelAmmo(s, r); }

// The rules' one-soldier changes; the squad page is drawn again whole.
void TacPanelSoldierUpdate(int32_t s, int what) {
    if (gTacPanel.page == 1) { TacPanelChanged(); return; }
    if (what == TPU_ENTRY) TacPanelUpdateEntry(s);
    else if (what == TPU_HEALTH) TacPanelUpdateHealth(s);
    else TacPanelUpdateAmmo(s);
}

// ---- Presses ----

static int sButtons;            // this frame's buttons word

// The right and bottom edges are excluded, so neighbouring buttons never share a pixel.
// Coordinates are relative to the panel.
int TacPanelHit(int x1, int y1, int x2, int y2) {
    return x1 <= gTacPanel.mouseX && gTacPanel.mouseX < x2 && y1 <= gTacPanel.mouseY && gTacPanel.mouseY < y2;
}

static void Release() {
    int p = gTacPanel.pending;
    if (p == TPA_SCROLL) {
        // Only the pressed bit goes; whether the button is usable was settled by the redraw at the
        // press.
        for (int i = 0; i < 4; i++) gTacPanel.soldierButtons[i] &= ~1;
        for (int i = 0; i < 8; i++) gTacPanel.squadButtons[i] &= ~1;
        TacPanelButtons();
    } else if (p == TPA_TAB) {
        TacPanelSquadTabs(-1);
    } else if (p > TPA_UNASSIGNED && p <= TPA_UNASSIGNED + 64) {
        int k = p - TPA_UNASSIGNED;
        // The code carries the position in the list, from 1. It is checked against the present
        // count because the list may have been rebuilt shorter while the button was held.
        if (k <= gTacPanelUnassigned[0]) gTacSoldiers[gTacPanelUnassigned[k]].squad = uint8_t(gTacPanel.chosenSquad & 7);
        // The redraw rebuilds the groups from the changed squad, so the tabs drawn next show the
        // new counts.
        TacPanelRedraw();
        TacPanelSquadTabs(-1);
    } else if (p > TPA_MEMBER && p <= TPA_MEMBER + 64) {
        int k = p - TPA_MEMBER, q = gTacPanel.chosenSquad & 7;
        if (k <= gTacPanelSquads[q][0]) gTacSoldiers[gTacPanelSquads[q][k]].squad = 255;
        TacPanelRedraw();
        TacPanelSquadTabs(-1);
    } else if (p >= TPA_RECORD && p <= TPA_STOP) {
        // Copies the clean background over all the order buttons, whichever one was drawn pressed.
        Piece(PI_GORA, 2, 142, 70, 23, 2, 142);
        Mark(0, 2, 6);
    } else if ((p >= TPA_STANCE && p < TPA_STANCE + 5) || (p >= TPA_GUN && p < TPA_GUN + 5)) {
        int r = p >= TPA_GUN ? p - TPA_GUN : p - TPA_STANCE, k = gTacPanel.soldierFirst + r;
        // Drawing the entry again removes the pressed button and shows the new stance or gun.
        if (k < 64 && gTacPanelSelectedList[k]) TacPanelSoldierEntry(gTacPanelSelectedList[k], r);
    }
    gTacPanel.pending = 0;
}

void TacPanelMouse(int x, int y, int buttons) {
    sButtons = buttons & 3;
    if (x >= 480) {
        gTacPanel.mouseX = x - 480;
        gTacPanel.mouseY = y;
        gTacPanel.hovered = 0;
        if (y <= 167) TacPanelTopClick();
        else if (gTacPanel.page == 1) TacPanelSquadClick();
        else TacPanelListClick();
    }
    // Stands outside the panel test, so letting go over the map also finishes a press that began
    // on the panel.
    if (gTacPanel.pending > 0 && sButtons == 0) Release();
}

void TacPanelTopClick() {
    if (gTacPanel.pending || sButtons == 0) return;
    struct OrderButton { int x1, y1, x2, y2, image, ix, iy, pending; };
    static const OrderButton kButtons[4] = {
        { 1, 142, 21, 162, PI_REC,  1, 143, TPA_RECORD},        // record
        {20, 143, 37, 164, PI_REC2, 20, 143, TPA_RECORD_LOOP},  // record loop
        {37, 143, 54, 164, PI_STOP, 37, 143, TPA_STOP},         // stop
        {54, 145, 74, 165, PI_PLAY, 54, 145, TPA_PLAY},         // play
    };
    // The first match wins: the first two rectangles share the column x = 20, and there the press
    // goes to record.
    for (const OrderButton& b : kButtons) {
        if (!TacPanelHit(b.x1, b.y1, b.x2, b.y2)) continue;
        Image(b.image, b.ix, b.iy);
        Mark(0, 2, 6);
        switch (b.pending) {
            case TPA_RECORD: TacOrderSelected(TC_HOLD, 0, 0, 0, 0); break;
            case TPA_RECORD_LOOP: TacOrderSelected(TC_HOLD, 0, 0, 0, 0); TacOrderSelected(TC_REPEAT, 0, 0, 0, 0); break;
            case TPA_STOP: TacClearPathMarks(); TacOrderSelected(TC_RESUME, 0, 0, 0, 0); TacOrderSelected(TC_RESUME, 0, 0, 0, 0); break;
            default: TacClearPathMarks(); TacOrderSelected(TC_DIRECT, 0, 0, 0, 0); TacOrderSelected(TC_RESUME, 0, 0, 0, 0); break;
        }
        gTacPanel.pending = b.pending;
        return;
    }
    int x = gTacPanel.mouseX, y = gTacPanel.mouseY;
    // A press on the minimap sets no pending code, so the view follows the mouse while the button
    // is held. One pixel is one map cell after the 6-pixel frame, and 7 more cells are taken off:
    // x = 76 puts the view's left edge at 63.
    if (sButtons == 1 && x > 6 && x < 134 && y > 6 && y < 134) {
        int vx = x - 6 - 7, vy = y - 6 - 7;
        if (vx < 0) vx = 0;
        // On a map 64 cells wide, 49 and above become 48. A map narrower than the view gives a
        // negative value, which the last test turns into 0.
        if (vx >= gTac.mapWidth - 15) vx = gTac.mapWidth - 16;
        if (vy < 0) vy = 0;
        if (vy >= gTac.mapHeight - 20) vy = gTac.mapHeight - 21;
        gTacViewX = vx < 0 ? 0 : vx;
        gTacViewY = vy < 0 ? 0 : vy;
        TacMarkAllDirty();
    }
}

void TacPanelListClick() {
    if (gTacPanel.pending) return;
    int x = gTacPanel.mouseX, y = gTacPanel.mouseY;
    if (sButtons == 1 && y > 168 && y < 192 && x > 79) {
        gTacPanel.page = 1;
        Image(PI_STRIP2, 0, 168);
        TacPanelRedraw();
        gTacPanel.pending = TPA_PAGE;
        return;
    }
    if (sButtons && TacPanelHit(0, 192, 160, 216)) {
        // The hit test limits x to 0 to 159, so the result is a squad from 0 to 7.
        gTacPanel.chosenSquad = x / 20;
        // Button value 2 puts the selected soldiers into this squad; any other press replaces the
        // selection with the squad's members.
        if (sButtons == 2) {
            for (int s = 1; s < TAC_SOLDIERS; s++) {
                TacSoldier& t = gTacSoldiers[s];
                if (InPlay(t) && t.side == 0 && (t.flags & TSF_SELECTED)) t.squad = uint8_t(gTacPanel.chosenSquad);
            }
            TacPanelBuildGroups();
        } else {
            TacClearSelection();
            for (int s = 1; s < TAC_SOLDIERS; s++) {
                TacSoldier& t = gTacSoldiers[s];
                if (InPlay(t) && t.side == 0 && t.squad == gTacPanel.chosenSquad) t.flags |= TSF_SELECTED;
            }
        }
        TacPanelRedraw();
        TacPanelSquadTabs(gTacPanel.chosenSquad);
        gTacPanel.pending = TPA_TAB;
        return;
    }
    if (sButtons == 0 && TacPanelHit(0, 240, 160, 480)) {
        // With no button down, the row under the mouse names the hovered soldier. TacPanelMouse
        // has cleared the old one, so bare rows leave it 0.
        int k = gTacPanel.soldierFirst + (y - 240) / 48;
        if (k < 64 && gTacPanelSelectedList[k]) gTacPanel.hovered = gTacPanelSelectedList[k];
    }
    for (int i = 0; i < 4; i++) {
        // Only state 2 reacts: a disabled button has no bit 1, and a held one has bit 0 as well.
        if (gTacPanel.soldierButtons[i] != 2 || !sButtons || !TacPanelHit(40 * i, 216, 40 * i + 40, 240)) continue;
        int selected = 0;
        for (int s = 1; s < TAC_SOLDIERS; s++) selected += (gTacSoldiers[s].flags & TSF_SELECTED) != 0;
        gTacPanel.soldierButtons[i] |= 1;
        if (i == 0) gTacPanel.soldierFirst = 0;
        else if (i == 1) gTacPanel.soldierFirst--;
        else if (i == 2) gTacPanel.soldierFirst++;
        else gTacPanel.soldierFirst = selected - 5;
        TacPanelRedraw();
        gTacPanel.pending = TPA_SCROLL;
        return;
    }
    if ((sButtons == 1 || sButtons == 2) && TacPanelHit(0, 240, 160, 480)) {
        int r = (y - 240) / 48, k = gTacPanel.soldierFirst + r;
        int s = k < 64 ? gTacPanelSelectedList[k] : 0;
        if (!s) return;
        TacSoldier& t = gTacSoldiers[s];
        if (sButtons == 2) {
            t.flags &= uint8_t(~TSF_SELECTED);
            TacPanelRedraw();
            // The scroll code serves here as a plain wait for release, so a held button does not
            // go on to deselect the soldier who moves up into this row.
            gTacPanel.pending = TPA_SCROLL;
            return;
        }
        int l = 48 * r;
        if (TacPanelHit(132, l + 247, 154, l + 269)) {
            Image(PI_DEF, 132, l + 247);
            // Steps through 0 to 4 and back to 0. Reaching 4 also orders the soldier to kneel, and
            // reaching 3 starts his idle time from now.
            t.defence = uint8_t(t.defence >= 4 ? 0 : t.defence + 1);
            if (t.defence == 4) TacSoldierCommand(s, TC_KNEEL, 0, 0, 0, 0, 0);
            if (t.defence == 3) t.idleSince = ClockSeconds();
            gTacPanel.pending = TPA_STANCE + r;
            Mark(0, 4, 10 + 2 * r);
            Mark(0, 4, 11 + 2 * r);
        } else if (TacPanelHit(68, l + 257, 90, l + 279)) {
            Image(PI_GUN, 68, l + 257);
            t.gunNow = uint8_t((t.gunNow & 1) ^ 1);
            gTacPanel.pending = TPA_GUN + r;
            Mark(2, 2, 10 + 2 * r);   // its pressed look is on the screen at once
            Mark(2, 2, 11 + 2 * r);
        } else {
            // Puts the soldier near the middle of the 15 by 20 cell view: x = 30 gives a left edge
            // of 23. The upper limit is applied before the lower, so a map smaller than the view
            // starts at 0.
            int vx = t.x - 7, vy = t.y - 10;
            if (vx > gTac.mapWidth - 15) vx = gTac.mapWidth - 15;
            if (vy > gTac.mapHeight - 20) vy = gTac.mapHeight - 20;
            gTacViewX = vx < 0 ? 0 : vx;
            gTacViewY = vy < 0 ? 0 : vy;
            TacMarkAllDirty();
            gTacPanel.pending = TPA_SCROLL;
        }
    }
}

void TacPanelSquadClick() {
    if (gTacPanel.pending) return;
    int x = gTacPanel.mouseX, y = gTacPanel.mouseY;
    if (sButtons == 1 && y > 168 && y < 192 && x < 80) {
        gTacPanel.page = 0;
        Image(PI_STRIP1, 0, 168);
        TacPanelRedraw();
        gTacPanel.pending = TPA_PAGE;
        return;
    }
    if (sButtons && TacPanelHit(0, 192, 160, 216)) {
        gTacPanel.chosenSquad = x / 20;
        // The counts do not depend on which squad is chosen, so the tabs can be drawn before the
        // redraw here.
        TacPanelSquadTabs(gTacPanel.chosenSquad);
        TacPanelRedraw();
        gTacPanel.pending = TPA_TAB;
        return;
    }
    int q = gTacPanel.chosenSquad & 7;
    for (int i = 0; i < 8; i++) {
        if (gTacPanel.squadButtons[i] != 2 || !sButtons || !TacPanelHit(20 * i, 216, 20 * i + 20, 240)) continue;
        // Buttons 0 to 3 scroll the unassigned and 4 to 7 the members. The low two bits of i then
        // give the same action for both halves.
        int32_t* first = i < 4 ? &gTacPanel.unassignedFirst : &gTacPanel.memberFirst;
        int count = i < 4 ? gTacPanelUnassigned[0] : gTacPanelSquads[q][0];
        gTacPanel.squadButtons[i] |= 1;
        switch (i & 3) {
            case 0: *first = 0; break;
            case 1: (*first)--; break;
            case 2: (*first)++; break;
            default: *first = count - 10; break;
        }
        TacPanelRedraw();
        gTacPanel.pending = TPA_SCROLL;
        return;
    }
    if (sButtons != 1) return;
    // For a press above the lists r has no meaning, but it is used only after a hit test has put y
    // at 240 or more.
    int r = (y - 240) / 24;
    if (TacPanelHit(0, 240, 80, 480)) {
        int k = gTacPanel.unassignedFirst + r + 1;
        // The press only shows the item as pressed and notes its list position; the soldier joins
        // the squad in Release. The empty part of the list does nothing and leaves no pending
        // code.
        if (k <= gTacPanelUnassigned[0]) { TacPanelSquadEntry(gTacPanelUnassigned[k], r, 1); gTacPanel.pending = TPA_UNASSIGNED + k; }
    } else if (TacPanelHit(80, 240, 160, 480)) {
        int k = gTacPanel.memberFirst + r + 1;
        if (k <= gTacPanelSquads[q][0]) { TacPanelMemberEntry(gTacPanelSquads[q][k], r, 1); gTacPanel.pending = TPA_MEMBER + k; }
    }
}
