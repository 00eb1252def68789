/*
 * Turns commands for buildings, unit flags and whole sides into numbered orders. A command checks
 * its target, writes its arguments into the shared order parameters and hands the code to Send,
 * which issues it over the network path or adds it straight to the order queue. The parameters are
 * shared scratch, so nothing else may set them between the writes and the send. A refused command
 * returns 0, otherwise the result of the order call is passed on.
 */
#include "world/issue_building.h"

#include "defs/buildings.h"
#include "objects/tables.h"
#include "world/orders.h"
#include "world/session.h"

uint8_t gVisionOfferMask;

// The side and slot are tested before gBuildings is indexed. The type bounds matter as well, since
// callers use the type as an index into gBuildingTypes.
static inline bool BuildingLive(int side, int building)
{
    return SideValid(side) && SlotValid(building) && gBuildings[side][building].type > 0 &&
           gBuildings[side][building].type < MAX_BUILDING_TYPES;
}

// Both ways take the same arguments, so a networked command and its direct twin differ only in the
// route the order takes.
static int Send(bool net, uint16_t target, uint16_t owner, int code)
{
    return net ? IssueOrder(target, owner, (uint16_t)code, (uint16_t)code)
               : OrderQueueAdd(target, owner, (uint16_t)code, (uint16_t)code);
}

// Building orders set only the parameters they list: the scratch is not cleared first.
static int BuildingSend(bool net, int side, int building, int code)
{
    if (!BuildingLive(side, building)) return 0;
    // The OWNER_BUILDING bit in the owner word marks the slot as a building. Unit orders pass the
    // plain side, so the same slot number can mean either.
    return Send(net, (uint16_t)building, (uint16_t)(side | OWNER_BUILDING), code);
}

static int BuildingSend1(bool net, int side, int building, int code, int p, int v)
{
    // Checked here although BuildingSend checks again: a refused order must not overwrite a
    // parameter first.
    if (!BuildingLive(side, building)) return 0;
    OrderParamSet(p, v);
    return BuildingSend(net, side, building, code);
}

// Cheat and debug orders are refused in a network game at the networked issuers as in the
// executor; the direct twins serve simulation code that runs alike on every peer.
// Only a game with other players on the wire counts: the tutorial and a lobby game alone play
// as single player.
static bool ConsoleAllowed() { return gGameType != GAME_NET; }

int BuildingCmdTrain(int side, int building, int unitType)
{
    // A building whose animSet is 0 cannot train. Parameter 0 takes the unit type and parameter 1
    // is fixed at 1, and the direct twin below must keep to the same rule and layout.
    if (!BuildingLive(side, building) || gBuildings[side][building].animSet == 0) return 0;
    OrderParamSet(0, unitType);
    OrderParamSet(1, 1);
    return BuildingSend(true, side, building, 109);
}

int BuildingCmdTrainDirect(int side, int building, int unitType)
{
    if (!BuildingLive(side, building) || gBuildings[side][building].animSet == 0) return 0;
    OrderParamSet(0, unitType);
    OrderParamSet(1, 1);
    return BuildingSend(false, side, building, 109);
}

int BuildingCmdTrainCancel(int side, int building, int unitType)
{
    if (!BuildingLive(side, building) || gBuildings[side][building].activity == 100) return 0;
    return BuildingSend1(true, side, building, 111, 0, unitType);
}

int BuildingCmdTowerAttackUnit(int side, int building, int targetSide, int targetUnit)
{
    if (!BuildingLive(side, building)) return 0;
    // Attacks on units and on buildings share order 123, and the kind bit in parameter 5 is what
    // tells them apart. Parameter 6 is the target's slot within that kind. Only the tower is
    // checked here, not the target.
    OrderParamSet(5, targetSide | OWNER_UNIT);
    OrderParamSet(6, targetUnit);
    return BuildingSend(true, side, building, 123);
}

int BuildingCmdTowerAttackBuilding(int side, int building, int targetSide, int targetBuilding)
{
    if (!BuildingLive(side, building)) return 0;
    OrderParamSet(5, targetSide | OWNER_BUILDING);
    OrderParamSet(6, targetBuilding);
    return BuildingSend(true, side, building, 123);
}

int BuildingCmdPeopleAdd(int side, int building, int count) { return BuildingSend1(true, side, building, 126, 1, count); }
int BuildingCmdPeopleAddDirect(int side, int building, int count) { return BuildingSend1(false, side, building, 126, 1, count); }
int BuildingCmdPeopleRemove(int side, int building, int count) { return BuildingSend1(true, side, building, 127, 1, count); }
int BuildingCmdPeopleRemoveDirect(int side, int building, int count) { return BuildingSend1(false, side, building, 127, 1, count); }
int BuildingCmdSwitchOn(int side, int building) { return BuildingSend(true, side, building, 128); }
int BuildingCmdSwitchOnDirect(int side, int building) { return BuildingSend(false, side, building, 128); }
int BuildingCmdSwitchOff(int side, int building) { return BuildingSend(true, side, building, 129); }

int BuildingCmdSwitchToggle(int side, int building)
{
    if (!BuildingLive(side, building)) return 0;
    // The choice is made from the flag as it stands now, and what goes out is a plain switch-on or
    // switch-off. Two calls with no change of the flag between them send the same order twice.
    return BuildingSend(true, side, building, (gBuildings[side][building].flags & 2) ? 129 : 128);
}

int BuildingCmdUpgrade(int side, int building) { return BuildingSend(true, side, building, 130); }
int BuildingCmdUpgradeDirect(int side, int building) { return BuildingSend(false, side, building, 130); }

static bool RepairWanted(int side, int building)
{
    if (!BuildingLive(side, building)) return false;
    const Building& b = gBuildings[side][building];
    const BuildingType& t = gBuildingTypes[b.type];
    // A building at full hit points gives no order, and classes 14 and 34 are left out however
    // damaged they are.
    return b.hitPoints < t.maxHitPoints && t.typeClass != 14 && t.typeClass != 34;
}

int BuildingCmdRepair(int side, int building) { return RepairWanted(side, building) ? BuildingSend(true, side, building, 106) : 0; }
int BuildingCmdRepairDirect(int side, int building) { return RepairWanted(side, building) ? BuildingSend(false, side, building, 106) : 0; }
int BuildingCmdResumeCycle(int side, int building) { return BuildingSend(true, side, building, 121); }
int BuildingCmdDismantle(int side, int building) { return BuildingSend(true, side, building, 107); }
int BuildingCmdDismantleDirect(int side, int building) { return BuildingSend(false, side, building, 107); }
int BuildingCmdCancelActivity(int side, int building) { return BuildingSend(true, side, building, 131); }
int BuildingCmdReleaseDocked(int side, int building) { return BuildingSend(true, side, building, 230); }
int BuildingCmdTransitRelease(int side, int building) { return BuildingSend(true, side, building, 223); }
int BuildingCmdTransitLoadPeople(int side, int building, int count) { return BuildingSend1(true, side, building, 219, 1, count); }
int BuildingCmdTransitUnloadPeople(int side, int building, int count) { return BuildingSend1(true, side, building, 220, 1, count); }

int BuildingCmdTransitLoadResource(int side, int building, int kind, int amount)
{
    if (!BuildingLive(side, building)) return 0;
    // Kind goes in parameter 3 and amount in parameter 2, the same layout that unloading and
    // ResourceChange use.
    OrderParamSet(3, kind);
    OrderParamSet(2, amount);
    return BuildingSend(true, side, building, 221);
}

int BuildingCmdTransitUnloadResource(int side, int building, int kind, int amount)
{
    if (!BuildingLive(side, building)) return 0;
    OrderParamSet(3, kind);
    OrderParamSet(2, amount);
    return BuildingSend(true, side, building, 222);
}

int BuildingCmdLaunchDocked(int side, int building, int planet) { return BuildingSend1(true, side, building, 210, 6, planet); }
int BuildingCmdLaunchPort(int side, int building, int planet) { return BuildingSend1(true, side, building, 211, 6, planet); }
int BuildingCmdLaunchBase(int side, int building, int planet) { return BuildingSend1(true, side, building, 212, 6, planet); }

int BuildingCmdTransitLaunch(int side, int building, int planet)
{
    if (!BuildingLive(side, building)) return 0;
    // The type class picks the launch order: 13 and 33 send 210, 6 and 26 send 212, 12 and 32 send
    // 211. Only the last pair refuses the current planet. The three launch commands do not test
    // the class themselves, so this is the entry to use when it is not known.
    switch (gBuildingTypes[gBuildings[side][building].type].typeClass) {
    case 13: case 33: return BuildingCmdLaunchDocked(side, building, planet);
    case 6:  case 26: return BuildingCmdLaunchBase(side, building, planet);
    case 12: case 32: return planet != gCurrentPlanet ? BuildingCmdLaunchPort(side, building, planet) : 0;
    default: return 0;
    }
}

int BuildingCmdResearch(int side, int building, int node) { return BuildingSend1(true, side, building, 137, 7, node); }

static int FlagSend(int side, int unit, int bit, int code)
{
    if (!SideValid(side) || !SlotValid(unit)) return 0;
    // Unlike the building orders, this one clears the parameters first, so nothing from an earlier
    // order travels with the flag bit.
    OrderParamsClear();
    OrderParamSet(0, bit);
    return Send(true, (uint16_t)unit, (uint16_t)side, code);
}

int UnitCmdSetFlag(int side, int unit, int bit) { return FlagSend(side, unit, bit, 52); }
int UnitCmdClearFlag(int side, int unit, int bit) { return FlagSend(side, unit, bit, 53); }

// ---- Side level ----

static int SideSend(bool net, int side, int code)
{
    if (!SideValid(side)) return 0;
    // An order for a whole side has no object, so the target is 0 and the owner word is the side
    // alone.
    return Send(net, 0, (uint16_t)side, code);
}

static int ResourceChange(bool net, int side, int kind, int amount)
{
    // The game type is tested for the networked form only; the direct form goes through in any
    // game. The side is checked later, in SideSend, so a bad side still returns 0 but the
    // parameters have been overwritten by then.
    if (net && !ConsoleAllowed()) return 0;
    OrderParamsClear();
    OrderParamSet(3, kind);
    OrderParamSet(2, amount);
    return SideSend(net, side, 237);
}

int PlayerCmdResourceChange(int side, int kind, int amount) { return ResourceChange(true, side, kind, amount); }
int PlayerCmdResourceChangeDirect(int side, int kind, int amount) { return ResourceChange(false, side, kind, amount); }

static int PopulationAdd(bool net, int side, int count)
{
    if (net && !ConsoleAllowed()) return 0;
    OrderParamsClear();
    OrderParamSet(1, count);
    return SideSend(net, side, 236);
}

int PlayerCmdPopulationAdd(int side, int count) { return PopulationAdd(true, side, count); }
int PlayerCmdPopulationAddDirect(int side, int count) { return PopulationAdd(false, side, count); }
int PlayerCmdCompleteProjects(int side) { return ConsoleAllowed() ? SideSend(true, side, 238) : 0; }
int PlayerCmdCompleteProjectsDirect(int side) { return SideSend(false, side, 238); }
int PlayerCmdEnableProjects(int side) { return ConsoleAllowed() ? SideSend(true, side, 240) : 0; }
int PlayerCmdEnableBuildings(int side) { return ConsoleAllowed() ? SideSend(true, side, 239) : 0; }
// Takes no side from the caller: the local side, cut down to its side bits, is the owner.
int PlayerCmdGrantAllResearch() { return ConsoleAllowed() ? Send(true, 0, (uint16_t)(gLocalSide & OWNER_SIDE_MASK), 241) : 0; }
int PlayerCmdDestroyOpponent(int side) { return ConsoleAllowed() ? SideSend(true, side, 250) : 0; }

int PlayerCmdSetAlliance(int side, int other, int state)
{
    // An ordinary player order, so it is not held back in a network game as the console commands
    // around it are.
    OrderParamsClear();
    OrderParamSet(2, other);
    OrderParamSet(3, state & 0xFF);
    return SideSend(true, side, 244);
}

int PlayerCmdShareVision(int side, int other, int on)
{
    if (!SideValid(side) || !SideValid(other)) return 0;
    // One bit for each receiving side: offering to side 3 sets the value 8. The mask changes at
    // the call and not when the order is carried out, and it keeps no record of which side made
    // the offer.
    if (on) gVisionOfferMask = (uint8_t)(gVisionOfferMask | 1 << other);
    else gVisionOfferMask = (uint8_t)(gVisionOfferMask & ~(1 << other));
    OrderParamsClear();
    OrderParamSet(2, other);
    OrderParamSet(3, on & 0xFF);
    return SideSend(true, side, 245);
}

static int ObjectSend(int ownerWord, int slot, int code)
{
    if (!ConsoleAllowed()) return 0;
    OrderParamsClear();
    // The full owner word goes in parameter 2, so its kind bits reach the executor together with
    // the slot in parameter 3. The order itself is sent for the side alone, which is why those
    // bits are masked off for SideSend.
    OrderParamSet(2, ownerWord);
    OrderParamSet(3, slot);
    return SideSend(true, ownerWord & OWNER_SIDE_MASK, code);
}

int PlayerCmdRestoreFull(int ownerWord, int slot) { return ObjectSend(ownerWord, slot, 246); }
int PlayerCmdDamageObject(int ownerWord, int slot) { return ObjectSend(ownerWord, slot, 247); }
int PlayerCmdDestroyObject(int ownerWord, int slot) { return ObjectSend(ownerWord, slot, 248); }

int PlayerCmdRevealMap(int side)
{
    if (!ConsoleAllowed()) return 0;
    OrderParamsClear();
    // The side is passed whole as a parameter, while the owner of the order is the same value cut
    // down to its side bits.
    OrderParamSet(2, side);
    return SideSend(true, side & OWNER_SIDE_MASK, 249);
}
