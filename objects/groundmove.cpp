/*
 * Takes ground units from a planned move to arrival. The planner puts the members' terrain values
 * back on the map through the group list, lets the router store routes, then marks the cells as
 * taken again and starts the walk. The walk uses up a route run by run, turning, claiming the next
 * cell and counting sub-steps, and goes back to state 10 when a new plan is needed. The patrol
 * turn, the sidestep and the single step only set up a goal or a short route and leave the walking
 * to later states. Handlers act on the tick's current unit, and setting gStepBudget to zero gives
 * up the rest of its time.
 */
#include "objects/groundmove.h"

#include <cstring>

#include "ai/ai.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/docking.h"
#include "objects/handlers.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "objects/weapons.h"
#include "objects/weapons.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outcome.h"
#include "world/pathstore.h"
#include "world/grouproute.h"
#include "world/rules.h"

// Working list shared with the group router. The cluster being routed sits at index 0 onwards and
// the clusters still to come wait behind it.
GroupListEntry gGroupList[GROUP_LIST_MAX];

// A type number out of range falls back to entry 0, so the result can be used without a check.
static inline const UnitType& TypeOf(const Unit& u)
{
    return gUnitTypes[(u.type > 0 && u.type < MAX_UNIT_TYPES) ? u.type : 0];
}

// Orders 26 and 27 aim at a unit, order 28 at a building.
static inline bool IsAttack(int order) { return order == 26 || order == 27 || order == 28; }

// Swaps two values: the entry keeps what the map holds for the unit's cell, and the map gets the
// terrain value from under the unit. The members then don't block each other's routes. Whoever
// fills the list must write the entry's value back, as the planner does after routing.
void GroupListAddGround(int side, int slot, int* count)
{
    if (!count || *count < 0 || *count >= GROUP_LIST_MAX || !SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    uint8_t& pass = gPassability[MapIndex(u.cellX, u.cellY)];
    // Must read the cell before the next line overwrites it, since pass refers to the map itself.
    gGroupList[*count] = {u.cellX, u.cellY, 0, slot, pass};
    pass = u.savedPassability;
    (*count)++;
}

static bool TargetUnitAlive(const Unit& u)
{
    // The owner byte carries more than the side, so it is masked, and both indices are checked
    // before the arrays are read.
    int ts = u.targetOwner & OWNER_SIDE_MASK;
    return ts < 8 && SlotValid(u.targetSlot) && gUnits[ts][u.targetSlot].type != 0 &&
           gUnits[ts][u.targetSlot].hitPoints > 0.0;
}

static bool TargetBuildingAlive(const Unit& u)
{
    int ts = u.targetOwner & OWNER_SIDE_MASK;
    return ts < 8 && SlotValid(u.targetSlot) && gBuildings[ts][u.targetSlot].type != 0 &&
           gBuildings[ts][u.targetSlot].hitPoints > 0.0;
}

static void DropTarget(int side, int slot)
{
    // The call gets only side and slot, so it has to run while the unit still names its target.
    AiNoteTargetFirepower(side, slot, 1);
    gUnits[side][slot].targetOwner = 0;
    gUnits[side][slot].targetSlot = 0;
}

// Gathers the units of one order and tag and routes them cluster by cluster with the group
// router, which writes each member's route and, in a formation move, its goal cell.
void UnitStatePlanGroundMove()
{
    // The unit whose tick it is acts as lead and plans for the others too. Members that get a
    // route leave state 10, so they are not planned a second time.
    int side = gTickSide, lead = gTickSlot;
    Unit& L = *gTickUnit;
    const UnitType& lt = TypeOf(L);
    bool attack = IsAttack(L.order);
    int kind = 1;
    // A unit target may have moved since the order was given, so its pixel and cell are taken
    // afresh: pixel 100 becomes cell 3. Order 28 skips this and keeps kind 1, the value the walk
    // also passes for buildings.
    if (L.order == 26 || L.order == 27) {
        if (!TargetUnitAlive(L)) {
            DropTarget(side, lead);
            CurUnitSetOrderState(lt.defaultCode, lt.defaultCode);
            AiNoteUnitState(side, lead, 102);
            return;
        }
        int px, py;
        UnitPixelPosition(L.targetOwner & OWNER_SIDE_MASK, L.targetSlot, &px, &py);
        L.targetPixelX = px;
        L.targetPixelY = py;
        L.targetCellX = (uint8_t)(px / 32);
        L.targetCellY = (uint8_t)(py / 32);
        kind = TargetKind((uint8_t)L.targetOwner, L.targetSlot);
    }

    int count = 0;
    GroupListAddGround(side, lead, &count);
    // Only slots above the lead are searched. A member must wait in state 10 with the same order
    // and tag, and share the target when attacking or the goal cell otherwise. Order 36 never
    // gathers others, so such a unit is planned alone.
    for (int s = lead + 1; s < SIDE_SLOTS && count < GROUP_LIST_MAX; s++) {
        const Unit& o = gUnits[side][s];
        if (o.type == 0 || o.state != 10 || o.order != L.order || o.order == 36 || o.orderTag != L.orderTag) continue;
        if (attack ? (o.targetOwner != L.targetOwner || o.targetSlot != L.targetSlot)
                   : (o.targetCellX != L.targetCellX || o.targetCellY != L.targetCellY))
            continue;
        GroupListAddGround(side, s, &count);
    }
    int tx = L.targetCellX, ty = L.targetCellY;
    bool tagged = L.orderTag != 0;
    // Yields the size of the first cluster. Later sizes are found by comparing routeValue, so
    // entries of one cluster must lie next to each other.
    int first = count > 1 ? GroupClusterPoints(count, tx, ty) : count;
    if (count == 1) gGroupList[0].routeValue = 0;

    int left = count;
    while (left > 0) {
        // A cluster size outside 1 to left makes one cluster of all the rest, so each pass takes
        // at least one entry and the loop ends.
        int n = first > 0 && first <= left ? first : left;
        GroupRouteStart(tx, ty, side, n, tagged, attack ? 0 : 1, kind);
        for (int i = 0; i < n; i++) {
            int s = gGroupList[i].slot;
            Unit& u = gUnits[side][s];
            const UnitType& t = TypeOf(u);
            // The router wrote the goal over the entry's cell: the unit's own cell is restored.
            gPassability[MapIndex(u.cellX, u.cellY)] = (uint8_t)gGroupList[i].savedPassability;
            if (s == lead) gStepBudget = 0.0;
            // Without a route the unit stays in state 10 and only its time is pushed on, so
            // planning is tried again later.
            if (u.path == PATH_NONE) {
                u.stepTime += 2.0;
                continue;
            }
            const PathEntry& e0 = gPathStore[side][u.path].entries[0];
            if (e0.count == 0 || PathNextStepBlocked(side, s)) {
                PathSlotFree(side, s);
                // An attacker that cannot walk may still be in range where it stands. The order
                // then becomes the state, and must be copied before it is reset to 1.
                if (attack && UnitWeaponCanReach(side, s, u.targetPixelX / 32, u.targetPixelY / 32,
                                                 TargetKind((uint8_t)u.targetOwner, u.targetSlot))) {
                    u.state = u.order;
                    u.order = 1;
                    AiNoteUnitState(side, s, 102);
                    continue;
                }
                // The first three failures in a row each add 2.0 to the wait; the fourth drops the
                // target and ends the order.
                if (++u.blockedCount > 3) {
                    DropTarget(side, s);
                    if (u.order == 27) UnitCmdMoveUngrouped(side, s, u.orderStartX, u.orderStartY);
                    else AiNoteUnitState(side, s, 102);
                    u.state = u.order = 1;
                    gPassability[MapIndex(u.cellX, u.cellY)] = 0;
                } else {
                    u.stepTime += 2.0;
                }
                continue;
            }
            if (u.order == t.moveCodeA) u.order = 1;
            u.state = s == lead ? t.moveCodeA : 12;
            // Only a tagged group of several units that is not attacking takes separate goal cells
            // from the router; the others keep the common target.
            if (!attack && tagged && count > 1) {
                u.targetCellX = (uint8_t)gGroupList[i].cellX;
                u.targetCellY = (uint8_t)gGroupList[i].cellY;
            }
            u.pathPos = 0;
            u.blockedCount = 0;
            AiNoteUnitState(side, s, 100);
        }
        left -= n;
        if (left <= 0) break;
        // Moves the waiting clusters to the front, where the router expects them; the ranges can
        // overlap. The next size is the run of equal routeValue there: values 2, 2, 5 give 2, and
        // the pass after that 1.
        memmove(gGroupList, gGroupList + n, sizeof(GroupListEntry) * (size_t)left);
        first = 0;
        while (first < left && gGroupList[first].routeValue == gGroupList[0].routeValue) first++;
    }
}

void UnitStateStartMove()
{
    // The walk begins with a later tick's budget, not with what is left of this one.
    gStepBudget = 0.0;
    CurUnitSetState(TypeOf(*gTickUnit).moveCodeA);
}

// Called by the walk each time a unit has fully reached a cell, to see whether an attack order can
// end its march here. Other orders pass through unchanged.
static void WalkArrived(int side, int slot, Unit& u, const UnitType& t)
{
    if (u.order == 26 || u.order == 27) {
        if (!TargetUnitAlive(u)) {
            DropTarget(side, slot);
            AiNoteUnitState(side, slot, 102);
            if (u.order == 27 && (u.cellX != u.orderStartX || u.cellY != u.orderStartY))
                UnitCmdMoveUngrouped(side, slot, u.orderStartX, u.orderStartY);
            u.state = u.order = 1;
        } else if (UnitWeaponCanReach(side, slot, u.targetPixelX / 32, u.targetPixelY / 32,
                                      TargetKind((uint8_t)u.targetOwner, u.targetSlot))) {
            UnitChaseAndFire(0);
            u.state = u.order;
            u.order = 1;
            AiNoteUnitState(side, slot, 102);
        } else if (u.path < PATH_SLOTS && u.pathPos >= 0 && u.pathPos < PATH_ENTRIES &&
                   (u.pathPos + 1) % 4 == 0 && gPathStore[side][u.path].entries[u.pathPos].count == 0) {
            // A moving target: every fourth run the aim is taken again, and a route whose end
            // no longer reaches it is planned anew.
            int px, py;
            // Reached at route positions 3, 7, 11 and so on, once their run is used up. Only the
            // pixel aim is renewed here; the goal cell follows when state 10 plans again.
            UnitPixelPosition(u.targetOwner & OWNER_SIDE_MASK, u.targetSlot, &px, &py);
            u.targetPixelX = px;
            u.targetPixelY = py;
            if (!UnitWeaponCanReachFromNext(side, slot, px / 32, py / 32, TargetKind((uint8_t)u.targetOwner, u.targetSlot))) {
                u.state = 10;
                AiNoteUnitState(side, slot, 102);
            }
        }
    } else if (u.order == 28) {
        if (!TargetBuildingAlive(u)) {
            DropTarget(side, slot);
            u.state = u.order = 1;
            AiNoteUnitState(side, slot, 102);
        } else if (UnitWeaponCanReach(side, slot, u.targetPixelX / 32, u.targetPixelY / 32, 1)) {
            UnitChaseAndFire(0);
            u.state = 28;
            u.order = 1;
            AiNoteUnitState(side, slot, 102);
        }
    }
}

// Each call does one thing: pay a sub-step, move to the next run, end the route, turn by one
// facing or claim a cell. Step 31 means the unit stands fully in its cell, and only then may it
// turn or leave.
void UnitStateWalkGround()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    int ps = side < 8 ? side : 0;
    double stepCost = t.stepSpeed[ps] * u.terrainFactor * StepLengthFactor(u.facing);

    // A waiting order is honoured only at step 31, so a unit is never stopped between two cells.
    if (u.orderWaiting && u.step == 31) {
        gStepBudget = 0.0;
        return;
    }
    if (u.step < 31) {
        if (!UnitPayOrGiveBack(u, stepCost)) return;
        // Claiming a cell sets step to 0 and costs one payment, and the 31 sub-steps here bring
        // the total to 32 per cell. On arrival the cell's passability becomes 0, which closes it
        // to others while the unit stands there.
        if (++u.step >= 31) {
            u.step = 31;
            gPassability[MapIndex(u.cellX, u.cellY)] = 0;
            WalkArrived(side, slot, u, t);
        }
        return;
    }
    if (u.path >= PATH_SLOTS) {
        u.state = 10;
        AiNoteUnitState(side, slot, 1);
        return;
    }
    PathEntry* route = gPathStore[side][u.path].entries;
    if (u.pathPos < 0 || u.pathPos >= PATH_ENTRIES) u.pathPos = PATH_ENTRIES - 1;
    // A used-up run still has its direction code, which tells it from the end mark with code 0.
    // The last entry has no successor and is treated as the end.
    if (route[u.pathPos].count == 0 && route[u.pathPos].code != 0 && u.pathPos < PATH_ENTRIES - 1) {
        u.pathPos++;
        return;
    }
    PathEntry& pair = route[u.pathPos];
    if (pair.code == 0 || pair.count == 0) {
        bool onTarget = u.cellX == u.targetCellX && u.cellY == u.targetCellY;
        int o = u.order;
        // These orders take effect wherever the route ends; any other order short of its goal cell
        // is planned again.
        if (onTarget || o == 16 || o == 26 || o == 27 || o == 28 || o == 51) {
            u.state = (uint16_t)o;
            u.order = 1;
            if (o == 28 && TargetBuildingAlive(u)) {
                int bx, by;
                BuildingCentrePixel(u.targetOwner & OWNER_SIDE_MASK, u.targetSlot, &bx, &by);
                u.targetPixelX = bx;
                u.targetPixelY = by;
            }
            // Being at the end of the route does not prove the target is in range. If it is not,
            // the order, already reset to 1 above, is put back and the unit moves on. The
            // scattered aim point is chosen only after the building's centre passed the test.
            if ((o == 26 || o == 28) &&
                !UnitWeaponCanReach(side, slot, u.targetPixelX / 32, u.targetPixelY / 32,
                                    o == 28 ? 1 : TargetKind((uint8_t)u.targetOwner, u.targetSlot))) {
                u.state = t.moveCodeB;
                u.order = (uint16_t)o;
            } else if (o == 28) {
                int sx, sy;
                BuildingScatterPointGame(u.targetOwner & OWNER_SIDE_MASK, u.targetSlot, &sx, &sy);
                u.targetPixelX = sx;
                u.targetPixelY = sy;
            }
            AiNoteUnitState(side, slot, onTarget ? 101 : 102);
        } else {
            u.state = 10;
            AiNoteUnitState(side, slot, 1);
        }
        return;
    }

    int d = pair.code;
    int dx, dy;
    DirectionToDelta(d, &dx, &dy);
    // The masks wrap the map at its edges: with a mask of 63, cell 0 and a step of -1 give 63.
    int nx = (u.cellX + dx) & gCellMaskX, ny = (u.cellY + dy) & gCellMaskY;
    if (u.facing == d) {
        if (gStepBudget < stepCost) {
            UnitPayOrGiveBack(u, stepCost);
            return;
        }
        int n = MapIndex(nx, ny);
        MapCell& nc = gMapCells[n];
        // Both tests are needed, since a cell being entered holds passability 5 and is closed only
        // by its occupant.
        if (gPassability[n] != 0 && nc.occupant == 0) {
            gStepBudget -= stepCost;
            MapCell& oc = MapCellAt(u.cellX, u.cellY);
            oc.occupant = 0;
            oc.occupantKind = 0;
            // The old cell must get its terrain value back, and its sight be removed, before
            // savedPassability and the unit's cell are overwritten with those of the new one.
            gPassability[MapIndex(u.cellX, u.cellY)] = u.savedPassability;
            SightRemove(side, u.cellX, u.cellY, t.sight);
            pair.count--;
            nc.occupant = (uint16_t)slot;
            nc.occupantKind = (uint8_t)(side | OCCUPANT_UNIT);
            u.savedPassability = gPassability[n];
            // Half the old factor and half the new cell, so terrain changes act gradually: factor
            // 4 entering a cell of 2 gives 3, and the next cell of 2 gives 2.5.
            u.terrainFactor = (u.terrainFactor + gPassability[n]) * 0.5;
            gPassability[n] = 5;
            u.cellX = (uint8_t)nx;
            u.cellY = (uint8_t)ny;
            u.step = 0;
            u.blockedCount = 0;
            SightAdd(side, nx, ny, t.sight);
            if (t.squadSize > 0 && u.link >= 1 && u.link < SQUAD_RECORDS && gSquadMembers[side][u.link].turned) {
                SquadSetMemberFacings(side, slot, u.facing);
                gSquadMembers[side][u.link].turned = 0;
            }
            return;
        }
        // A nonzero result skips the waiting: 201 is already above the limit, so the route is
        // planned anew at once. Otherwise, counting from 0, the unit waits 201 times by 0.05
        // before it replans.
        if (UnitStepResolveBlock(u.cellX, u.cellY, nx, ny)) u.blockedCount = 201;
        int was = u.blockedCount;
        u.blockedCount = (uint8_t)(was + 1);
        if (was > 200) {
            u.blockedCount = 0;
            u.state = 10;
            AiNoteUnitState(side, slot, 1);
        } else {
            u.stepTime += 0.05;
        }
        gStepBudget = 0.0;
        return;
    }
    if (!UnitPayOrGiveBack(u, t.turnSpeed[ps] * u.terrainFactor)) return;
    int was = u.facing;
    u.facing = (uint8_t)UnitTurnStep(u.facing, d);
    if (TurretFollowsBody(side, slot)) {
        // The weapon facing turns one step the same way, not onto the body's facing.
        int by = u.facing - was;
        // Facings run from 1 to 24 in a circle. A turn from 24 to 1 gives -23, corrected to +1,
        // and a weapon at 24 then goes to 25, which wraps to 1.
        if (by > 12) by -= 24;
        if (by < -12) by += 24;
        int w = u.wantedFacing + by;
        u.wantedFacing = (uint8_t)(w < 1 ? w + 24 : w > 24 ? w - 24 : w);
    }
    if (t.squadSize > 0) SquadSetMemberFacings(side, slot, u.facing);
}

// Swaps the ends of the patrol: a unit that set out from 5,5 and stands at 9,5 now heads for 5,5
// with 9,5 as its start. The old start must be copied to the target before it is overwritten.
void UnitStatePatrolTurn()
{
    Unit& u = *gTickUnit;
    u.targetCellX = u.orderStartX;
    u.targetCellY = u.orderStartY;
    u.orderStartX = u.cellX;
    u.orderStartY = u.cellY;
    CurUnitSetOrderState(TypeOf(u).moveCodeB, 16);
}

void UnitStateSidestep()
{
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    if (u.orderWaiting) {
        gStepBudget = 0.0;
        return;
    }
    int cls = t.typeClass;
    if (cls == 15 || cls == 16 || cls == 23 || cls == 24) {
        CurUnitSetState(46);
        return;
    }
    int dx, dy;
    // Drawn again when both offsets are 0, as the goal would be the unit's own cell.
    do {
        dx = RandomGame(5) - 2;
        dy = RandomGame(5) - 2;
    } while (dx == 0 && dy == 0);
    u.targetCellX = (uint8_t)((u.cellX + dx) & gCellMaskX);
    u.targetCellY = (uint8_t)((u.cellY + dy) & gCellMaskY);
    // Recording the present cell as start and leaving under order 16 matches what the patrol turn
    // sets up.
    u.orderStartX = u.cellX;
    u.orderStartY = u.cellY;
    if (u.order == 41 && u.dock >= 1 && u.dock < DOCK_RECORDS && gDockSlots[gTickSide][u.dock].building) {
        // On its way to a dock: to the door, still under order 41.
        u.targetCellX = (uint8_t)gDockSlots[gTickSide][u.dock].exitX;
        u.targetCellY = (uint8_t)gDockSlots[gTickSide][u.dock].exitY;
        CurUnitSetState(t.moveCodeB);
        return;
    }
    CurUnitSetOrderState(t.moveCodeB, 16);
}

void UnitStateStepToCell()
{
    Unit& u = *gTickUnit;
    // A goal that is not adjacent, or a neighbour that stays taken too long, ends the order in
    // state 1.
    if (MapCellsAdjacent(u.cellX, u.cellY, u.targetCellX, u.targetCellY)) {
        int n = MapIndex(u.targetCellX, u.targetCellY);
        if (gPassability[n] != 0 && gMapCells[n].occupant == 0) {
            // A free neighbour is taken whatever the budget.
            int made = PathSetOneStep(gTickSide, gTickSlot);
            CurUnitSetOrderState(made ? 15 : 1, 1);
            gStepBudget = 0.0;
            return;
        }
        // Each wait carries its budget over, so a blocked unit holds out until it has more than
        // 3.0 at hand: 2.0 waits, 3.5 gives up.
        if (gStepBudget <= 3.0) {
            u.stepTime -= gStepBudget;  // wait, keeping the budget for the next step
            gStepBudget = 0.0;
            return;
        }
    }
    CurUnitSetOrderState(1, 1);
    gStepBudget = 0.0;
}
