/*
 * Cross-checks state that is kept in more than one place: map cells against the records they name,
 * then each side's records against its headers and limits, then the projectiles and effects.
 * Sides, slots and path numbers taken from the tables are range-checked before they index
 * anything, so a damaged number ends in a fault text. The first mismatch returns at once, and
 * later checks may rely on the earlier ones having passed.
 */
#include "tests/support/world_check.h"

#include <cstdio>
#include <cstring>

#include "defs/units.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/map.h"
#include "world/pathstore.h"

// The formats take ints only. One with two numbers leaves c at 0, which snprintf ignores, and a
// text over 159 characters is cut.
static std::string Fault(const char* fmt, int a, int b, int c = 0) {
    char buf[160];
    snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// A unit that still stands on the map: not freed, not fading, not inside a building.
static bool OnMap(const Unit& u) { return u.type != 0 && u.state != 4 && !(u.state >= 31 && u.state <= 43); }

std::string WorldCheck() {
    for (int x = 0; x < gMapWidth; x++)
        for (int y = 0; y < gMapHeight; y++) {
            const MapCell& c = MapCellAt(x, y);
            // The low four bits can give 0..15, so 8..15 must be refused before they index the
            // eight sides.
            int side = c.occupantKind & 0x0F;
            if (c.occupant && (c.occupantKind & OCCUPANT_UNIT)) {
                if (side >= 8 || !SlotValid(c.occupant)) return Fault("cell %d,%d: unit occupant out of range", x, y);
                const Unit& u = gUnits[side][c.occupant];
                // The link must agree both ways: a unit that moved on but is still listed in its
                // old cell is caught here.
                if (!OnMap(u) || u.cellX != x || u.cellY != y)
                    return Fault("cell %d,%d: occupant unit %d is not there", x, y, c.occupant);
            } else if (c.occupant && (c.occupantKind & OCCUPANT_BUILDING)) {
                if (side >= 8 || !SlotValid(c.occupant) || gBuildings[side][c.occupant].type == 0)
                    return Fault("cell %d,%d: occupant building %d is not live", x, y, c.occupant);
            }
            uint16_t id = c.unitHead;
            for (int n = 0; id; n++) {
                // A chain looping among units of this same cell would pass every other test, so
                // the count is what ends it.
                if (n > 800) return Fault("cell %d,%d: unit chain without end", x, y);
                int s = ObjectIdSide(id), l = ObjectIdSlot(id);
                if (s >= 8 || !SlotValid(l)) return Fault("cell %d,%d: chain link %d out of range", x, y, id);
                const Unit& u = gUnits[s][l];
                if (!OnMap(u) || u.cellX != x || u.cellY != y)
                    return Fault("cell %d,%d: chained unit %d is not there", x, y, id);
                id = u.link;
            }
        }
    for (int s = 0; s < 8; s++) {
        int units = 0, buildings = 0, live = 0;
        int used[4] = {};
        for (int l = 1; l < SIDE_SLOTS; l++) {
            const Unit& u = gUnits[s][l];
            if (u.type == 0) continue;
            // Counts every record in use, while live takes only those with hit points: five
            // records, one at 0, give units 5 and live 4.
            units++;
            if (u.type >= MAX_UNIT_TYPES) return Fault("unit %d/%d: type out of range", s, l);
            if (u.path != UNIT_PATH_NONE && (u.path >= PATH_SLOTS || !gPathSlotUsed[s][u.path]))
                return Fault("unit %d/%d: path slot %d not in use", s, l, u.path);
            if (u.hitPoints > 0.0) {
                live++;
                int cat = UnitCategory(u.type);
                // Category 1 is counted by squad size, the others by one: a squad of 4 adds 4. A
                // negative category is not counted.
                if (cat >= 0) used[cat] += cat == 1 ? gUnitTypes[u.type].squadSize : 1;
            }
            // Owner 0 means no target. Units without hit points may keep stale links, so they are
            // skipped.
            if (u.targetOwner && u.hitPoints > 0.0) {
                int ts = u.targetOwner & 0x0F;
                if (ts >= 8 || !SlotValid(u.targetSlot)) return Fault("unit %d/%d: target link out of range", s, l);
            }
            if (u.followOwner && u.hitPoints > 0.0) {
                int fs = u.followOwner & 0x0F;
                if (fs >= 8 || !SlotValid(u.followSlot)) return Fault("unit %d/%d: followed link out of range", s, l);
            }
        }
        for (int l = 1; l < SIDE_SLOTS; l++) if (gBuildings[s][l].type) buildings++;
        // Compared as doubles, so a fractional header value such as 4.5 against 4 records would
        // not be rounded into a match.
        if (double(UnitHeaderLive(s)) != double(live))
            return Fault("side %d: unit header lives %d, records %d", s, int(UnitHeaderLive(s)), live);
        if (UnitHeaderSlots(s) != units) return Fault("side %d: unit header counts %d, records %d", s, UnitHeaderSlots(s), units);
        if (BuildingHeaderSlots(s) != buildings)
            return Fault("side %d: building header counts %d, records %d", s, BuildingHeaderSlots(s), buildings);
        for (int k = 0; k < 4; k++)
            if (gPlayerLimits[s].used[k] != used[k])
                return Fault("side %d: category used %d, recount %d", s, gPlayerLimits[s].used[k], used[k]);
        int towers = 0;
        for (int i = 1; i < TOWER_SLOTS; i++) {
            const TowerWeaponSlot& t = gTowerSlots[s][i];
            if (!t.building) continue;
            towers++;
            if (!SlotValid(t.building) || gBuildings[s][t.building].type == 0)
                return Fault("side %d: tower record %d names no building", s, i);
        }
        uint16_t th;
        // Slot 0 is no tower: the two bytes at its building field hold the record count, which is
        // why the loop above starts at 1.
        memcpy(&th, &gTowerSlots[s][0].building, sizeof th);
        if (th != towers) return Fault("side %d: tower header %d, records %d", s, th, towers);
    }
    const char* why = nullptr;
    // A check that reports a fault must also set why, since a std::string cannot be built from
    // null.
    if (ProjectilesCheck(gProjectiles, PROJECTILES, &why)) return why;
    if (EffectsCheck(gMapEffects, MAP_EFFECTS, &why)) return why;
    return "";
}
