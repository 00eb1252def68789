// Game-data initialisation and the handler tables of units and buildings.
#include <cstring>

#include "defs/defs_local.h"
#include "world/movetab.h"
#include "world/session.h"

StateHandler gUnitStateHandlers[STATE_HANDLER_COUNT];
StateHandler gBuildingStateHandlers[STATE_HANDLER_COUNT];
StateHandler gBuildingWorkHandlers[100];
StateHandler gBuildingCycleHandlers[100];

void InitGameData() {
    ResetResearch();
    ResetPlayers();
    ResetWorld();
    MoveTablesInit();   // direction, squad, neighbour, step, path, walk and entrance tables; path buffers
    AddCursorAnimations();
    SyncTimesInit();
    RegisterOrderHandlers();
    ResetGameTexts();
}

void SetUnitStateHandler(int32_t code, StateHandler handler) {
    if (code >= 0 && code < STATE_HANDLER_COUNT) gUnitStateHandlers[code] = handler;
}

void SetBuildingStateHandler(int32_t code, StateHandler handler) {
    if (code >= 0 && code < STATE_HANDLER_COUNT) gBuildingStateHandlers[code] = handler;
}

static const struct { int16_t code; StateHandler fn; } kUnitStates[] = {
    {  1, UnitStateStand},           // standing
    {  2, UnitStateDestroyed},       // destroyed
    {  3, UnitStateRemoved},         // removed
    {  4, UnitStateFading},          // fading out
    { 10, UnitStatePlanGroundMove},  // plan a ground route
    { 11, UnitStatePlanMove},        // plan a flight
    { 12, UnitStateStartMove},       // start a move
    { 15, UnitStateWalkGround},      // walk a ground route
    { 16, UnitStatePatrolTurn},      // patrol turn
    { 17, UnitStateWalk},            // fly a route
    { 18, UnitStateWalk},
    { 44, UnitStateWalk},
    { 19, UnitStateSidestep},        // step aside
    { 21, UnitStateAltitude},        // climb or sink
    { 22, UnitStateAltitude},
    { 23, UnitStateDeploy},          // deploy
    { 24, UnitStateStartDeploy},     // start deploying
    { 26, UnitStateAttackUnit},      // attack a unit
    { 27, UnitStateAttackUnit},
    { 28, UnitStateAttackBuilding},  // attack a building
    { 31, UnitStateWait},            // wait
    { 40, UnitStateWait},
    { 43, UnitStateWait},
    { 32, UnitStateDockExit},        // leave a dock
    { 33, UnitStateDockRollOut},     // roll out of a dock
    { 34, UnitStateDockExitWait},    // wait to leave a dock
    { 35, UnitStateDockExitCancel},  // leaving cancelled
    { 36, UnitStateDockEnter},       // enter a dock
    { 37, UnitStateDockQueue},       // queue at a dock
    { 38, UnitStateDockRollIn},      // roll into a dock
    { 39, UnitStateDockFlyOut},      // fly out of a dock
    { 41, UnitStateDockApproach},    // approach a dock
    { 42, UnitStateDockFlyIn},       // fly into a dock
    { 45, UnitStateShortPath},       // short path round a blocker
    { 46, UnitStateCircle},          // circle
    { 47, UnitStateCircle},
    { 55, UnitStateCircle},
    { 48, UnitStateDescend},         // descend
    { 49, UnitStateClimbOut},        // climb out
    { 51, UnitStateJoinSquad},       // join a squad
    { 54, UnitStateStepToCell},      // step to a cell
    { 56, UnitStateDockCheck},       // check a dock
    {124, UnitStateClimbToCruise},   // climb to cruise height
    {205, UnitStateLeaveToLine},     // leave to a line
};

static const struct { int16_t code; StateHandler fn; } kBuildingStates[] = {
    {  1, BuildingStateReady},          // ready
    {  2, BuildingStateDestroyed},      // destroyed
    {  3, BuildingStateRemove},         // removed
    {  4, BuildingStateRuin},           // ruin
    {100, BuildingStateConstruct},      // under construction
    {105, BuildingStateRepairStart},    // repair starts
    {106, BuildingStateRepair},         // repairing
    {107, BuildingStateDismantle},      // dismantling
    {108, TrainingStatePick},           // training: pick the next order
    {109, TrainingStateTrain},          // training
    {110, TrainingStateBlocked},        // training blocked
    {112, TrainingStateWait},           // training waits
    {114, MineStateScan},               // mine: look for deposits
    {115, MineStateCheck},              // mine: check
    {116, MineStateMine},               // mining
    {117, MineStateExhausted},          // mine exhausted
    {118, MineStateWait},               // mine waits
    {119, BuildingStateIdle},           // idle
    {134, BuildingStateIdle},
    {135, BuildingStateIdle},
    {136, BuildingStateIdle},
    {140, BuildingStateIdle},
    {120, DockStateCheckRepair},        // dock: units to repair?
    {121, DockStateRepairUnits},        // dock repairs units
    {122, TowerStateScan},              // tower looks for targets
    {123, TowerStateTrack},             // tower tracks a target
    {124, BuildingStateTakeOff},        // take-off
    {125, BuildingStateLaunch},         // launch
    {130, BuildingStateUpgrade},        // upgrading
    {132, BuildingStateAwaitLaunch},    // waits for its launch
    {133, BuildingStateLanded},         // landed
    {137, LabStateResearch},            // laboratory research
    {138, BaseStateHeadquartersCheck},  // base: headquarters check
    {139, BaseStateHeadquarters},       // base: headquarters
};

void RegisterOrderHandlers() {
    for (int c = 0; c < STATE_HANDLER_COUNT; c++) {
        gUnitStateHandlers[c] = UnitStateIdle;
        gBuildingStateHandlers[c] = BuildingStateDefault;
    }
    for (const auto& r : kUnitStates) SetUnitStateHandler(r.code, r.fn);
    for (const auto& r : kBuildingStates) SetBuildingStateHandler(r.code, r.fn);
}

void SetWorkHandlerForClass(int32_t typeClass, StateHandler handler) {
    for (int t = 1; t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].typeClass == typeClass) gBuildingWorkHandlers[t] = handler;
}

void SetCycleHandlerForClass(int32_t typeClass, StateHandler handler) {
    for (int t = 1; t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].typeClass == typeClass) gBuildingCycleHandlers[t] = handler;
}

static const struct { uint8_t cls; StateHandler fn; } kWorkByClass[] = {
    {12, BuildingWorkStoreUnpowered}, {32, BuildingWorkStoreUnpowered},  // storing docks
    {15, BuildingWorkPowerDemand},    {35, BuildingWorkPowerDemand},
    { 6, BuildingWorkBase},           {26, BuildingWorkBase},            // bases
    { 3, BuildingWorkPowerPlant},     {23, BuildingWorkPowerPlant},      // power plants
    { 4, BuildingWorkHousing},        {24, BuildingWorkHousing},         // housing
    { 7, BuildingWorkCategory0},      {27, BuildingWorkCategory0},       // docks, category 0
    { 8, BuildingWorkCategory1},      {28, BuildingWorkCategory1},       // docks, category 1
    { 9, BuildingWorkCategory2},      {29, BuildingWorkCategory2},       // docks, category 2
    {10, BuildingWorkCategory3},      {30, BuildingWorkCategory3},       // docks, category 3
    { 2, BuildingWorkMine},           {22, BuildingWorkMine},            // mines
    { 1, BuildingWorkConsumer},       {21, BuildingWorkConsumer},        // training
    { 5, BuildingWorkPowerDemand},    {25, BuildingWorkPowerDemand},     // towers
    {16, BuildingWorkStore},          {36, BuildingWorkStore},           // stores
    {13, BuildingWorkNone},           {33, BuildingWorkNone},            // landing pads
    {11, BuildingWorkPowerDemand},    {31, BuildingWorkPowerDemand},     // laboratories
};

static const struct { uint8_t cls; StateHandler fn; } kCycleByClass[] = {
    { 7, DoorCycle7},     { 8, DoorCycle7},
    {28, DoorCycle28},    {27, DoorCycle27},
    {10, LayersCycle10},  {30, DoorCycle30},
    { 9, DoorCycle9},     {29, LayersCycle29},
    { 6, BaseCycle},      {26, BaseCycle},      {14, BaseCycle},
    {34, BaseCycle},      {18, BaseCycle},      {38, BaseCycle},
    {13, PadCycle13},     {33, PadCycle33},
    {12, DoorCycle12},    {32, LayersCycle32},
    { 5, BuildingCycleNone}, {25, BuildingCycleNone},
};

void RegisterBuildingKindHandlers() {
    // Every entry is reset first: a type of no class gets do-nothing handlers, never a
    // stale one from the types of an earlier load.
    for (int t = 0; t < MAX_BUILDING_TYPES; t++) {
        int c = gBuildingTypes[t].typeClass;
        int known = t > 0 && c >= 1 && c <= 39;
        gBuildingWorkHandlers[t] = BuildingWorkNone;
        gBuildingCycleHandlers[t] = known ? BuildingLayersAnimate : BuildingCycleNone;
    }
    for (const auto& r : kWorkByClass) SetWorkHandlerForClass(r.cls, r.fn);
    for (const auto& r : kCycleByClass) SetCycleHandlerForClass(r.cls, r.fn);
}

void DefsClearTables() {
    memset(gUnitTypes, 0, sizeof gUnitTypes);
    memset(gWeaponDefs, 0, sizeof gWeaponDefs);
    memset(gBuildingTypes, 0, sizeof gBuildingTypes);
    memset(gResearchNodes, 0, sizeof gResearchNodes);
    memset(gUpgradeDefs, 0, sizeof gUpgradeDefs);
    memset(gProjectDefs, 0, sizeof gProjectDefs);
    memset(gPlanets, 0, sizeof gPlanets);
    memset(gStarSystems, 0, sizeof gStarSystems);
    memset(gStones, 0, sizeof gStones);
    memset(gTrees, 0, sizeof gTrees);
    memset(gAnimFrames, 0, sizeof gAnimFrames);
    gAnimFrameCount = 0;
    gUnitTypeCount = gWeaponDefCount = gBuildingTypeCount = gResearchNodeCount = 0;
    gUpgradeDefCount = gProjectDefCount = gPlanetCount = gStarSystemCount = 0;
    gStoneCount = gTreeCount = 0;
    memset(gFireAnims, 0, sizeof gFireAnims);
    memset(gSmokeAnims, 0, sizeof gSmokeAnims);
    memset(gGroundMarkAnims, 0, sizeof gGroundMarkAnims);
    DefsClearTexts();
}
