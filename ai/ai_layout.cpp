// Prepared base layouts. A side lays out one layout per battle: a base rebuilt after its loss
// lays out nothing (the record's layout word stays 1).
#include "ai/ai.h"
#include "ai/ai_layout.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"
#include <cstdio>

// Turns a layout resource into build requests and ready units for one computer side.
// AiLoadBaseLayout drives it: it loads the bytes, has AiParseBaseLayout check them and fill one
// shared static layout, asks AiLayoutFitsBase whether the layout belongs to this start, and then
// calls AiApplyBaseLayout. Only that last step changes the side, and it sets the mark that makes
// later loads return at once. A refusal at an earlier step leaves the side's opening list as it
// was.
static bool BuildingOk(int t, int race) {
    int limit = gBuildingTypeCount > 0 ? gBuildingTypeCount : MAX_BUILDING_TYPES;
    if (t < 1 || t >= limit || t >= MAX_BUILDING_TYPES) return false;
    int c = gBuildingTypes[t].typeClass;
    if (gBuildingTypeCount > 0 && c == 0) return false;
    // With definitions loaded, race 2 takes classes 1 to 19 and race 1 takes 21 to 39, so class 20
    // fits neither.
    if (race == 2 && gBuildingTypeCount > 0) return c >= 1 && c <= 19;
    if (race == 1 && gBuildingTypeCount > 0) return c >= 21 && c <= 39;
    return true;
}
static bool UnitOk(int t) {
    int limit = gUnitTypeCount > 0 ? gUnitTypeCount : MAX_UNIT_TYPES;
    return t >= 1 && t < limit && t < MAX_UNIT_TYPES;
}
static bool CellOk(int x, int y) {
    return (gMapWidth <= 0 || x < gMapWidth) && (gMapHeight <= 0 || y < gMapHeight);
}

// The data is a count n, n entries of 4 bytes, a count m and m entries, so 3 buildings and 2 units
// need exactly 8 + 12 + 8 = 28 bytes. Both counts are checked before an entry is read.
int AiParseBaseLayout(const void* data, size_t size, int race, AiBaseLayout* out, const char** why) {
    out->nBuildings = out->nUnits = out->skipped = 0;
    const char* w = nullptr;
    if (!why) why = &w;
    ByteReader r = RdOpen(data, size);
    int32_t n = RdI32(&r);
    // RdOk comes first so that size - 4 is not relied on when the data is too short to hold the
    // count.
    if (!RdOk(&r) || n < 0 || size_t(n) > (size - 4) / 4 || size < 8 + 4 * size_t(n)) {
        *why = "building count does not fit the file";
        return 0;
    }
    RdSeek(&r, 4 + 4 * size_t(n));
    int32_t m = RdI32(&r);
    if (!RdOk(&r) || m < 0 || size != 8 + 4 * size_t(n) + 4 * size_t(m)) {
        *why = "unit count does not fit the file";
        return 0;
    }
    if (n > AI_LAYOUT_MAX || m > AI_LAYOUT_MAX) { *why = "more entries than a layout holds"; return 0; }
    RdSeek(&r, 4);
    for (int i = 0; i < n; i++) {
        // Braces evaluate left to right, so the reads take type, x and y in stored order.
        AiLayoutEntry e{RdU16(&r), RdU8(&r), RdU8(&r)};
        if (BuildingOk(e.type, race) && CellOk(e.x, e.y)) out->buildings[out->nBuildings++] = e;
        else out->skipped++;
    }
    RdSkip(&r, 4);
    for (int i = 0; i < m; i++) {
        AiLayoutEntry e{RdU16(&r), RdU8(&r), RdU8(&r)};
        if (UnitOk(e.type) && CellOk(e.x, e.y)) out->units[out->nUnits++] = e;
        else out->skipped++;
    }
    if (!RdOk(&r)) { *why = r.error; return 0; }
    return 1;
}

void AiApplyBaseLayout(int s, const AiBaseLayout* l) {
    if (s < 0 || s >= AI_SIDES || !l) return;
    AiPlayer& p = gAiPlayers[s];
    for (int i = 0; i < l->nBuildings; i++) {
        int t = l->buildings[i].type, x = l->buildings[i].x, y = l->buildings[i].y;
        if (t == p.typeIds[0]) continue;                  // the base already stands
        // The top bit is a flag kept apart from the count: it is masked off here and put back when
        // the count drops.
        int count = p.nOpeningCount & 0x7FFFFFFF;
        if (count > 32) count = 32;
        // Each layout building takes at most one matching entry off the opening list, so it is not
        // ordered from both: 5, 7, 5 becomes 7, 5 after one building of type 5.
        for (int k = 0; k < count; k++)
            if (p.openingTypes[k] == t) {
                for (int j = k; j + 1 < count; j++) p.openingTypes[j] = p.openingTypes[j + 1];
                p.openingTypes[count - 1] = 0;
                p.nOpeningCount = (p.nOpeningCount & int32_t(0x80000000u)) | (count - 1);
                break;
            }
        if (AiQueueAdd(s, t, x, y) == 0) p.buildQueue[p.nBuildQueue - 1].nKind |= 0x20;
        if (t > 0 && (t == p.typeIds[6] || t == p.typeIds[7])) {
            int best = -1;
            uint32_t bestD = 0;
            // The nearest site with owner 0 takes the building's cell as its plan. Sites count in
            // blocks of 4 cells, so bx 10 is cell 40.
            for (int k = 0; k < p.nSites && k < AI_SITES; k++) {
                if (p.sites[k].owner != 0) continue;
                uint32_t d = TorusDistSq(p.sites[k].bx * 4, p.sites[k].by * 4, x, y);
                if (best < 0 || d < bestD) { best = k; bestD = d; }
            }
            if (best >= 0) { p.sites[best].planX = uint16_t(x); p.sites[best].planY = uint16_t(y); }
        }
    }
    p.nOpeningNext = 0;
    p.nOpeningCount |= int32_t(0x80000000u);
    for (int i = 0; i < l->nUnits; i++) PlayerCmdCreateUnitDirect(l->units[i].x, l->units[i].y, l->units[i].type, s);
    p.reserved65600 = 1;
}

int AiLayoutFitsBase(int s, const AiBaseLayout* l) {
    if (s < 0 || s >= AI_SIDES || s >= SIDES || !l) return 0;
    const int base = gAiPlayers[s].typeIds[0];
    int named = 0;
    for (int i = 0; i < l->nBuildings; i++) {
        if (l->buildings[i].type != base) continue;
        named = 1;
        // One standing base near enough is enough. The limit of 18 is a squared distance: 3 by 3
        // cells apart gives 18 and fits, 4 by 2 gives 20 and does not.
        for (int slot = 1; slot < SIDE_SLOTS; slot++) {
            const Building& b = gBuildings[s][slot];
            if (b.type != base || b.hitPoints <= 0) continue;
            // The layout keeps the start cell, the building its corner: a base's size apart.
            if (TorusDistSq(b.cellX, b.cellY, l->buildings[i].x, l->buildings[i].y) <= 2 * 3 * 3) return 1;
        }
    }
    return !named && l->skipped == 0;   // a base left out as off this map: not this map's
}

void AiLoadBaseLayout(int s, const char* name) {
    if (s < 0 || s >= AI_SIDES || s >= SIDES || !name) return;
    if (gAiPlayers[s].reserved65600 == 1) return;
    if (ResSize(name) == 0) return;                       // no layout: the opening list builds
    uint32_t size = 0;
    void* data = ResLoad(name, &size);
    if (!data) return;
    // Static keeps over 8 KB of entries off the stack; the parser resets the counts, so nothing
    // carries over from another side.
    static AiBaseLayout layout;
    const char* why = nullptr;
    int ok = AiParseBaseLayout(data, size, gPlayers[s].race, &layout, &why);
    MemFree(data);
    if (!ok) {
        fprintf(stderr, "%s: base layout refused: %s\n", name, why ? why : "damaged");
        return;
    }
    if (!AiLayoutFitsBase(s, &layout)) return;          // another map's: the opening list builds
    if (layout.skipped)
        fprintf(stderr, "%s: %d base layout entries with a bad type or cell skipped\n", name, int(layout.skipped));
    AiApplyBaseLayout(s, &layout);
}
