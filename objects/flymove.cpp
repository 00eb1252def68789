/*
 * Moves flying units: plans routes, walks them step by step, circles and checks targets on the
 * way. Planning leaves a traced route in shared trace globals, then copies it to a path slot of
 * the unit's side. Walking spends gStepBudget, runs through the 32 steps of a row and reads the
 * next row from that slot at each cell border; when the codes run out, the order picks the next
 * state. The state handlers work on gTickSide, gTickSlot and gTickUnit, which must be set first. A
 * unit's cell, cell chain and sight area have to change together.
 */
#include "objects/flymove.h"
#include "ai/ai.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/groundmove.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "objects/weapons.h"
#include "objects/unittick.h"
#include "world/exec.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/pathtrace.h"

// Types outside the table fall back to entry 0, so the reference can be used without a check.
static inline const UnitType& TypeOf(const Unit& u)
{
    return gUnitTypes[(u.type > 0 && u.type < MAX_UNIT_TYPES) ? u.type : 0];
}

// Gives null for a side of 8 or more or an invalid slot; the chain walks take null as the end of
// the chain.
static inline Unit* UnitById(uint16_t id)
{
    int s = ObjectIdSide(id), k = ObjectIdSlot(id);
    return (s < 8 && SlotValid(k)) ? &gUnits[s][k] : nullptr;
}

// Puts the unit before the first one at its own altitude or higher: with 1, 3, 3 in the cell, a
// new 3 lands right after the 1. The coordinates may lie off the map, since the masks wrap them. A
// unit already in a chain must be removed first, because its link and cell are overwritten here.
void CellChainInsert(int side, int slot, int x, int y)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    u.cellX = (uint8_t)(x & gCellMaskX);
    u.cellY = (uint8_t)(y & gCellMaskY);
    uint16_t id = ObjectId(side, slot);
    MapCell& c = MapCellAt(u.cellX, u.cellY);
    Unit* head = UnitById(c.unitHead);
    if (!head || head->altitude >= u.altitude) {
        u.link = head ? c.unitHead : 0;
        c.unitHead = id;
        return;
    }
    Unit* prev = head;
    // The hop limit ends the search even in a very long or circular chain; the unit is then linked
    // in where the walk stopped.
    for (int n = 0; n < CELL_CHAIN_MAX; n++) {
        Unit* next = UnitById(prev->link);
        if (!next || next->altitude >= u.altitude) break;
        prev = next;
    }
    u.link = prev->link;
    prev->link = id;
}

// Looks in the cell the unit's own fields name, so it has to run before cellX and cellY change.
// The link is cleared even when the unit was not found there.
void CellChainRemove(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    uint16_t id = ObjectId(side, slot);
    MapCell& c = MapCellAt(u.cellX, u.cellY);
    if (c.unitHead == id) {
        c.unitHead = u.link;
    } else {
        Unit* prev = UnitById(c.unitHead);
        for (int n = 0; prev && n < CELL_CHAIN_MAX; n++) {
            if (prev->link == id) {
                prev->link = u.link;
                break;
            }
            prev = UnitById(prev->link);
        }
    }
    u.link = 0;
}

// Answers 1 when another unit in the same cell is in state 46; the unit itself is passed over.
int UnitOnCircleCell(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    const Unit& u = gUnits[side][slot];
    uint16_t self = ObjectId(side, slot);
    uint16_t id = MapCellAt(u.cellX, u.cellY).unitHead;
    for (int n = 0; id && n < CELL_CHAIN_MAX; n++) {
        Unit* o = UnitById(id);
        if (!o) break;
        if (id != self && o->state == 46) return 1;
        id = o->link;
    }
    return 0;
}

// The count is both the write position and the result; a full list leaves it as it was. Joining
// also changes the unit: a moving row is replaced by its exit class, which is what the planning
// passes compare.
void GroupListAddAir(int side, int slot, int* count)
{
    if (!count || *count < 0 || *count >= GROUP_LIST_MAX || !SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    gGroupList[*count].slot = slot;
    if (u.stepRow < STEP_MOVING_ROWS) u.stepRow = gStepExitClass[u.stepRow];
    (*count)++;
}

// Averages the wrapped offsets from the leader, so a group astride the map edge does not get a
// centre on the far side. The divisor leaves out the leader, whose offset is zero: from x 10 with
// offsets 2 and 6 the centre is 10 + 8 / 2 = 14. An empty group gives 0, 0.
void GroupCentre(int side, int count, int* x, int* y)
{
    if (count < 1 || !SideValid(side)) { *x = *y = 0; return; }
    const Unit& l = gUnits[side][gGroupList[0].slot];
    int cx = l.cellX, cy = l.cellY;
    if (count > 1) {
        int sx = 0, sy = 0;
        for (int i = 1; i < count; i++) {
            const Unit& m = gUnits[side][gGroupList[i].slot];
            int dx, dy;
            MapWrapDelta(cx, cy, m.cellX, m.cellY, &dx, &dy);
            sx += dx;
            sy += dy;
        }
        cx += sx / (count - 1);
        cy += sy / (count - 1);
    }
    *x = cx & gCellMaskX;
    *y = cy & gCellMaskY;
}

// Finds which exit neighbour (0 to 2) leads from `row` to `wantedRow`, or -1. A negative class
// ends the list early.
int StartRowIndex(int row, int wantedRow)
{
    if (row < 0 || row >= STEP_MOVING_ROWS) return -1;
    for (int k = 0; k < 3; k++) {
        if (gStepExitNeighbours[row][k].cls < 0) break;
        if (gStepExitNeighbours[row][k].cls == wantedRow) return k;
    }
    return -1;
}

// The first neighbour's kind stands for the whole row; rows that are not moving rows count as kind
// 0.
static inline int ExitKind(int row) { return row < STEP_MOVING_ROWS ? gStepExitNeighbours[row][0].kind : 0; }

// The owner byte holds the side and a building flag, and the flag decides which table the slot
// indexes. A target needs both a type and hit points above zero.
static bool TargetAlive(const Unit& u)
{
    int ts = u.targetOwner & OWNER_SIDE_MASK;
    if (ts >= 8 || !SlotValid(u.targetSlot)) return false;
    if (u.targetOwner & OWNER_BUILDING) return gBuildings[ts][u.targetSlot].type && gBuildings[ts][u.targetSlot].hitPoints > 0.0;
    return gUnits[ts][u.targetSlot].type && gUnits[ts][u.targetSlot].hitPoints > 0.0;
}

// The AI call comes first, while the unit still names its target.
static void DropTarget(int side, int slot)
{
    AiNoteTargetFirepower(side, slot, 1);
    gUnits[side][slot].targetOwner = 0;
    gUnits[side][slot].targetSlot = 0;
}

// Cuts loops one at a time until none is reported or TRACE_STEPS calls are used up. The result
// stays in the trace globals, so the next trace replaces it.
static void TraceAndCut(int x, int y, int row, int tx, int ty, int arrival)
{
    PathTrace(x, y, row, tx, ty, arrival);
    for (int n = 0; n < TRACE_STEPS && PathTraceCutLoop(); n++) {}
}

// Plans for the current unit alone. A new slot is looked for before the old one is freed, so when
// none is found the unit goes to state 19 with its old slot not released here.
void UnitPlanMove()
{
    int side = gTickSide, me = gTickSlot;
    Unit& u = *gTickUnit;
    gPathTraceNoTurn = 1;
    int slot = PathSlotFind(side);
    if (slot < 0) {
        CurUnitSetState(19);
        return;
    }
    PathSlotFree(side, me);
    if (u.order == 26 || u.order == 27) {
        if (!TargetAlive(u)) {
            DropTarget(side, me);
            CurUnitSetOrderState(1, 1);
            return;
        }
        // The target may have moved since the order, so its position is taken again. A cell is 32
        // pixels wide: pixel 100 gives cell 3.
        int px, py;
        UnitPixelPosition(u.targetOwner & OWNER_SIDE_MASK, u.targetSlot, &px, &py);
        u.targetPixelX = px;
        u.targetPixelY = py;
        u.targetCellX = (uint8_t)(px / 32);
        u.targetCellY = (uint8_t)(py / 32);
    }
    TraceAndCut(u.cellX, u.cellY, u.stepRow, u.targetCellX, u.targetCellY, TRACE_ANY);
    PathStoreFill(side, me, slot);
    CurUnitSetState(TypeOf(u).moveCodeA);
    AiNoteUnitState(side, me, 100);
}

// One pass of the group planning over the members of exit kind `kind`; false when a member
// found no path slot (the planning stops).
static bool PlanPass(int side, int count, int from, int kind, int sx, int sy, const Unit& L)
{
    // Tries the leader's row from the centre, then each exit neighbour from its shifted cell, and
    // keeps the shortest trace. Only a strictly shorter one wins, so a tie keeps the leader's row.
    int r = L.stepRow;
    TraceAndCut(sx, sy, r, L.targetCellX, L.targetCellY, TRACE_ANY);
    int bestLen = gPathTraceLen, bestK = -1;
    for (int k = 0; k < 3 && r < STEP_MOVING_ROWS; k++) {
        const ExitNeighbour& nb = gStepExitNeighbours[r][k];
        if (nb.cls < 0) break;
        TraceAndCut(sx + nb.dx, sy + nb.dy, nb.cls, L.targetCellX, L.targetCellY, TRACE_ANY);
        if (gPathTraceLen < bestLen) { bestLen = gPathTraceLen; bestK = k; }
    }
    int A = r;
    if (bestK < 0) {
        // The globals now hold the last candidate tried, so the winner is traced once more for
        // PathStoreFill to store.
        TraceAndCut(sx, sy, r, L.targetCellX, L.targetCellY, TRACE_ANY);
    } else {
        const ExitNeighbour& nb = gStepExitNeighbours[r][bestK];
        A = nb.cls;
        TraceAndCut(sx + nb.dx, sy + nb.dy, nb.cls, L.targetCellX, L.targetCellY, TRACE_ANY);
    }
    for (int i = from; i < count; i++) {
        int s = gGroupList[i].slot;
        Unit& u = gUnits[side][s];
        int row = (i == 0) ? r : u.stepRow;
        if (ExitKind(row) != kind) continue;
        int slot = PathSlotFind(side);
        if (slot < 0) {
            // Members planned before this keep their routes; those after it are left as they were.
            u.state = 19;
            return false;
        }
        PathSlotFree(side, s);
        int k = StartRowIndex(row, A);
        const UnitType& t = TypeOf(u);
        // A member already on the winning row, or with no exit neighbour leading to it, starts at
        // once. The others shift to the neighbour's cell, take that row and enter state 55, where
        // UnitStateCircle holds them until their facing fits.
        if (row == A || k < 0) {
            u.state = t.moveCodeA;
        } else {
            const ExitNeighbour& nb = gStepExitNeighbours[row][k];
            // Chain and sight are taken off at the old cell before the insert overwrites it, then
            // sight is added at the new, wrapped cell.
            CellChainRemove(side, s);
            SightRemove(side, u.cellX, u.cellY, t.sight);
            CellChainInsert(side, s, u.cellX + nb.dx, u.cellY + nb.dy);
            SightAdd(side, u.cellX, u.cellY, t.sight);
            u.stepRow = (uint8_t)A;
            u.state = 55;
            u.stepTime = L.stepTime;
        }
        PathStoreFill(side, s, slot);
        AiNoteUnitState(side, s, 100);
    }
    return true;
}

// Plans for the current unit as leader and for those that share its goal. Returns the group size,
// or 0 when the leader's target is gone, out of its weapons' scope or already in its cell. The
// size is returned even if path slots ran out midway.
int UnitPlanGroupMove()
{
    int side = gTickSide, lead = gTickSlot;
    Unit& L = *gTickUnit;
    gPathTraceNoTurn = 0;
    if (L.order == 26 || L.order == 27 || L.order == 28) {
        if (!TargetAlive(L)) {
            CurUnitSetOrderState(19, 19);
            return 0;
        }
        int px, py;
        if (L.targetOwner & OWNER_BUILDING) BuildingCentrePixel(L.targetOwner & OWNER_SIDE_MASK, L.targetSlot, &px, &py);
        else UnitPixelPosition(L.targetOwner & OWNER_SIDE_MASK, L.targetSlot, &px, &py);
        L.targetPixelX = px;
        L.targetPixelY = py;
        L.targetCellX = (uint8_t)(px / 32);
        L.targetCellY = (uint8_t)(py / 32);
        int cls = TypeOf(L).typeClass;
        // Other classes aim for the cell UnitWeaponForRange leaves in cx, cy rather than the
        // target's own; if it refuses, the target is dropped and the unit takes its default order.
        if (cls != 17 && cls != 18) {
            int cx = L.targetCellX, cy = L.targetCellY;
            if (!UnitWeaponForRange(&cx, &cy)) {
                DropTarget(side, lead);
                int idle = TypeOf(L).defaultCode;
                CurUnitSetOrderState(idle, idle);
                return 0;
            }
            L.targetCellX = (uint8_t)cx;
            L.targetCellY = (uint8_t)cy;
        }
        if (L.cellX == L.targetCellX && L.cellY == L.targetCellY) {
            CurUnitSetState(46);
            return 0;
        }
    }
    int count = 0;
    GroupListAddAir(side, lead, &count);
    // Slots below the leader's are not searched. Members must be in state 11 with the same order
    // and target cell. Orders 26, 27, 28 and 41 are shut out, so a leader with one of them plans
    // alone.
    for (int s = lead + 1; s < SIDE_SLOTS && count < GROUP_LIST_MAX; s++) {
        const Unit& o = gUnits[side][s];
        if (o.type == 0 || o.state != 11 || o.order != L.order) continue;
        if (o.order == 41 || o.order == 26 || o.order == 27 || o.order == 28) continue;
        int cls = TypeOf(o).typeClass;
        if (cls == 17 || cls == 18) continue;
        if (o.targetCellX != L.targetCellX || o.targetCellY != L.targetCellY) continue;
        GroupListAddAir(side, s, &count);
    }
    int sx, sy;
    GroupCentre(side, count, &sx, &sy);
    int leaderRow = L.stepRow;
    int w = ExitKind(leaderRow);
    bool ok = PlanPass(side, count, 0, w, sx, sy, L);
    leaderRow = L.stepRow;  // the first pass may have moved the leader onto the winning row
    // Members whose rows end at another kind of point get a pass with a leader row of that kind.
    static const int kOther[4][2] = {{0, 0}, {0, 1}, {4, 1}, {4, 0}};  // by leader kind 1, 2, 3
    // The first pass served the leader's kind, and this table names a row for each of the other
    // two: kind 2 tries rows 4 and 1. Kind 0 gets no extra pass, and a failed pass ends the loop.
    for (int p = 0; ok && w >= 1 && w <= 3 && p < 2; p++) {
        int row = kOther[w][p];
        bool any = false;
        for (int i = 1; i < count; i++)
            if (ExitKind(gUnits[side][gGroupList[i].slot].stepRow) == ExitKind(row)) any = true;
        if (!any) continue;
        // PlanPass reads the row from the leader, so it is lent this one and given its own back
        // afterwards. Starting at member 1 keeps the leader from being planned again.
        L.stepRow = (uint8_t)row;
        ok = PlanPass(side, count, 1, ExitKind(row), sx, sy, L);
        L.stepRow = (uint8_t)leaderRow;
    }
    L.stepRow = (uint8_t)leaderRow;
    return count;
}

// Classes 17 and 18 plan alone; the group search above skips them too.
void UnitStatePlanMove()
{
    int cls = TypeOf(*gTickUnit).typeClass;
    if (cls == 17 || cls == 18) UnitPlanMove();
    else UnitPlanGroupMove();
}


// Returns 0 when the target is out of reach and 1 otherwise, also when it turned out dead and was
// dropped. Reach is tested first, so a dead target out of reach stays set. A unit in state 46
// leaves through 47, so that it turns back to its row's facing before moving on.
int UnitStateCheckTarget()
{
    Unit& u = *gTickUnit;
    if (OwnerIsUnit(u.targetOwner) && TargetAlive(u)) {
        int px, py;
        UnitPixelPosition(u.targetOwner & OWNER_SIDE_MASK, u.targetSlot, &px, &py);
        u.targetPixelX = px;
        u.targetPixelY = py;
    }
    int kind = TargetKind((uint8_t)u.targetOwner, u.targetSlot);
    if (!UnitWeaponCanReach(gTickSide, gTickSlot, u.targetPixelX / 32, u.targetPixelY / 32, kind)) {
        if (u.state == 46) u.state = 47;
        return 0;
    }
    if (TargetAlive(u)) {
        UnitChaseAndFire(2);
    } else {
        DropTarget(gTickSide, gTickSlot);
        if (u.state == 46) u.state = 47;
        else CurUnitSetOrderState(19, 19);
    }
    return 1;
}

// Frees the slot and lets the order choose the next state. With a target order, classes 17 and 18
// go by whether they were on the short path (state 44), the others by whether a weapon reaches the
// target.
static void RouteEnded(int side, int slot, Unit& u, const UnitType& t)
{
    PathSlotFree(side, slot);
    AiNoteUnitState(side, slot, 101);
    int cls = t.typeClass;
    switch (u.order) {
    case 24: u.state = 24; break;
    case 26:
    case 27:
    case 28:
        if (cls == 17 || cls == 18) {
            if (u.state == 44) { u.state = t.moveCodeB; AiNoteUnitState(side, slot, 1); }
            else u.state = 45;
        } else if (UnitWeaponCanReach(side, slot, u.targetPixelX / 32, u.targetPixelY / 32,
                                      TargetKind((uint8_t)u.targetOwner, u.targetSlot))) {
            u.state = 46;
        } else {
            u.state = t.moveCodeB;
            AiNoteUnitState(side, slot, 1);
        }
        break;
    case 41: u.state = (u.state == 44) ? 19 : 41; break;  // dock approach comes with docking
    case 46: u.state = 46; break;
    case 49: u.state = 49; break;
    default: u.state = 19; break;
    }
}

void UnitStateWalk()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    // A waiting order stops the unit at the last step of its row, so it is not carried into
    // another cell.
    if (u.orderWaiting && u.step >= 31) {
        gStepBudget = 0.0;
        return;
    }
    double cost = t.stepSpeed[side < 8 ? side : 0];
    // With a step speed of 10, rows 0 to 3 cost 10 a step, rows 4 to 7 cost 14 and later rows 12.
    if (u.stepRow >= 4 && u.stepRow <= 7) cost *= 1.4;
    else if (u.stepRow >= 8) cost *= 1.2;
    if (!UnitPayOrGiveBack(u, cost)) return;
    if (u.order == 26 || u.order == 27 || u.order == 28) {
        UnitStateCheckTarget();
        // The target check may have changed the state; outside these three the unit must not
        // advance on its old route.
        if (u.state != 17 && u.state != 18 && u.state != 44) return;
    }
    if (u.step < 31) {
        u.step++;
        u.facing = u.wantedFacing = gStepTable[u.stepRow % STEP_ROWS][u.step].facing;
        return;
    }
    // 0xFF stands for no code, so a missing slot or a position past the end closes the route just
    // as an end mark does.
    int s = 0xFF;
    if (u.path < PATH_SLOTS && u.pathPos >= 0 && u.pathPos < PATH_ENTRIES)
        s = gPathStore[side][u.path].entries[u.pathPos].code;
    if (s <= 23) {
        u.pathPos++;
        CellChainRemove(side, slot);
        SightRemove(side, u.cellX, u.cellY, t.sight);
        CellChainInsert(side, slot, u.cellX + gNeighbourCycle[s].dx, u.cellY + gNeighbourCycle[s].dy);
        SightAdd(side, u.cellX, u.cellY, t.sight);
        u.step = 0;
        u.stepRow = (uint8_t)s;
        u.facing = u.wantedFacing = gStepTable[s][0].facing;
        return;
    }
    // No step was made, so the cost just paid goes back to the budget.
    gStepBudget += cost;
    RouteEnded(side, slot, u, t);
}

// Builds a route without tracing: four times the first successor of the row, then successor 1 or 2
// at random, then the end mark. Without a free slot the state stays as it is and the budget is
// emptied.
void UnitStateShortPath()
{
    int side = gTickSide;
    Unit& u = *gTickUnit;
    int slot = PathSlotFind(side);
    if (slot < 0) {
        gStepBudget = 0.0;
        return;
    }
    PathEntry* e = gPathStore[side][slot].entries;
    int row = u.stepRow < STEP_MOVING_ROWS ? u.stepRow : 0;
    for (int k = 0; k < 4; k++) {
        row = gStepSuccessors[row][0];
        e[k] = {(uint8_t)row, 0};
    }
    e[4] = {gStepSuccessors[row][1 + RandomGame(2)], 0};
    e[5] = {PATH_END_TRACK, 0};
    u.state = 44;
    u.pathPos = 0;
    PathSlotAssign(side, gTickSlot, slot);
}

// Serves state 46 (circling) and the waits in 47 and 55, which last until the unit's facing
// matches its place in the row.
void UnitStateCircle()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    int rowFacing = gStepTable[u.stepRow % STEP_ROWS][u.step & 31].facing;
    if (u.state == 46 && u.orderWaiting) {
        int q = OrderQueueFind(side, slot, OWNER_UNIT);
        if (q < 0) {
            u.orderWaiting = 0;  // its order is gone: carry on without it
        } else {
            bool both = (u.order == 26 || u.order == 27 || u.order == 28);
            // Target orders give way to the new one at once; others first return to the row,
            // through 47 if the facing is off.
            if (both) {
                OrderApplyToUnit(side, slot, q);
                return;
            }
            u.state = (u.facing == rowFacing) ? 18 : 47;
            return;
        }
    }
    if (!UnitPayOrGiveBack(u, t.stepSpeed[side < 8 ? side : 0] * 3.0)) return;
    if (u.state == 47 || u.state == 55) {
        // Nothing is turned here; the unit just waits for its facing to match.
        if (u.facing != rowFacing) return;
        if (u.orderWaiting || u.state == 55) { u.state = 18; return; }
        switch (u.order) {
        case 27:
            // Order 27 turns into order 18 back to the cell where it began, while 26 and 28 plan
            // again towards their target.
            u.targetCellX = u.orderStartX;
            u.targetCellY = u.orderStartY;
            u.state = 11;
            u.order = 18;
            break;
        case 26:
        case 28: u.state = 11; break;
        default: u.state = 46; break;
        }
        return;
    }
    // Flipping the lowest bit makes the unit bob by one level, such as 6, 7, 6.
    u.altitude ^= 1;
    // Two units should not circle over one cell: this one plans a move to the cell its first
    // successor row leads to.
    if (UnitOnCircleCell(side, slot)) {
        int r = u.stepRow < STEP_MOVING_ROWS ? gStepSuccessors[u.stepRow][0] : 0;
        u.targetCellX = (uint8_t)((u.cellX + gNeighbourCycle[r].dx) & gCellMaskX);
        u.targetCellY = (uint8_t)((u.cellY + gNeighbourCycle[r].dy) & gCellMaskY);
        u.state = 11;
        u.orderTag = 0;
        return;
    }
    if (u.order == 26 || u.order == 27 || u.order == 28) UnitStateCheckTarget();
}
