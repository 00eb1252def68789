// Buildings at work: the tick and its activity handlers, the animation cycles, production,
// completion and destruction, mines and the panel's queries. The state handlers themselves
// are declared with the others in objects/handlers.h.
#pragma once
#include <cstdint>

enum {
    TRAINING_RECORDS = 8,     // record 0 of each side counts the others
    LAB_RECORDS      = 25,
    MINE_RECORDS     = 32,
    MINE_ENTRIES     = 4,
    TRAINING_QUEUE_MAX = 50,
    BUILDING_HANDLER_GUARD = 10000,
};

#pragma pack(push, 1)
struct TrainingSlot {
    int32_t building;
    uint8_t unitType;
    int32_t queued[100];      // [0] total, [t] of unit type t
};
static_assert(sizeof(TrainingSlot) == 405);

struct LabSlot {
    int32_t building;
    int32_t project;
};
static_assert(sizeof(LabSlot) == 8);

struct MineEntry {
    uint8_t kind;
    int32_t blockX;
    int32_t blockY;
    int32_t amountPerStep;
};
static_assert(sizeof(MineEntry) == 13);

struct MineSlot {
    int32_t   building;
    MineEntry entries[MINE_ENTRIES];
};
static_assert(sizeof(MineSlot) == 56);
#pragma pack(pop)

extern TrainingSlot gTrainingSlots[8][TRAINING_RECORDS];
extern LabSlot      gLabSlots[8][LAB_RECORDS];
extern MineSlot     gMineSlots[8][MINE_RECORDS];
extern int32_t      gBuildingGuardTrips;     // buildings the call guard removed
// Raised by creating a computer side's building; its completion turns it into gAiBuildingDone.
extern int32_t      gBuildingCreatedFlag;

// Clears the sub-slot tables (world reset).
void BuildingTablesClear();
// The record of a building of classes 1/21, 11/31 or 2/22, or null when its subSlot does not
// name one that names it back.
TrainingSlot* BuildingTraining(int side, int slot);
LabSlot*      BuildingLab(int side, int slot);
MineSlot*     BuildingMine(int side, int slot);
// 1 when the buildings, sub-slot records, stocks and people of every side are consistent (the
// check a save or planet file passes before it is taken); 0 refuses the file.
int  BuildingTablesCheck();

// The tick and its helpers.
void BuildingTick();
void BuildingProgressUpdate(int side, int slot);
void BuildingProgressUpdateAll(int side);
void BuildingPanelRefresh(int side, int slot);
void BuildingPanelRefreshList(int side, int slot);
void BuildingCancelActivity(int side, int slot);
void BuildingApplyDamage();
// The "name: text" line, sound and view mark of an event at a building, for its side.
void BuildingLocalMessage(int side, int slot, int text, int sound, int nameText);

// Cycles.
void BuildingCycleStep();
void BuildingCycleStart(int side, int slot, double t);
void LandingCycleStart(int side, int slot, double t);
void PadLandingCycleStart(int side, int slot, double t);
void LaunchCycleStart(int side, int slot, double t);
void PadLaunchCycleStart(int side, int slot, double t);
void BuildingSyncAnimFrame(int side, int slot);

// Completion, destruction and removal.
void BuildingComplete(int side, int slot);
void BuildingNextState(int side, int slot, double t);
void BuildingUpdateDamageFires(int side, int slot);
void BuildingDamageFiresAnimate(int side, int slot);
void BuildingRefundDismantled(int side, int slot);
int  DockHasDamagedUnit(int side, int slot);
void DockRepairUnits(int side, int slot);
void BuildingRemoveFromMap(int side, int slot);
void BuildingFreeSlot(int side, int slot);
int  BuildingTypeOfClassFor(int code, int race);
// The sub-slot record of a new building of the class: its index (1 for classes without a
// table), 0 when it cannot be placed (no free record, or a class never placed), -1 for a dock
// placed without a dock record.
int  BuildingSubSlotFind(int side, int typeClass, int limit);
void BuildingSubSlotInit(int side, int slot, int typeClass, int subSlot);

// Mines and the panel's queries (pure reads).
void   MineFindDeposit(int entry, int side, int slot);
void   MineStep(int side, int slot);
double MineOutputRate(int side, int slot, int kind);
double MineOutputTotal(int side, int kind);
int    MineDepositsAround(int side, int slot, int kind);
int    PlayerDepositsForKind(int side, int kind);
int    BuildingUpgradeAvailable(int side, int slot);
int    CountBuildingsOfClass(int side, int slot);
int    BuildingPowerCritical(int side, int slot);
