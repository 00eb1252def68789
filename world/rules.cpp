#include "world/rules.h"

#include "defs/units.h"
#include "objects/tables.h"
#include "world/grouproute.h"
#include "world/map.h"
#include "world/pathstore.h"

int PathSlotTake(int side, int unit)
{
    int slot = PathSlotFind(side);
    if (slot < 0) return -1;
    PathSlotAssign(side, unit, slot);
    return slot;
}

int UnitStepResolveBlock(int x1, int y1, int x2, int y2)
{
    int n = MapIndex(x2 & 0xFF, y2 & 0xFF);
    const MapCell& c = gMapCells[n];
    if (gPassability[n] != 0 && c.occupant == 0) return 0;
    if (!(c.occupantKind & OCCUPANT_UNIT)) return 1;
    int bs = c.occupantKind & 0x0F;
    if (bs >= SIDES || !SlotValid(c.occupant)) return 1;
    const Unit& b = gUnits[bs][c.occupant];
    if (b.type == 0 || b.type >= MAX_UNIT_TYPES) return 1;
    const UnitType& bt = gUnitTypes[b.type];
    if (b.state == bt.moveCodeB || b.state == 12) return 0;
    if (b.state == bt.moveCodeA) {
        if (b.path >= PATH_SLOTS || b.pathPos < 0 || b.pathPos >= PATH_ENTRIES) return 0;
        int dx, dy;
        DirectionToDelta(gPathStore[bs][b.path].entries[b.pathPos].code, &dx, &dy);
        if (((b.cellX + dx) & gCellMaskX) != (x1 & gCellMaskX) || ((b.cellY + dy) & gCellMaskY) != (y1 & gCellMaskY)) return 0;
    }
    // Standing in the way, or meeting head-on: the blocker is asked to step aside.
    const MapCell& here = MapCellAt(x1, y1);
    int walker = (here.occupantKind & OCCUPANT_UNIT) && (here.occupantKind & 0x0F) == bs ? here.occupant : 0;
    PathSideStep(bs, c.occupant, walker);
    return 1;
}
