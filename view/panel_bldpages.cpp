// The buildings mode's pages: the build list, the side's buildings, and the page of one
// building chosen by its class, with the requests their widgets leave. Orders go through the
// proposing issuers for the local side.
#include "view/panel.h"

#include "defs/research.h"
#include "defs/texts.h"
#include "engine/fonts.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/buildings.h"
#include "objects/docking.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include "view/view.h"
#include "platform/plat.h"

// Paints the panel's building pages and turns the clicks left in gPanelReq into orders.
// BuildingsTab and Building_ only choose: they test gPanelRedrawBuildings, leave it set and write
// a page number into gPanelEntries[e + 1].value, so that the page run next still finds the flag,
// paints and clears it. After the painting, list pages handle requests, which hold a row counted
// from 1, with 0 for none; adding the list's firstRow and taking 1 off gives the list index. The
// row functions draw one row at a time and repeat the index checks, because a list can shrink
// between its layout and its drawing.
void PanelDrawEntityRow(int x, int y, int frame, int picture, int type, int detail, int slot, int side, int row);
void PanelDrawResources(const int32_t* values, int x, int y, int step, int style);
int  PanelDrawLabelValue(int text, int value, int y);
void PanelDrawCentred(int y, const char16_t* text, int slot);
void PanelDrawUnitIcon(int side, int x, int y, int type);
void PanelDrawUnitRow(int side, int x, int y, int unit);

// An id out of range or without a text gives an empty string, never null, so callers can measure
// and draw the result unchecked.
static const char16_t* TextOf(int id) { return id > 0 && id < GAME_TEXT_COUNT && gTextTable[id] ? gTextTable[id] : u""; }
static int Side() { return gLocalSide; }
static int LocalOk() { return SideValid(gLocalSide); }

// Answers 0 for a bad side, a bad slot, an empty slot or a type outside the table, so a nonzero
// result serves both as the existence test and as an index into gBuildingTypes. Hit points are not
// looked at; callers that need a living building test them separately.
static int BuildingType_(int side, int slot) {
    if (!SideValid(side) || slot <= 0 || slot >= SIDE_SLOTS) return 0;
    int t = gBuildings[side][slot].type;
    return t > 0 && t < MAX_BUILDING_TYPES ? t : 0;
}

// Supplies the row count of the buildings list, while PanelNthBuilding turns a row back into a
// slot. Both must agree on what a live building is, or rows would be blank or missing, so change
// the two together.
static int LiveBuildings() {
    if (!LocalOk()) return 0;
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gBuildings[gLocalSide][s].type && gBuildings[gLocalSide][s].hitPoints > 0) n++;
    return n;
}

// An order needs a place in both queues, so the tighter one decides: 3 places left for orders and
// 10 for proposals give 3. An overfull queue counts as 0.
int OrderQueueRoom() {
    int a = ORDER_QUEUE_MAX - gOrderCount, b = ORDER_PROPOSALS_MAX - gProposalCount;
    int r = a < b ? a : b;
    return r < 0 ? 0 : r;
}

int PanelTrainingQueued(int building, int type) {
    return LocalOk() ? BuildingTrainingQueued(uint16_t(gLocalSide), uint16_t(building), type) : 0;
}

// With no valid side or no selected building the answer is 1, empty, so callers treat that case as
// nothing aboard.
int PanelTransitEmpty() {
    return LocalOk() && gSelectedBuilding ? TransitEmptyState(gLocalSide, gSelectedBuilding) : 1;
}

// Loading: the room left; unloading: the cargo.
int PanelTransitRoom(int load, int row) {
    // Rows 0 to 3 stand for resource kinds 1 to 4 and row 4 for people. With a capacity of 50 and
    // a cargo of 20, loading answers 30 and unloading 20; a cargo above the capacity answers 0 for
    // loading, not a negative room.
    if (!LocalOk() || !gSelectedBuilding) return 0;
    int s = gLocalSide, b = gSelectedBuilding;
    int cap, cargo;
    if (row == 4) { cap = TransitPeopleCapacity(s, b); cargo = TransitCargoPeople(s, b); }
    else { cap = TransitResourceCapacity(s, b, row + 1); cargo = TransitCargoResource(s, b, row + 1); }
    int room = load ? cap - cargo : cargo;
    return room < 0 ? 0 : room;
}

// ---- Requests shared by the list and the building page ----

static void PeopleApply(int value, int single) {
    // Both buttons carry an amount, a sign and a row. The parameter value is the building itself
    // when single is set, otherwise the index of the first visible row: with value 4 and row 2 the
    // building is PanelNthBuilding(5).
    for (int k = 0; k < 2; k++) {
        PanelPeopleButton& p = gPanelPeople[k];
        if (p.amount <= 0) continue;
        int b = single ? value : PanelNthBuilding(value + p.row - 1);
        int amount = p.amount;
        // Cleared before the building is looked up, so a click on a row without a building is
        // dropped and not tried again on the next pass.
        p.amount = 0;
        if (!b) continue;
        if (p.sign < 0) BuildingCmdPeopleRemove(Side(), b, amount);
        else BuildingCmdPeopleAdd(Side(), b, amount);
        PlatTrace("panel_people", p.sign * amount);
    }
}

static void SharedRequests(int building, int first, int single) {
    // Takes the request by reference and clears it as it is resolved, so one click acts once. In
    // the list, first 3 and request 2 give PanelNthBuilding(4), the fifth live building; on the
    // page of one building the row number is ignored.
    auto rowBuilding = [&](int32_t& req) {
        int b = single ? building : PanelNthBuilding(first + req - 1);
        req = 0;
        return b;
    };
    if (gPanelReq.info) {
        int b = rowBuilding(gPanelReq.info);
        if (b) PanelOpenInfo(BuildingType_(Side(), b), 1);
    }
    PeopleApply(single ? building : first, single);
    if (gPanelReq.sw) {
        int b = rowBuilding(gPanelReq.sw);
        if (b) BuildingCmdSwitchToggle(Side(), b);
    }
    if (gPanelReq.repair) {
        int b = rowBuilding(gPanelReq.repair);
        int t = BuildingType_(Side(), b);
        if (t) {
            // One button serves two purposes: below full hit points it asks for a repair, and at
            // full hit points it asks for an upgrade if one is available. Otherwise the click has
            // no effect.
            if (gBuildings[Side()][b].hitPoints != gBuildingTypes[t].maxHitPoints) BuildingCmdRepair(Side(), b);
            else if (BuildingUpgradeAvailable(Side(), b)) BuildingCmdUpgrade(Side(), b);
        }
    }
    if (gPanelReq.sell) {
        int b = rowBuilding(gPanelReq.sell);
        if (b) PanelOpenActions(b);
    }
}

// ---- The tab and the two lists ----

static void BuildingsTab(int e) {
    // The flag is read but not cleared here; the list or page that follows clears it once it has
    // painted. Clearing it at this point would leave that page unpainted.
    if (!gPanelRedrawBuildings) return;
    gPanelDirty = 1;
    PanelDrawWidgetImage(17, 6);
    // Views 0, 1 and 2 become pages 4, 5 and 6: the build list, the side's buildings and the page
    // of one building.
    gPanelEntries[e + 1].value = gPanelBuildingsView == 0 ? 4 : gPanelBuildingsView == 1 ? 5 : 6;
}

static void BuildList(int e) {
    if (gPanelRedrawBuildings) {
        gPanelRedrawBuildings = 0;
        // A click still waiting refers to a row of the list as it stood before this redraw, so it
        // is dropped and cannot start another type.
        gPanelReq.buildType = 0;
        gPanelListBoxes[6].rowCount = PanelBuildListCount();
        PanelListLayout(6, e);
        PanelDrawWidgetImage(17, 6);
        PanelDrawWidgetImage(18, 13);
        gPanelDirty = 1;
    }
    int first = gPanelListBoxes[6].firstRow;
    if (gPanelReq.buildType) {
        int i = first + gPanelReq.buildType - 1;
        gPanelReq.buildType = 0;
        // The index is checked against the present count, since the list may have become shorter
        // after the row was clicked. PanelBuildStart then makes its own checks and reports a
        // refusal in the message bar.
        if (LocalOk() && i >= 0 && i < PanelBuildListCount()) PanelBuildStart(Side(), gPanelBuildLists[Side()][i]);
    }
    if (gPanelReq.info) {
        int i = first + gPanelReq.info - 1;
        gPanelReq.info = 0;
        if (LocalOk() && i >= 0 && i < PanelBuildListCount()) PanelOpenInfo(gPanelBuildLists[Side()][i], 1);
    }
}

void PanelBuildTypeRow(int row) {
    const PanelListBox& b = gPanelListBoxes[6];
    int i = b.firstRow + row;
    if (!LocalOk() || i < 0 || i >= PanelBuildListCount()) return;
    int type = gPanelBuildLists[Side()][i];
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return;
    int y = b.y + b.offset + row * b.rowHeight;
    const BuildingType& t = gBuildingTypes[type];
    PanelDrawEntityRow(0, y, 0, t.icon, type, 0, 0, Side(), row + 1);
    int32_t costs[4] = {0, 0, 0, 0};
    // The cost table ends at its first entry of kind 0, and its entries may come in any order.
    // Each amount goes to the place of its kind: entries of kind 3 for 200 and kind 1 for 50 give
    // {50, 0, 200, 0}. Kinds outside 1 to 4 are skipped, which keeps the write inside the array.
    for (int k = 0; k < 4 && k < 7 && t.cost[k].kind; k++) {
        int kind = t.cost[k].kind;
        if (kind >= 1 && kind <= 4) costs[kind - 1] = t.cost[k].amount;
    }
    PanelDrawResources(costs, 80, y + 27, 39, 2);
}

static void Buildings(int e) {
    if (gPanelRedrawBuildings) {
        gPanelRedrawBuildings = 0;
        gPanelReq.buildType = 0;
        gPanelListBoxes[7].rowCount = LiveBuildings();
        PanelListLayout(7, e);
        PanelDrawWidgetImage(17, 6);
        PanelDrawWidgetImage(18, 12);
        gPanelDirty = 1;
    }
    int first = gPanelListBoxes[7].firstRow;
    if (gPanelReq.ownBuilding) {
        int b = PanelNthBuilding(first + gPanelReq.ownBuilding - 1);
        gPanelReq.ownBuilding = 0;
        // Opening a building empties control group 0 and makes this slot the selection that
        // Building_ reads. PanelCommand(5) then switches to view 2 and raises the redraw flag,
        // unless commands are being deferred, in which case it is recorded in the ring.
        if (b) {
            gSelectedBuilding = uint16_t(b);
            gControlGroups[0].count = 0;
            PanelCommand(5);
            PlatTrace("panel_building", b);
        }
    }
    SharedRequests(0, first, 0);
}

void PanelBuildingRow(int row) {
    const PanelListBox& b = gPanelListBoxes[7];
    int slot = PanelNthBuilding(b.firstRow + row);
    if (!slot || b.firstRow + row < 0) return;
    int y = b.y + b.offset + row * b.rowHeight;
    int type = BuildingType_(Side(), slot);
    PanelDrawEntityRow(0, y, 1, gBuildingTypes[type].icon, type, 2, slot, Side(), row + 1);
}

// ---- One building ----

static int ClassPage(int cls) {
    // Classes above 20 share the pages of the classes 20 below them: 21 opens the training page
    // like 1, and 26 the base page like 6. A class without a case, such as 14, gets page 20.
    if (cls > 20) cls -= 20;
    switch (cls) {
    case 1:  return 7;    // training
    case 2:  return 15;   // mine
    case 3:  return 19;   // power plant
    case 4:  return 14;   // housing
    case 5:  return 18;   // tower
    case 6:  return 13;   // base
    case 7: case 9: case 10: return 8;   // docks, kind 0
    case 8:  return 9;    // dock, kind 1
    case 11: return 12;   // laboratory
    case 12: return 10;   // transport
    case 13: return 11;   // dock, kind 3
    case 15: return 16;   // power check
    case 16: return 17;   // simple
    default: return 20;   // any other
    }
}

static void Building_(int e) {
    if (gPanelRedrawBuildings) {
        int b = gSelectedBuilding;
        if (!b) {
            // With nothing selected, the focused object may still be shown. The low four bits of
            // owner are its side and bit 0x40 must be set for it to be looked up among the
            // buildings: 0x43 means side 3. A living one gets its head row and page 21, and the
            // early return keeps the shared requests from acting on it.
            int fs = gFocusObject.owner & 0x0F, fslot = gFocusObject.slot;
            if ((gFocusObject.owner & 0x40) && SideValid(fs) && BuildingType_(fs, fslot) && gBuildings[fs][fslot].hitPoints > 0) {
                PanelDrawWidgetImage(18, 11);
                int t = BuildingType_(fs, fslot);
                PanelDrawEntityRow(0, 224, 0, gBuildingTypes[t].icon, t, 1, fslot, fs, 1);
                gPanelEntries[e + 1].value = 21;
                return;
            }
            PanelCommand(4);
            return;
        }
        // The selected building may have been destroyed or its slot emptied since it was chosen.
        // The panel then asks for the buildings list if any live building remains, otherwise for
        // the build list.
        if (!LocalOk() || !BuildingType_(Side(), b) || !(gBuildings[Side()][b].hitPoints > 0)) {
            PanelCommand(LiveBuildings() ? 4 : 3);
            return;
        }
        int t = BuildingType_(Side(), b);
        PanelDrawWidgetImage(18, 11);
        PanelDrawEntityRow(0, 224, 1, gBuildingTypes[t].icon, t, 2, b, Side(), 1);
        int page = ClassPage(gBuildingTypes[t].typeClass);
        static int32_t traced;
        // Traces only when the building or its page changes, not at each redraw. Pages stay below
        // 100, so the key is unambiguous: building 12 on page 9 gives 1209.
        if (traced != b * 100 + page) PlatTrace("panel_page", page);
        traced = b * 100 + page;
        gPanelEntries[e + 1].value = page;
    }
    // Stands outside the redraw test because a click can come at any time, while the flag is up
    // only when something must be painted.
    if (gSelectedBuilding) SharedRequests(gSelectedBuilding, 0, 1);
}

static int TitleRace(int human, int alien) { return gLocalRace == 2 ? alien : human; }

// Also acts as the redraw gate for the plain figure pages: it returns 0 when nothing is to be
// painted, and its callers stop on that. Otherwise it clears the flag, wipes the area from 276
// down and returns the height for the next line.
static int Title(int text) {
    if (!gPanelRedrawBuildings) return 0;
    gPanelRedrawBuildings = 0;
    PanelDrawBackground(276);
    return PanelDrawLabelValue(text, LocalOk() ? CountBuildingsOfClass(Side(), gSelectedBuilding) : 0, 289);
}

static void Housing(int) {
    int y = Title(TitleRace(46, 182));
    if (!y || !LocalOk()) return;
    const Population& p = gPopulation[Side()];
    y += 12;
    // Each call returns the height for the line after it, so a line can be added or removed
    // without moving the others by hand.
    y = PanelDrawLabelValue(41, p.capacity, y);
    y = PanelDrawLabelValue(TitleRace(42, 180), p.total, y);
    y = PanelDrawLabelValue(43, p.free, y);
    y = PanelDrawLabelValue(44, p.inBuildings, y);
    PanelDrawLabelValue(159, p.inUnits, y);
}

// A mine figure shown whole; with a rounding above 0, none at all shows "-".
const char16_t* PanelMineFigure(double value, double rounding) {
    // The rounding is added before the fraction is cut off, so 0.9 lifts most fractions to the
    // next whole number: 2.3 becomes 3.2 and shows 3, while 0.05 becomes 0.95 and shows 0. With
    // rounding 0 an amount of zero shows as 0, not as a dash.
    if (rounding > 0 && !(value > 0)) return u"-";
    double v = value + rounding;
    // The limits are applied before the cast, because converting a double outside the int32_t
    // range is undefined in C++.
    return IntToText(v >= 2147483647.0 ? 2147483647 : v <= 0 ? 0 : int32_t(v));
}

// One block of the mine page: per kind this mine's figure against the side's, mode 1 the
// output, mode 2 the deposits.
int PanelDrawMineBlock(int x, int y, int width, int mode, int title, double rounding) {
    const char16_t* head = TextOf(title);
    FontSelect(gPanelTextColours[2].font);
    PanelDrawText(0, x + (width - FontTextWidth(head)) / 2, y, head, 2);
    y += 12;
    const int side = Side(), slot = gSelectedBuilding;
    for (int k = 1; k <= 4; k++) {
        double mine = mode == 1 ? MineOutputRate(side, slot, k) : MineDepositsAround(side, slot, k);
        double all = mode == 1 ? MineOutputTotal(side, k) : PlayerDepositsForKind(side, k);
        char16_t left[16], right[16], name[48];
        // Both figures are copied into local buffers, so the first stays intact whatever the
        // second conversion does with its text.
        U16Copy(left, 16, PanelMineFigure(mine, rounding));
        U16Copy(right, 16, PanelMineFigure(all, rounding));
        PanelDrawSprite(0, x + 6, y, k);
        U16Format(name, 48, u"(%s)", TextOf(72 + k));
        PanelDrawText(0, x + 24, y, name, 2);
        PanelDrawFraction(left, right, x + 30, y, width);
        y += 12;
    }
    // A heading and four rows of 12 pixels each make the block 60 pixels high, so a block begun at
    // 300 returns 360 and the next one can be placed from there.
    return y;
}

static void Mine(int) {
    int y = Title(TitleRace(57, 183));
    if (!y || !LocalOk() || !BuildingType_(Side(), gSelectedBuilding)) return;
    // Output is rounded with 0.9 so that a small rate is less likely to read as 0, and no output
    // shows a dash. Deposits use 0.0, which cuts the fraction and shows an exhausted kind as 0.
    y = PanelDrawMineBlock(10, y + 12, 152, 1, 55, 0.9);
    PanelDrawMineBlock(10, y + 12, 152, 2, 56, 0.0);
}

static void PowerCheck(int) {
    int y = Title(TitleRace(63, 184));
    if (!y || !LocalOk()) return;
    PanelDrawCentred(y + 12, TextOf(BuildingPowerCritical(Side(), gSelectedBuilding) ? 60 : 61), 2);
}

static void Power(int) {
    int y = Title(TitleRace(82, 185));
    if (!y || !LocalOk()) return;
    const PowerBalance& p = gPowerBalance[Side()];
    y += 12;
    y = PanelDrawLabelValue(83, p.lastDemanded, y);
    PanelDrawLabelValue(84, p.lastSupplied, y);
}

static void Plain(int) {
    // Serves both page 20 and the page of a foreign building. There is nothing to draw but the
    // background, yet the flag must still be cleared or the area would be wiped on each pass.
    if (!gPanelRedrawBuildings) return;
    gPanelRedrawBuildings = 0;
    PanelDrawBackground(276);
}

// ---- Training ----

static int32_t sTrainingType;

static void Training(int e) {
    int b = gSelectedBuilding;
    if (gPanelRedrawBuildings) {
        gPanelRedrawBuildings = 0;
        int t = BuildingType_(Side(), b);
        // Remembered for PanelTrainingRow and the info request, so that both count through the
        // trainable units of the type this list was laid out for, even if the selection changes
        // before the next redraw.
        sTrainingType = t;
        int n = 0;
        // A building without workers gets an empty list. Otherwise the count rises until
        // PanelNthTrainable finds no further unit, with 99 as the upper limit.
        if (t && gBuildings[Side()][b].workers != 0)
            while (n < 99 && PanelNthTrainable(n, t)) n++;
        gPanelListBoxes[0].rowCount = n;
        PanelListLayout(0, e);
        int u = LocalOk() && b ? BuildingTrainingUnitType(uint16_t(Side()), uint16_t(b)) : 0;
        if (u > 0 && u < MAX_UNIT_TYPES) PanelDrawTextFit(0, 80, 224 + 36, TextOf(gUnitTypes[u].nameText), 0, PANEL_WIDTH - 1);
        gPanelDirty = 1;
    }
    if (gPanelReq.trainInfo) {
        int u = PanelNthTrainable(gPanelListBoxes[0].firstRow + gPanelReq.trainInfo - 1, sTrainingType);
        gPanelReq.trainInfo = 0;
        if (u) PanelOpenInfo(u, 0);
    }
}

// The + and - buttons of a row with the count between them.
static void PanelDrawCounter(int left, int right, int value, int offset) {
    const PanelWidget& l = gPanelWidgets[left];
    const PanelWidget& r = gPanelWidgets[right];
    PanelDrawSprite(0, l.x1, l.y1 + offset, 9);
    PanelDrawSprite(0, r.x1, r.y1 + offset, 10);
    const char16_t* v = IntToText(value);
    FontSelect(gPanelTextColours[2].font);
    int w = FontTextWidth(v);
    // The number must fit between the right edge of one button and the left edge of the other; if
    // it is too wide, it is measured again in font 0. It is then centred: a gap from 100 to 124
    // and a width of 10 put it at 107.
    if (w > r.x1 - l.x2) {
        FontSelect(0);
        w = FontTextWidth(v);
    }
    PanelDrawTextFit(0, l.x2 + (r.x1 - l.x2 - w) / 2, l.y1 + offset, v, 2, r.x1 + 6);
}

void PanelTrainingRow(int row) {
    const PanelListBox& b = gPanelListBoxes[0];
    int u = PanelNthTrainable(b.firstRow + row, sTrainingType);
    if (!u || b.firstRow + row < 0) return;
    int y = b.y + b.offset + row * b.rowHeight;
    PanelDrawUnitIcon(Side(), b.x, y, u);
    // The queue, and the one in training now.
    int q = PanelTrainingQueued(gSelectedBuilding, u);
    // The unit under way is added to the queued ones on the row of its own type, so two queued and
    // one in training show as 3.
    if (LocalOk() && gBuildings[Side()][gSelectedBuilding].activity == 109 &&
        BuildingTrainingUnitType(uint16_t(Side()), uint16_t(gSelectedBuilding)) == u)
        q++;
    // The left buttons are widgets 257 and up, the right ones 267 and up, so the numbering has
    // room for ten rows before the two ranges meet.
    PanelDrawCounter(257 + row, 267 + row, q, b.offset);
    static int32_t shown = -1;
    if (q != shown) PlatTrace("panel_queued", q);
    shown = q;
    int32_t costs[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && gUnitTypes[u].cost[k].kind; k++) {
        int kind = gUnitTypes[u].cost[k].kind;
        if (kind >= 1 && kind <= 4) costs[kind - 1] = gUnitTypes[u].cost[k].amount;
    }
    PanelDrawResources(costs, b.x + 52, y + 19, 45, 2);
}

// ---- Docks, laboratories, transports ----

// The dock record of a building of a dock class, 0 when it has none.
static int DockOf(int building) {
    // The link is checked in both directions: the building names a dock record and that record
    // must name the building. A stale subSlot pointing at a record now held by another building
    // therefore gives 0.
    if (!LocalOk() || building <= 0 || building >= SIDE_SLOTS) return 0;
    int d = gBuildings[Side()][building].subSlot;
    return d >= 1 && d < DOCK_RECORDS && gDockSlots[Side()][d].building == building ? d : 0;
}

// The unit on a row of the dock list, 0 when the row is past the list or the unit is gone.
static int DockUnitAt(int building, int i) {
    int d = DockOf(building);
    if (!d || i < 0 || i >= gDockSlots[Side()][d].unitCount || i >= DOCK_UNITS) return 0;
    int u = gDockSlots[Side()][d].units[i];
    return u > 0 && u < SIDE_SLOTS && gUnits[Side()][u].type ? u : 0;
}

static int32_t sDockBuilding;

// The docked units are listed as the dock record holds them; dead ones are left to the
// simulation's own relink step (the view never changes the record).
static void Dock(int kind, int e) {
    int b = gSelectedBuilding;
    if (gPanelRedrawBuildings) {
        gPanelRedrawBuildings = 0;
        // PanelDockRow reads this and not the selection, so the rows come from the same dock the
        // row count was taken from.
        sDockBuilding = b;
        int d = DockOf(b);
        int n = d ? gDockSlots[Side()][d].unitCount : 0;
        // The count is held between 0 and DOCK_UNITS because it bounds reads from the record's
        // fixed array of units.
        gPanelListBoxes[1].rowCount = n < 0 ? 0 : n > DOCK_UNITS ? DOCK_UNITS : n;
        // The list's entry follows those of the buttons: three are drawn below for kind 3 and two
        // for the other kinds.
        PanelListLayout(1, e + (kind == 3 ? 3 : 2));
        int docked = 80 + PanelDrawTextFit(0, 80, 224 + 36, TextOf(95), 2, 116);
        if (d) {
            char16_t buf[24];
            int k = 0;
            // Builds housing, a slash and the maximum, such as 7/ followed by DOCK_HOUSING_MAX.
            // The limits of 10 and 22 characters leave space in the 24 for the slash and the
            // closing zero.
            for (const char16_t* v = IntToText(gDockSlots[Side()][d].housing); *v && k < 10; v++) buf[k++] = *v;
            buf[k++] = u'/';
            for (const char16_t* v = IntToText(DOCK_HOUSING_MAX); *v && k < 22; v++) buf[k++] = *v;
            buf[k] = 0;
            PanelDrawTextFit(0, docked + 4 > 120 ? docked + 4 : 120, 224 + 36, buf, 13, PANEL_WIDTH - 1);
        }
        if (kind == 3) {
            PanelDrawWidgetImage(38, 77);
            PanelDrawWidgetImage(39, 73);
            PanelDrawWidgetImage(40, 81);
        } else {
            PanelDrawWidgetImage(31, 79);
            PanelDrawWidgetImage(32, kind == 0 ? 71 : 69);
        }
        gPanelDirty = 1;
    }
    if (!b || !LocalOk()) return;
    if (gPanelReq.release) { gPanelReq.release = 0; BuildingCmdReleaseDocked(Side(), b); PlatTrace("panel_release", b); }
    if (gPanelReq.resume) { gPanelReq.resume = 0; BuildingCmdResumeCycle(Side(), b); PlatTrace("panel_resume", b); }
    // Not a plain flag: its value is passed where the other commands take the building, so it
    // names the building to launch, which need not be the selected one.
    if (gPanelReq.launchHere) {
        int at = gPanelReq.launchHere;
        gPanelReq.launchHere = 0;
        BuildingCmdTransitLaunch(Side(), at, gCurrentPlanet);
    }
    int first = gPanelListBoxes[1].firstRow;
    if (gPanelReq.dockUnit) {
        int u = DockUnitAt(b, first + gPanelReq.dockUnit - 1);
        gPanelReq.dockUnit = 0;
        int d = DockOf(b);
        // -1: the leaving unit goes to the cell beyond the dock's exit.
        if (u && d) {
            UnitCmdLeaveDock(Side(), u, -1, -1, gDockSlots[Side()][d].exitX, gDockSlots[Side()][d].exitY);
            PlatTrace("panel_dock_leave", u);
        }
    }
    if (gPanelReq.dockInfo) {
        int u = DockUnitAt(b, first + gPanelReq.dockInfo - 1);
        gPanelReq.dockInfo = 0;
        if (u) PanelOpenInfo(gUnits[Side()][u].type, 0);
    }
}

void PanelDockRow(int row) {
    const PanelListBox& lb = gPanelListBoxes[1];
    // A unit that is gone leaves its row blank. The others keep their places, so a clicked row
    // still matches the same index in the dock record.
    int u = DockUnitAt(sDockBuilding, lb.firstRow + row);
    if (!u) return;
    int y = lb.y + lb.offset + row * lb.rowHeight;
    PanelDrawUnitIcon(Side(), lb.x, y, gUnits[Side()][u].type);
    PanelDrawUnitRow(Side(), lb.x, y, u);
}

// Marker 1 picks the second project list; any other marker, or an unknown type, picks the first.
// The result is thus 0 or 1, the range PanelProjectListCount accepts.
static int LabList(int type) {
    int v = type > 0 && type < MAX_BUILDING_TYPES ? gBuildingTypes[type].labMarker : 0;
    return v == 1 ? 1 : 0;
}

static void Research(int e) {
    int b = gSelectedBuilding;
    int t = BuildingType_(Side(), b);
    int list = LabList(t);
    if (gPanelRedrawBuildings) {
        gPanelRedrawBuildings = 0;
        // A laboratory without workers shows no projects, though the project it is working on is
        // still named above the list.
        gPanelListBoxes[2].rowCount = t && gBuildings[Side()][b].workers != 0 ? PanelProjectListCount(list) : 0;
        PanelListLayout(2, e);
        int p = LocalOk() && b ? BuildingResearchProject(uint16_t(Side()), uint16_t(b)) : 0;
        static int32_t named;
        if (p && p != named) PlatTrace("panel_project", p);
        named = p;
        if (p > 0 && p < MAX_PROJECT_DEFS) PanelDrawWordsFit(0, 80, 224 + 36, TextOf(gProjectDefs[p].nameText), 0, PANEL_WIDTH - 1);
        gPanelDirty = 1;
    }
    if (!LocalOk()) return;
    int first = gPanelListBoxes[2].firstRow;
    if (gPanelReq.research) {
        int i = first + gPanelReq.research - 1;
        gPanelReq.research = 0;
        // The count stops at the first empty entry, so an index below it is sure to name a
        // project.
        if (b && i >= 0 && i < PanelProjectListCount(list)) {
            BuildingCmdResearch(Side(), b, gPanelProjectLists[Side()][list][i]);
            PlatTrace("panel_research", gPanelProjectLists[Side()][list][i]);
        }
    }
    if (gPanelReq.researchInfo) {
        int i = first + gPanelReq.researchInfo - 1;
        gPanelReq.researchInfo = 0;
        if (i >= 0 && i < PanelProjectListCount(list)) PanelOpenInfo(gPanelProjectLists[Side()][list][i], 2);
    }
}

void PanelResearchRow(int row) {
    const PanelListBox& lb = gPanelListBoxes[2];
    int t = BuildingType_(Side(), gSelectedBuilding);
    int list = LabList(t);
    int i = lb.firstRow + row;
    if (!LocalOk() || i < 0 || i >= PanelProjectListCount(list)) return;
    int p = gPanelProjectLists[Side()][list][i];
    if (p <= 0 || p >= MAX_PROJECT_DEFS) return;
    int y = lb.y + lb.offset + row * lb.rowHeight;
    PanelDrawImageAt(lb.x, y, 18);
    PanelDrawTextFit(0, lb.x + 12, y + 4, TextOf(gProjectDefs[p].nameText), 0, PANEL_WIDTH - 1);
    int32_t costs[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && gProjectDefs[p].cost[k].kind; k++) {
        int kind = gProjectDefs[p].cost[k].kind;
        if (kind >= 1 && kind <= 4) costs[kind - 1] = gProjectDefs[p].cost[k].amount;
    }
    PanelDrawResources(costs, lb.x + 12, y + 19, 70, 1);
}

// The transport page (10) and the base page (13): the load-all or release button, the launch
// buttons, then the cargo rows.
static void Transport(int base) {
    if (gPanelRedrawBuildings) {
        gPanelRedrawBuildings = 0;
        // Added to the picture number to choose the button's other image: 0 while empty, when the
        // button loads everything, and 2 with cargo aboard, when it releases it.
        int carrying = PanelTransitEmpty() ? 0 : 2;
        if (base) {
            PanelDrawWidgetImage(35, 85 + carrying);
            PanelDrawWidgetImage(36, 73);
            PanelDrawWidgetImage(37, 81);
        } else {
            PanelDrawWidgetImage(33, 89 + carrying);
            PanelDrawWidgetImage(34, 83);
        }
        PanelDrawBackground(294);
        if (LocalOk() && gSelectedBuilding) {
            // One row per resource kind 1..4, then people: icon, load button, cargo / room,
            // unload button; the figures in the small font, which the 12-pixel rows fit.
            const PanelWidget& load = gPanelWidgets[322];
            // Just the first load button and the first unload button are read from the widget
            // table; the five rows are placed from them in steps of 12 pixels. Their widgets must
            // keep that spacing, or clicks would miss the drawn buttons.
            int x = load.x1, width = gPanelWidgets[327].x1 - load.x2;
            for (int row = 0; row < 5; row++) {
                int y = load.y1 + row * 12;
                int s = Side(), b = gSelectedBuilding;
                int cargo = row == 4 ? TransitCargoPeople(s, b) : TransitCargoResource(s, b, row + 1);
                int cap = row == 4 ? TransitPeopleCapacity(s, b) : TransitResourceCapacity(s, b, row + 1);
                PanelDrawSprite(0, x - 30, y, row == 4 ? 6 : row + 1);
                PanelDrawSprite(0, x, y, 9);
                char16_t buf[24];
                int n = 0;
                for (const char16_t* v = IntToText(cargo); *v && n < 10; v++) buf[n++] = *v;
                buf[n++] = u'/';
                for (const char16_t* v = IntToText(cap); *v && n < 22; v++) buf[n++] = *v;
                buf[n] = 0;
                FontSelect(0);
                PanelDrawTextFit(0, x + 12 + (width - FontTextWidth(buf)) / 2, y + 2, buf, 13, x + width + 12);
                PanelDrawSprite(0, x + width + 12, y, 10);
            }
        }
        gPanelDirty = 1;
    }
    if (gPanelReq.transitAll && LocalOk() && gSelectedBuilding) {
        gPanelReq.transitAll = 0;
        int s = Side(), b = gSelectedBuilding;
        // The button's meaning is decided again at the click. With cargo aboard one release order
        // goes out; when empty, each resource with room gets its own order for the full room, and
        // people follow in another.
        if (!PanelTransitEmpty()) {
            BuildingCmdTransitRelease(s, b);
        } else {
            for (int kind = 1; kind <= 9; kind++) {
                // Kinds 5 to 9 get a room of 0 and so no order; at most four resource orders are
                // issued.
                int room = kind <= 4 ? TransitResourceCapacity(s, b, kind) - TransitCargoResource(s, b, kind) : 0;
                if (room > 0) BuildingCmdTransitLoadResource(s, b, kind, room);
            }
            int people = TransitPeopleCapacity(s, b) - TransitCargoPeople(s, b);
            if (people > 0) BuildingCmdTransitLoadPeople(s, b, people);
        }
        // Raises the redraw flag, so the button and the figures are painted again.
        PanelCommand(5);
    }
    // The transport page shares this function but leaves launchHere alone; only the base page acts
    // on it.
    if (base && gPanelReq.launchHere && LocalOk()) {
        int at = gPanelReq.launchHere;
        gPanelReq.launchHere = 0;
        BuildingCmdTransitLaunch(Side(), at, gCurrentPlanet);
    }
}

// Runs the page for one entry code; e is that entry's index, which the tab and Building_ need to
// fill the entry after it. The simple and tower pages consist of a title alone, so the height
// Title returns is unused there. Unknown codes do nothing.
void PanelPageBuildingsCall(int code, int e) {
    switch (code) {
    case PF_BUILDINGS_TAB: BuildingsTab(e); break;      // buildings mode
    case PF_BUILD_LIST:    BuildList(e); break;         // build list
    case PF_BUILDINGS:     Buildings(e); break;         // the side's buildings
    case PF_BUILDING:      Building_(e); break;         // one building
    case PF_TRAINING:      Training(e); break;          // training
    case PF_DOCK0:         Dock(0, e); break;           // docks
    case PF_DOCK1:         Dock(1, e); break;
    case PF_DOCK3:         Dock(3, e); break;
    case PF_TRANSPORT:     Transport(0); break;         // transport
    case PF_BASE:          Transport(1); break;         // base (cargo as a transport)
    case PF_RESEARCH:      Research(e); break;          // laboratory
    case PF_HOUSING:       Housing(e); break;           // housing
    case PF_MINE:          Mine(e); break;              // mine
    case PF_POWER_CHECK:   PowerCheck(e); break;        // power check
    case PF_SIMPLE:        Title(65); break;            // simple
    case PF_TOWER:         Title(TitleRace(85, 186)); break;
    case PF_POWER:         Power(e); break;             // power plant
    case PF_OTHER:         Plain(e); break;             // any other class
    case PF_FOREIGN:       Plain(e); break;             // a foreign building
    default: break;
    }
}
