// Unit combat, death and altitude states: attacking a unit or a building, dying and fading,
// the builder that turns into its building, take-off, landing, arrival from and departure to
// another planet, and leaving the map into a transit.
#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "engine/sprites.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/flymove.h"
#include "objects/handlers.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "objects/unit_remove.h"
#include "objects/unittick.h"
#include "objects/weapons.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/pathstore.h"
#include "world/session.h"

void    PlayerCheckDefeat(int32_t side, int32_t forced);
int32_t PlayerPickHeadquarters(int32_t side, int32_t x, int32_t y);
void    DockClearReservation(int32_t side, int32_t unit);
void    DockSlotRemoveUnit(int32_t side, int32_t unit, int32_t dock);
void    DockSlotAddUnit(int32_t side, int32_t unit, int32_t dock);
int32_t UnitDockUsable();

// Carries the state a unit was in when it was killed over to UnitStateDestroyed, which reads it
// once and sets it back to 0 so that the next death does not inherit it.
int32_t gUnitDyingFromState;

// A type that is zero or out of range yields entry 0, so the state handlers can use the result
// without a check of their own.
static inline const UnitType& TypeOf(const Unit& u)
{
    return gUnitTypes[(u.type > 0 && u.type < MAX_UNIT_TYPES) ? u.type : 0];
}

// Index for the per-side stepSpeed table: sides 0 to 7 map to themselves, everything else to entry
// 8.
static inline int PS(int side) { return side >= 0 && side < 8 ? side : 8; }
static inline bool PlanetOk() { return gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS; }

// The AI call gets only the side and slot, not the target, so it has to come before the two target
// fields are cleared.
static void DropAttackTarget(int side, int slot)
{
    AiNoteTargetFirepower(side, slot, 1);
    gUnits[side][slot].targetOwner = 0;
    gUnits[side][slot].targetSlot = 0;
}

static void DropFollowed(int side, int slot)
{
    AiNoteTargetFirepower(side, slot, 3);
    gUnits[side][slot].followOwner = 0;
    gUnits[side][slot].followSlot = 0;
}

// The order of the tests matters: side and slot are proved in range before gUnits is indexed. A
// dying unit keeps its type for a while, so the hit points decide whether it still counts as a
// target.
static bool TargetUnitAlive(const Unit& u)
{
    int ts = u.targetOwner & OWNER_SIDE_MASK;
    return OwnerIsUnit(u.targetOwner) && ts < 8 && SlotValid(u.targetSlot) && gUnits[ts][u.targetSlot].type != 0 &&
           gUnits[ts][u.targetSlot].hitPoints > 0.0;
}

static bool TargetBuildingAlive(const Unit& u)
{
    int ts = u.targetOwner & OWNER_SIDE_MASK;
    return (u.targetOwner & OWNER_BUILDING) && ts < 8 && SlotValid(u.targetSlot) &&
           gBuildings[ts][u.targetSlot].type != 0 && gBuildings[ts][u.targetSlot].hitPoints > 0.0;
}

// Sends the unit back to where its order began, unless it is still there. State and order are
// written last, so the unit ends in state 1 on both paths.
static void ComeBack(int side, int slot, Unit& u)
{
    if (u.cellX != u.orderStartX || u.cellY != u.orderStartY)
        UnitCmdMoveUngrouped(side, slot, u.orderStartX, u.orderStartY);
    u.state = u.order = 1;
}

// Shared by states 26 and 27, which differ once the target is out of reach: 26 keeps the target
// and goes after it, 27 gives it up and returns to its starting point. A dead target also sends
// only state 27 back.
void UnitStateAttackUnit()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    gStepBudget = 0.0;
    if (!TargetUnitAlive(u)) {
        DropAttackTarget(side, slot);
        AiNoteUnitState(side, slot, 102);
        if (u.state == 27) ComeBack(side, slot, u);
        else u.state = u.order = 1;
        return;
    }
    int kind = TargetKind((uint8_t)u.targetOwner, u.targetSlot);
    if (UnitWeaponCanReach(side, slot, u.targetPixelX / 32, u.targetPixelY / 32, kind)) {
        int px, py;
        UnitPixelPosition(side, slot, &px, &py);
        int d = DirectionTo(px, py, u.targetPixelX, u.targetPixelY);
        // Half of attackParam is the tolerance around the direction to the target, so a value of 8
        // passes 4. Until the unit has turned that far it just waits.
        if (!FacingWithin(u.wantedFacing, d, t.attackParam / 2)) return;
        if (u.weaponChoice == WEAPON_CHOICE_NONE) {
            int c = UnitWeaponChoiceFor(side, slot, kind);
            if (c == WEAPON_CHOICE_NONE) return;
            // The current attack state is parked in order while moveCodeB (or 10 when the type has
            // none) runs. The weapon is only chosen in this pass; firing needs a later pass that
            // finds weaponChoice set.
            u.order = u.state;
            u.state = t.moveCodeB ? t.moveCodeB : 10;
            AiNoteUnitState(side, slot, 1);
            u.weaponChoice = uint8_t(c);
            return;
        }
        UnitFireWeapons(side, slot, u.weaponChoice, u.targetOwner, u.targetSlot, u.targetPixelX, u.targetPixelY);
        return;
    }
    if (u.state == 26) {
        u.state = t.moveCodeB ? t.moveCodeB : 10;
        // Order 26 brings the unit back to this handler after the move, with its target fields
        // untouched.
        u.order = 26;
        AiNoteUnitState(side, slot, 1);
        return;
    }
    DropAttackTarget(side, slot);
    ComeBack(side, slot, u);
}

// Unlike the attack on a unit, the facing must match exactly, and it is tested before anything
// else: a destroyed target is dropped only once the unit faces its point.
void UnitStateAttackBuilding()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    gStepBudget = 0.0;
    int px, py;
    UnitPixelPosition(side, slot, &px, &py);
    if (u.wantedFacing != DirectionTo(px, py, u.targetPixelX, u.targetPixelY)) return;
    if (!TargetBuildingAlive(u)) {
        DropAttackTarget(side, slot);
        u.state = u.order = 1;
        return;
    }
    if (u.weaponChoice != WEAPON_CHOICE_NONE) {
        UnitFireWeapons(side, slot, u.weaponChoice, u.targetOwner, u.targetSlot, u.targetPixelX, u.targetPixelY);
        return;
    }
    int c = UnitWeaponChoiceFor(side, slot, TARGET_GROUND);
    if (c == WEAPON_CHOICE_NONE) return;
    int bx, by;
    // The aim point is moved to the centre of the building before the weapon is readied, so the
    // direction test at the top works against that centre from then on.
    BuildingCentrePixel(u.targetOwner & OWNER_SIDE_MASK, u.targetSlot, &bx, &by);
    u.targetPixelX = bx;
    u.targetPixelY = by;
    u.state = t.moveCodeB ? t.moveCodeB : 10;
    u.order = 28;
    AiNoteUnitState(side, slot, 1);
    u.weaponChoice = uint8_t(c);
}

// The common end of death and removal: links, counters, the wreck's sight.
static void UnitGone(int side, int slot, Unit& u, const UnitType& t)
{
    DropAttackTarget(side, slot);
    DropFollowed(side, slot);
    PlayerUnitCountSub(side, u.type);
    DockClearReservation(side, slot);
    PathSlotFree(side, slot);
}

static void WreckSight(int side, int slot, Unit& u, const UnitType& t)
{
    u.state = 4;
    // From here on step is no longer a movement step but the wreck's sight radius, which
    // UnitStateFading counts down. The slot stays occupied until that has finished.
    u.step = t.sight;
    SightAdd(side, u.cellX, u.cellY, t.sight);
    OutboxPanel(uint8_t(side), 14);
    UnitRefreshIfSelected(side, slot);
}

// The defeat check runs only when this loss brings the count to exactly 0. With no valid current
// planet nothing is counted.
static void OnPlanetDown(int side)
{
    if (!PlanetOk()) return;
    if (--gPlayers[side].unitsOnPlanet[gCurrentPlanet] == 0) PlayerCheckDefeat(side, 0);
}

void UnitStateDestroyed()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    int px, py;
    UnitPixelPosition(side, slot, &px, &py);
    if (gPlanetLive && t.exploSound > 0) OutboxSound(OUTBOX_ALL_SIDES, t.exploSound, px / 32, py / 32);
    // The moment of death inside the tick: at game time 100 with 0.4 of the budget unspent, the
    // effects start at 99.6.
    double start = gGameTime - gStepBudget;
    int from = gUnitDyingFromState;
    gUnitDyingFromState = 0;
    // A unit killed inside a building leaves the dock's list.
    if (from >= 31 && from <= 43 && u.dock) DockSlotRemoveUnit(side, slot, u.dock);
    // Classes up to 14 are removed as ground units, the higher ones as air units; UnitStateRemoved
    // splits them at the same point.
    if (t.typeClass <= 14) {
        if (t.exploAnim > 0) AddMapEffect(px, py, t.exploAnim, start, 1);
        if (t.trace >= 1 && t.trace <= 5) {
            // The mask wraps a mark that falls over the map edge to the other side; with a mask of
            // 2047, -3 becomes 2045.
            int mx = (px + RandomGame(16) - 8) & gPixelMaskX;
            int my = (py + RandomGame(16) - 8) & gPixelMaskY;
            // The table holds four variants per trace value: trace 3 starts at entry 12. An entry
            // of 0 leaves no mark.
            int m = gGroundMarkAnims[4 * t.trace + RandomGame(4)];
            if (m > 0) AddMapEffect(mx, my, m, start, 0);
        }
        UnitRemoveGround(side, slot);
    } else {
        if (t.exploAnim > 0) AddMapEffect(px, UnitDrawY(side, slot), t.exploAnim, start, 2);
        // Read before UnitRemoveAir, so that the test below does not depend on what the removal
        // leaves in startUnit.
        bool wasStart = PlanetOk() && gPlayers[side].startUnit[gCurrentPlanet] == slot;
        UnitRemoveAir(side, slot);
        // The removal has ended the battle already when it was the side's start unit.
        if ((t.typeClass == 19 || t.typeClass == 20) && !wasStart) PostBaseLost(side);
    }
    UnitGone(side, slot, u, t);
    if (PlanetOk()) gPlayers[side].unitsLost[gCurrentPlanet]++;
    OnPlanetDown(side);
    WreckSight(side, slot, u, t);
}

// Takes a unit away without explosion, ground mark or an entry in unitsLost, but with the same
// ending as a death.
void UnitStateRemoved()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    AiNoteUnitLost(uint16_t(side | OWNER_UNIT), slot, 0);
    // Only a unit that still had hit points is taken off the live count; one already at zero is
    // not subtracted here.
    if (u.hitPoints > 0.0) UnitHeaderLive(side) -= 1.0;
    u.hitPoints = 0.0;
    if (t.typeClass >= 15) UnitRemoveAir(side, slot);
    else UnitRemoveGround(side, slot);
    UnitGone(side, slot, u, t);
    OnPlanetDown(side);
    WreckSight(side, slot, u, t);
}

// Shrinks the wreck's sight by one cell per 5.0 of budget and then holds the slot for another
// 20.0. With step 3 and a budget of 12, two rings go, step is 1 and the remaining 2 is handed back
// through stepTime.
void UnitStateFading()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    while (u.step > 0 && gStepBudget > 0.0) {
        if (gStepBudget < 5.0) {
            u.stepTime -= gStepBudget;
            gStepBudget = 0.0;
            return;
        }
        // The old radius must be removed with the same value it was added with, so this comes
        // before the decrement.
        SightRemove(side, u.cellX, u.cellY, u.step);
        u.step--;
        if (u.step > 0) SightAdd(side, u.cellX, u.cellY, u.step);
        gStepBudget -= 5.0;
    }
    if (u.step <= 0) {
        // The 20.0 must be available in one piece. A smaller budget is given back, so the wait
        // builds up over several ticks.
        if (gStepBudget >= 20.0) UnitFree(side, slot);
        else u.stepTime -= gStepBudget;
    }
    gStepBudget = 0.0;
}

// Claims the building site one cell ahead and moves the unit onto it for UnitStateDeploy. If the
// site is not free, the unit goes to state 19 and nothing has been changed on the map.
void UnitStateStartDeploy()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    int sx, sy, ox, oy;
    CellStepForward(u.cellX, u.cellY, u.stepRow, &sx, &sy);
    BuildFootprintOrigin(u.type, sx, sy, &ox, &oy);
    int bt = t.equivalentBuilding;
    if (bt > 0 && bt < MAX_BUILDING_TYPES && FootprintIsFree(ox, oy, bt, 8)) {
        // DeploySiteRelease undoes this with FootprintSet when the site is given up.
        FootprintClear(ox, oy, bt);
        CellChainRemove(side, slot);
        // Sight is removed at the old cell and added at the new one, so the two calls must stay on
        // either side of CellChainInsert, which moves the unit.
        SightRemove(side, u.cellX, u.cellY, t.sight);
        CellChainInsert(side, slot, sx, sy);
        SightAdd(side, u.cellX, u.cellY, t.sight);
        UnitDeselect(side, slot, 1);
        int row = u.stepRow < STEP_MOVING_ROWS ? u.stepRow : 0;
        u.stepRow = gStepSuccessors[row][0];
        u.step = 0;
        u.state = 23;
    } else {
        u.state = u.order = 19;
    }
    OutboxPanel(uint8_t(side), 6);
}

void UnitStateDeploy()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    // One unit of height per paid step. The step that reaches heightOffset falls through and
    // builds in the same pass.
    if (u.altitude > t.heightOffset) {
        if (!UnitPayOrGiveBack(u, t.stepSpeed[PS(side)] * 2.0)) return;
        u.altitude--;
        if (u.altitude > t.heightOffset) return;
    }
    int btype = t.equivalentBuilding;
    int ox, oy;
    BuildFootprintOrigin(u.type, u.cellX, u.cellY, &ox, &oy);
    int b = btype > 0 && btype < MAX_BUILDING_TYPES ? PlaceBuilding(ox, oy, btype, 0, side, 2) : 0;
    if (b) {
        Building& bd = gBuildings[side][b];
        const BuildingType& bdt = gBuildingTypes[btype];
        // The building inherits the share of health, not the points: 50 of 200 on the unit gives
        // 250 of 1000.
        if (t.maxHitPoints > 0.0) bd.hitPoints = u.hitPoints / t.maxHitPoints * bdt.maxHitPoints;
        BuildingUpdateDamageFires(side, b);
        bd.transit = u.transit;
        if (u.transit >= 1 && u.transit < TRANSIT_RECORDS) {
            // The carrier's record now belongs to the building it became.
            TransitRecord& r = gTransits[side][u.transit];
            r.state = TRANSIT_LOADING;
            r.building = uint16_t(b);
            r.carrierType = uint16_t(btype);
            r.buildingClass = uint16_t(bdt.typeClass);
        }
        if ((t.typeClass == 19 || t.typeClass == 20) && PlanetOk()) {
            PlayerRecord& p = gPlayers[side];
            if (p.presence[gCurrentPlanet] == 0) p.presence[gCurrentPlanet] = b;
            if (p.startUnit[gCurrentPlanet] == slot) {
                // Cleared because the slot is given back by UnitDelete below and must not go on
                // being named as the start unit.
                p.startUnit[gCurrentPlanet] = 0;
                PlayerPickHeadquarters(side, ox, oy);
            }
        }
        CrewHome(side, t.human);
        BuildingComplete(side, b);
    } else if (btype > 0 && btype < MAX_BUILDING_TYPES) {
        const BuildingType& bdt = gBuildingTypes[btype];
        // Centre of the footprint in pixels: origin cell 10 and size 3 give 320 + 48 = 368. When
        // placing fails, the unit is lost with the building's explosion, and its crew does not
        // come home.
        int qx = (ox * 32 + bdt.sizeA * 16) & gPixelMaskX;
        int qy = (oy * 32 + bdt.sizeB * 16) & gPixelMaskY;
        if (gPlanetLive && bdt.explodeSound > 0) OutboxSound(OUTBOX_ALL_SIDES, bdt.explodeSound, qx / 32, qy / 32);
        if (bdt.anims[7] > 0) AddMapEffect(qx, qy, bdt.anims[7], gGameTime, 1);
    }
    CellChainRemove(side, slot);
    SightRemove(side, u.cellX, u.cellY, t.sight);
    UnitDelete(side, slot);
}

void DeploySiteRelease(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    const Unit& u = gUnits[side][slot];
    int bt = TypeOf(u).equivalentBuilding;
    if (bt <= 0 || bt >= MAX_BUILDING_TYPES) return;
    // The site's corner: the unit's cell less the anchor of the type's working sprite.
    int ax = 0, ay = 0;
    // Without a valid frame or sprite the anchor stays 0 and the corner is the unit's own cell. An
    // anchor of 48 pixels shifts it by one cell.
    int f = gBuildingTypes[bt].anims[1];
    if (f > 0 && f < gAnimFrameCount) {
        int s = gAnimFrames[f].sprite;
        if (s > 0 && s < SPRITE_CAPACITY) {
            ax = gSpritePoints[s][0].x / 32;
            ay = gSpritePoints[s][0].y / 32;
        }
    }
    FootprintSet((u.cellX - ax) & gCellMaskX, (u.cellY - ay) & gCellMaskY, bt);
}

// Flying straight on along the row while the height changes (all but the hovering classes).
static void FlyOnWhileClimbing(int side, int slot, Unit& u, const UnitType& t)
{
    int cls = t.typeClass;
    if (cls == 15 || cls == 16 || cls == 23 || cls == 24) return;
    int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
    // A cell is crossed in 32 steps, 0 to 31; the step after 31 enters the neighbouring cell and
    // starts again at 0.
    if (u.step < 31) {
        u.step++;
    } else {
        int next = row < STEP_MOVING_ROWS ? row : gStepSuccessors[0][0];
        if (row >= STEP_MOVING_ROWS) next = 0;
        CellChainRemove(side, slot);
        SightRemove(side, u.cellX, u.cellY, t.sight);
        CellChainInsert(side, slot, u.cellX + gNeighbourCycle[next].dx, u.cellY + gNeighbourCycle[next].dy);
        SightAdd(side, u.cellX, u.cellY, t.sight);
        u.stepRow = uint8_t(next);
        row = next;
        u.step = 0;
    }
    u.wantedFacing = gStepTable[row][u.step & 31].facing;
    // Types with independent set keep their own facing and only wantedFacing follows the flight.
    if (t.independent == 0) u.facing = u.wantedFacing;
}

// State 21 climbs to airHeight and then takes up the stored order; any other state sinks to
// heightOffset and enters the dock. Nothing moves until the step is paid for.
void UnitStateAltitude()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    if (!UnitPayOrGiveBack(u, t.stepSpeed[PS(side)] * 2.0)) return;
    if (u.state == 21) {
        u.altitude++;
        if (u.altitude >= t.airHeight) {
            u.altitude = t.airHeight;
            u.state = u.order;
            return;
        }
        FlyOnWhileClimbing(side, slot, u, t);
        return;
    }
    u.altitude--;
    if (u.altitude > t.heightOffset) {
        FlyOnWhileClimbing(side, slot, u, t);
        return;
    }
    u.altitude = t.heightOffset;
    CrewHome(side, t.human);
    // The unit is now inside the building: it leaves the cell chain and loses its own sight, and
    // is listed in the dock instead.
    CellChainRemove(side, slot);
    DockSlotAddUnit(side, slot, u.dock);
    AiReassignUnit(side, slot, u.dock, 1);
    OutboxPanel(uint8_t(side), 7);
    SightRemove(side, u.cellX, u.cellY, t.sight);
    int b = UnitDockUsable();
    int cls = SlotValid(b) && gBuildings[side][b].type > 0 && gBuildings[side][b].type < MAX_BUILDING_TYPES
                  ? gBuildingTypes[gBuildings[side][b].type].typeClass
                  : 0;
    u.state = cls == 30 ? 43 : 42;
    // A later stepTime delays the next step, here by 3.0 for class 10.
    if (cls == 10) u.stepTime += 3.0;
}

void UnitStateClimbToCruise()
{
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    // The factor scales the price of a step: with stepSpeed 0.1, order 49 pays 0.15 per unit of
    // height and other orders 0.2.
    double f = u.order == 49 ? 1.5 : 2.0;
    if (!UnitPayOrGiveBack(u, t.stepSpeed[PS(gTickSide)] * f)) return;
    if (u.altitude < t.airHeight) u.altitude++;
    if (u.altitude >= t.airHeight) u.state = u.order;
}

void UnitStateDescend()
{
    int side = gTickSide;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    if (!UnitPayOrGiveBack(u, t.stepSpeed[PS(side)] * 1.5)) return;
    if (u.altitude > t.airHeight) u.altitude--;
    if (u.altitude <= t.airHeight) {
        u.state = u.order;
        // Reached once per descent, since the state has just changed. It frees the planet's
        // arrival claim for the next carrier.
        if (t.typeClass >= 19 && t.typeClass <= 22 && PlanetOk()) TransitArrivalRelease(side, gCurrentPlanet);
    }
}

void UnitStateClimbOut()
{
    int side = gTickSide;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    if (!UnitPayOrGiveBack(u, t.stepSpeed[PS(side)] * 1.5)) return;
    // Three units of height per paid step, so 300 above airHeight takes 100 steps; the clamp below
    // catches an overshoot.
    u.altitude += 3;
    if (u.altitude >= t.airHeight + 300) {
        u.altitude = t.airHeight + 300;
        u.state = 205;
        if (PlanetOk()) TransitArrivalRelease(side, gCurrentPlanet);
        // "Transport launched (planet)": the view shows the local side's departures only.
        int dest = u.transit >= 1 && u.transit < TRANSIT_RECORDS ? gTransits[side][u.transit].destination : 0;
        if (dest >= 1 && dest < MAX_PLANETS) OutboxPost(OUT_NAMED_MESSAGE, uint8_t(side), 28, -1, -1, gPlanets[dest].nameText, -1);
        else OutboxMessage(uint8_t(side), 28);
    }
}

void UnitStateLeaveToLine()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    const UnitType& t = TypeOf(u);
    CellChainRemove(side, slot);
    SightRemove(side, u.cellX, u.cellY, t.sight);
    if (t.human > 0) {
        CrewHome(side, t.human);
        // The crew is first released from service and then taken off the population, because it
        // leaves the planet with the unit.
        PopulationRemove(side, t.human);
    }
    if (u.transit >= 1 && u.transit < TRANSIT_RECORDS) {
        TransitRecord& r = gTransits[side][u.transit];
        if (t.typeClass == 19 || t.typeClass == 20) r.carrierType = u.type;   // it carries the start unit
        // The journey lives on in the transit record alone, so the record must be updated while
        // u.transit and u.type can still be read, before UnitDelete.
        r.state = TRANSIT_IN_FLIGHT;
    }
    UnitDelete(side, slot);
    OutboxPanel(uint8_t(side), 6);
    gStepBudget = 0.0;
}
