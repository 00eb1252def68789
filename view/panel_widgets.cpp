// The panel's widget handlers: buttons with pressed and idle pictures, the camera bookmarks,
// the minimap, the group buttons, and the rows that leave requests for their page. A handler
// runs only in frames in which the mouse touches its widget.
#include "view/panel.h"

#include <cstdlib>

#include "engine/sound.h"
#include "engine/tiles.h"
#include "view/view_local.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"
#include "view/view.h"
#include "view/minimap.h"
#include "platform/plat.h"

// Turns mouse activity over a panel widget into its effect. PanelWidgetHandler takes the widget's
// handler code and argument and calls one handler, which reads the shared gPanelMouse and the
// click, press and release tests. Some handlers act at once, scrolling the minimap, issuing
// building commands or changing the selection; others leave a number in gPanelReq. Row requests
// hold row + 1, so zero means that no row was asked for. Buttons are drawn pressed on the press
// and idle on the release.
PanelRequests     gPanelReq;
// Entry 0 belongs to the plus widgets and entry 1 to the minus ones, matching the which that
// PanelWidgetHandler passes to OnPeople. The minus picture is drawn 12 pixels left of its widget.
// amount and row are running state, not settings.
PanelPeopleButton gPanelPeople[2] = {{+1, 0, 44, 0, 0}, {-1, -12, 43, 0, 0}};
int32_t           gPanelGroup = 1;
int32_t           gMinimapCellX, gMinimapCellY;

// Toggle callback codes.
enum { TC_MENU, TC_ZOOM_IN, TC_ZOOM_OUT, TC_RELEASE, TC_RESUME, TC_SELL, TC_REPAIR, TC_PICK, TC_LAUNCH_HERE };

// A widget's argument is an index into this table, so the order of the rows matters. The pressed
// picture is base + pressed + 1 and the idle one is base + idle: zoom out shows 1 + 1 + 1 = 3 when
// pressed, and picture 1, drawn 22 pixels to the left, when idle. Zoom in uses that same idle
// picture.
PanelToggle gPanelToggles[PANEL_TOGGLES] = {
    // base defer pressed idle sound xoff user callback
    {93, 0, 0, 0, 68,   0, 0, TC_MENU},          // menu
    {1,  0, 0, 0, 60,   0, 0, TC_ZOOM_IN},       // minimap zoom in
    {1,  0, 1, 0, 60, -22, 0, TC_ZOOM_OUT},      // minimap zoom out
    {79, 0, 0, 0, 68,   0, 0, TC_RELEASE},       // release docked A
    {77, 0, 0, 0, 68,   0, 0, TC_RELEASE},       // release docked B
    {69, 0, 0, 0, 68,   0, 0, TC_RESUME},        // resume cycle A
    {71, 0, 0, 0, 68,   0, 0, TC_RESUME},        // resume cycle B
    {46, 1, 0, 0, 68,   0, 0, TC_SELL},          // sell
    {50, 1, 0, 0, 68,   0, 0, TC_REPAIR},        // repair or upgrade
    {83, 0, 0, 0, 68,   0, 1, TC_PICK},          // pick planet A
    {81, 0, 0, 0, 68,   0, 2, TC_PICK},          // pick planet B
    {73, 0, 0, 0, 68,   0, 0, TC_LAUNCH_HERE},   // launch here
};

static void Sound(int n) { SndPlayEffect(n, 100); }
static int Released() { return gPanelMouse.leftUp; }

// ---- Toggles ----

static void ToggleCallback(const PanelToggle& t) {
    switch (t.callback) {
    case TC_MENU:        gPanelDirty = 1; PanelOpenMenu(); break;
    // The zoom moves only between 1, 2 and 4. At either end the value stays as it is, but the
    // panel is still marked for redrawing.
    case TC_ZOOM_IN:     if (gMinimapZoom == 1 || gMinimapZoom == 2) gMinimapZoom *= 2; gPanelDirty = 1; break;
    case TC_ZOOM_OUT:    if (gMinimapZoom == 4 || gMinimapZoom == 2) gMinimapZoom /= 2; gPanelDirty = 1; break;
    case TC_RELEASE:     gPanelReq.release = 1; break;
    case TC_RESUME:      gPanelReq.resume = 1; break;
    // Writes the same 1 that row 0 of the sell list writes through OnRowRequest; repair shares its
    // field in the same way.
    case TC_SELL:        gPanelReq.sell = 1; break;
    case TC_REPAIR:      gPanelReq.repair = 1; break;
    case TC_PICK:
        if (gGameType == GAME_CAMPAIGN) {
            Sound(68);
            // Stored before the star map is opened, so that code run by PanelOpenStrat can already
            // find the building.
            gPanelReq.launchPick = gSelectedBuilding;
            PanelOpenStrat(1);
        } else {
            Sound(179);
        }
        break;
    case TC_LAUNCH_HERE: gPanelReq.launchHere = gSelectedBuilding; break;
    default: break;
    }
    if (t.callback == TC_ZOOM_IN || t.callback == TC_ZOOM_OUT) {
        RouteScaleMin();
        MinimapViewUpdate();
        PlatTrace("minimap_zoom", gMinimapZoom);
    }
}

static void OnToggle(int w, int index) {
    if (index < 0 || index >= PANEL_TOGGLES) return;
    const PanelToggle& t = gPanelToggles[index];
    const PanelWidget& r = gPanelWidgets[w];
    if (PanelClick(w)) {
        Sound(t.sound ? t.sound : 68);
        ToggleCallback(t);
    } else if (PanelPress(w)) {
        if (t.defer) gPanelDefer = 1;
        PanelDrawWidgetImage(w, t.imageBase + t.pressedOffset + 1);
    }
    // A separate test rather than another else, so that the idle picture returns on every release
    // of a press that began here: after a click that has just run its callback, and after one
    // dragged off the button.
    if (Released() && PanelLeftDownIn(w)) {
        if (t.defer) gPanelDefer = 0;
        PanelDrawImageAt(r.x1 + t.xOffset, r.y1, t.imageBase + t.idleOffset);
    }
}

// ---- Top of the panel ----

static void OnCommand(int w, int type) {
    if (!PanelClick(w)) return;
    PanelCommand(type);
    Sound(63);
    PlatTrace("panel_mode", gPanelMode * 100 + gPanelBuildingsView * 10 + gPanelUnitsView);
}

static void OnBookmark(int w, int index) {
    if (index < 0 || index >= CAMERA_BOOKMARKS) return;
    CameraBookmark& b = gCameraBookmarks[index];
    if (PanelClick(w)) {
        PanelDrawWidgetImage(w, 64);
        // A negative x marks an empty bookmark. Clicking one still gives the picture and the sound
        // but leaves the view where it is.
        if (b.x >= 0) MinimapScrollTo(2, index);
        Sound(61);
        PlatTrace("bookmark_jump", index);
    } else if (PanelRightClickIn(w)) {
        PanelDrawWidgetImage(w, 64);
        // Stores the cell at the middle of the view: width / 64 is half the width in cells of 32
        // pixels. A view 640 wide starting at cell 250 gives 260, which the mask of a 256-cell map
        // wraps to 4.
        b.x = (gViewWidth / 64 + gViewCellX) & gCellMaskX;
        b.y = (gViewHeight / 64 + gViewCellY) & gCellMaskY;
        Sound(61);
        PlatTrace("bookmark_store", index);
    } else if (PanelPress(w) || (gPanelMouse.rightDown && PanelRightDownIn(w))) {
        PanelDrawWidgetImage(w, 65);
    } else if ((Released() && PanelLeftDownIn(w)) || (gPanelMouse.rightUp && PanelRightDownIn(w))) {
        PanelDrawWidgetImage(w, 64);
    }
}

// Set once the mouse moves while a press begun on the minimap is held. Until then holding does not
// scroll again, so a plain click makes just the one jump.
static int32_t sMinimapDragging;

// The cell under the cursor is the cell the minimap draws there, in every zoom.
static void OnMinimap(int w, int) {
    const PanelWidget& r = gPanelWidgets[w];
    if (PanelPress(w)) {
        Sound(61);
        MinimapScrollTo(0, 0);
        sMinimapDragging = 0;
        return;
    }
    // The first frame with movement only sets the flag; scrolling follows from the next one. prevX
    // is relative to the panel, so gViewWidth comes off the mouse's x before the comparison, while
    // prevY is compared directly.
    if (PanelLeftDownIn(w)) {
        if (Released()) sMinimapDragging = 0;
        else if (sMinimapDragging) MinimapScrollTo(1, 0);
        else if (gPanelMouseX - gViewWidth != gPanelMouse.prevX || gPanelMouseY != gPanelMouse.prevY) sMinimapDragging = 1;
        return;
    }
    if (PanelCursorIn(w)) {
        gOptionSlots[14] = 1;
        // Any other zoom counts as 1, and an unset map size becomes 1 below, so neither the
        // division nor the remainder meets zero. At zoom 4, origin 120 and dx 42 give 120 + 10 =
        // 130, which is cell 2 on a map 128 wide.
        int zoom = gMinimapZoom == 2 || gMinimapZoom == 4 ? gMinimapZoom : 1;
        int dx = gPanelMouseX - gViewWidth - r.x1, dy = gPanelMouseY - r.y1;
        int w = gMapWidth > 0 ? gMapWidth : 1, h = gMapHeight > 0 ? gMapHeight : 1;
        gMinimapCellX = (gMinimapOriginX + dx / zoom) % w;
        gMinimapCellY = (gMinimapOriginY + dy / zoom) % h;
    }
}

// ---- Group buttons ----

void PanelPageGroupButton(int index, int highlighted) {
    int w = 287 + index;
    if (index < 0 || index > 7) return;
    // Index 0 to 7 stands for group 1 to 8. A group counts as current only while the units view is
    // 1; being current adds 2 to both picture and colour, and the highlight adds 1.
    int current = gPanelUnitsView == 1 && index + 1 == gPanelGroup;
    int image = current ? (highlighted ? 63 : 62) : (highlighted ? 61 : 60);
    int colour = current ? (highlighted ? 9 : 8) : (highlighted ? 7 : 6);
    PanelDrawWidgetImage(w, image);
    int n = GroupCount(index + 1);
    PanelDrawTextFit(0, gPanelWidgets[w].x1 + 5, gPanelWidgets[w].y1 + 5, n > 0 ? IntToTextPadded(n, 2, u'0') : u"--",
                     colour, gPanelWidgets[w].x2 - 1);
}

static void OnGroupButton(int w, int index) {
    int g = index + 1;
    if (PanelPress(w) || (gPanelMouse.rightDown && PanelRightDownIn(w))) PanelPageGroupButton(index, 1);
    // The action needs the release on the same button, but the redraw does not, so a press dragged
    // away is cancelled without leaving the button lit. The redraw comes last to pick up the new
    // gPanelGroup.
    if (Released() && PanelLeftDownIn(w)) {
        if (PanelLeftUpIn(w)) {
            gPanelGroup = g;
            SelectGroup(g);
            Sound(64);
            PanelCommand(6);
            PlatTrace("group_select", g);
        }
        PanelPageGroupButton(index, 0);
    }
    if (gPanelMouse.rightUp && PanelRightDownIn(w)) {
        if (PanelRightUpIn(w)) {
            gPanelGroup = g;
            AssignSelectionToGroup(g);
            Sound(64);
            PanelCommand(6);
            PlatTrace("group_assign", g);
        }
        PanelPageGroupButton(index, 0);
    }
}

// ---- Rows that leave requests ----

static int RightClickRow(int w, int row) {
    // Only a right click held for less than 500 ms counts. Callers store the result
    // unconditionally, so a handled frame without such a click puts their request back to zero.
    if (PanelRightClickIn(w) && gPanelMouse.rightHeldMs < 500) {
        Sound(68);
        return row + 1;
    }
    return 0;
}

static void OnBuildTypeRow(int w, int row) {
    if (!PanelClick(w)) return;
    Sound(68);
    if (gPanelTutorialClass) {
        // With a tutorial class set, only building types of that class pass. The type is looked up
        // at the scrolled position, while the request stays relative to the visible rows: firstRow
        // 4 and row 2 check entry 6 but request 3.
        int first = gPanelListBoxes[6].firstRow;
        int idx = first + row;
        int type = gLocalSide >= 0 && gLocalSide < 8 && idx >= 0 && idx < 50 ? gPanelBuildLists[gLocalSide][idx] : 0;
        if (type <= 0 || type >= MAX_BUILDING_TYPES || gBuildingTypes[type].typeClass != gPanelTutorialClass) return;
    }
    gPanelReq.buildType = row + 1;
}

static void OnRowRequest(int w, int row, int32_t* request) {
    if (!PanelClick(w)) return;
    Sound(68);
    *request = row + 1;
}

static void OnResearchRow(int w, int row) {
    if (PanelClick(w)) {
        gPanelReq.research = row + 1;
        Sound(68);
    }
    gPanelReq.researchInfo = RightClickRow(w, row);
}

static void OnDockRow(int w, int row) {
    if (PanelClick(w)) {
        Sound(68);
        gPanelReq.dockUnit = row + 1;
    }
    gPanelReq.dockInfo = RightClickRow(w, row);
}

// One more every 50 ms after the first 200 ms of holding; the rest of the time is kept.
static int HoldSteps() {
    // Winds leftHeldMs back, so a second call in the same frame would find no steps. At 370 ms it
    // returns 3 and leaves 220, and the next step is due after 30 ms more.
    PanelMouse& m = gPanelMouse;
    if (m.leftHeldMs <= 200) return 0;
    int steps = (m.leftHeldMs - 200) / 50;
    if (steps > 0) m.leftHeldMs = (m.leftHeldMs - 200) % 50 + 200;
    return steps;
}

static void OnPeople(int w, int row, int which) {
    PanelPeopleButton& p = gPanelPeople[which];
    const PanelWidget& r = gPanelWidgets[w];
    // The press counts one at once, and holding adds to that amount. Release zeroes row and leaves
    // amount alone.
    if (PanelPress(w)) {
        Sound(68);
        PanelDrawImageAt(r.x1 + p.xOffset, r.y1, p.image);
        p.amount = 1;
        p.row = row + 1;
        return;
    }
    if (!PanelLeftDownIn(w)) return;
    if (Released()) {
        PanelDrawImageAt(r.x1 + p.xOffset, r.y1, 45);
        p.row = 0;
        return;
    }
    int steps = HoldSteps();
    if (steps > 0) {
        p.amount += steps;
        p.row = row + 1;
    }
}

// The cargo rows of a transport: 0..3 resource kinds 1..4, row 4 people.
static void TransitIssue(int load, int row, int amount) {
    int side = gLocalSide, b = gSelectedBuilding;
    // Slot 0 means that no building is selected. The amount test also stops a held button once
    // PanelTransitRoom has brought the amount down to zero.
    if (amount <= 0 || !b) return;
    if (row == 4) {
        if (load) BuildingCmdTransitLoadPeople(side, b, amount);
        else BuildingCmdTransitUnloadPeople(side, b, amount);
    } else {
        if (load) BuildingCmdTransitLoadResource(side, b, row + 1, amount);
        else BuildingCmdTransitUnloadResource(side, b, row + 1, amount);
    }
    PanelCommand(5);
    PlatTrace("panel_cargo", load ? amount : -amount);
}

static void OnTransit(int w, int row, int load) {
    if (PanelPress(w)) {
        TransitIssue(load, row, 1);
        return;
    }
    if (!PanelLeftDownIn(w) || Released()) return;
    // A sideways move pauses the repetition. HoldSteps is not called then, so the time held is not
    // used up here.
    if (gPanelMouseX - gViewWidth != gPanelMouse.prevX) return;
    int steps = HoldSteps();
    // The speed goes by leftHeldTotal, because HoldSteps keeps winding leftHeldMs back. A total of
    // 2500 ms gives t = 2300 and a factor of 100, so 2 steps ask for 200; with room for 130, 130
    // are moved.
    int t = gPanelMouse.leftHeldTotal - 200;
    if (t > 3000) steps *= 1000;
    else if (t > 2000) steps *= 100;
    else if (t > 1000) steps *= 10;
    if (steps <= 0) return;
    int room = PanelTransitRoom(load, row);
    TransitIssue(load, row, steps < room ? steps : room);
}

static void OnTransitAll(int w, int base) {
    // The argument is the first of four pictures: idle and pressed for an empty transport, then
    // idle and pressed for one with cargo.
    int empty = PanelTransitEmpty();
    if (PanelClick(w)) {
        gPanelReq.transitAll = 1;
        Sound(68);
        PanelDrawWidgetImage(w, base + (empty ? 0 : 2));
    } else if (PanelPress(w)) {
        PanelDrawWidgetImage(w, base + (empty ? 1 : 3));
    } else if (Released() && PanelLeftDownIn(w)) {
        PanelDrawWidgetImage(w, base + (empty ? 0 : 2));
    }
}

// A drag sideways trains (leftwards) or cancels (rightwards) one unit per pixel, never more in
// one frame than the order queue has room for.
static void OnTrain(int w, int row, int add) {
    // Set before the early returns, so it holds even when there is no building or no trainable
    // type on this row.
    gPanelAbort = 1;
    int b = gSelectedBuilding;
    if (!b || gLocalSide < 0 || gLocalSide >= 8) return;
    int btype = gBuildings[gLocalSide][b].type;
    int type = PanelNthTrainable(gPanelListBoxes[0].firstRow + row, btype);
    if (!type) return;
    int queued = PanelTrainingQueued(b, type);
    if (PanelPress(w)) {
        if (!add) BuildingCmdTrainCancel(gLocalSide, b, type);
        else if (queued < 255) BuildingCmdTrain(gLocalSide, b, type);
        PanelCommand(5);
        PlatTrace("panel_train", add ? type : -type);
        return;
    }
    if (!PanelLeftDownIn(w) || Released()) return;
    int d = gPanelMouseX - gViewWidth - gPanelMouse.prevX;
    if (!d) return;
    // queued is read once, and i accounts for the orders issued since. With 253 queued, a drag of
    // 6 pixels to the left trains 2, stopping at 255; with 3 queued, 5 pixels to the right cancel
    // 3. The room limits both directions.
    int room = OrderQueueRoom();
    int n = 0;
    if (d < 0)
        for (int i = 0; i < -d && queued + i < 255 && n < room; i++, n++) BuildingCmdTrain(gLocalSide, b, type);
    else
        for (int i = 0; i < d && queued - i > 0 && n < room; i++, n++) BuildingCmdTrainCancel(gLocalSide, b, type);
    if (n) PanelCommand(5);
}

static void OnSelectionRow(int w, int row) {
    if (!PanelClick(w)) return;
    int i = gPanelListBoxes[3].firstRow + row;
    ControlGroup& g = gControlGroups[0];
    if (i < 0 || i >= g.count || i >= GROUP_MAX || !SideValid(gLocalSide)) return;
    // Read before members[0] is overwritten. The loop clears the flag on every member, the kept
    // one included, so its own flag has to be set again afterwards.
    int keep = g.members[i];
    for (int k = 0; k < g.count && k < GROUP_MAX; k++) SelectionIssueFlag(g.members[k], 0, 0);
    g.members[0] = uint16_t(keep);
    g.count = 1;
    SelectionIssueFlag(keep, 0, 1);
    PanelCommand(17);
    PlatTrace("selection_keep", keep);
}

// ---- The handler table, one row per code ----

void PanelWidgetHandler(int w) {
    // The meaning of arg depends on the handler code: a row, a table index, a command number or a
    // first picture. An unknown code does nothing.
    const PanelWidget& r = gPanelWidgets[w];
    int a = r.arg;
    switch (r.handler) {
    case WH_MINIMAP:            OnMinimap(w, a); break;                        // minimap
    case WH_BOOKMARK:           OnBookmark(w, a); break;                       // camera bookmark a
    case WH_TOGGLE:             OnToggle(w, a); break;                         // toggle record a
    case WH_COMMAND:            OnCommand(w, a); break;                        // PanelCommand(a)
    case WH_LIST_BODY:          PanelOnListBody(w, a); break;                  // list box a
    case WH_SCROLL_ARROW:       PanelOnScrollArrow(w, a); break;               // arrow a of list a / 2
    case WH_TRAIN_ADD:          OnTrain(w, a, 1); break;                       // training row a, +
    case WH_TRAIN_REMOVE:       OnTrain(w, a, 0); break;                       // training row a, -
    case WH_DOCK_ROW:           OnDockRow(w, a); break;                        // docked unit row a
    case WH_TRAIN_INFO:         gPanelReq.trainInfo = RightClickRow(w, a); break;
    case WH_RESEARCH_ROW:       OnResearchRow(w, a); break;                    // project row a
    case WH_BUILD_TYPE_ROW:     OnBuildTypeRow(w, a); break;                   // build list row a
    case WH_BUILDING_ROW:       OnRowRequest(w, a, &gPanelReq.ownBuilding); break;
    case WH_INFO_ROW:           gPanelReq.info = RightClickRow(w, a); break;   // info on a right click
    case WH_PEOPLE_ADD:         OnPeople(w, a, 0); break;                      // people + on row a
    case WH_PEOPLE_REMOVE:      OnPeople(w, a, 1); break;                      // people - on row a
    case WH_SWITCH_ROW:         OnRowRequest(w, a, &gPanelReq.sw); break;      // on/off
    case WH_REPAIR_UPGRADE_ROW: OnRowRequest(w, a, &gPanelReq.repair); break;  // repair or upgrade
    case WH_SELL_ROW:           OnRowRequest(w, a, &gPanelReq.sell); break;    // sell
    case WH_TRANSIT_ALL:        OnTransitAll(w, a); break;                     // load or release all
    case WH_SELECTION_ROW:      OnSelectionRow(w, a); break;                   // keep only that unit
    case WH_GROUP_BUTTON:       OnGroupButton(w, a); break;                    // group a + 1
    case WH_GROUP_MEMBER_ROW:   PanelPickRows(1, w, a); break;                 // group editor, members
    case WH_UNGROUPED_ROW:      PanelPickRows(0, w, a); break;                 // group editor, the rest
    case WH_TRANSIT_LOAD:       OnTransit(w, a, 1); break;                     // cargo + on row a
    case WH_TRANSIT_UNLOAD:     OnTransit(w, a, 0); break;                     // cargo - on row a
    default: break;
    }
}
