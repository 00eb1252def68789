// A side's economy: stocks, people and workers, the power network, the cost lists with their
// check-and-charge tests and refunds, footprints, and which buildings serve which units.
// The records themselves (gPopulation, gPowerBalance, gStorageLimits, gResourceStocks) are the
// game step's, declared in world/loop.h.
#pragma once
#include <cstdint>

struct DefCost;

// Refusal codes are game text numbers; 0 = done.
enum {
    REFUSE_UNIT_LIMIT   = 6,
    REFUSE_PEOPLE       = 9,
    REFUSE_SQUADS_A     = 10,
    REFUSE_CAT0         = 15,
    REFUSE_CAT1         = 16,
    REFUSE_CAT3         = 17,
    REFUSE_CAT2         = 18,
    REFUSE_RESEARCH     = 19,
    REFUSE_LAB_CLASS    = 20,
    REFUSE_SHORT        = 137,   // + kind when exactly one kind is short
    REFUSE_SQUADS_B     = 175,
    COST_PAIRS          = 7,
};

void PlayerResourceAdd(int side, int kind, int amount);
void PlayerResourceTake(int side, int kind, int amount);
int  ResourceTrimExcess(int side, int kind);
void PopulationAdd(int side, int n);
void PopulationRemove(int side, int n);
void WorkersTake(int side, int n);
int  BuildingUsesPeople(int side, int slot);
int  BuildingAddWorkers(int side, int slot, int n);
int  BuildingRemoveWorkers(int side, int slot, int n);
int  BuildingAssignWorkers(int side, int slot, int n);
int  BuildingReleaseWorkers(int side, int slot, int n);
// The executor's "set workers": trims to the need of `type`, offers half the free people.
void BuildingSetWorkers(int side, int slot, int type);
void PowerRatioUpdate(int side);
void PowerRecompute(int side);
// Steps 2-4 of the recompute alone: no headquarters is picked.
void PowerComputeQuiet(int side);
void PowerSpread(int side, int slot);
void PowerOnPlace(int side, int slot);
void BuildingSetPowered(int side, int slot);
void BuildingClearPowered(int side, int slot);
void BuildingSetStaffed(int side, int slot);
void BuildingClearStaffed(int side, int slot);

// Cost lists: walk to the first kind 0 or after seven pairs.
int  CostCheck(int side, const DefCost* list);        // refusal code or 0, charges nothing
void CostCharge(int side, const DefCost* list);
void CostRefund(int side, const DefCost* list, double factor);

int  CanBuildUnit(int side, int unitType);
int  UnitCategoryFullCode(int unitType);
void UnitProductionRefund(int side, int unitType);
int  CanResearch(int side, int slot, int project);
void ProjectRefund(int side, int project);
int  CanBuildBuilding(int side, int buildingType);
void BuildingBuildRefund(int side, int buildingType);
int  CanRepairBuilding(int side, int slot);
int  BuildingRepairCostTotal(int side, int slot, int kind);
int  CanRepairUnit(int side, int unitSlot);
int  TransitFlightCostOf(int buildingType, int kind);
int  CanLaunchTransit(int32_t side, int32_t building, int32_t destination);
int  TransitRefundFlight(int32_t side, int32_t building, int32_t destination);

// Side 8 skips the visibility test; simulation code always passes 8.
int  FootprintIsFree(int x, int y, int buildingType, int side);
int  FootprintCellIsFree(int cx, int cy, int side);   // one wrapped cell of the test above
void FootprintClear(int x, int y, int buildingType);
void FootprintSet(int x, int y, int buildingType);
int  BuildingServesUnitType(int buildingType, int unitType);
int  BuildingClassServesUnit(int buildingClass, int unitClass);
int  BuildingDockIndex(int side, int slot);
inline bool IsDockedState(int state) { return state >= 31 && state <= 43; }
void CampaignBaseLost(int side);
