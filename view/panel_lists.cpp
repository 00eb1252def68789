// The panel's scrolling lists: a list box enables the page entries of its visible rows and
// draws them; the arrows and a right-button drag scroll it by whole rows with a short glide.
#include "view/panel.h"

#include "engine/sound.h"
#include "engine/tiles.h"
#include "engine/display.h"
#include "platform/plat.h"

// Row callback codes.
enum { RF_TRAINING, RF_DOCK, RF_RESEARCH, RF_SELECTION, RF_UNGROUPED, RF_GROUP_MEMBER, RF_BUILD_TYPE, RF_BUILDING };

// The index is the list number used everywhere, including the special cases for 3, 4 and 5, so the
// order must stay. From an arrow's image base, +0 is the arrow that cannot scroll, +1 the one that
// can and +2 the pressed one. The positions and arrow widgets are zero until PanelAddListBox sets
// them.
PanelListBox gPanelListBoxes[PANEL_LIST_BOXES] = {
    // row h, refresh, row callback, row kind, empty rows, arrows (list, dir, image base)
    {46, 5, RF_TRAINING,     PE_PAGE,   41, 42, {{0, +1, 19, 0}, {0, -1, 22, 0}}, 0, 0, 0, 0, 0},   // 0 training
    {46, 5, RF_DOCK,         PE_WIDGET, 41, 42, {{1, +1, 19, 0}, {1, -1, 22, 0}}, 0, 0, 0, 0, 0},   // 1 docked units
    {46, 5, RF_RESEARCH,     PE_WIDGET, 41, 42, {{2, +1, 19, 0}, {2, -1, 22, 0}}, 0, 0, 0, 0, 0},   // 2 projects
    {46, 6, RF_SELECTION,    PE_WIDGET, 41, 42, {{3, +1, 19, 0}, {3, -1, 22, 0}}, 0, 0, 0, 0, 0},   // 3 selection
    {16, 6, RF_UNGROUPED,    PE_WIDGET, 33, 34, {{4, +1, 28, 0}, {4, -1, 25, 0}}, 0, 0, 0, 0, 0},   // 4 ungrouped
    {16, 6, RF_GROUP_MEMBER, PE_WIDGET, 37, 38, {{5, +1, 28, 0}, {5, -1, 25, 0}}, 0, 0, 0, 0, 0},   // 5 group members
    {52, 3, RF_BUILD_TYPE,   PE_PAGE,   39, 40, {{6, +1, 19, 0}, {6, -1, 22, 0}}, 0, 0, 0, 0, 0},   // 6 build list
    {52, 4, RF_BUILDING,     PE_PAGE,   39, 40, {{7, +1, 19, 0}, {7, -1, 22, 0}}, 0, 0, 0, 0, 0},   // 7 buildings
};

int32_t  gPanelGlideList = -1;
// Pixels for each step, with the sign giving the direction: below 0 the rows move up.
int32_t  gPanelGlideSpeed;
int32_t  gPanelGlideStart;
// While this is set, PanelOnScrollArrow ignores all arrows, so a second scroll cannot start on top
// of the first.
int32_t  gPanelScrolling;
uint32_t gPanelGlideTime;

void PanelTrainingRow(int row);
void PanelDockRow(int row);
void PanelResearchRow(int row);
void PanelSelectionRow(int row);
void PanelUngroupedRow(int row);
void PanelGroupMemberRow(int row);
void PanelBuildTypeRow(int row);
void PanelBuildingRow(int row);

// The row counts from the first visible one, not from the start of the list. It can be -1 or the
// number of visible rows, for the rows that slide in during a scroll.
void PanelListRow(int fn, int row) {
    switch (fn) {
    case RF_TRAINING:     PanelTrainingRow(row); break;
    case RF_DOCK:         PanelDockRow(row); break;
    case RF_RESEARCH:     PanelResearchRow(row); break;
    case RF_SELECTION:    PanelSelectionRow(row); break;
    case RF_UNGROUPED:    PanelUngroupedRow(row); break;
    case RF_GROUP_MEMBER: PanelGroupMemberRow(row); break;
    case RF_BUILD_TYPE:   PanelBuildTypeRow(row); break;
    case RF_BUILDING:     PanelBuildingRow(row); break;
    default: break;
    }
}

static int ScreenRows() { return gPanelBufferRows < gScreenHeight ? gPanelBufferRows : gScreenHeight; }

// Counts whole rows only. List 0 starts at 300 with rows of 46, so 600 screen rows show 6, and 768
// show 10. The limits of 10 and 40 match the entries RowEntries allows.
int PanelListVisible(int list) {
    const PanelListBox& b = gPanelListBoxes[list];
    int v = b.rowHeight > 0 ? (ScreenRows() - b.y) / b.rowHeight : 0;
    return v < 0 ? 0 : v > 10 && list != 4 && list != 5 ? 10 : v > 40 ? 40 : v;
}

// The rows a list owns in its page: ten (forty for the group editor's), never more, whatever
// the screen height; selection rows come in pairs.
static int RowEntries(int list) { return list == 4 || list == 5 ? 40 : list == 3 ? 20 : 10; }

// Entry e is followed by the list's row entries from e + 1.
void PanelListLayout(int list, int e) {
    if (list < 0 || list >= PANEL_LIST_BOXES) return;
    PanelListBox& b = gPanelListBoxes[list];
    int visible = PanelListVisible(list);
    // Pulls the list back when it has become shorter: 12 rows with 10 visible turn a first row of
    // 5 into 2. The test for 0 must come second, as a list shorter than its box gives a negative
    // number here.
    if (b.firstRow > b.rowCount - visible) b.firstRow = b.rowCount - visible;
    if (b.firstRow < 0) b.firstRow = 0;
    int per = list == 3 ? 2 : 1;
    int keepTop = gClipTop, keepBottom = gClipBottom;
    // Rows shifted by the offset would otherwise draw over the arrows above and the filler below.
    gClipTop = b.y;
    gClipBottom = b.y + visible * b.rowHeight;
    if (b.offset > 0 && b.firstRow > 0) PanelListRow(b.rowFn, -1);   // the row above the first
    int shown = 0;
    for (int i = 0; i < visible; i++) {
        int filled = i < b.rowCount - b.firstRow;
        for (int k = 0; k < per; k++) {
            int idx = i * per + k;
            if (idx >= RowEntries(list)) continue;
            gPanelEntries[e + 1 + idx].kind = filled ? b.rowKind : PE_DATA;
        }
        if (filled) {
            PanelListRow(b.rowFn, i);
            shown++;
        }
    }
    // Switches off the entries of rows that do not fit on this screen, so that none keeps its kind
    // from an earlier layout.
    for (int idx = visible * per; idx < RowEntries(list); idx++) gPanelEntries[e + 1 + idx].kind = PE_DATA;
    if (b.offset < 0 && b.firstRow + visible < b.rowCount) PanelListRow(b.rowFn, visible);
    gClipTop = keepTop;
    gClipBottom = keepBottom;
    for (int i = shown; i < visible; i++)
        PanelDrawImageAt(b.x, b.y + i * b.rowHeight, i == shown ? b.emptyFirst : b.emptyRest);
    PanelDrawWidgetImage(b.arrows[0].widget, b.arrows[0].imageBase + (b.firstRow + visible < b.rowCount ? 1 : 0));
    PanelDrawWidgetImage(b.arrows[1].widget, b.arrows[1].imageBase + (b.firstRow > 0 ? 1 : 0));
    PanelDrawListFiller(b.y + visible * b.rowHeight);
}

// Moves a glide on by one step and returns 1 when it has ended. The pace is two rows per 1000
// timer units, but never less than gPanelGlideSpeed in the direction of the glide: rows of 46
// after 50 units give 4 pixels.
int PanelListScrollStep(int list) {
    if (list < 0 || list >= PANEL_LIST_BOXES) return 1;
    PanelListBox& b = gPanelListBoxes[list];
    uint32_t now = gPanelTimer();
    int step = int(int64_t(b.rowHeight) * 2 * int64_t(now - gPanelGlideTime) / 1000);
    gPanelGlideTime = now;
    int done = 0;
    if (b.offset == 0) {
        done = 1;
    } else if (b.offset < 0) {
        b.offset += -step < gPanelGlideSpeed ? -step : gPanelGlideSpeed;
        // A full row of movement is traded for a change of firstRow, so the picture does not jump
        // when the offset goes back to 0.
        if (b.offset <= -b.rowHeight) { b.firstRow++; b.offset = 0; done = 1; }
    } else {
        b.offset += step > gPanelGlideSpeed ? step : gPanelGlideSpeed;
        if (b.offset >= b.rowHeight) { b.firstRow--; b.offset = 0; done = 1; }
    }
    if (done) {
        gPanelCursor = 0;
        gPanelGlideTime = 0;
        PlatTrace("panel_list_first", list * 100 + b.firstRow);
    } else {
        gPanelCursor = b.offset < 0 ? 15 : 14;
    }
    return done;
}

static int CanScroll(const PanelListBox& b, int list, int dir) {
    return dir > 0 ? b.firstRow + PanelListVisible(list) < b.rowCount : b.firstRow > 0;
}

void PanelOnScrollArrow(int w, int arrow) {
    int list = arrow / 2;
    if (list < 0 || list >= PANEL_LIST_BOXES || gPanelScrolling) return;
    PanelListBox& b = gPanelListBoxes[list];
    const PanelScrollArrow& a = b.arrows[arrow & 1];
    if (!CanScroll(b, list, a.direction)) return;
    if (PanelClick(w)) {
        // Starts one pixel off, because PanelListScrollStep takes an offset of 0 as a finished
        // glide.
        b.offset = -a.direction;
        gPanelGlideSpeed = -a.direction;
        gPanelGlideList = list;
        gPanelGlideTime = gPanelTimer();
        gPanelScrolling = 1;
        PanelCommand(b.refresh);
        SndPlayEffect(66, 100);
    } else if (PanelPress(w)) {
        PanelDrawWidgetImage(w, a.imageBase + 2);
        gPanelDefer = 1;
    }
    if (gPanelMouse.leftUp && PanelLeftDownIn(w)) {
        PanelDrawWidgetImage(w, a.imageBase + 1);
        gPanelDefer = 0;
    }
}

// Drags the list with the right button. While the mouse moves, the offset follows it; while it
// rests or after release, the list glides on to a whole row.
void PanelOnListBody(int w, int list) {
    if (list < 0 || list >= PANEL_LIST_BOXES) return;
    PanelListBox& b = gPanelListBoxes[list];
    PanelMouse& m = gPanelMouse;
    if (m.rightDown && PanelRightDownIn(w)) {
        b.offset = 0;
        gPanelScrolling = 1;
        gPanelGlideTime = gPanelTimer();
    }
    if (PanelRightDownIn(w) && !m.rightUp) {
        PanelCommand(b.refresh);
        int dy = gPanelMouseY - m.prevY;
        int visible = PanelListVisible(list);
        if (dy) {
            gPanelGlideSpeed = dy;
            b.offset += dy;
            // With rows of 46, an offset of 30 and a move of 70 make 100, which is two rows back
            // and an offset of 8. At either end of the list the offset is set to 0, so no gap
            // opens there.
            while (b.offset >= b.rowHeight && b.firstRow > 0) { b.offset -= b.rowHeight; b.firstRow--; }
            if (b.offset > 0 && b.firstRow == 0) b.offset = 0;
            while (b.offset <= -b.rowHeight && b.firstRow + visible < b.rowCount) { b.offset += b.rowHeight; b.firstRow++; }
            if (b.offset < 0 && b.firstRow + visible >= b.rowCount) {
                b.firstRow = b.rowCount - visible > 0 ? b.rowCount - visible : 0;
                b.offset = 0;
            }
        } else {
            PanelListScrollStep(list);
        }
        // Set after PanelListScrollStep, which also changes the cursor, so that a resting drag
        // shows 13.
        gPanelCursor = b.offset < 0 ? 15 : b.offset > 0 ? 14 : 13;
    } else {
        gPanelCursor = 0;
    }
    if (m.rightUp && PanelRightDownIn(w)) {
        gPanelCursor = 0;
        gPanelDefer = 0;
        // Hands what is left of the offset to the glide, which carries it on from here.
        gPanelGlideList = list;
        gPanelGlideStart = 1;
        gPanelScrolling = 0;
        PanelCommand(b.refresh);
    }
}
