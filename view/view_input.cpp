// Input of the real-time game: the keys of the main mode, scrolling by keys and screen
// edges, selection by click and box on the wrapping map, and the right-click orders.
#include "view/view.h"
#include "view/panel.h"
#include "view/view_local.h"
#include <cstring>
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/gamestate.h"
#include "engine/sound.h"
#include "view/sounds.h"
#include "engine/tiles.h"
#include "defs/buildings.h"
#include "net/net.h"
#include "objects/docking.h"
#include "objects/economy.h"
#include "objects/projectiles.h"
#include "objects/weapons.h"
#include "view/advisor.h"
#include "view/minimap.h"
#include "world/issue_building.h"
#include "objects/tables.h"
#include "objects/unit_remove.h"
#include "platform/plat.h"
#include "world/geom.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"
#include "world/setup.h"

// Turns keys and mouse into view movement, selection and unit orders, one step per GameInput call.
// GameInput reads the clock once, empties the key queue, applies the scroll and zoom steps and
// then runs GameMouseStep, which finds the button changes and sends presses to the view, the
// minimap or the panel. The selection is control group 0, gSelectedBuilding and gFocusObject; the
// order functions walk group 0 and issue a command per unit. In the view the hover list from
// drawing tells what is under the mouse, while the minimap asks the map cells.
uint8_t gRightPressMode;
// Times of the last two right presses in real seconds; Quick compares them to tell a double press.
double  gRightPressTime, gRightPressTimePrev;
// Counts down once per GameInput. While it is above 0, GameMouseStep does not choose the cursor
// from edges, placing or hover.
int32_t gCursorHold;
// When not 0 it takes precedence over the cursor chosen here.
int32_t gPanelCursor;
int32_t gFollowSelection;
int32_t gInputCursorShown;

// The order is shared by the scroll arrays and by the edge tables in GameMouseStep, so it can't be
// changed in one place alone.
enum { DIR_LEFT, DIR_UP, DIR_RIGHT, DIR_DOWN, DIRS };

// Repeat state of one direction. A pending step is owed from the key press and is taken even if
// the release arrives in the same frame; next is the time from which the following 0.05 s are
// counted.
struct ScrollKey {
    int32_t held;
    int32_t pending;
    double  next;
};
static ScrollKey sScrollKeys[DIRS];
static struct { int32_t held, pending; double next; int32_t dir; } sZoomKey;   // held: 8 F8, 9 F9
static ScrollKey sScrollEdges[DIRS];
static int32_t   sCursorType;
static int32_t   sOrderWatchCell = -1;   // the ordered unit's cell when the order went out
static int32_t   sOrderGoalX = -1, sOrderGoalY;   // the last group move's cell, for the trace
// Read once per GameInput, so all repeats and presses of one step use the same time.
static double    sFrameRealTime;

static bool KeyHeld(int scan) { return (gKeyState[scan] & 3) != 0; }
static bool ShiftHeld() { return (gKeyState[0x2A] & 1) || (gKeyState[0x36] & 1); }
static bool CtrlHeld() { return KeyHeld(0x1D); }
static bool AltHeld() { return KeyHeld(0x38); }

static void ScrollOne(int dir) {
    // The mask wraps the view round the map: one step left from cell 0 gives the last column.
    if (dir == DIR_LEFT) SetViewCellX((gViewCellX - 1) & gCellMaskX);
    if (dir == DIR_RIGHT) SetViewCellX((gViewCellX + 1) & gCellMaskX);
    if (dir == DIR_UP) SetViewCellY((gViewCellY - 1) & gCellMaskY);
    if (dir == DIR_DOWN) SetViewCellY((gViewCellY + 1) & gCellMaskY);
    ScreenInvalidateAll();
}

// A new held direction starts one step at once and restarts the timing of the others.
static void ScrollHold(ScrollKey* keys, int dir) {
    // Further down events of a key already held change nothing.
    if (keys[dir].held) return;
    keys[dir].held = 1;
    keys[dir].pending++;
    // Setting the time 0.051 s back makes a 0.05 s step due in this very frame. All held
    // directions get the same time, so a diagonal moves on both axes together.
    for (int d = 0; d < DIRS; d++)
        if (keys[d].held) keys[d].next = sFrameRealTime - 0.051;
}

static void ScrollRepeat(ScrollKey* keys) {
    // Time moves on by 0.05 per step and not to the present, so the rest carries over: 0.12 s
    // gives two steps and leaves 0.02 s. A slow frame catches up with several steps.
    for (int d = 0; d < DIRS; d++)
        while (keys[d].held && sFrameRealTime - keys[d].next >= 0.05) {
            keys[d].next += 0.05;
            ScrollOne(d);
        }
}

// Returns -1 for other keys, by which KeyDown and KeyUp tell the arrows from the rest.
static int ArrowDir(int scan) {
    switch (scan) {
    case 0x4B: return DIR_LEFT;
    case 0x48: return DIR_UP;
    case 0x4D: return DIR_RIGHT;
    case 0x50: return DIR_DOWN;
    default:   return -1;
    }
}

void GroupKey(int n) {
    // Shift or Ctrl stores the selection in the group; otherwise the group is selected, and Alt
    // centres the view on it as well.
    if (ShiftHeld() || CtrlHeld()) AssignSelectionToGroup(n);
    else {
        SelectGroup(n);
        if (AltHeld()) ViewCentreOnGroup(n);
        PanelCommand(2);
    }
    PanelCommand(6);
    // Packs group, size and mode in one number: storing 12 units in group 3 gives 3121.
    PlatTrace("group_key", n * 1000 + gControlGroups[0].count * 10 + (ShiftHeld() || CtrlHeld()));
}

// K: the shown lines again for 20 s without blinking, one older line more each press;
// Shift+K hides them.
static void MsgLogRecall(int hide) {
    double clock = gTimeAccum;
    for (int i = 0; i < MSG_LOG_LINES; i++) {
        // Has to be read before the time is overwritten. The first line already older than 25 s is
        // still refreshed and then ends the loop, which is how each press brings back one more.
        bool last = gMsgLogTime[i] + 25.0 < clock;
        // A line lasts 25 s, so a time 5 s back leaves it 20 s and one 25 s back leaves it none.
        gMsgLogTime[i] = clock - (hide ? 25.0 : 5.0);
        if (last) break;
    }
}

// The workers of the selected building: Home all in, End all out, Insert one in, Delete one out.
static void PeopleKey(int add, int count) {
    if (!gSelectedBuilding || !SideValid(gLocalSide)) return;
    if (add) BuildingCmdPeopleAdd(gLocalSide, gSelectedBuilding, count);
    else BuildingCmdPeopleRemove(gLocalSide, gSelectedBuilding, count);
    PlatTrace("people_key", add ? count : -count);
}

// Returns 0 when there is nothing to follow, and GameInput then turns following off.
int ViewFollowSelection() {
    if (gControlGroups[0].count <= 0 || !SideValid(gLocalSide)) return 0;
    const Unit& u = gUnits[gLocalSide][gControlGroups[0].members[0]];
    // A width over 64 is half the view in cells: 640 pixels give 10.
    int mx = (gViewWidth / 64 + gViewCellX) & gCellMaskX, my = (gViewHeight / 64 + gViewCellY) & gCellMaskY;
    // The unit may stray a third of the view's width before the view jumps to centre it, 6 cells
    // at 640 pixels. Without this slack the view would shift at each cell.
    if (MapDistance(u.cellX, u.cellY, mx, my) <= (gViewWidth / 32) / 3) return 1;
    SetViewCellX((u.cellX - gViewWidth / 64) & gCellMaskX);
    SetViewCellY((u.cellY - gViewHeight / 64) & gCellMaskY);
    ScreenInvalidateAll();
    return 1;
}

// A building type armed from the panel: its footprint follows the mouse, a left press places
// it where the rules allow (else the refusal sound, and placing goes on). The corner comes from
// the view's PlacingOrigin, so the preview and the press take the same cells.
static void PlaceOrigin(int cx, int cy, int* ox, int* oy) { PlacingOrigin(gOptionSlots[12], cx, cy, ox, oy); }

static void PlaceArmedPreview(int cx, int cy) {
    // Slot 12 holds the armed building type; 0 means that nothing is being placed.
    if (gOptionSlots[12] <= 0 || gOptionSlots[12] >= MAX_BUILDING_TYPES) return;
    int ox, oy;
    PlaceOrigin(cx, cy, &ox, &oy);
    MarkBuildingPlacement(ox, oy, gOptionSlots[12]);
}

static void PlaceArmed(int cx, int cy) {
    int type = gOptionSlots[12];
    if (type <= 0 || type >= MAX_BUILDING_TYPES || !SideValid(gLocalSide)) return;
    int ox, oy;
    PlaceOrigin(cx, cy, &ox, &oy);
    // The command is issued only if the footprint is free, and it can still refuse; either way the
    // type stays armed for another try.
    if (FootprintIsFree(ox, oy, type, gLocalSide) && BuildingCmdPlace(ox, oy, type, -2, gLocalSide)) {
        SndPlayEffect(68, 100);
        // Slot 12 stays set until the release, so that letting go of the button is not taken for a
        // selection; slot 13 stops preview and placing meanwhile.
        gOptionSlots[13] = 1;   // placing ends at the release
        PlacementMarksClear();
        PlatTrace("panel_placed", type);
    } else {
        SndPlayEffect(179, 100);
        PlatTrace("panel_place_refused", type);
    }
}

// F5, F6, F7: the settings' display mode (not the one in force, which the tutorial keeps at 0),
// the cell in the middle of the view staying in the middle.
static void DisplayModeKey(int mode) {
    if (gSetup.displayMode == mode) return;
    // The middle has to be taken before the mode changes the view size.
    int mx = (gViewWidth / 64 + gViewCellX) & gCellMaskX, my = (gViewHeight / 64 + gViewCellY) & gCellMaskY;
    gSetup.displayMode = mode;
    // The returned mode is the one kept, as it may differ from the one asked for.
    gSetup.displayMode = SetDisplayMode(mode);
    PanelCommand(10);
    if (gViewSettingsSave) gViewSettingsSave();
    // Uses the view size after the change: with the middle at cell 60, a width of 640 starts at 50
    // and one of 800 at 48.
    SetViewCellX((mx - gViewWidth / 64) & gCellMaskX);
    SetViewCellY((my - gViewHeight / 64) & gCellMaskY);
    ScreenInvalidateAll();
    if (gViewMenuModeCopy) gViewMenuModeCopy(gSetup.displayMode);
    PlatTrace("display_mode", gSetup.displayMode);
}

// F8, F9: one zoom step at once, then one per 0.05 s while held; the other key only turns the
// direction of the held one.
static void ZoomHold(int key, int dir) {
    sZoomKey.dir = dir;
    if (sZoomKey.held) return;
    // Remembers which key began the zoom, so that letting go of the other one does not stop it.
    sZoomKey.held = key;
    sZoomKey.pending++;
    sZoomKey.next = sFrameRealTime - 0.051;
}

static void ZoomSteps() {
    int steps = 0;
    for (; sZoomKey.pending > 0; sZoomKey.pending--, steps++) ZoomStep(sZoomKey.dir);
    while (sZoomKey.held && sFrameRealTime - sZoomKey.next >= 0.05) {
        sZoomKey.next += 0.05;
        ZoomStep(sZoomKey.dir);
        steps++;
    }
    // The trace gives the zoom in percent, rounded.
    if (steps) PlatTrace("zoom", int(ScreenZoomGetX() * 100 + 0.5));
}

// Enter with the chat line closed: Shift the console; in a network game Ctrl or Alt to
// everybody, else to the chosen listeners unless there are none (text 163 and the refusal).
static void ChatOpenKey() {
    int mode = 0;
    // Shift is tested first because the console is the only mode open outside a network game.
    if (ShiftHeld()) mode = 3;
    else if (gGameType != GAME_NET) return;
    else if (CtrlHeld() || AltHeld()) mode = 2;
    else if (gChatMode != CHAT_NOBODY) mode = 1;
    if (!mode) {
        MsgBarAddTextId(163);
        SndPlayEffect(179, 100);
        return;
    }
    gOptionSlots[11] = mode;
    PanelCommand(19);
    PlatTrace("chat_mode", mode);
}

static void KeyDown(int scan) {
    // The chat line gets each key first; a key it takes must not also scroll or give orders.
    if (PanelChatKey(scan, ShiftHeld())) return;
    int dir = ArrowDir(scan);
    if (dir >= 0) {
        ScrollHold(sScrollKeys, dir);
        return;
    }
    // The digit keys 1 to 8 follow each other from scan code 2, so the code less 1 is the group.
    if (scan >= 0x02 && scan <= 0x09) {
        GroupKey(scan - 1);
        return;
    }
    switch (scan) {
    case 0x1C: ChatOpenKey(); break;               // Enter
    case 0x01:   // Esc: the in-game menu
        if (gViewIngameMenu) gViewIngameMenu();
        break;
    case 0x10: PanelCommand(21); break;   // Q: buildings mode, or its next view
    case 0x11: PanelCommand(22); break;   // W: units mode, or its other view
    case 0x12: PanelCommand(23); break;   // E: planet mode
    case 0x25: MsgLogRecall(ShiftHeld()); break;                    // K
    case 0x2C:                                                      // Z: split the squad
        if (gControlGroups[0].count > 0 && SideValid(gLocalSide)) {
            int slot = gControlGroups[0].members[0];
            const Unit& u = gUnits[gLocalSide][slot];
            // Only the first selected unit is split, and only if its type forms squads.
            if (u.type < MAX_UNIT_TYPES && gUnitTypes[u.type].squadSize > 0) UnitCmdSplitSquad(gLocalSide, slot);
        }
        break;
    case 0x32:   // M: the minimap's tile colours on or off
        gMinimapTileColours = !gMinimapTileColours;
        RadarMarkDirty();
        break;
    case 0x39: ViewCentreOnMark(); break;          // Space
    case 0x47: PeopleKey(1, 10000); break;         // Home
    case 0x4F: PeopleKey(0, 10000); break;         // End
    case 0x52: PeopleKey(1, 1); break;             // Insert
    case 0x53: PeopleKey(0, 1); break;             // Delete
    case 0x0C:
        if (gGameType == GAME_NET) break;
        // The limit is tested before the step, so the speed can end a little below it: from 1.0
        // the lowest is about 0.23.
        if (gGameSpeed > 0.25) gGameSpeed /= 1.2;
        ShowGameSpeed();
        break;
    case 0x0D:
        if (gGameType == GAME_NET) break;
        // In the same way, four steps from 1.0 lead to about 2.07.
        if (gGameSpeed < 2.0) gGameSpeed *= 1.2;
        ShowGameSpeed();
        break;
    case 0x13:
        // Bit 0 switches the unit frames with their health bars, which DrawUnitMark reads.
        gSetup.flags ^= 1;
        if (gViewSettingsSave) gViewSettingsSave();
        break;
    case 0x1F:
        gFollowSelection = !gFollowSelection;
        break;
    case 0x3F: DisplayModeKey(0); break;           // F5: 640 x 480
    case 0x40: DisplayModeKey(1); break;           // F6: 800 x 600
    case 0x41: DisplayModeKey(2); break;           // F7: 1024 x 768
    case 0x42: ZoomHold(8, 2); break;              // F8: zoom in while held
    case 0x43: ZoomHold(9, 1); break;              // F9: zoom out while held
    case 0x3B:   // F1: the options
        if (gViewOptionsOpen) gViewOptionsOpen();
        break;
    case 0x44:   // F10: the in-game menu
        if (gViewIngameMenu) gViewIngameMenu();
        break;
    default:
        return;
    }
    PlatTrace("main_key", scan);
}

// Releases do not pass through the chat line, so a direction held while the chat opens still
// stops.
static void KeyUp(int scan) {
    int dir = ArrowDir(scan);
    if (dir >= 0) sScrollKeys[dir].held = 0;
    if ((scan == 0x42 && sZoomKey.held == 8) || (scan == 0x43 && sZoomKey.held == 9)) sZoomKey.held = 0;
}

// ---- Hover and cell lookups ----

int HoverOwn() {
    for (int i = 0; i < gHoverCount; i++)
        if ((gHoverList[i].owner & 0x0F) == gLocalSide) return 1;
    return 0;
}

// Every side but the local one counts as enemy here; alliances are not looked at.
int HoverEnemy() {
    for (int i = 0; i < gHoverCount; i++)
        if ((gHoverList[i].owner & 0x0F) != gLocalSide) return 1;
    return 0;
}

int HoverFindOwn(int32_t* slot, uint16_t kind) {
    // Searched from the end, since what was drawn last lies on top.
    for (int i = gHoverCount - 1; i >= 0; i--) {
        const HoverEntry& e = gHoverList[i];
        if ((e.owner & 0xF0) == kind && (e.owner & 0x0F) == gLocalSide) {
            *slot = e.index;
            return 1;
        }
    }
    return 0;
}

int HoverFindForeign(int32_t* slot, uint16_t* side, uint16_t kind) {
    for (int i = gHoverCount - 1; i >= 0; i--) {
        const HoverEntry& e = gHoverList[i];
        if ((e.owner & 0xF0) == kind && (e.owner & 0x0F) != gLocalSide) {
            *slot = e.index;
            *side = uint16_t(e.owner & 0x0F);
            return 1;
        }
    }
    return 0;
}

// Kind 0x20 searches the cell's chain of air units, the other kinds its one occupant. The slot is
// also written while passing foreign units, so it holds good only when 1 is returned.
int CellFindOwn(int x, int y, int32_t* slot, uint16_t kind) {
    const MapCell& c = MapCellAt(x & gCellMaskX, y & gCellMaskY);
    if (kind == 0x20) {
        uint16_t id = c.unitHead;
        // The guard ends the walk should the links form a loop.
        for (int guard = 0; id && guard < 800; guard++) {
            int s = ObjectIdSide(id), k = ObjectIdSlot(id);
            if (!SideValid(s) || !SlotValid(k)) return 0;
            *slot = k;
            if (s == gLocalSide) return 1;
            id = gUnits[s][k].link;
        }
        return 0;
    }
    if ((c.occupantKind & kind) && (c.occupantKind & 0x0F) == gLocalSide) {
        *slot = c.occupant;
        return 1;
    }
    return 0;
}

int CellHasOwn(int x, int y) {
    const MapCell& c = MapCellAt(x & gCellMaskX, y & gCellMaskY);
    uint16_t id = c.unitHead;
    for (int guard = 0; id && guard < 800; guard++) {
        int s = ObjectIdSide(id), k = ObjectIdSlot(id);
        if (!SideValid(s) || !SlotValid(k)) break;
        if (s == gLocalSide) return 1;
        id = gUnits[s][k].link;
    }
    // An empty cell has kind 0, which without the first test would read as an object of side 0.
    return c.occupantKind != 0 && (c.occupantKind & 0x0F) == gLocalSide;
}

int CellHasEnemy(int x, int y) {
    const MapCell& c = MapCellAt(x & gCellMaskX, y & gCellMaskY);
    uint16_t id = c.unitHead;
    for (int guard = 0; id && guard < 800; guard++) {
        int s = ObjectIdSide(id), k = ObjectIdSlot(id);
        if (!SideValid(s) || !SlotValid(k)) break;
        if (s != gLocalSide) return 1;
        id = gUnits[s][k].link;
    }
    return c.occupantKind != 0 && (c.occupantKind & 0x0F) != gLocalSide;
}

// Unlike CellFindOwn, it writes slot and side only when it finds something. The first foreign unit
// in the chain is taken.
int CellFindForeign(int x, int y, int32_t* slot, uint16_t* side, uint16_t kind) {
    const MapCell& c = MapCellAt(x & gCellMaskX, y & gCellMaskY);
    if (kind == 0x20) {
        uint16_t id = c.unitHead;
        for (int guard = 0; id && guard < 800; guard++) {
            int s = ObjectIdSide(id), k = ObjectIdSlot(id);
            if (!SideValid(s) || !SlotValid(k)) return 0;
            if (s != gLocalSide) {
                *slot = k;
                *side = uint16_t(s);
                return 1;
            }
            id = gUnits[s][k].link;
        }
        return 0;
    }
    if ((c.occupantKind & 0xF0) != kind || (c.occupantKind & 0x0F) == gLocalSide) return 0;
    *slot = c.occupant;
    *side = uint16_t(c.occupantKind & 0x0F);
    return 1;
}

// ---- Orders ----

static bool Carrier(int slot) {
    if (!SideValid(gLocalSide) || !SlotValid(slot)) return false;
    const Unit& u = gUnits[gLocalSide][slot];
    int cls = u.type > 0 && u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : 0;
    return cls == 23 || cls == 24;
}

static int BuildingClass(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    int t = gBuildings[side][slot].type;
    return t > 0 && t < MAX_BUILDING_TYPES ? gBuildingTypes[t].typeClass : 0;
}

// True for the second of two presses close together, and for any press with Shift. The limit grows
// with the game speed: 0.4 s at speed 1, 0.8 s at 2. GameMouseStep must have stored the new press
// time before this is asked.
static bool Quick() {
    return gRightPressTime - gRightPressTimePrev < gGameSpeed * 0.4 || ShiftHeld();
}

int OrderMove(int x, int y, int tag) {
    if (!SideValid(gLocalSide)) return 0;
    // All units of one order share the side's present counter value in their tag; tag 0 stays 0
    // and marks no group.
    if (tag) tag |= gGroupTagCounter[gLocalSide];
    int n = 0;
    const ControlGroup& g = gControlGroups[0];
    for (int i = 0; i < g.count && i < GROUP_MAX; i++) {
        int slot = g.members[i];
        if (!SlotValid(slot) || Carrier(slot)) continue;
        // Alt turns the move into a patrol to the same cell.
        if (AltHeld()) UnitCmdPatrol(gLocalSide, slot, x, y, tag);
        else UnitCmdMove(gLocalSide, slot, x, y, tag);
        n++;
    }
    if (n) {
        SndCueMoveOrder();
        PlatTrace("order_move", n);
        // Cells are traced as one number, x times 256 plus y.
        PlatTrace("order_cell", x * 256 + y);
        const Unit& u = gUnits[gLocalSide][g.members[0]];
        sOrderWatchCell = u.cellX * 256 + u.cellY;
        sOrderGoalX = x;
        sOrderGoalY = y;
    }
    // The counter moves on only after every unit has received its tag, so the next order gets a
    // new one.
    if (n && tag) GroupTagNext(gLocalSide);
    return n;
}

int OrderGoto(int x, int y) {
    if (!SideValid(gLocalSide)) return 0;
    int n = 0, moved = 0;
    const ControlGroup& g = gControlGroups[0];
    for (int i = 0; i < g.count && i < GROUP_MAX; i++) {
        int slot = g.members[i];
        if (!SlotValid(slot) || Carrier(slot)) continue;
        const Unit& u = gUnits[gLocalSide][slot];
        const UnitType& t = gUnitTypes[u.type < MAX_UNIT_TYPES ? u.type : 0];
        // Units of these classes that can become a building are sent to the cell to do so; the
        // rest of the group just moves there.
        if (t.equivalentBuilding > 0 && t.typeClass > 14) {
            UnitCmdGoto(gLocalSide, slot, x, y);
            int ox, oy;
            BuildFootprintOrigin(u.type, x, y, &ox, &oy);
            // The marks are set anew for each such unit, so those of the last remain. A blocked
            // footprint only adds the refusal sound; the order has already gone out.
            if (MarkBuildingPlacement(ox, oy, t.equivalentBuilding)) SndPlayEffect(179, 100);
        } else {
            // Uses another tag bit than OrderMove, with the same group counter.
            UnitCmdMove(gLocalSide, slot, x, y, 0x4000 | gGroupTagCounter[gLocalSide]);
            moved = 1;
        }
        n++;
    }
    if (moved) GroupTagNext(gLocalSide);
    if (n) {
        SndCueMoveOrder();
        PlatTrace("order_move", n);
        PlatTrace("order_cell", x * 256 + y);
        sOrderGoalX = x;
        sOrderGoalY = y;
    }
    return n;
}

int OrderAttack(int32_t target, uint16_t side, uint16_t kind) {
    if (!SideValid(gLocalSide)) return 0;
    int n = 0;
    const ControlGroup& g = gControlGroups[0];
    for (int i = 0; i < g.count && i < GROUP_MAX; i++) {
        int slot = g.members[i];
        if (!SlotValid(slot) || Carrier(slot)) continue;
        // Asks for the weapon by kind of target: 2 for air units, 1 for ground units and
        // buildings.
        int w = UnitWeaponChoiceFor(gLocalSide, slot, kind == 0x20 ? 2 : 1);
        if (w == 100) continue;   // no weapon for this kind of target
        // A unit can't be told to attack itself. Buildings are exempt because they have slots of
        // their own, where the same number means another object.
        if (kind != 0x40 && side == gLocalSide && slot == target) continue;
        // Buildings and air units are attacked with the weapon found above. Against ground units
        // Shift alone sets a side target and Alt attacks and returns. Ctrl with Shift skips the
        // side target, since that pair is how the player attacks own objects.
        if (kind == 0x40) UnitCmdAttackBuilding(gLocalSide, slot, side, target, w);
        else if (kind == 0x20) UnitCmdAttack(gLocalSide, slot, side, target, w);
        else if (ShiftHeld() && !CtrlHeld()) UnitCmdSideTarget(gLocalSide, slot, side, target, w);
        else if (AltHeld()) UnitCmdAttackReturn(gLocalSide, slot, side, target, 4);
        else UnitCmdAttack(gLocalSide, slot, side, target, 4);
        n++;
    }
    if (n) {
        SndCueAttackOrder();
        PlatTrace("order_attack", n);
    }
    return n;
}

// The units of the last dock order, for the trace of how many of them are inside.
static uint16_t sDockSent[GROUP_MAX];
// Changes only when an order sent at least one unit, so an empty order leaves the last list
// standing.
static int sDockSentCount;

int OrderEnterDock(int32_t dock, int32_t x, int32_t y) {
    (void)x, (void)y;   // the dock order finds its own way in
    if (!SideValid(gLocalSide)) return 0;
    int n = 0;
    const ControlGroup& g = gControlGroups[0];
    for (int i = 0; i < g.count && i < GROUP_MAX; i++) {
        int slot = g.members[i];
        if (!SlotValid(slot)) continue;
        // Carriers may take this order, unlike the others, unless they are docked already.
        if (Carrier(slot) && IsDockedState(gUnits[gLocalSide][slot].state)) continue;
        UnitCmdEnterDock(gLocalSide, slot, dock);
        sDockSent[n] = uint16_t(slot);
        n++;
    }
    if (n) sDockSentCount = n;
    if (n) {
        SndCueMoveOrder();
        PlatTrace("order_dock", n);
    }
    return n;
}

int OrderJoinSquad(int32_t x, int32_t y) {
    if (!SideValid(gLocalSide)) return 0;
    int n = 0;
    const ControlGroup& g = gControlGroups[0];
    for (int i = 0; i < g.count && i < GROUP_MAX; i++) {
        int slot = g.members[i];
        if (!SlotValid(slot) || Carrier(slot)) continue;
        const Unit& u = gUnits[gLocalSide][slot];
        // The unit standing on the target cell is the one to be joined and gets no order itself.
        if (u.cellX == x && u.cellY == y) continue;
        int t = u.type < MAX_UNIT_TYPES ? u.type : 0;
        // Types that form squads join; the others walk to the cell without a group tag.
        if (gUnitTypes[t].squadSize > 0) UnitCmdJoinSquad(gLocalSide, slot, x, y);
        else UnitCmdMove(gLocalSide, slot, x, y, 0);
        n++;
    }
    if (n) {
        SndCueMoveOrder();
        PlatTrace("order_join", n);
    }
    return n;
}

// A selected defence tower with no units selected fires at what the player points at.
static bool SelectedTower() {
    int cls = BuildingClass(gLocalSide, gSelectedBuilding);
    // The slot test is needed because 0 means no building is selected.
    return gSelectedBuilding && (cls == 5 || cls == 25);
}

static void TowerFire(int32_t slot, uint16_t side, uint16_t kind) {
    // Ground and air units share one tower command; only buildings have their own.
    if (kind == 0x40) BuildingCmdTowerAttackBuilding(gLocalSide, gSelectedBuilding, side, slot);
    else BuildingCmdTowerAttackUnit(gLocalSide, gSelectedBuilding, side, slot);
    PlatTrace("order_tower", 1);
}

// The assault order (the program sets it): a quick second right-press on a foreign fortress.
int (*gViewAssaultFn)(int32_t attacker, int32_t defender, int32_t building);

void RightPressOverView(int cx, int cy) {
    gRightPressMode = 2;
    // A right press gives up placing and still goes on below as an order.
    if (gOptionSlots[12]) {   // placing given up: its marks go at once
        PlatTrace("place_cancel", gOptionSlots[12]);
        PlacementMarksClear();
    }
    gOptionSlots[12] = 0;
    int32_t slot = 0;
    uint16_t side = 0;
    // Without units only a selected tower can act. Targets are searched as air unit, then ground
    // unit, then building, so a unit over a building is hit first.
    if (gControlGroups[0].count <= 0) {
        if (!SelectedTower() || !HoverEnemy()) return;
        if (HoverFindForeign(&slot, &side, 0x20)) TowerFire(slot, side, 0x20);
        else if (HoverFindForeign(&slot, &side, 0x80)) TowerFire(slot, side, 0x80);
        else if (HoverFindForeign(&slot, &side, 0x40)) TowerFire(slot, side, 0x40);
        return;
    }
    sCursorType = 12;
    gCursorHold = 5;
    // Asked once, so every branch below judges the press alike.
    bool quick = Quick();
    // Foreign objects come before own ones: where both are under the mouse, the press attacks.
    if (HoverEnemy()) {
        if (HoverFindForeign(&slot, &side, 0x20)) OrderAttack(slot, side, 0x20);
        else if (HoverFindForeign(&slot, &side, 0x80)) OrderAttack(slot, side, 0x80);
        else if (HoverFindForeign(&slot, &side, 0x40)) {
            int cls = BuildingClass(side, slot);
            // A network game has no assault: the press attacks the building like any other.
            // Elsewhere the assault is tried, and when no unit stands near enough to go in,
            // nothing happens and nothing is said.
            if ((cls == 14 || cls == 34) && quick && gGameType != GAME_NET && gViewAssaultFn)
                PlatTrace("assault", gViewAssaultFn(gLocalSide, side, slot) ? 1 : 0);
            else
                OrderAttack(slot, side, 0x40);
        }
        return;
    }
    if (HoverOwn()) {
        // Shift with Ctrl is the deliberate attack on own objects; without the pair a press here
        // never attacks them.
        if (ShiftHeld() && CtrlHeld()) {
            static const uint16_t kKinds[3] = {0x20, 0x80, 0x40};
            for (uint16_t k : kKinds)
                if (HoverFindOwn(&slot, k)) OrderAttack(slot, uint16_t(gLocalSide), k);
        } else if (HoverFindOwn(&slot, 0x80)) {
            // A quick press on an own unit joins squads; a single one moves the group to its cell.
            if (quick) OrderJoinSquad(cx, cy);
            else OrderMove(cx, cy, 0x8000);
        } else if (HoverFindOwn(&slot, 0x40)) {
            int dock = BuildingDockIndex(gLocalSide, slot);
            // Index 0 means the building has no dock, and the press is then a plain move.
            if (quick && dock) OrderEnterDock(dock, cx, cy);
            else OrderMove(cx, cy, 0x8000);
        } else {
            OrderMove(cx, cy, 0x8000);
        }
        return;
    }
    // On open ground a quick press is the goto order, which lets units that can become buildings
    // do so. Ctrl moves without a group tag.
    if (quick) OrderGoto(cx, cy);
    else if (CtrlHeld()) OrderMove(cx, cy, 0);
    else OrderMove(cx, cy, 0x8000);
}

// The minimap cell's orders: what is on that cell, or a plain move where it is unseen.
void RightPressOverMinimap(int cx, int cy) {
    int32_t slot = 0;
    uint16_t side = 0;
    static const uint16_t kKinds[3] = {0x20, 0x80, 0x40};
    // Takes the local side's own bit: for side 2 a seenBy of 4 gives 1. What only other sides see
    // counts as unseen.
    bool seen = SideValid(gLocalSide) && (MapCellAt(cx & gCellMaskX, cy & gCellMaskY).seenBy >> gLocalSide & 1);
    if (gControlGroups[0].count <= 0) {
        if (!SelectedTower() || !seen || !CellHasEnemy(cx, cy)) return;
        // The order of the kinds is the order of choice: air units, ground units, buildings.
        for (uint16_t k : kKinds)
            if (CellFindForeign(cx, cy, &slot, &side, k)) {
                TowerFire(slot, side, k);
                return;
            }
        return;
    }
    sCursorType = 12;
    gCursorHold = 5;
    bool quick = Quick();
    // An unseen cell gets a move whatever stands there, so the order gives nothing away.
    if (!seen) {
        OrderMove(cx, cy, 0x8000);
    } else if (CellHasEnemy(cx, cy)) {
        for (uint16_t k : kKinds)
            if (CellFindForeign(cx, cy, &slot, &side, k)) {
                OrderAttack(slot, side, k);
                break;
            }
    } else if (CellHasOwn(cx, cy)) {
        // Filled within the condition below, and only for a quick press on an own building.
        int dock = 0;
        if (CellFindOwn(cx, cy, &slot, 0x80)) {
            if (quick) OrderJoinSquad(cx, cy);
            else OrderMove(cx, cy, 0x8000);
        } else if (CellFindOwn(cx, cy, &slot, 0x40) && quick && (dock = BuildingDockIndex(gLocalSide, slot)) != 0) {
            OrderEnterDock(dock, cx, cy);
        } else {
            OrderMove(cx, cy, 0x8000);
        }
    } else if (quick) {
        OrderGoto(cx, cy);
    } else {
        OrderMove(cx, cy, 0x8000);
    }
}

// ---- Selection ----

static void SelectionClearAll() {
    ControlGroup& g = gControlGroups[0];
    // The flags go out before the count is cleared, because the members are read from the group.
    for (int i = 0; i < g.count && i < GROUP_MAX; i++) SelectionIssueFlag(g.members[i], 0, 0);
    g.count = 0;
    gSelectedBuilding = 0;
    gFocusObject = {0, 0};
}

void ClickObject(int32_t slot, uint16_t kind) {
    if (!SlotValid(slot)) return;
    ControlGroup& g = gControlGroups[0];
    if (kind == 0x20 || kind == 0x80) {
        if (!SelectionContains(slot, g.count, 0)) {
            if (!Carrier(slot)) SelectionAdd(slot, &g.count, 0);
            gSelectedBuilding = 0;
            gFocusObject = {0, 0};
        } else if (!ShiftHeld()) {
            GroupRemoveUnit(uint16_t(slot), &g, 0);
        }
        PanelCommand(2);
    } else if (kind == 0x40) {
        // A building replaces the selected units: the two are not kept selected together.
        gSelectedBuilding = uint16_t(slot);
        gFocusObject = {0, 0};
        g.count = 0;
        PanelCommand(5);
    }
}

// Length and direction of the shorter way round the map. With a size of 4096, 4090 to 10 is 16
// pixels forward, against 4080 back. Equal ways go forward, and size must not be 0.
static int WrapSteps(int from, int to, int size, int* step) {
    int fwd = ((to - from) % size + size) % size, back = ((from - to) % size + size) % size;
    *step = fwd > back ? -1 : 1;
    return fwd > back ? back : fwd;
}

// Toggles the own units in the cell's chain whose altitude lies from low to high, both included.
// The count is the caller's running one and follows each change.
void SelectUnitsInCell(int32_t x, int32_t y, int32_t* count, int32_t low, int32_t high) {
    const MapCell& c = MapCellAt(x & gCellMaskX, y & gCellMaskY);
    uint16_t id = c.unitHead;
    for (int guard = 0; id && guard < 800; guard++) {
        int s = ObjectIdSide(id), k = ObjectIdSlot(id);
        if (!SideValid(s) || !SlotValid(k)) return;
        const Unit& u = gUnits[s][k];
        if (s == gLocalSide && u.altitude >= low && u.altitude <= high && !Carrier(k)) {
            if (SelectionContains(k, *count, 0)) GroupRemoveUnit(uint16_t(k), &gControlGroups[0], 0), (*count)--;
            else SelectionAdd(k, count, 0);
        }
        id = u.link;
    }
}

int SelectClickOrBox() {
    gFocusObject = {0, 0};
    int x1 = gViewMouseState.pressX, y1 = gViewMouseState.pressY;
    int x2 = gViewMouseState.x, y2 = gViewMouseState.y;
    ControlGroup& g = gControlGroups[0];
    // A drag along one axis only has no area and is treated as a click.
    if (x1 == x2 || y1 == y2) {
        if (!CtrlHeld() && !ShiftHeld()) SelectionClearAll();
        int32_t slot = 0;
        // What was drawn under the mouse decides first; the map cell is asked only when nothing
        // was hit.
        if (gHoverCount > 0) {
            if (HoverFindOwn(&slot, 0x20)) {
                if (!Carrier(slot)) ClickObject(slot, 0x20);
            } else if (HoverFindOwn(&slot, 0x80)) ClickObject(slot, 0x80);
            else if (HoverFindOwn(&slot, 0x40)) ClickObject(slot, 0x40);
            else PanelCommand(3);
        } else if (CellFindOwn(x2 / 32, y2 / 32, &slot, 0x80)) {
            ClickObject(slot, 0x80);
        } else if (CellFindOwn(x2 / 32, y2 / 32, &slot, 0x40)) {
            // A site draws nothing to pick until its building grows: its cells still name it.
            ClickObject(slot, 0x40);
        } else {
            PanelCommand(3);
        }
        return g.count > 0 || gSelectedBuilding;
    }
    // The box works on its own count and writes it to the group at the end; Ctrl or Shift starts
    // it from the present selection.
    int32_t count = 0;
    if (CtrlHeld() || ShiftHeld()) count = g.count;
    else SelectionClearAll();
    int W = gMapPixelWidth, H = gMapPixelHeight;
    int sx, sy;
    // Number of sample points, one per 32 pixels and one more: 100 pixels give four, at 0, 32, 64
    // and 96.
    int nx = WrapSteps(x1, x2, W, &sx) / 32 + 1, ny = WrapSteps(y1, y2, H, &sy) / 32 + 1;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++) {
            // Samples run from the press point towards the mouse, wrapped so that the box can
            // cross the map's edge.
            int px = ((x1 + 32 * sx * i) % W + W) % W, py = ((y1 + 32 * sy * j) % H + H) % H;
            const MapCell& c = MapCellAt(px / 32, py / 32);
            if (!c.occupant || (c.occupantKind & 0x0F) != gLocalSide) continue;
            // Noted for now; it is dropped below if the box also holds units.
            if ((c.occupantKind & 0xF0) == 0x40) gSelectedBuilding = c.occupant;
            else if ((c.occupantKind & 0xF0) == 0x80) {
                // Units already selected are taken out again, unless Shift is held.
                if (!SelectionContains(c.occupant, count, 0)) SelectionAdd(c.occupant, &count, 0);
                else if (!ShiftHeld()) GroupRemoveUnit(c.occupant, &g, 0), count--;
            }
        }
    // Air units are drawn above their cell by their altitude: each row of the box reaches
    // the units whose altitude lifts them into it.
    int startY = y1, stepY = sy;
    // The altitude bands below need rows counted from the top down, so a box drawn upwards starts
    // at its upper side instead.
    if (stepY < 0) {
        startY = ((y1 - ny * 32) % H + H) % H;
        stepY = 1;
    }
    for (int k = 0; k < ny + 3; k++) {
        // A unit in row k shows inside the box if its altitude lifts it by no more than k rows and
        // not past the top, with one row to spare either way. With ny = 2, row 0 takes altitudes
        // up to 32 and row 4, below the box, those from 32 to 160.
        int low = 32 * k - 32 * (ny + 1), high = 32 * k + 32;
        int py = ((startY + 32 * k) % H + H) % H;
        for (int i = 0; i < nx; i++) {
            int px = ((x1 + 32 * sx * i) % W + W) % W;
            SelectUnitsInCell(px / 32, py / 32, &count, low, high);
        }
    }
    g.count = count;
    // Units win over a building found in the same box.
    if (count) {
        PanelCommand(2);
        gSelectedBuilding = 0;
        gFocusObject = {0, 0};
    }
    if (gSelectedBuilding) PanelCommand(5);
    else if (!count) PanelCommand(3);
    return count > 0 || gSelectedBuilding;
}

// Nothing own taken: a foreign building under the click or inside the box is shown in the panel.
int FocusForeignBuilding() {
    int x1 = gViewMouseState.pressX, y1 = gViewMouseState.pressY;
    int x2 = gViewMouseState.x, y2 = gViewMouseState.y;
    int32_t slot = 0;
    uint16_t side = 0;
    if (x1 == x2 || y1 == y2) {
        if (gHoverCount <= 0) return 0;
        // A foreign unit over the building keeps the click from showing the building.
        if (HoverFindForeign(&slot, &side, 0x20) || HoverFindForeign(&slot, &side, 0x80)) return 0;
        if (!HoverFindForeign(&slot, &side, 0x40)) return 0;
        // The owner is made up like that of a hover entry: kind in the high bits, side in the low
        // ones.
        gFocusObject = {uint16_t(slot), uint16_t(0x40 | side)};
        gControlGroups[0].count = 0;
        gSelectedBuilding = 0;
        PanelCommand(5);
        return 1;
    }
    int W = gMapPixelWidth, H = gMapPixelHeight, sx, sy;
    int nx = WrapSteps(x1, x2, W, &sx) / 32 + 1, ny = WrapSteps(y1, y2, H, &sy) / 32 + 1;
    int found = 0;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++) {
            int px = ((x1 + 32 * sx * i) % W + W) % W, py = ((y1 + 32 * sy * j) % H + H) % H;
            const MapCell& c = MapCellAt(px / 32, py / 32);
            if ((c.occupantKind & 0xF0) != 0x40 || (c.occupantKind & 0x0F) == gLocalSide) continue;
            // The loop does not stop at a find, so the last building in the box is the one shown.
            gFocusObject = {c.occupant, uint16_t(c.occupantKind)};
            PanelCommand(5);
            found = 1;
        }
    return found;
}

// ---- Mouse step ----

void GameMouseStep() {
    MousePoll();
    int buttons = MouseButtons();
    // At least 1, so that the remainders below never divide by zero while there is no map.
    int W = gMapPixelWidth > 0 ? gMapPixelWidth : 1, H = gMapPixelHeight > 0 ? gMapPixelHeight : 1;
    // Mouse position in world pixels: with the view at 4000 on a map 4096 wide, screen pixel 200
    // is world pixel 104.
    gViewMouseState.x = ((gMouseX + gViewPixelX) % W + W) % W;
    gViewMouseState.y = ((gMouseY + gViewPixelY) % H + H) % H;
    int edgeBits = 0;
    // No edge scrolling while a press that began on the panel or the minimap is held.
    if (gDragMode != 1 && gRightPressMode != 1) {
        bool dragging = (gViewMouseState.buttons & 1) && gDragMode == 2;
        // During a box drag the right and lower edges are those of the view, not of the screen:
        // with a view 640 wide on a screen of 800, scrolling starts at 639.
        int r = dragging ? gScreenWidth - gViewWidth : 0, b = dragging ? gScreenHeight - gViewHeight : 0;
        bool at[DIRS] = {gMouseX == 0, gMouseY == 0, gMouseX >= gScreenWidth - 1 - r, gMouseY >= gScreenHeight - 1 - b};
        // One bit per direction, added up to index kEdgeCursor further down.
        static const int kBits[DIRS] = {2, 4, 8, 1};
        for (int d = 0; d < DIRS; d++) {
            if (!at[d]) {
                sScrollEdges[d].held = 0;
                continue;
            }
            // A newly reached edge restarts the timing of all held ones, so that a corner scrolls
            // evenly on both axes.
            if (!sScrollEdges[d].held) {
                sScrollEdges[d].held = 1;
                for (int e = 0; e < DIRS; e++)
                    if (sScrollEdges[e].held) sScrollEdges[e].next = sFrameRealTime - 0.051;
            }
            edgeBits |= kBits[d];
        }
    }
    // Kept before the new state is stored, because presses and releases are the differences
    // between the two.
    int prev = gViewMouseState.buttons;
    bool rightPress = (buttons & 2) && !(prev & 2), leftPress = (buttons & 1) && !(prev & 1);
    bool rightRelease = !(buttons & 2) && (prev & 2), leftRelease = !(buttons & 1) && (prev & 1);
    if (rightPress) {
        // Done ahead of the press handling, where Quick compares both times.
        gRightPressTimePrev = gRightPressTime;
        gRightPressTime = sFrameRealTime;
    }
    gViewMouseState.buttons = uint8_t(buttons);
    int cx = gViewMouseState.x / 32, cy = gViewMouseState.y / 32;
    // The panel's minimap widget marks the hover during its frame; it is used once.
    bool overMinimap = gOptionSlots[14] != 0;
    gOptionSlots[14] = 0;
    if (gMouseX < gViewWidth && gMouseY < gViewHeight) {
        if (gOptionSlots[12] && !gOptionSlots[13]) PlaceArmedPreview(cx, cy);
        if (leftPress && gOptionSlots[12] && !gOptionSlots[13]) {
            PlaceArmed(cx, cy);
        } else if (leftPress) {
            sCursorType = 12;
            gCursorHold = 5;
            // Mode 2 is a drag begun in the view, mode 1 one begun on the panel or minimap; only
            // mode 2 ends in a selection.
            gDragMode = 2;
            // Kept in world pixels, so the box stays fixed to the ground while the view scrolls.
            gViewMouseState.pressX = gViewMouseState.x;
            gViewMouseState.pressY = gViewMouseState.y;
        }
        if (rightPress) RightPressOverView(cx, cy);
    } else if (overMinimap) {
        int mx = gMinimapCellX & gCellMaskX, my = gMinimapCellY & gCellMaskY;
        bool seen = SideValid(gLocalSide) && (MapCellAt(mx, my).seenBy >> gLocalSide & 1);
        // An unseen cell shows the plain cursor, even with an enemy on it.
        sCursorType = !seen ? 11 : CellHasEnemy(mx, my) ? 2 : CellHasOwn(mx, my) ? 12 : 11;
        if (leftPress) gDragMode = 1;
        if (rightPress) {
            gRightPressMode = 1;
            RightPressOverMinimap(gMinimapCellX, gMinimapCellY);
        }
    } else {
        if (leftPress) {
            gDragMode = 1;
            sCursorType = 12;
            gCursorHold = 5;
        }
        if (rightPress) {
            gRightPressMode = 1;
            if (!gOptionSlots[12]) {
                sCursorType = 12;
                gCursorHold = 5;
            } else {
                PlacementMarksClear();
            }
            // A right press outside the view gives up placing too.
            gOptionSlots[12] = 0;
        }
    }
    if (rightRelease) gRightPressMode = 0;
    if (leftRelease) {
        // The armed type is tested first, so the release after placing a building doesn't select
        // anything.
        if (!gOptionSlots[12] && gDragMode == 2) {
            SndStopVoices();
            if (SelectClickOrBox()) {
                if (gControlGroups[0].count == 1) SndCueSelectOne();
                else if (gControlGroups[0].count > 1) SndCueSelectGroup();
                if (gSelectedBuilding) BuildingSelectSound(gLocalSide, gSelectedBuilding);
                PlatTrace("selected", gControlGroups[0].count);
            } else {
                PlatTrace("selected", 0);
                // Tried only when the selection took nothing of the player's own.
                if (FocusForeignBuilding() && gFocusObject.slot) {
                    PlatTrace("focus_building", gFocusObject.slot);
                    SndStopVoices();
                    BuildingSelectSound(gFocusObject.owner & 0x0F, gFocusObject.slot);
                }
            }
        } else if (gOptionSlots[13]) {
            // The release after a successful placing is where the type is finally disarmed.
            gOptionSlots[12] = gOptionSlots[13] = 0;
        }
        gDragMode = 0;
    }
    ScrollRepeat(sScrollEdges);
    gPanelMouseX = gMouseX;
    gPanelMouseY = gMouseY;
    gPanelMouseButtons = buttons;
    PanelFrame();
    if (!gCursorHold) {
        // Indexed by the edge bits: left and up are 2 + 4 = 6, right and down 8 + 1 = 9. Entries
        // of 0, such as left with right at 10, leave the cursor as it is.
        static const int kEdgeCursor[13] = {0, 3, 5, 4, 7, 0, 6, 0, 9, 10, 0, 0, 8};
        if (edgeBits) {
            if (edgeBits < 13 && kEdgeCursor[edgeBits]) sCursorType = kEdgeCursor[edgeBits];
        } else if (gOptionSlots[12]) {
            sCursorType = gMouseX < gViewWidth ? 1 : 11;
        } else if (gMouseX < gViewWidth && gHoverCount > 0)
            sCursorType = (gHoverList[0].owner & 0x0F) == gLocalSide ? 12 : 2;
    }
    ViewHintUpdate(gMouseX < gViewWidth, !gCursorHold && !edgeBits);
}

// ---- The input step ----

void GameInput() {
    // Starts each frame from the plain cursor; whatever applies later replaces it.
    sCursorType = 11;
    sFrameRealTime = ClockSeconds();
    while (!KeyEventsEmpty()) {
        InputEvent ev;
        KeyEventPop(&ev);
        int scan = ev.w[0] & 0x7F;
        if (ev.w[1] & KEV_DOWN) KeyDown(scan);
        else KeyUp(scan);
        // A key can leave the game state, for instance through a menu. The rest of the step is
        // then dropped, and events not yet read stay in the queue.
        if (gGameState != GS_GAME) return;
    }
    // Steps owed from key presses come first, so a tap shorter than a frame still scrolls.
    for (int d = 0; d < DIRS; d++)
        for (; sScrollKeys[d].pending > 0; sScrollKeys[d].pending--) ScrollOne(d);
    ScrollRepeat(sScrollKeys);
    ZoomSteps();
    GameMouseStep();
    // A list let go this frame starts its glide in a second panel frame.
    if (gPanelGlideStart) PanelFrame();
    if (gShakeCounter > 0) StepScreenShake();
    if (gCursorHold > 0) gCursorHold--;
    // Turns itself off once nothing is selected.
    if (gFollowSelection) gFollowSelection = ViewFollowSelection();
    int shown = gPanelCursor ? gPanelCursor : sCursorType;
    if (shown != gInputCursorShown) PlatTrace("cursor", shown);
    gInputCursorShown = shown;
    CursorAnimate(shown);
    // The local side's buildings and live units and the map effects in play, for whoever follows the game
    // from outside.
    if (SideValid(gLocalSide)) {
        PlatTrace("local_buildings", BuildingHeaderSlots(gLocalSide));
        PlatTrace("local_units", int(UnitHeaderLive(gLocalSide)));
        int docked = 0, outside = 0;
        for (int u = 1; u < SIDE_SLOTS; u++) {
            const Unit& m = gUnits[gLocalSide][u];
            // Empty slots and units without hit points are not counted.
            if (!m.type || !(m.hitPoints > 0)) continue;
            if (IsDockedState(m.state)) docked++;
            else outside++;
        }
        PlatTrace("local_docked", docked);
        PlatTrace("local_outside", outside);
        int entered = 0;
        for (int i = 0; i < sDockSentCount && i < GROUP_MAX; i++) {
            // The remainder keeps the index inside the side's table. A unit lost on the way no
            // longer counts as entered.
            const Unit& m = gUnits[gLocalSide][sDockSent[i] % SIDE_SLOTS];
            entered += m.type && m.hitPoints > 0 && IsDockedState(m.state);
        }
        PlatTrace("dock_entered", entered);
    }
    int32_t effects;
    // Entry 0 holds no effect: its inUse field carries the count as a 32-bit number, copied out
    // bytewise.
    memcpy(&effects, &gMapEffects[0].inUse, sizeof effects);
    PlatTrace("map_effects", effects > 0);
    // The first selected unit's cell, for whoever follows the game from outside.
    if (gControlGroups[0].count > 0 && SideValid(gLocalSide)) {
        const Unit& u = gUnits[gLocalSide][gControlGroups[0].members[0]];
        int cell = u.cellX * 256 + u.cellY;
        PlatTrace("selcell", cell);
        // Reported once per order: after the first change of cell the watch is off until the next
        // OrderMove.
        if (sOrderWatchCell >= 0 && cell != sOrderWatchCell) {
            PlatTrace("unit_moved", 1);
            sOrderWatchCell = -1;
        }
        // How many of the selection stand near the last group move's cell.
        if (sOrderGoalX >= 0) {
            int near = 0;
            for (int i = 0; i < gControlGroups[0].count && i < GROUP_MAX; i++) {
                const Unit& m = gUnits[gLocalSide][gControlGroups[0].members[i]];
                // A unit counts as arrived within two cells, since a group can't all stand on one.
                near += MapDistance(m.cellX, m.cellY, sOrderGoalX, sOrderGoalY) <= 2;
            }
            PlatTrace("sel_at_goal", near);
        }
    }
}
