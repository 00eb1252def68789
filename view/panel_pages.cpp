// The panel's page tree and its walk: the page table copied into one flat entry table that the
// page functions rewrite at run time, the mouse edges and hold times, the hit tests, and the
// once-a-frame PanelFrame.
#include "view/panel.h"

#include <cstring>

#include "engine/base.h"
#include "engine/clock.h"
#include "engine/tiles.h"
#include "engine/display.h"
#include "defs/texts.h"
#include "engine/text.h"

// Turns the constant page table into one flat array and walks it from page 0 once a frame,
// descending into nested pages, calling page functions and running the widgets the mouse concerns.
// Page functions receive the index of their own entry and may rewrite the entries after it, which
// the same walk then reads. PanelIndexPages has to run first; running it again puts the table's
// own entries back. PanelFrame samples the mouse before the walk and stores the previous position
// after it, so the hit tests see one consistent state throughout.
PanelPageEntry gPanelEntries[PANEL_ENTRY_MAX];
int32_t        gPanelPageStart[PANEL_PAGES];
int32_t        gPanelEntryCount;
PanelMouse     gPanelMouse;
// A request to stop the current page. The walk looks at it after a widget entry, clears it and
// ends just that page; the enclosing pages go on.
int32_t        gPanelAbort;
int32_t        gPanelFrameCount;
int32_t        gPanelPlaceTypeTutorial;
char16_t       gPanelHint[PANEL_HINT_CHARS + 1];
int32_t        gPanelMouseX, gPanelMouseY, gPanelMouseButtons;
static uint32_t PanelTimerDefault() { return TimerNow(); }
uint32_t (*gPanelTimer)() = PanelTimerDefault;

// ---- The page table ----

#define PFN(f) {f, PE_CALL}
#define W(n)   {n, PE_WIDGET}
#define SUB(p) {p, PE_PAGE}
// The walk has no branch for this kind and steps over it. The build list's 24 to 33 are row pages
// that stay unvisited while their entries are data.
#define DAT(n) {n, PE_DATA}
#define END    {0, PE_END}
#define BLD_BUTTONS W(156), W(155), W(154), W(153), W(152), W(151)

struct PanelPageSlot {
    uint8_t        page;
    // Fixed room for one page, with END closing the used part. The group editor's page is the
    // longest: one call, 86 widgets and END make 88 entries, so PANEL_PAGE_ENTRIES can't go below
    // that.
    PanelPageEntry entries[PANEL_PAGE_ENTRIES];
};

// In these row macros k runs from 0 to 9. ROW_BUILD(3) is page 27 with widgets 74 and 94; widgets
// 91 to 100 also appear in the ROW_BUILDING pages.
#define ROW_BUILD(k)    {uint8_t(24 + k), {W(71 + k), W(91 + k), END}}
#define ROW_BUILDING(k) {uint8_t(34 + k), {W(81 + k), W(91 + k), W(101 + k), W(111 + k), W(121 + k), W(131 + k), W(141 + k), END}}
#define ROW_TRAIN(k)    {uint8_t(44 + k), {W(257 + k), W(267 + k), W(277 + k), END}}

// Pages may be listed in any order, but the order inside a page matters. The planet and units tab
// functions rewrite the entry right after their call, so SUB(22) and SUB(54) must stay there. The
// group editor lays out its second list from 40 entries further on, which needs the 40 widgets 177
// to 216 to stand before 217.
static const PanelPageSlot kPanelPages[] = {
    {0,  {PFN(PF_STATUS_BAR), SUB(1), W(5), W(6), W(7), W(8), W(9), W(10), W(11), W(12), W(4), W(1), W(2),
          W(3), W(19), W(20), W(21), END}},                                                  // top of the panel
    {1,  {PFN(PF_PLANET_TAB), SUB(22), W(22), W(23), END}},                                  // planet mode
    {2,  {PFN(PF_BUILDINGS_TAB), SUB(4), W(28), W(27), END}},                                // buildings mode
    {3,  {PFN(PF_UNITS_TAB), SUB(54), W(287), W(288), W(289), W(290), W(291), W(292), W(293), W(294),
          W(24), W(25), END}},                                                               // units mode
    {22, {END}},                                                                             // blank planet page
    {23, {PFN(PF_PLANET_INFO), W(321), END}},                                                // planet information
    {54, {PFN(PF_SELECTION), W(157), W(167), W(158), W(168), W(159), W(169), W(160), W(170), W(161), W(171),
          W(162), W(172), W(163), W(173), W(164), W(174), W(165), W(175), W(166), W(176), W(297), W(298),
          W(299), END}},                                                                     // selected units
    {55, {PFN(PF_GROUPS),
          W(177), W(178), W(179), W(180), W(181), W(182), W(183), W(184), W(185), W(186), W(187), W(188),
          W(189), W(190), W(191), W(192), W(193), W(194), W(195), W(196), W(197), W(198), W(199), W(200),
          W(201), W(202), W(203), W(204), W(205), W(206), W(207), W(208), W(209), W(210), W(211), W(212),
          W(213), W(214), W(215), W(216), W(217), W(218), W(219), W(220), W(221), W(222), W(223), W(224),
          W(225), W(226), W(227), W(228), W(229), W(230), W(231), W(232), W(233), W(234), W(235), W(236),
          W(237), W(238), W(239), W(240), W(241), W(242), W(243), W(244), W(245), W(246), W(247), W(248),
          W(249), W(250), W(251), W(252), W(253), W(254), W(255), W(256),
          W(300), W(302), W(301), W(303), W(305), W(304), END}},                             // group editor
    {4,  {PFN(PF_BUILD_LIST), DAT(24), DAT(25), DAT(26), DAT(27), DAT(28), DAT(29), DAT(30), DAT(31), DAT(32),
          DAT(33), W(309), W(310), W(311), END}},                                            // build list
    {5,  {PFN(PF_BUILDINGS), DAT(34), DAT(35), DAT(36), DAT(37), DAT(38), DAT(39), DAT(40), DAT(41), DAT(42),
          DAT(43), W(307), W(308), W(306), END}},                                            // the side's buildings
    {6,  {PFN(PF_BUILDING), SUB(7), END}},                                                   // one building
    {7,  {PFN(PF_TRAINING), DAT(44), DAT(45), DAT(46), DAT(47), DAT(48), DAT(49), DAT(50), DAT(51), DAT(52),
          DAT(53), DAT(51), DAT(52), DAT(53), DAT(54), DAT(55), DAT(56), DAT(57), DAT(58), DAT(59), DAT(60),
          W(313), W(314), W(312), BLD_BUTTONS, END}},                                        // training
    {9,  {PFN(PF_DOCK1), W(29), W(30), DAT(41), DAT(42), DAT(43), DAT(44), DAT(45), DAT(46), DAT(47), DAT(48),
          DAT(49), DAT(50), W(316), W(317), W(315), BLD_BUTTONS, END}},                      // dock, kind 1
    {8,  {PFN(PF_DOCK0), W(31), W(32), DAT(41), DAT(42), DAT(43), DAT(44), DAT(45), DAT(46), DAT(47), DAT(48),
          DAT(49), DAT(50), W(316), W(317), W(315), BLD_BUTTONS, END}},                      // dock, kind 0
    {11, {PFN(PF_DOCK3), W(38), W(39), W(40), DAT(41), DAT(42), DAT(43), DAT(44), DAT(45), DAT(46), DAT(47),
          DAT(48), DAT(49), DAT(50), W(316), W(317), W(315), BLD_BUTTONS, END}},             // dock, kind 3
    {10, {PFN(PF_TRANSPORT), W(33), W(34), W(322), W(323), W(324), W(325), W(326), W(327), W(328), W(329),
          W(330), W(331), BLD_BUTTONS, END}},                                                // transport
    {13, {PFN(PF_BASE), W(35), W(36), W(37), W(322), W(323), W(324), W(325), W(326), W(327), W(328), W(329),
          W(330), W(331), BLD_BUTTONS, END}},                                                // base
    {12, {PFN(PF_RESEARCH), DAT(61), DAT(62), DAT(63), DAT(64), DAT(65), DAT(66), DAT(67), DAT(68), DAT(69),
          DAT(70), W(319), W(320), W(318), BLD_BUTTONS, END}},                               // laboratory
    {14, {PFN(PF_HOUSING), BLD_BUTTONS, END}},                                               // housing
    {15, {PFN(PF_MINE), BLD_BUTTONS, END}},                                                  // mine
    {16, {PFN(PF_POWER_CHECK), BLD_BUTTONS, END}},                                           // power check
    {17, {PFN(PF_SIMPLE), BLD_BUTTONS, END}},                                                // simple
    {18, {PFN(PF_TOWER), BLD_BUTTONS, END}},                                                 // tower
    {19, {PFN(PF_POWER), BLD_BUTTONS, END}},                                                 // power plant
    {20, {PFN(PF_OTHER), BLD_BUTTONS, END}},                                                 // any other class
    {21, {PFN(PF_FOREIGN), END}},                                                            // a foreign building
    ROW_BUILD(0), ROW_BUILD(1), ROW_BUILD(2), ROW_BUILD(3), ROW_BUILD(4),
    ROW_BUILD(5), ROW_BUILD(6), ROW_BUILD(7), ROW_BUILD(8), ROW_BUILD(9),
    ROW_BUILDING(0), ROW_BUILDING(1), ROW_BUILDING(2), ROW_BUILDING(3), ROW_BUILDING(4),
    ROW_BUILDING(5), ROW_BUILDING(6), ROW_BUILDING(7), ROW_BUILDING(8), ROW_BUILDING(9),
    ROW_TRAIN(0), ROW_TRAIN(1), ROW_TRAIN(2), ROW_TRAIN(3), ROW_TRAIN(4),
    ROW_TRAIN(5), ROW_TRAIN(6), ROW_TRAIN(7), ROW_TRAIN(8), ROW_TRAIN(9),
    {56, {END}},                                                                             // end of the table
};

// A built-in table that breaks its own rules is a fault of the program: fatal.
void PanelIndexPages() {
    // Index 0 is a real start, so -1 marks a page not met yet. The duplicate test and the closing
    // check both depend on it.
    for (int32_t& s : gPanelPageStart) s = -1;
    gPanelEntryCount = 0;
    for (const PanelPageSlot& slot : kPanelPages) {
        if (slot.page == 56) break;
        if (slot.page >= PANEL_PAGES || gPanelPageStart[slot.page] >= 0)
            AppFatal("side panel: page %d is out of range or listed twice", slot.page);
        gPanelPageStart[slot.page] = gPanelEntryCount;
        for (int i = 0; i < PANEL_PAGE_ENTRIES; i++) {
            if (gPanelEntryCount >= PANEL_ENTRY_MAX) AppFatal("side panel: the entry table is full");
            gPanelEntries[gPanelEntryCount++] = slot.entries[i];
            if (slot.entries[i].kind == PE_END) break;
        }
    }
    for (int p = 0; p < PANEL_PAGES; p++)
        if (gPanelPageStart[p] < 0) AppFatal("side panel: page %d is missing", p);
}

// ---- Hit tests ----

static int InRect(int w, int x, int y) {
    if (w <= 0 || w >= PANEL_WIDGETS) return 0;
    const PanelWidget& r = gPanelWidgets[w];
    // The right and bottom edges lie outside: with x1 0 and x2 80, x 79 hits and 80 doesn't, so
    // two widgets that touch don't both claim a point.
    return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}
static int CursorX() { return gPanelMouseX - gViewWidth; }
int PanelCursorIn(int w) { return InRect(w, CursorX(), gPanelMouseY); }
int PanelCursorWasIn(int w) { return InRect(w, gPanelMouse.prevX, gPanelMouse.prevY); }
int PanelLeftDownIn(int w) { return gPanelMouse.leftHeld && InRect(w, gPanelMouse.leftPressX, gPanelMouse.leftPressY); }
int PanelLeftUpIn(int w) { return gPanelMouse.leftUp && InRect(w, gPanelMouse.leftReleaseX, gPanelMouse.leftReleaseY); }
int PanelRightDownIn(int w) { return gPanelMouse.rightHeld && InRect(w, gPanelMouse.rightPressX, gPanelMouse.rightPressY); }
int PanelRightUpIn(int w) { return gPanelMouse.rightUp && InRect(w, gPanelMouse.rightReleaseX, gPanelMouse.rightReleaseY); }
// Works because the held flag stays set through the release frame. Press and release must both lie
// in the widget, though the cursor may have left it in between.
int PanelClick(int w) { return PanelLeftUpIn(w) && PanelLeftDownIn(w); }
int PanelPress(int w) { return gPanelMouse.leftDown && PanelLeftDownIn(w); }
int PanelRightClickIn(int w) { return PanelRightUpIn(w) && PanelRightDownIn(w); }

// ---- Mouse ----

void PanelResetMouse() {
    memset(&gPanelMouse, 0, sizeof gPanelMouse);
    gPanelMouse.lastTime = gPanelTimer();
}

// The order matters: hold times, then the end of the last release, then new edges. A press seen in
// frame 1 sets held and down; a release in frame 3 sets up but keeps held; frame 4 clears both.
// PanelFrame has to clear down after its walk, since nothing here does.
void PanelTrackMouse() {
    PanelMouse& m = gPanelMouse;
    uint32_t now = gPanelTimer();
    // The unsigned difference survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32. A
    // clock that steps back gives a negative number, counted as 0.
    int32_t elapsed = int32_t(now - m.lastTime);
    if (elapsed < 0) elapsed = 0;
    m.lastTime = now;
    // Reads the hinted flag left by the last walk, so PanelFrame must not clear it before this
    // call.
    if (!m.hinted) m.hintWidget = 0;
    // The release frame still adds its time, because the up flag is set further down. Frames at 0,
    // 40 and 80 with the press at the first and the release at the last give 80, which the next
    // frame resets.
    if (m.rightHeld && !m.rightUp) m.rightHeldMs += elapsed;
    else m.rightHeldMs = 0;
    if (m.leftHeld && !m.leftUp) {
        m.leftHeldMs += elapsed;
        m.leftHeldTotal += elapsed;
    } else {
        m.leftHeldMs = 0;
        m.leftHeldTotal = 0;
    }
    if (m.leftUp) m.leftHeld = m.leftUp = 0;
    if (m.rightUp) m.rightHeld = m.rightUp = 0;
    int x = CursorX(), y = gPanelMouseY;
    if ((gPanelMouseButtons & 1) && !m.leftHeld) {
        m.leftPressX = x; m.leftPressY = y;
        m.leftHeld = m.leftDown = 1;
    } else if (!(gPanelMouseButtons & 1) && m.leftHeld) {
        m.leftReleaseX = x; m.leftReleaseY = y;
        m.leftUp = 1;
    }
    if ((gPanelMouseButtons & 2) && !m.rightHeld) {
        m.rightPressX = x; m.rightPressY = y;
        m.rightHeld = m.rightDown = 1;
    } else if (!(gPanelMouseButtons & 2) && m.rightHeld) {
        m.rightReleaseX = x; m.rightReleaseY = y;
        m.rightUp = 1;
    }
}

// ---- The walk ----

static int32_t sWalkDepth;

void PanelWidgetRun(int w) {
    if (w <= 0 || w >= PANEL_WIDGETS || gPanelWidgets[w].handler == WH_NONE) return;
    // The previous position lets a handler see the cursor leave, and the press position lets it
    // follow a drag that goes outside the widget.
    if (!(PanelCursorIn(w) || PanelCursorWasIn(w) || PanelLeftDownIn(w) || PanelLeftUpIn(w) ||
          PanelRightDownIn(w) || PanelRightUpIn(w)))
        return;
    int hint = gPanelWidgets[w].hint;
    if (hint) {
        gPanelMouse.hinted = 1;
        if (gPanelMouse.hintWidget != w) gPanelMouse.hintWidget = w;
        const char16_t* t = hint > 0 && hint < GAME_TEXT_COUNT ? gTextTable[hint] : nullptr;
        U16Copy(gPanelHint, PANEL_HINT_CHARS + 1, t ? t : u"");
        // Set before the handler runs, so a value the handler stores wins. Where hinted widgets
        // overlap, the later one in the walk decides the hint.
        gPanelCursor = 12;
    }
    PanelWidgetHandler(w);
}

void PanelRunPage(int page) {
    if (page < 0 || page >= PANEL_PAGES || gPanelPageStart[page] < 0)
        AppFatal("side panel: the walk reached page %d", page);
    // Stops a page that leads back to itself, directly or through others, before the recursion
    // uses up the stack.
    if (sWalkDepth >= PANEL_WALK_DEPTH) AppFatal("side panel: page %d nests too deep", page);
    sWalkDepth++;
    int start = gPanelPageStart[page];
    for (int i = 0; i < PANEL_PAGE_ENTRIES && start + i < gPanelEntryCount; i++) {
        int e = start + i;
        // Read in place at this step, not ahead, so a rewrite by a page function takes effect in
        // the same walk: PlanetTab, called from entry 18, changes entry 19 from page 22 to 23, and
        // page 23 runs next.
        const PanelPageEntry& en = gPanelEntries[e];
        if (en.kind == PE_END) break;
        if (en.kind == PE_PAGE) PanelRunPage(en.value);
        else if (en.kind == PE_CALL) PanelCallPage(en.value, e);
        else if (en.kind == PE_WIDGET) {
            PanelWidgetRun(en.value);
            if (gPanelAbort) {
                gPanelAbort = 0;
                // Leaves the loop and not the function, because the depth count still has to go
                // down.
                break;
            }
        }
    }
    sWalkDepth--;
}

// The commands recorded while a button was held, oldest first; they stay in the ring and the
// -1 after the newest keeps the next replay from running them again.
static void PanelReplayRing() {
    // Adding 255 modulo 256 steps back one place, also from 0 to 255. With commands in places 3 to
    // 5 and -1 in 2 and 6, i goes from 5 back to 3, runs 3, 4 and 5, and rests on 6. PanelFrame
    // then finds -1 there and doesn't replay.
    int i = gPanelRingNewest;
    for (int n = 0; n < 256 && gPanelRing[(i + 255) % 256] != -1; n++) i = (i + 255) % 256;
    for (int n = 0; n < 256; n++) {
        int c = gPanelRing[i];
        if (c == -1) break;
        PanelCommand(c);
        i = (i + 1) % 256;
    }
    gPanelRingNewest = i;
}

void PanelFrame() {
    gPanelCursor = 0;
    if (gPanelPlaceTypeTutorial) gOptionSlots[12] = gPanelPlaceTypeTutorial;
    if (!gPanelDefer && gPanelRing[gPanelRingNewest] != -1) PanelReplayRing();
    PanelTrackMouse();
    gPanelMouse.hinted = 0;
    if (gPanelGlideList >= 0) {
        if (PanelListScrollStep(gPanelGlideList)) {
            gPanelGlideList = -1;
            gPanelGlideStart = 0;
            gPanelScrolling = 0;
        }
        PanelCommand(24);
    } else {
        gPanelGlideStart = 0;
    }
    PanelRunPage(0);
    if (gPanelDirty) {
        gPanelDirty = 0;
        PanelInvalidate();
    }
    // Stored after the walk, because the widgets compare it with the current position during it.
    gPanelMouse.prevX = CursorX();
    gPanelMouse.prevY = gPanelMouseY;
    // Makes down last for one walk. The up flags stay until the next PanelTrackMouse, which still
    // has to read them.
    gPanelMouse.leftDown = gPanelMouse.rightDown = 0;
    gPanelFrameCount++;
}
