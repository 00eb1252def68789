// Computer player: per-side records, the scheduler and the hooks through which the game
// informs it. It acts only through the direct order issuers and two creation calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "ai/ai_params.h"

// Lays out the computer player's state and declares the calls that work on it. An AiPlayer holds
// what one side knows and plans: task forces with their order lists, build requests, mine sites,
// grids and counters. These structs are packed and written to the state file as raw bytes, so
// field order and size are part of the file format, and the asserts below hold them in place. Call
// AiInitMap before the set-up of single sides, because it clears the records the other calls use.
enum {
    AI_SIDES         = 8,
    AI_PLAYER_SIZE   = 166140,
    AI_CIRCLE_RADIUS = 127,
    AI_CIRCLE_MAX    = 50617,   // pairs within radius 127
    AI_FORCES        = 32,
    AI_ORDERS        = 64,
    AI_ATTACKERS     = 64,
    AI_REQUESTS      = 64,
    AI_SITES         = 1024,
    AI_TYPE_IDS      = 21,
    AI_NO_FORCE      = 0xFFFF,
    AI_TARGETS       = 256,
    AI_MOVE_LIST     = 4096,
};

// Task-force kinds.
enum { AIK_NONE, AIK_DEFA, AIK_TRSH, AIK_BREV, AIK_PATR, AIK_GRLA, AIK_BAYF, AIK_AIRS, AIK_ASTR,
       // The value is stored in AiTaskForce::nKind and indexes gAiForceKindNames. Inserting a kind
       // in the middle would change the meaning of saved forces and shift the names.
       AIK_DISB, AIK_HELI, AIK_ATAK, AIK_COUNT };
// Force order codes.
enum { AIO_IDLEI, AIO_IDLE, AIO_CENTER, AIO_MOVE, AIO_MOVETO, AIO_PATROL, AIO_ATTACKBASE,
       // Saved in AiForceOrder::order and used as the index of gAiOrderNames, so the same care
       // applies; AIO_COUNT is the first code the load check refuses.
       AIO_SECUREAREA, AIO_RETURN, AIO_DISBAND, AIO_NOP, AIO_WAITFORFREE, AIO_HOMERUN,
       AIO_DISPERSE, AIO_GUERILLA, AIO_CREATE, AIO_CREATEF, AIO_CREATEP, AIO_CREATEHELI,
       AIO_CREATEPLANE, AIO_JOINDEF, AIO_AS_FINDTARGET, AIO_ATTACKTARGET, AIO_HF_FINDTARGET,
       AIO_AT_FINDTARGET, AIO_COUNT };
extern const char* const gAiForceKindNames[AIK_COUNT];
extern const char* const gAiOrderNames[AIO_COUNT];

#pragma pack(push, 1)
// Packing leaves no gaps: 4 + 2 + 1 + 2 + 16 + 8 + 8 makes 41 bytes. The two doubles therefore sit
// at odd offsets, so read them through the struct and not through a plain double pointer.
struct AiForceOrder {
    int32_t  tac;
    uint16_t order;
    uint8_t  started;
    uint16_t range;
    int32_t  x1, y1, x2, y2;
    double   dTimeQueued;
    double   dTimeStarted;
};
static_assert(sizeof(AiForceOrder) == 41);

// Members form a doubly linked chain through the unit records: firstUnit, then aiNextInForce until
// 0, ending at lastUnit. nUnits must equal the chain's length and each member's aiForce must name
// this force, or a load is refused. The 38-byte head and 64 orders of 41 bytes give 2662.
struct AiTaskForce {
    int32_t  nSerial;
    uint16_t nUnits;
    uint16_t nReplace;
    uint16_t nWanted;
    uint16_t firstUnit;
    uint16_t lastUnit;
    int32_t  nTactic;
    // Number of entries of orders in use, at most AI_ORDERS.
    uint16_t nOrders;
    uint16_t nKind;
    uint16_t reserved22;
    // For a force of kind AIK_AIRS this must be an index below nTaskForces; the load check does
    // not look at it for other kinds.
    uint16_t nLinkedForce;
    int32_t  nTargetSide;
    int32_t  nX;
    int32_t  nY;
    AiForceOrder orders[AI_ORDERS];
};
static_assert(sizeof(AiTaskForce) == 2662);

// Position in blocks of 4 by 4 cells, so bx 3 begins at cell x 12.
struct AiSite {
    uint16_t bx, by;
    uint16_t owner;    // 0 free, the side's mine slot, 0xFFFF blocked
    // Both are 0xFFFF when the site is first listed.
    uint16_t planX, planY;
};
static_assert(sizeof(AiSite) == 10);

// Both objects are named by a word and a slot, since a slot number alone repeats from one side to
// another.
struct AiAttacker {
    int32_t victimSlot;
    int32_t victimWord;
    int32_t victimForce;
    int32_t attackerSlot;
    int32_t attackerWord;
};
static_assert(sizeof(AiAttacker) == 20);

// Mask nKind with 0x0F before comparing it. Kind 3 is a repair and kind 4 an upgrade, both with
// the building's slot in nObject; a started repair, for example, reads 0x83. Kinds above 4 and
// types from 100 up fail the load check.
struct AiBuildRequest {
    uint8_t  nKind;    // low 4 bits the kind; 0x80 started, 0x40 done, 0x20 at once
    uint8_t  nType;
    uint16_t nX;
    uint16_t nY;
    uint16_t amount[4];
    int32_t  nObject;
};
static_assert(sizeof(AiBuildRequest) == 18);

struct AiSideEstimate {
    int32_t nUnits1, nPower1, nUnits2, nPower2, nUnits3, nPower3, nUnits4, nPower4;
    int32_t nPower;
    int32_t nBuildings;
    int32_t nMines;
    int32_t nTowers;
    uint8_t flags;     // 1 a unit with an air weapon, 2 a tower with one
    // Fills the 4 bytes begun by flags, which puts nStockWorth at 52.
    uint8_t reserved49[3];
    int32_t nStockWorth;
    int32_t nOutputWorth;
};
static_assert(sizeof(AiSideEstimate) == 60);

// Saved as one raw block per side. Adding, moving or resizing a field breaks the asserts below and
// makes existing state files unreadable as this struct.
struct AiPlayer {
    int32_t  nPlaced;
    int32_t  nStrategy;
    // 1 for a side the computer plays, 0 for an observer record or an absent side. Only active
    // records must have the five standing task forces.
    int32_t  nActive;
    int32_t  nEnterPending;
    int32_t  nEnterUnits;
    int32_t  nBaseX;
    int32_t  nBaseY;
    int32_t  nAttackOrders;
    int32_t  nSpreadCount;
    int32_t  nGridDirty;
    int32_t  nThreatDirty;
    // Indexed x * 256 + y, also on smaller maps. Set-up writes 8 for impassable cells and adds
    // 0x80 where a deposit block lies.
    uint8_t  grid[65536];
    float    fTimePlay;
    float    fTimeStrategy;
    float    fTimeTactic;
    float    fTimeMove;
    int32_t  nBaseRadius;
    int32_t  reserved65600;
    int32_t  budget[4];
    // Resources 1 to 4 at their own index and their sum at index 0, as AiMineReview leaves them.
    int32_t  mineOutput[5];
    int32_t  reserved65640[3];
    // Shifted by one against mineOutput: AiMineStep reads resource r at index r - 1. Set-up starts
    // the entries at 1.
    int32_t  spentTotal[8];
    // Row number from 0 to 31, matching the 32 rows of the two rings.
    int32_t  nRingIndex;
    int32_t  incomeRing[32][4];
    int32_t  spendRing[32][4];
    int32_t  nSpendSum;
    int32_t  nIncomeSum;
    double   dSpendRatio;
    // Share of the wanted staff that can be supplied, from 0.0 to 1.0, set by AiAssignWorkers.
    double   dWorkerRatio;
    int32_t  nAlien;
    // Entries before this index have been taken; 32 is valid and means that a full list is used
    // up.
    int32_t  nOpeningNext;
    int32_t  nOpeningCount;    // bit 31: a prepared layout was loaded
    int32_t  openingTypes[32];
    // Extra units still to be queued; AiUnitProductionStep counts it down to 0.
    int32_t  nUnitAllowance;
    int32_t  nReserveAllowance;
    int32_t  nPromoBalance;
    float    fLastAttackTime;
    int32_t  nAttackIndex;
    int32_t  nTaskForceSerial;
    int32_t  nTaskForces;
    AiTaskForce taskForce[AI_FORCES];
    int32_t  nAttackers;
    AiAttacker attackers[AI_ATTACKERS];
    int32_t  nBuildQueue;
    AiBuildRequest buildQueue[AI_REQUESTS];
    // By building type: 0 not available, 1 available, 2 available but retired. AiEconomyStep
    // rebuilds it from the research state, so a value written elsewhere lasts only until that
    // step.
    uint8_t  buildingTypeState[100];
    uint8_t  unitTypeState[100];
    int32_t  nSites;
    AiSite   sites[AI_SITES];
    int32_t  nStage;
    int32_t  nPosture;
    int32_t  nStageGoal;
    int32_t  attacksBy[8];
    int32_t  alarmBy[8];
    // 1 for an ally and for the side itself, -1 for an enemy, 0 for neither.
    int32_t  relation[8];
    int32_t  unitTypeQueued[100];
    // By unit kind. Production picks the producible kind with the lowest number here, which keeps
    // the kinds in balance.
    int32_t  unitKindQueued[12];
    // Has its own numbering, not typeClass: 1 to 4 stand for keys 32, 33, 35 and 34, 5 to 8 for
    // typeIds 13 to 16, and 10 is the count held against the mine limits.
    int32_t  classCount[12];
    AiSideEstimate sideEstimate[8];
    // Indexed by the row order of AiResolveTypeIds; -1 where the building table has no match, so
    // test an entry before using it as an index.
    int32_t  typeIds[AI_TYPE_IDS];
};
#pragma pack(pop)
static_assert(sizeof(AiPlayer) == AI_PLAYER_SIZE);
// Turns a moved field into a compile error that names the field.
#define AI_AT(f, pos) static_assert(offsetof(AiPlayer, f) == pos, #f)
// The eleven 4-byte fields in front put grid at 44, and its 65536 bytes put fTimePlay at 65580.
AI_AT(nPlaced, 0); AI_AT(nStrategy, 4); AI_AT(nActive, 8); AI_AT(nEnterPending, 12);
AI_AT(nEnterUnits, 16); AI_AT(nBaseX, 20); AI_AT(nBaseY, 24); AI_AT(nAttackOrders, 28);
AI_AT(nSpreadCount, 32); AI_AT(nGridDirty, 36); AI_AT(nThreatDirty, 40); AI_AT(grid, 44);
AI_AT(fTimePlay, 65580); AI_AT(fTimeStrategy, 65584); AI_AT(fTimeTactic, 65588);
AI_AT(fTimeMove, 65592); AI_AT(nBaseRadius, 65596); AI_AT(reserved65600, 65600);
AI_AT(budget, 65604); AI_AT(mineOutput, 65620); AI_AT(reserved65640, 65640);
AI_AT(spentTotal, 65652); AI_AT(nRingIndex, 65684); AI_AT(incomeRing, 65688);
AI_AT(spendRing, 66200); AI_AT(nSpendSum, 66712); AI_AT(nIncomeSum, 66716);
AI_AT(dSpendRatio, 66720); AI_AT(dWorkerRatio, 66728); AI_AT(nAlien, 66736);
AI_AT(nOpeningNext, 66740); AI_AT(nOpeningCount, 66744); AI_AT(openingTypes, 66748);
AI_AT(nUnitAllowance, 66876); AI_AT(nReserveAllowance, 66880); AI_AT(nPromoBalance, 66884);
AI_AT(fLastAttackTime, 66888); AI_AT(nAttackIndex, 66892); AI_AT(nTaskForceSerial, 66896);
AI_AT(nTaskForces, 66900); AI_AT(taskForce, 66904); AI_AT(nAttackers, 152088);
AI_AT(attackers, 152092); AI_AT(nBuildQueue, 153372); AI_AT(buildQueue, 153376);
AI_AT(buildingTypeState, 154528); AI_AT(unitTypeState, 154628); AI_AT(nSites, 154728);
AI_AT(sites, 154732); AI_AT(nStage, 164972); AI_AT(nPosture, 164976); AI_AT(nStageGoal, 164980);
AI_AT(attacksBy, 164984); AI_AT(alarmBy, 165016); AI_AT(relation, 165048);
AI_AT(unitTypeQueued, 165080); AI_AT(unitKindQueued, 165480); AI_AT(classCount, 165528);
AI_AT(sideEstimate, 165576); AI_AT(typeIds, 166056);
#undef AI_AT
// The nested structs need their own checks, because two swapped fields of equal size would leave
// the record's size and offsets unchanged.
static_assert(offsetof(AiTaskForce, nTactic) == 14 && offsetof(AiTaskForce, nOrders) == 18 &&
              offsetof(AiTaskForce, nLinkedForce) == 24 && offsetof(AiTaskForce, nTargetSide) == 26 &&
              offsetof(AiTaskForce, nY) == 34 && offsetof(AiTaskForce, orders) == 38);
static_assert(offsetof(AiForceOrder, range) == 7 && offsetof(AiForceOrder, x1) == 9 &&
              offsetof(AiForceOrder, y2) == 21 && offsetof(AiForceOrder, dTimeQueued) == 25 &&
              offsetof(AiForceOrder, dTimeStarted) == 33);
static_assert(offsetof(AiBuildRequest, amount) == 6 && offsetof(AiBuildRequest, nObject) == 14);
static_assert(offsetof(AiSideEstimate, nPower) == 32 && offsetof(AiSideEstimate, flags) == 48 &&
              offsetof(AiSideEstimate, nStockWorth) == 52);

extern int32_t  gAiEnabled;
// Highest side set up plus one; sides below it may still be absent or observers.
extern int32_t  gAiPlayerCount;
extern AiPlayer gAiPlayers[AI_SIDES];
extern const int32_t gAiResourceWorth[5];   // by resource 1..4

// ---- Set-up and records ----
void AiInitMap();
void AiInitPlayer(int side, int alienFlag, int baseX, int baseY);
// For a side that joins a running battle. Returns 0 for a bad side, otherwise the result of
// AiSpawnStartUnits.
int  AiInitPlayerEx(int side, int alienFlag, int baseX, int baseY, int startUnits);
void AiInitObserver(int side, int alienFlag);
void AiShutdown();
int  AiSaveState(FILE* f);                 // 0 on success
int  AiLoadState(FILE* f);                 // 1 when the blocks were read and passed the check
// Reads the record's nAlien to choose the class column, so set that first.
void AiResolveTypeIds(int side);
// Returns the lowest matching type, or -1.
int  AiFindBuildingType(int key, int typeClass);
void AiSortSites(int side);
void AiOpeningAdd(int side, int type);
// The records as loaded (live tables): 1 when every count, code and chain is sound. why gets
// the first fault.
int  AiTablesCheck(const char** why = nullptr);
// The same on a raw block pair (count, then 8 records) before it is taken over.
int  AiCheckBlocks(const void* count4, const void* players, const char** why);
void AiLoadBaseLayout(int side, const char* name);

// ---- Shared tables, grids and geometry ----
extern int32_t gMapMaskX, gMapMaskY;
// Cells around a point in order of distance: the first gAiCircleReach[r] pairs lie within r.
extern int8_t  gAiCircle[AI_CIRCLE_MAX][2];
extern int32_t gAiCircleCount;
// Entry r is an end index into gAiCircle: looping from 0 up to gAiCircleReach[15] visits the cells
// within radius 15, nearest first.
extern int32_t gAiCircleReach[AI_CIRCLE_RADIUS + 1];
extern uint8_t gAiFootprint[100][8][8];
extern int32_t gAiFootprintShift[100];
extern uint8_t gAiReachGrid[256 * 256];
void     AiBuildCircleTable();
int      AiCompareByDistance(const void* a, const void* b);
// Marks the grid cells (engine/fast.h layout) of the circle table within radius r 0..127;
// nothing before the table is built.
void     GridMarkCircle(uint8_t* grid, int A, int B, int a0, int b0, int r);
// The result is squared, so compare it with squared limits: a distance of 4 cells is 16.
uint32_t TorusDistSq(int x1, int y1, int x2, int y2);
void     TorusMidpoint(int x1, int y1, int x2, int y2, int* outX, int* outY);
void     AiBuildFootprints();
void     AiRebuildInfluence(int side);
void     AiRebuildThreats(int side);
void     AiStampBuilding(int side, int type, int x, int y);
void     AiUnstampBuilding(int side, int type, int x, int y);
int      AiAreaReachable(int side, int x, int y, int ex, int ey);
// Flags are indexed by building slot and cover slots below 100. Slot 0 holds no building, so
// passing 0 excludes none.
void     AiMarkConnected(int side, int excludedSlot, uint8_t flags[100]);

// ---- Evaluations ----
int  AiObjectFirepower(int side, int unit, int targetWord, int targetSlot);
int  AiUnitGroundPower(int side, int unit);
int  AiTypeGroundPower(int side, int unitType);
int  AiUnitPower(int side, int unit);
int  AiUnitHasAirWeapon(int word, int unit);
int  AiUnitHasGroundWeapon(int word, int unit);
int  AiObjectHasGroundWeapon(int word, int slot);
int  AiObjectHasAirWeapon(int word, int slot);
int  AiTowerHasAirWeapon(int side, int building);
int  AiCanHit(int word, int slot, int targetWord);
int  AiUnitMaxRange(int word, int unit);
int  AiTowerRange(int side, int building);
int  AiUnitSightRadius(int word, int unit);
int  AiUnitIsAirborne(int word, int slot);
int  AiUnitInGroup1(int word, int slot);
int  AiUnitInGroup2(int word, int slot);
int  AiUnitInGroup3(int word, int slot);
int  AiUnitInGroup4(int word, int slot);
int  AiObjectAlive(int word, int slot);
int  AiBuildingAlive(int side, int slot);
int  AiUnitIdle(int side, int unit);
int  AiUnitBusy(int side, int unit);
int  AiUnitDocking(int side, int unit);
int  AiUnitAtDock(int side, int unit);
int  AiUnitTargetGone(int side, int unit);
int  AiUnitAttackCounted(int side, int unit);
int  AiUnitTaskForce(int side, int unit);
int  AiCountByKey(int side, int key);
int  AiCountByClass(int side, int typeClass);
int  AiCountByType(int side, int type);
int  AiQueuedClass(int side, int typeClass);
int  AiQueuedType(int side, int type);
int  AiHasAirSupport(int side, int force);
int64_t AiBaseExtent(int side, int x, int y);     // -1 without a base building
int  AiFindBaseBuilding(int side, int* x, int* y);
int  AiCanProduceKind6(int side);
int  AiCanProduceGroup4(int side);
void AiBuildSideEstimate(int side, AiSideEstimate* e);
int  AiForceFastest(int side, int force);
int  AiForceStrongest(int side, int force);
int  AiForceAreaClear(int side, int force, int kindMask);
int  AiRandom(int n);
uint32_t AiObjectDistSq(int wordA, int slotA, int wordB, int slotB);
struct AiTarget { int32_t word, slot, dist; };
// One list for the whole program, not one per side.
extern AiTarget gAiTargets[AI_TARGETS];
extern int32_t  gAiTargetCount;
void AiAddTarget(int word, int slot);
void AiSortTargets(int word, int slot);
void AiTargetsTowersFirst();
int  AiUnitGroup(int word, int slot);   // 1..4 in the order 1, 2, 3, 4; 0 none

// ---- Task forces and unit orders ----
extern uint16_t gAiMoveList[AI_MOVE_LIST];
extern int32_t  gAiMoveCount;
// Returns the new force's index, or a negative value, which callers must test before indexing
// taskForce.
int  AiTaskForceNew(int side);
void AiTaskForceDelete(int side, int force);
void AiTaskForceAddMember(int side, int force, int unit);
void AiTaskForceRemoveMember(int side, int force, int unit);
int  AiTaskForceHasMember(int side, int force, int unit);
void AiTaskForceMoveMember(int side, int from, int to, int unit);
void AiTaskForcePushOrder(int side, int force, int order, int tac, int x1, int y1, int x2, int y2, int range);
void AiTaskForceInsertOrder(int side, int force, int order, int tac, int x1, int y1, int x2, int y2, int range);
void AiTaskForcePopOrder(int side, int force);
void AiTaskForceCentre(int side, int force, int* x, int* y);
int  AiForceAllIdle(int side, int force);
int  AiForceAnyAtDock(int side, int force);
void AiUnitMoveTo(int word, int unit, int x, int y);
void AiMoveListTo(int side, int x, int y);
void AiMoveListSpread(int side, int x, int y);
void AiForceGather(int side, int force);
void AiSpreadGuards(int side, int force);
void AiOrderAttack(int word, int unit, int targetWord, int targetSlot);
void AiOrderAttackReturn(int word, int unit, int targetWord, int targetSlot);
void AiUnitEnterDock(int side, int force, int unit, int dock);
void AiUnitToDock(int word, int unit);
void AiUnitLeaveDock(int word, int unit, int x, int y);
int  AiMakeWay(int side, int unit);

// ---- The scheduler and the steps ----
void AiUpdate(double stepTime);
void AiStrategyStep(int side);
void AiTacticStep(int side);
void AiMoveStep(int side);
void AiObserveStep(int side);
// Receives no unit count; AiInitPlayerEx puts it in nEnterUnits before calling.
int  AiSpawnStartUnits(int side);
void AiQueueCancelFor(int side, int buildingSlot);
int  AiPickRallyCell(int side, int* x, int* y);
// Steps run since the last AiInitMap, per side and kind (0 strategy, 1 tactic, 2 move,
// 3 observe): bookkeeping for tests and the developer, not part of the records.
extern int32_t gAiStepCounts[AI_SIDES][4];

// ---- Hooks ----
void AiNoteTargetFirepower(int word, int unitSlot, int mode);
void AiNoteUnitState(int word, int unitSlot, int code);
void AiNoteBuildingEvent(int side, int buildingSlot, int buildingType, int cellX, int cellY, int mode);
void AiNoteAttack(int victimSlot, uint16_t victimOwner, int attackerSlot, uint16_t attackerOwner,
                  int destroyed);
void AiReassignUnit(int word, int unitSlot, int dock, int flag);
void AiNoteUnitLost(uint16_t owner, int slot, int flag);
void AiNoteResearch(int side, int node);
void AiNoteUnitCreated(int word, int unitType, int unitSlot, int event);
void AiNoteIncome(int side, int kind, double amount);
void AiUnitStepAside(int side, int unitSlot);
void AiNoteConstruction(int side, int buildingSlot, int event);
int  AiSetRelation(int side, int otherSide, int value);   // returns the old value
void AiDebugDrawUnit(int a, int b, int c, int d);
void AiAddAttacker(int side, int victimWord, int victimSlot, int attackerWord, int attackerSlot);
void AiRemoveAttacker(int side, int attackerWord, int attackerSlot);
