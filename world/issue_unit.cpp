/*
 * Turns unit commands, side-level create commands and building placement into orders. A command
 * checks its side, slot and type, clears the shared order parameters, fills in what the order
 * needs and then passes it on through Send, SideOrder or, for placement, its own call. Where a
 * command has both a networked and a direct form, one static helper serves both and a bool picks
 * IssueOrder or OrderQueueAdd. The parameters are shared state, so nothing else may touch them
 * between the clear and the issuing call. A rejected command returns 0 and issues nothing.
 * UnitSpawnByClass stands apart: it creates the unit at once, without an order.
 */
#include "world/issue_unit.h"
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"

// Last tag state per side; 0 means no tag has been handed out yet, and GroupTagNext turns that
// into 1 on first use.
uint8_t gGroupTagCounter[8];

// Tells Send how the AI hears of the command: not at all, by a route that depends on the game
// type, or by a call made on the spot.
enum { NOTE_NONE, NOTE_NET, NOTE_DIRECT };

// The tests run left to right, so side and slot are known good before they index gUnits. The upper
// bound on the type is what lets callers go on to TypeOfUnit.
static inline bool UnitLive(int side, int unit)
{
    return SideValid(side) && SlotValid(unit) && gUnits[side][unit].type > 0 &&
           gUnits[side][unit].type < MAX_UNIT_TYPES;
}
// Makes no checks of its own; call it only after UnitLive has passed for the same side and slot.
static inline const UnitType& TypeOfUnit(int side, int unit) { return gUnitTypes[gUnits[side][unit].type]; }

// Issues the order with the code pair a and b under the unit owner word, then sends the note.
// Parameters must be set before the call. The result is that of the command itself; the outcome of
// the follow-up note is dropped.
static int Send(bool net, int side, int unit, int a, int b, int note)
{
    uint16_t owner = (uint16_t)(side | OWNER_UNIT);
    int r = net ? IssueOrder((uint16_t)unit, owner, (uint16_t)a, (uint16_t)b)
                : OrderQueueAdd((uint16_t)unit, owner, (uint16_t)a, (uint16_t)b);
    if (note == NOTE_NET) {
        if (gGameType == GAME_NET) {
            // In a network game the note is an order too, queued behind the command so that it is
            // not applied on this machine alone. It takes no parameters, and without this clear it
            // would carry those of the command just issued.
            OrderParamsClear();
            IssueOrder((uint16_t)unit, (uint16_t)side, 251, 251);
        } else {
            AiNoteUnitState(side, unit, 0);
        }
    } else if (note == NOTE_DIRECT) {
        AiNoteUnitState(side, unit, 0);
    }
    return r;
}

int GroupTagNext(int side)
{
    if (!SideValid(side)) return 0;
    if (gGroupTagCounter[side] == 0) gGroupTagCounter[side] = 1;
    int tag = gGroupTagCounter[side];
    // Tags run from 1 to 255 and then start again at 1. The cast alone would turn 256 into 0, the
    // value that an invalid side gets.
    gGroupTagCounter[side] = (uint8_t)(tag + 1 == 256 ? 1 : tag + 1);
    return tag;
}

int UnitCmdDefaultDirect(int side, int unit)
{
    if (!UnitLive(side, unit)) return 0;
    OrderParamsClear();
    int c = TypeOfUnit(side, unit).defaultCode;
    return Send(false, side, unit, c, c, NOTE_NONE);
}

// A negative codeA means the type's own moveCodeA; patrol passes 16 instead. The masks bring a
// cell past the edge back onto the map: with a mask of 127, x = -1 becomes 127 and x = 128 becomes
// 0. An ungrouped move leaves parameter 12 cleared.
static int Move(bool net, int side, int unit, int x, int y, int tag, bool grouped, int codeA)
{
    if (!UnitLive(side, unit)) return 0;
    const UnitType& t = TypeOfUnit(side, unit);
    OrderParamsClear();
    OrderParamSet(0, x & gCellMaskX);
    OrderParamSet(1, y & gCellMaskY);
    if (grouped) OrderParamSet(12, tag);
    return Send(net, side, unit, codeA < 0 ? t.moveCodeA : codeA, t.moveCodeB, net ? NOTE_NET : NOTE_DIRECT);
}

int UnitCmdMove(int side, int unit, int x, int y, int tag) { return Move(true, side, unit, x, y, tag, true, -1); }
int UnitCmdMoveDirect(int side, int unit, int x, int y, int tag) { return Move(false, side, unit, x, y, tag, true, -1); }
// Takes the direct path although its name does not say so, as does UnitCmdPatrolUngrouped; neither
// sends a network order.
int UnitCmdMoveUngrouped(int side, int unit, int x, int y) { return Move(false, side, unit, x, y, 0, false, -1); }
int UnitCmdPatrol(int side, int unit, int x, int y, int tag) { return Move(true, side, unit, x, y, tag, true, 16); }
int UnitCmdPatrolUngrouped(int side, int unit, int x, int y) { return Move(false, side, unit, x, y, 0, false, 16); }

// Accepts just those types whose moveCodeA is 15, and a target at most one cell away on each axis,
// diagonals included. The unit's own cell passes the test as well.
int UnitCmdStepToDirect(int side, int unit, int x, int y)
{
    if (!UnitLive(side, unit) || TypeOfUnit(side, unit).moveCodeA != 15) return 0;
    const Unit& u = gUnits[side][unit];
    int dx, dy;
    MapWrapDelta(u.cellX, u.cellY, x, y, &dx, &dy);
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
    OrderParamsClear();
    OrderParamSet(0, x & gCellMaskX);
    OrderParamSet(1, y & gCellMaskY);
    return Send(false, side, unit, 15, 54, NOTE_DIRECT);
}

// Needs its own live check because it reads the unit's cell first. It does not limit dx and dy; a
// longer step is turned down by the distance test in UnitCmdStepToDirect.
int UnitCmdStepBy(int side, int unit, int dx, int dy)
{
    if (!UnitLive(side, unit)) return 0;
    const Unit& u = gUnits[side][unit];
    return UnitCmdStepToDirect(side, unit, (u.cellX + dx) & gCellMaskX, (u.cellY + dy) & gCellMaskY);
}

static int Goto(bool net, int side, int unit, int x, int y)
{
    if (!UnitLive(side, unit)) return 0;
    OrderParamsClear();
    OrderParamSet(0, x & gCellMaskX);
    OrderParamSet(1, y & gCellMaskY);
    // The placement marker of the local side is a view matter and comes with the view.
    return Send(net, side, unit, 24, TypeOfUnit(side, unit).moveCodeB, net ? NOTE_NET : NOTE_DIRECT);
}

int UnitCmdGoto(int side, int unit, int x, int y) { return Goto(true, side, unit, x, y); }
int UnitCmdGotoDirect(int side, int unit, int x, int y) { return Goto(false, side, unit, x, y); }

// Units in these states are kept from the in-reach form of Attack and AttackBuilding, even when
// the weapon could reach.
static bool Docked(int state) { return state == 31 || state == 40 || state == 43; }

// Parameters 0 and 1 hold the target's cell, 3 and 4 its pixel position, 5 and 6 its owner word
// and slot, 7 the weapon. Cells are 32 pixels wide, so pixel 100 lies in cell 3. The attack and
// attack-return commands differ only in the code, 26 or 27.
static int Attack(bool net, int side, int unit, int ts, int tu, int weapon, int code)
{
    if (!UnitLive(side, unit) || !UnitLive(ts, tu)) return 0;
    const Unit& u = gUnits[side][unit];
    const UnitType& t = TypeOfUnit(side, unit);
    int tx, ty;
    UnitPixelPosition((uint16_t)ts, (uint16_t)tu, &tx, &ty);
    OrderParamsClear();
    OrderParamSet(0, tx / 32);
    OrderParamSet(1, ty / 32);
    OrderParamSet(3, tx);
    OrderParamSet(4, ty);
    OrderParamSet(5, ts | OWNER_UNIT);
    OrderParamSet(6, tu);
    OrderParamSet(7, weapon);
    int kind = TargetKind((uint8_t)(ts | OWNER_UNIT), (uint16_t)tu);
    // A unit that passes all these tests gets the pair 1 and code, with no AI note. Failing any
    // one of them, it gets code paired with its type's moveCodeB, and the AI is told.
    if (UnitWeaponCanReach((uint16_t)side, (uint16_t)unit, tx / 32, ty / 32, kind) && !Docked(u.state) &&
        t.moveCodeB == 10 && t.typeClass != 17 && t.typeClass != 18)
        return Send(net, side, unit, 1, code, NOTE_NONE);
    return Send(net, side, unit, code, t.moveCodeB, net ? NOTE_NET : NOTE_DIRECT);
}

int UnitCmdAttack(int side, int unit, int ts, int tu, int w) { return Attack(true, side, unit, ts, tu, w, 26); }
int UnitCmdAttackDirect(int side, int unit, int ts, int tu, int w) { return Attack(false, side, unit, ts, tu, w, 26); }
int UnitCmdAttackReturn(int side, int unit, int ts, int tu, int w) { return Attack(true, side, unit, ts, tu, w, 27); }
int UnitCmdAttackReturnDirect(int side, int unit, int ts, int tu, int w) { return Attack(false, side, unit, ts, tu, w, 27); }

// The target goes into parameters 8 to 11, apart from the 0 to 6 range that Attack fills, while
// the weapon stays in 7. There is no reach test and no AI note.
static int SideTarget(bool net, int side, int unit, int ts, int tu, int weapon)
{
    if (!UnitLive(side, unit) || !UnitLive(ts, tu)) return 0;
    int tx, ty;
    UnitPixelPosition((uint16_t)ts, (uint16_t)tu, &tx, &ty);
    OrderParamsClear();
    OrderParamSet(8, tx);
    OrderParamSet(9, ty);
    OrderParamSet(10, ts | OWNER_UNIT);
    OrderParamSet(11, tu);
    OrderParamSet(7, weapon);
    return Send(net, side, unit, 30, 30, NOTE_NONE);
}

int UnitCmdSideTarget(int side, int unit, int ts, int tu, int w) { return SideTarget(true, side, unit, ts, tu, w); }
int UnitCmdSideTargetDirect(int side, int unit, int ts, int tu, int w) { return SideTarget(false, side, unit, ts, tu, w); }

static bool BuildingLive(int side, int b)
{
    return SideValid(side) && SlotValid(b) && gBuildings[side][b].type > 0;
}

static int AttackBuilding(bool net, int side, int unit, int ts, int b, int weapon)
{
    if (!UnitLive(side, unit) || !BuildingLive(ts, b)) return 0;
    const Unit& u = gUnits[side][unit];
    const UnitType& t = TypeOfUnit(side, unit);
    int tx, ty;
    BuildingCentrePixel((uint16_t)ts, (uint16_t)b, &tx, &ty);
    OrderParamsClear();
    OrderParamSet(5, ts | OWNER_BUILDING);
    OrderParamSet(6, b);
    OrderParamSet(7, weapon);
    // Reach is judged from the building's centre, before the scatter call overwrites tx and ty.
    if (UnitWeaponCanReach((uint16_t)side, (uint16_t)unit, tx / 32, ty / 32, 1) && !Docked(u.state) &&
        t.moveCodeB == 10 && t.typeClass != 17 && t.typeClass != 18) {
        // The networked form scatters with the view's stream: the point travels in the order.
        if (net) BuildingScatterPointOther((uint16_t)ts, (uint16_t)b, &tx, &ty);
        else BuildingScatterPointGame((uint16_t)ts, (uint16_t)b, &tx, &ty);
        // Set after the scatter so that cell and pixel describe the same point.
        OrderParamSet(0, tx / 32);
        OrderParamSet(1, ty / 32);
        OrderParamSet(3, tx);
        OrderParamSet(4, ty);
        return Send(net, side, unit, 1, 28, NOTE_NONE);
    }
    // Out of reach, the order keeps the building's centre and no scatter point is drawn.
    OrderParamSet(0, tx / 32);
    OrderParamSet(1, ty / 32);
    OrderParamSet(3, tx);
    OrderParamSet(4, ty);
    return Send(net, side, unit, 28, t.moveCodeB, net ? NOTE_NET : NOTE_DIRECT);
}

int UnitCmdAttackBuilding(int side, int unit, int ts, int b, int w) { return AttackBuilding(true, side, unit, ts, b, w); }
int UnitCmdAttackBuildingDirect(int side, int unit, int ts, int b, int w) { return AttackBuilding(false, side, unit, ts, b, w); }

// Building counterpart of the side target order, with code 29. It is queued directly, so it always
// takes its point from the game's scatter function, never from the other one.
int UnitCmdSideTargetBuildingDirect(int side, int unit, int ts, int b, int weapon)
{
    if (!UnitLive(side, unit) || !BuildingLive(ts, b)) return 0;
    int tx, ty;
    BuildingScatterPointGame((uint16_t)ts, (uint16_t)b, &tx, &ty);
    OrderParamsClear();
    OrderParamSet(8, tx);
    OrderParamSet(9, ty);
    OrderParamSet(10, ts | OWNER_BUILDING);
    OrderParamSet(11, b);
    OrderParamSet(7, weapon);
    return Send(false, side, unit, 29, 29, NOTE_NONE);
}

int UnitCmdJoinSquad(int side, int unit, int x, int y)
{
    if (!UnitLive(side, unit)) return 0;
    const Unit& u = gUnits[side][unit];
    int dx, dy;
    MapWrapDelta(u.cellX, u.cellY, x, y, &dx, &dy);
    int d = dx < 0 ? -dx : dx;
    // The distance is the larger of the two axis distances: dx = -1, dy = 1 gives 1 and counts as
    // adjacent, while dx = 2, dy = 0 gives 2 and needs the approach form.
    if ((dy < 0 ? -dy : dy) > d) d = dy < 0 ? -dy : dy;
    OrderParamsClear();
    OrderParamSet(0, x & gCellMaskX);
    OrderParamSet(1, y & gCellMaskY);
    if (d > 1) return Send(true, side, unit, 51, 10, NOTE_NET);
    return Send(true, side, unit, 1, 51, NOTE_NONE);
}

// The dock's exit cell is named by the caller (the docking code reads it from its dock slot).
static int LeaveDock(bool net, int side, int unit, int x, int y, int exitX, int exitY)
{
    if (!UnitLive(side, unit)) return 0;
    const Unit& u = gUnits[side][unit];
    if (u.state == 31) {
        OrderParamsClear();
        // An x of -1 means no destination was given, whatever y holds, and the unit goes two cells
        // past the exit on both axes: exit 10, 20 gives 12, 22. The test must come before the
        // masking, which would turn -1 into an ordinary cell.
        if (x == -1) {
            x = exitX + 2;
            y = exitY + 2;
        }
        OrderParamSet(0, x & gCellMaskX);
        OrderParamSet(1, y & gCellMaskY);
        return Send(net, side, unit, TypeOfUnit(side, unit).defaultCode, 32, NOTE_NONE);
    }
    // This form carries no parameters, so the destination and exit cell are ignored.
    if (u.state == 34) {
        OrderParamsClear();
        return Send(net, side, unit, 31, 35, NOTE_NONE);
    }
    return 0;
}

int UnitCmdLeaveDock(int side, int unit, int x, int y, int ex, int ey) { return LeaveDock(true, side, unit, x, y, ex, ey); }
int UnitCmdLeaveDockDirect(int side, int unit, int x, int y, int ex, int ey) { return LeaveDock(false, side, unit, x, y, ex, ey); }

int UnitCmdSplitSquad(int side, int unit)
{
    if (!UnitLive(side, unit) || TypeOfUnit(side, unit).squadSize < 1) return 0;
    OrderParamsClear();
    return Send(true, side, unit, 50, 50, NOTE_NONE);
}

// Slot 0 and the bare side, without a unit or building bit, mark an order that belongs to the side
// as a whole. The code fills both halves of the pair.
static int SideOrder(bool net, int side, int code)
{
    return net ? IssueOrder(0, (uint16_t)side, (uint16_t)code, (uint16_t)code)
               : OrderQueueAdd(0, (uint16_t)side, (uint16_t)code, (uint16_t)code);
}

// The cell travels in parameters 4 and 5, not in 0 and 1 as for a move, and the unit type in 1.
// CreateBuilding puts its type in 0 instead.
static int CreateUnit(bool net, int x, int y, int type, int side)
{
    if (!SideValid(side) || type < 1 || type >= MAX_UNIT_TYPES) return 0;
    OrderParamsClear();
    OrderParamSet(4, x & gCellMaskX);
    OrderParamSet(5, y & gCellMaskY);
    OrderParamSet(1, type);
    return SideOrder(net, side, 235);
}

int PlayerCmdCreateUnit(int x, int y, int type, int side) { return CreateUnit(true, x, y, type, side); }
int PlayerCmdCreateUnitDirect(int x, int y, int type, int side) { return CreateUnit(false, x, y, type, side); }

// Names no cell, unlike the create order; the order carries the type alone.
int PlayerCmdProduceUnitDirect(int type, int side)
{
    if (!SideValid(side) || type < 1 || type >= MAX_UNIT_TYPES) return 0;
    OrderParamsClear();
    OrderParamSet(1, type);
    return SideOrder(false, side, 243);
}

static int CreateBuilding(bool net, int x, int y, int type, int side)
{
    if (!SideValid(side) || type < 1 || type >= MAX_BUILDING_TYPES) return 0;
    OrderParamsClear();
    OrderParamSet(4, x & gCellMaskX);
    OrderParamSet(5, y & gCellMaskY);
    OrderParamSet(0, type);
    return SideOrder(net, side, 242);
}

int PlayerCmdCreateBuilding(int x, int y, int type, int side) { return CreateBuilding(true, x, y, type, side); }
int PlayerCmdCreateBuildingDirect(int x, int y, int type, int side) { return CreateBuilding(false, x, y, type, side); }

// Acts at once and issues no order, so in a network game every peer has to make the same call.
// Classes up to 14 take the ground spawn, higher ones the air spawn.
int UnitSpawnByClass(int x, int y, int type, int side)
{
    if (!SideValid(side) || type < 1 || type >= MAX_UNIT_TYPES) return 0;
    if (gUnitTypes[type].typeClass <= 14) return SpawnUnitNear(x, y, type, side, CREATE_LIMIT_ORDERS);
    return SpawnAirUnit(x, y, type, side, CREATE_LIMIT_ORDERS);
}

static int PlaceCmd(bool net, int x, int y, int type, int startState, int side)
{
    if (!SideValid(side) || type < 1 || type >= MAX_BUILDING_TYPES) return 0;
    int cls = gBuildingTypes[type].typeClass;
    // Training buildings, mines, towers and labs need a free record of their own; the
    // classes that are never placed have none (0).
    if (BuildingSubSlotFind(side, cls, CREATE_LIMIT_ORDERS) == 0) return 0;
    // Finds the lowest empty slot; the search starts at 1 because 0 means failure. The slot is not
    // reserved here: until a type is written there, another call finds the same one.
    int slot = 0;
    for (int s = 1; s <= UNIT_LIMIT && !slot; s++)
        if (gBuildings[side][s].type == 0) slot = s;
    if (!slot) return 0;
    OrderParamsClear();
    OrderParamSet(4, x & gCellMaskX);
    OrderParamSet(5, y & gCellMaskY);
    OrderParamSet(1, startState);
    OrderParamSet(0, type);
    uint16_t owner = (uint16_t)(side | OWNER_BUILDING);
    if (net) IssueOrder((uint16_t)slot, owner, 234, 234);
    else OrderQueueAdd((uint16_t)slot, owner, 234, 234);
    // The return value is the slot named in the order, not the result of issuing it, so a nonzero
    // value does not mean the building already stands.
    return slot;
}

int BuildingCmdPlace(int x, int y, int type, int st, int side) { return PlaceCmd(true, x, y, type, st, side); }
int BuildingCmdPlaceDirect(int x, int y, int type, int st, int side) { return PlaceCmd(false, x, y, type, st, side); }
