// Docking: buildings that hold units inside own a dock record with the list of units inside,
// the space they take and the entry and exit cells. Units are produced into a dock, leave it
// onto the exit cell, come back through it, queue when the door is busy; flying units land and
// take off along the building type's dock paths.
#pragma once
#include <cstdint>

enum { DOCK_RECORDS = 25, DOCK_UNITS = 50, DOCK_HOUSING_MAX = 50 };

#pragma pack(push, 1)
struct DockSlot {
    int32_t building;        // owning building slot, 0 free. Record 0 of a side: records in use
    int32_t unitCount;
    int32_t units[DOCK_UNITS];
    int32_t housing;         // squad size per squad unit, 1 per other unit
    int32_t reservedUnit;    // the unit passing the door, 0 none
    int32_t waitingCount;
    int32_t entryX, entryY;  // inside: a docked unit's cell
    int32_t exitX, exitY;    // the door outside
    uint8_t reserved[8];
};
static_assert(sizeof(DockSlot) == 244);
#pragma pack(pop)

extern DockSlot gDockSlots[8][DOCK_RECORDS];

bool DockClassOf(int buildingClass);
// Opens a dock record for a new building of a dock class (the building's subSlot names it).
int  DockSlotOpen(int side, int building);
// The building was removed from the map: its record is freed.
void DockSlotClose(int side, int building);

void DockSlotAddUnit(int side, int unit, int dock);
void DockSlotRemoveUnit(int side, int unit, int dock);
void DockUnitEnter(int side, int unit, int dock);
void DockUnitExit(int side, int unit, int dock);
int  DockMayExit(int side, int unit, int dock);
int  DockMayEnter(int side, int unit, int dock);
int  DockMayLand(int side, int unit, int dock);
int  DockExitCellFree(int side, int dock);
void DockExitBlocked(int side, int dock);
void DockExitCellFor(int side, int unit, int* x, int* y, int dock);
void DockFlyOutStart(int side, int unit, int dock, int pathSlot);
void DockAirLeave(int side, int unit);
void DockLandStart(int side, int unit, int dock, int pathSlot);
int  UnitDockUsable();
void DockClearReservation(int side, int unit);
void DockRecycleUnits(int side, int building);
void UnitRecycleValue(int side, int unit);
// Re-links the dock's units and drops dead ones (the five-second level step, order 230).
void DockSlotRelinkUnits(int side, int dock);
// Housing recomputed from the list: each unit's current squad size, or 1.
int  DockHousingCount(int side, int dock);

// The dock operations of the unit issuers that act at once, and the enter-dock command.
void DockUnitLeave(int side, int unit);
void DockReleaseAll(int side, int building);
void DockAdmitWaiting(int side, int building);
int  UnitCmdEnterDock(int side, int unit, int dock);
int  UnitCmdEnterDockDirect(int side, int unit, int dock);
int  UnitCmdEnterDockUngrouped(int side, int unit, int dock);

// Check of a dock table as read from a file against the building and unit tables read with it.
struct Building;
struct Unit;
int  DockTableCheck(const DockSlot (*docks)[DOCK_RECORDS], const Building (*buildings)[100], const Unit (*units)[100],
                    const char** why);
// Dock refusals counted (a dock order for a building without a dock, an entry that failed).
extern int32_t gDockRefused;
