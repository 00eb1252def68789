// The planet state file: the world of one planet as packed blocks. A file is read whole into
// staging copies and every table is checked before one byte of the running world changes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/research.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/buildings.h"
#include "objects/panel_lists.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/projectiles.h"
#include "objects/towers.h"
#include "world/block.h"
#include "world/fog.h"
#include "objects/docking.h"
#include "objects/squads.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/issue_unit.h"
#include "world/orders.h"
#include "world/pathstore.h"
#include "world/region.h"
#include "world/save.h"
#include "world/session.h"

// The other tables' own checks, on the live tables: 1 when they are consistent.
int CombatTablesCheck();

// The tables go into the file as raw memory, so their byte sizes are part of the file format. A
// changed struct or array bound stops the build here instead of producing blocks that older files
// do not match.
static_assert(sizeof gAiPlayers == 1329120 && sizeof gSightCounts == 589824 && sizeof gPathStore == 480000);
static_assert(sizeof gTrainingSlots == 25920 && sizeof gMineSlots == 14336 && sizeof gLabSlots == 1600 &&
              sizeof gResearchStates[0] == 900);

enum { REGION_RECORD = REGION_RECORD_SIZE };

// Called during the trial check, while the staged tables stand in for the live ones, with the
// staged selection and focus blocks. A non-zero answer refuses the file, and a null pointer skips
// the test.
int (*gPlanetViewCheck)(const uint8_t* selected, const uint8_t* focus, const char** why);

// Backs block 41. A load copies the file's value in here, so the next save writes that value out
// again.
static int32_t sReserved41 = 15;
// Backs block 14. SavePlanetState fills it from the current tile set just before packing. The tile
// check of a load measures the tile set resource itself and does not use this value.
static int32_t sTileSetBytes;

// Where a block lies in the running world: a table of the simulation, a hook of a layer
// above, or nowhere yet (written zero-filled, read back and dropped).
struct PlanetRow {
    uint32_t size;
    void*    live;
    int      hook;       // SAVE_HOOK_*, -1 none
};

// Entry 0 of the node table serves as the node count here, and a node takes 3 bytes. A count of
// 100 gives 300 bytes; a count of 500 is cut to 299 and gives 897, which still fits the 900 bytes
// of one research state.
static uint32_t ResearchEntryBytes() {
    uint32_t n = gResearchNodes[0].enabled;
    return 3u * (n <= 299 ? n : 299);
}

// Writer, reader, trial check and commit all take their layout from this one table, so they cannot
// disagree on it. The row number is the block's place in the file: moving a row or changing its
// size changes the format. The region graph (between 38 and 39) and the group tags (after the last
// row) have no row and are handled by hand.
static void PlanetRows(PlanetRow rows[PLANET_BLOCKS + 1]) {
    memset(rows, 0, sizeof(PlanetRow) * (PLANET_BLOCKS + 1));
    // The hook defaults to -1 because users of the rows test for hook >= 0; a 0 left there would
    // pass as a hook number.
    auto set = [&](int n, uint32_t size, void* live, int hook = -1) { rows[n] = PlanetRow{size, live, hook}; };
    set(1, sizeof gOrderQueue, gOrderQueue);
    set(2, 4, &gOrderCount);
    set(3, sizeof gControlGroups, gControlGroups);
    set(4, 6, nullptr, SAVE_HOOK_SELECTED);
    set(5, 4, nullptr, SAVE_HOOK_FOCUS);
    set(6, 17, nullptr, SAVE_HOOK_MOUSE);
    set(7, sizeof gMapEffects, gMapEffects);
    set(8, sizeof gProjectiles, gProjectiles);
    set(9, 8, &gGameTime);
    set(10, 4, &gViewCellX);
    set(11, 4, &gViewCellY);
    set(12, 4, &gMapWidth);
    set(13, 4, &gMapHeight);
    set(14, 4, &sTileSetBytes);
    set(15, 4, &gPathRequest);
    set(16, sizeof gMapCells, gMapCells);
    set(17, sizeof gMapDecorations, gMapDecorations);
    set(18, sizeof gMapObjectList, gMapObjectList);
    set(19, sizeof gMapHalfLayer, gMapHalfLayer);
    set(20, sizeof gDepositMap, gDepositMap);
    set(21, sizeof gStartPositions, gStartPositions);
    set(22, sizeof gUnits, gUnits);
    set(23, sizeof gBuildings, gBuildings);
    set(24, sizeof gSquadMembers, gSquadMembers);
    set(25, sizeof gResourceStocks, gResourceStocks);
    set(26, sizeof gTrainingSlots, gTrainingSlots);
    set(27, sizeof gMineSlots, gMineSlots);
    set(28, sizeof gDockSlots, gDockSlots);
    set(29, sizeof gTowerSlots, gTowerSlots);
    set(30, sizeof gLabSlots, gLabSlots);
    set(31, sizeof gPowerBalance, gPowerBalance);
    set(32, sizeof gPopulation, gPopulation);
    set(33, sizeof gStorageLimits, gStorageLimits);
    set(34, sizeof gPlayerLimits, gPlayerLimits);
    set(35, sizeof gPathStore, gPathStore);
    set(36, sizeof gPathSlotUsed, gPathSlotUsed);
    set(37, sizeof gPathSlotsFree, gPathSlotsFree);
    set(38, sizeof gPassability, gPassability);
    set(39, sizeof gSightCounts, gSightCounts);
    set(40, 4, &gShownSides);
    set(41, 4, &sReserved41);
    // Blocks 42 to 49 hold gResearchStates[0] to [7]. Just the leading bytes that belong to nodes
    // are stored, so a load leaves the tail of each state as it was.
    for (int n = 42; n <= 49; n++) set(n, ResearchEntryBytes(), gResearchStates[n - 42]);   // the planet's nodes
    set(50, 4, &gAiPlayerCount);
    set(51, sizeof gAiPlayers, gAiPlayers);
    set(52, sizeof gPanelBuildLists, gPanelBuildLists);
    set(53, 64, nullptr, SAVE_HOOK_BOOKMARKS);
}

// Gives 1 when the name was written whole, 0 for a planet out of range or a buffer that is too
// small. Planet 7 becomes save07.dat.
int PlanetFileName(int planet, char* out, size_t cap) {
    if (planet < 0 || planet >= MAX_PLANETS) return 0;
    // snprintf returns the full length without the end mark, so a result equal to cap already
    // means the name was cut.
    return snprintf(out, cap, "save\\temp\\save%02d.dat", planet) < int(cap);
}

// ---- Writing ----

static int WriteRow(const PlanetRow& row, FILE* f) {
    // At least one byte is asked for, because a row may have size 0 (no research nodes) and a null
    // result has to mean that memory ran out. The zero fill is also what gets written for a row
    // with neither a table nor a usable hook, which keeps the later blocks in their places.
    uint8_t* tmp = static_cast<uint8_t*>(MemAllocZeroed(row.size ? row.size : 1, 1));
    if (!tmp) return 1;
    // A hook gets a bare pointer and no length, so it is called just when its declared size equals
    // the row's. Otherwise the block stays zero.
    if (row.live) memcpy(tmp, row.live, row.size);
    else if (row.hook >= 0 && gSaveHooks[row.hook].pack && gSaveHooks[row.hook].size == row.size) gSaveHooks[row.hook].pack(tmp);
    int r = WriteBlock(tmp, row.size, f);
    MemFree(tmp);
    return r;
}

// Packs the whole planet into a memory stream first and hands it to the file writer in one piece,
// so a block that cannot be packed never reaches the disk. Result: 1, or 0 with the reason in
// gSaveError.
int SavePlanetState(int planet) {
    char name[64];
    if (!PlanetFileName(planet, name, sizeof name)) {
        snprintf(gSaveError, sizeof gSaveError, "planet %d has no state file", planet);
        return 0;
    }
    PlanetRow rows[PLANET_BLOCKS + 1];
    PlanetRows(rows);
    sTileSetBytes = int32_t(ResSize(gPlanetTileSet));
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (!f) { snprintf(gSaveError, sizeof gSaveError, "no memory for the state file of planet %d", planet); return 0; }
    int bad = 0;
    // Failures are gathered rather than acted on at once; the stream is thrown away at the end if
    // one of the writes went wrong.
    for (int n = 1; n <= 38; n++) bad |= WriteRow(rows[n], f);
    // The region graph follows the passability grid, block 38. StageRegion looks for it at this
    // exact place.
    bad |= RegionGraphSave(f);
    for (int n = 39; n <= PLANET_BLOCKS; n++) bad |= WriteRow(rows[n], f);
    bad |= WriteBlock(gGroupTagCounter, sizeof gGroupTagCounter, f);
    // The stream has to be closed before buf and len are used: open_memstream guarantees them only
    // after a flush or close.
    bad |= fclose(f) != 0;
    if (bad) snprintf(gSaveError, sizeof gSaveError, "the state file of planet %d could not be packed: %s", planet, gBlockError);
    else if (SaveFileWrite(name, buf, len) != 0) {
        snprintf(gSaveError, sizeof gSaveError, "the state file of planet %d could not be written", planet);
        bad = 1;
    }
    // open_memstream allocates this buffer with the C library, so it goes back through free and
    // not through MemFree.
    free(buf);
    if (bad) return 0;
    // Only a file that is complete on disk marks the planet as left.
    gPlanetLeaveTime[planet] = gGameTime;
    // A non-zero state tells SwitchPlanet to load the state file instead of the fresh map. A state
    // that is already non-zero keeps its value.
    if (gPlanetState[planet] == 0) gPlanetState[planet] = 1;
    return 1;
}

// ---- Reading into staging copies ----

struct PlanetStage {
    // Indexed by block number from 1; entry 0 stays null. The stage owns these buffers until
    // StageFree.
    uint8_t* block[PLANET_BLOCKS + 1];
    uint32_t size[PLANET_BLOCKS + 1];
    uint8_t* region;          // the region graph's blocks as they stand in the file, or null
    size_t   regionSize;
    int      hasTags;         // the group-move tags followed the last block (our later files)
    uint8_t  tags[8];
};

// StageRead clears the stage before anything can fail, so this also works on one that was filled
// halfway. Clearing it again leaves no pointers to freed memory behind.
static void StageFree(PlanetStage* st) {
    for (int n = 0; n <= PLANET_BLOCKS; n++) MemFree(st->block[n]);
    MemFree(st->region);
    memset(st, 0, sizeof *st);
}

// The result is 1 on every path, so a caller can record the reason and fail in one statement.
static int StageFail(const char* fmt, int n, const char* why) {
    snprintf(gSaveError, sizeof gSaveError, fmt, n, why);
    return 1;
}

// Looks at the next block's 8-byte header without consuming it. Bytes 4 to 7 are the raw size, low
// byte first: 04 00 00 00 gives 4. With fewer than 8 bytes left the result is 0xFFFFFFFF, which
// matches none of the sizes it is compared with, so the end of the file reads as "no such block".
static uint32_t PeekRawSize(FILE* f) {
    long at = ftell(f);
    uint8_t h[8] = {0};
    size_t got = fread(h, 1, 8, f);
    fseek(f, at, SEEK_SET);
    if (got != 8) return 0xFFFFFFFFu;
    return uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24;
}

// The region graph's parts: four words, the region records, the id and mark grids. Present
// when the block after the passability grid is a 4-byte one (the sight block is not).
static int StageRegion(PlanetStage* st, FILE* f) {
    // The sight block is 589824 bytes raw, so a size of 4 can be told from it. Without a graph the
    // stage keeps a null region, and the commit has the graph built from the grid.
    if (PeekRawSize(f) != 4) return 0;
    long start = ftell(f);
    int32_t words[4] = {0};
    for (int k = 0; k < 4; k++)
        if (ReadBlock(&words[k], 4, f)) return StageFail("region graph part %d: %s", k + 1, gBlockError);
    // This count comes from the file and sizes the next allocation, so it is bounded before it is
    // multiplied.
    if (words[3] < 0 || words[3] > MAP_CELLS) return StageFail("region graph part %d: %s", 4, "region count out of range");
    uint32_t sizes[3] = {uint32_t(words[3]) * REGION_RECORD, 262144, 65536};
    // These three blocks are unpacked to prove that they can be read and to move the stream past
    // them; the unpacked bytes are dropped. The stage keeps the packed form, because the graph's
    // own check and loader take that.
    for (int k = 0; k < 3; k++) {
        uint8_t* tmp = static_cast<uint8_t*>(MemAllocZeroed(sizes[k] ? sizes[k] : 1, 1));
        int r = tmp ? ReadBlock(tmp, sizes[k], f) : 1;
        MemFree(tmp);
        if (r) return StageFail("region graph part %d: %s", k + 5, gBlockError);
    }
    // Start and end enclose all seven parts. Reading the span again leaves the stream at its end,
    // where block 39 begins.
    long end = ftell(f);
    st->regionSize = size_t(end - start);
    st->region = static_cast<uint8_t*>(MemAllocZeroed(st->regionSize, 1));
    if (!st->region) return StageFail("region graph: %s%d", 0, "no memory");
    fseek(f, start, SEEK_SET);
    if (fread(st->region, 1, st->regionSize, f) != st->regionSize) return StageFail("region graph %d: %s", 0, "read failed");
    return 0;
}

// Fills the stage in file order and touches nothing of the running world. On failure the buffers
// allocated so far stay in the stage, so the caller has to run StageFree either way.
static int StageRead(PlanetStage* st, const uint8_t* data, size_t size) {
    memset(st, 0, sizeof *st);
    // An empty file is caught before fmemopen, which may refuse a size of 0. The %.0d prints
    // nothing for the value 0.
    if (size == 0) return StageFail("the planet state file is empty%.0d%s", 0, "");
    PlanetRow rows[PLANET_BLOCKS + 1];
    PlanetRows(rows);
    // The cast drops const just to suit fmemopen; the stream is opened for reading, so the
    // caller's data is not changed.
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return StageFail("planet state file: %s%d", 0, "cannot be opened");
    int bad = 0;
    for (int n = 1; n <= PLANET_BLOCKS && !bad; n++) {
        if (n == 39) bad = StageRegion(st, f);
        if (bad) break;
        // Kept so that the later checks can compare it with the size a hook declares.
        st->size[n] = rows[n].size;
        st->block[n] = static_cast<uint8_t*>(MemAllocZeroed(rows[n].size ? rows[n].size : 1, 1));
        if (!st->block[n] || ReadBlock(st->block[n], rows[n].size, f) != 0)
            bad = StageFail("planet state block %d: %s", n, st->block[n] ? gBlockError : "no memory");
    }
    // The sides' next group-move tags come last; a file written before they were kept ends
    // without them.
    if (!bad && PeekRawSize(f) == sizeof st->tags) {
        if (ReadBlock(st->tags, sizeof st->tags, f) != 0) bad = StageFail("planet state block %d: %s", PLANET_BLOCKS + 1, gBlockError);
        else st->hasTags = 1;
    }
    if (!bad && fgetc(f) != EOF) bad = StageFail("planet state file: %s after block %d", PLANET_BLOCKS, "bytes left");
    fclose(f);
    return bad;
}

// ---- Checks of the first wave's tables ----

template <class T> static T At(const uint8_t* p, size_t index) {
    // The copy avoids reading through a cast pointer, which would need the right alignment and
    // type. The index counts elements of T, not bytes.
    T v;
    memcpy(&v, p + index * sizeof(T), sizeof v);
    return v;
}

// The slot number is limited just for owners that are units or buildings. For other owner kinds it
// is not used as a slot here and any value passes.
static bool RefOk(uint16_t slot, uint16_t owner) {
    int kind = OwnerKind(owner);
    if (kind == OWNER_UNIT || kind == OWNER_UNIT_ALT || kind == OWNER_BUILDING) return slot < SIDE_SLOTS;
    return true;
}

// Slot 0 of each side is a header whose link field carries a slot count; units start at slot 1. A
// record of type 0 is free and is skipped, so stale values in it do not refuse the file.
static int CheckUnits(const PlanetStage* st, const char** why) {
    const uint8_t* u = st->block[22];
    for (int s = 0; s < SIDES; s++) {
        Unit h = At<Unit>(u, size_t(s) * SIDE_SLOTS);
        if (h.link >= SIDE_SLOTS) { *why = "unit header slot count out of range"; return 1; }
        for (int i = 1; i < SIDE_SLOTS; i++) {
            Unit x = At<Unit>(u, size_t(s) * SIDE_SLOTS + i);
            if (x.type == 0) continue;
            // Both limits count: the first keeps the type inside the table, the second inside the
            // types that are really defined.
            if (x.type >= MAX_UNIT_TYPES || x.type >= gUnitTypeCount) { *why = "unit of an unknown type"; return 1; }
            if (x.state >= 255) { *why = "unit state out of range"; return 1; }
            if (x.dock >= 25) { *why = "unit dock out of range"; return 1; }
            if (x.transit >= 10) { *why = "unit transit out of range"; return 1; }
            if (x.path != UNIT_PATH_NONE && x.path >= PATH_SLOTS) { *why = "unit path slot out of range"; return 1; }
            // A NaN makes ordinary comparisons false and would slip through range tests, so it is
            // looked for explicitly.
            if (!std::isfinite(x.hitPoints) || !std::isfinite(x.stepTime) || !std::isfinite(x.pendingDamage)) { *why = "unit values not finite"; return 1; }
            if (!RefOk(x.targetSlot, x.targetOwner) || !RefOk(x.followSlot, x.followOwner)) { *why = "unit target or follow word out of range"; return 1; }
            if (ObjectIdSide(x.link) >= SIDES || ObjectIdSlot(x.link) >= SIDE_SLOTS) { *why = "unit link out of range"; return 1; }
            // A unit rolling out of a dock counts its steps up from 32 - 32 x 3 = -64.
            if (x.step < -64 || x.step > UNIT_STEP_REST) { *why = "unit step out of range"; return 1; }
            if (x.pathPos < 0 || x.pathPos >= PATH_ENTRIES) { *why = "unit path position out of range"; return 1; }
            if (x.weaponChoice > WEAPON_CHOICE_ANY && x.weaponChoice != WEAPON_CHOICE_NONE) { *why = "unit weapon choice out of range"; return 1; }
            for (const WeaponSlot& w : x.weapons)
                if (w.weaponDef >= MAX_WEAPON_DEFS) { *why = "unit weapon out of range"; return 1; }
        }
    }
    return 0;
}

// As with units, slot 0 is a header, here with the count in its slot field, and type 0 marks a
// free record.
static int CheckBuildings(const PlanetStage* st, const char** why) {
    const uint8_t* b = st->block[23];
    for (int s = 0; s < SIDES; s++) {
        Building h = At<Building>(b, size_t(s) * SIDE_SLOTS);
        if (h.slot >= SIDE_SLOTS) { *why = "building header slot count out of range"; return 1; }
        for (int i = 1; i < SIDE_SLOTS; i++) {
            Building x = At<Building>(b, size_t(s) * SIDE_SLOTS + i);
            if (x.type == 0) continue;
            if (x.type >= MAX_BUILDING_TYPES || x.type >= gBuildingTypeCount) { *why = "building of an unknown type"; return 1; }
            if (x.activity >= 255) { *why = "building activity out of range"; return 1; }
            if (x.transit >= 10) { *why = "building transit out of range"; return 1; }
            if (!std::isfinite(x.hitPoints) || !std::isfinite(x.progress) || !std::isfinite(x.stepTime)) { *why = "building values not finite"; return 1; }
            if (x.subSlot == 0) continue;
            // A sub-slot record belongs to one building: two of the same kind naming it is a forgery.
            int kind = gBuildingTypes[x.type].typeClass % 20;
            // Only training buildings, mines, towers and labs own a record; the others all
            // carry sub-slot 1 (two housings of a side are no forgery).
            if (kind != 1 && kind != 2 && kind != 5 && kind != 11) continue;
            // A ruin (activity 4) gave its record back when it fell and keeps only the stale
            // number; a building set down since may hold that record.
            if (x.activity == 4) continue;
            // Comparing with the earlier slots alone is enough to see each pair once: slots 3 and
            // 7 meet when i is 7. Those earlier slots have already passed the type test above.
            for (int j = 1; j < i; j++) {
                Building y = At<Building>(b, size_t(s) * SIDE_SLOTS + j);
                if (y.type && y.type < MAX_BUILDING_TYPES && y.activity != 4 && y.subSlot == x.subSlot &&
                    gBuildingTypes[y.type].typeClass % 20 == kind) {
                    *why = "building sub-slot named by another building";
                    return 1;
                }
            }
        }
    }
    return 0;
}

// This runs before the unit and building checks. It reads just the type of a named record and
// compares it with 0, so it does not depend on those tables being in range.
static int CheckMap(const PlanetStage* st, const char** why) {
    int32_t w = At<int32_t>(st->block[12], 0), h = At<int32_t>(st->block[13], 0);
    // A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64
    // and is refused. Cell coordinates are wrapped with a bit mask, which works for such sizes
    // alone.
    if (w < 1 || w > MAP_DIM || (w & (w - 1)) || h < 1 || h > MAP_DIM || (h & (h - 1))) { *why = "map size not a power of two up to 256"; return 1; }
    int32_t vx = At<int32_t>(st->block[10], 0), vy = At<int32_t>(st->block[11], 0);
    if (vx < 0 || vx >= MAP_DIM || vy < 0 || vy >= MAP_DIM) { *why = "view cell out of range"; return 1; }
    double t = At<double>(st->block[9], 0);
    if (!std::isfinite(t) || t < 0) { *why = "game time not finite"; return 1; }
    const uint8_t* units = st->block[22];
    const uint8_t* buildings = st->block[23];
    for (int i = 0; i < MAP_CELLS; i++) {
        MapCell c = At<MapCell>(st->block[16], size_t(i));
        // One byte holds both parts: 0x23 splits into kind 0x20 and side 3.
        int kind = c.occupantKind & 0xF0, side = c.occupantKind & 0x0F;
        if (kind == OCCUPANT_BUILDING || kind == OCCUPANT_UNIT) {
            // Side and slot are used as an index right below, so they must be in range first. Slot
            // 0 is the side's header and can never stand on a cell.
            if (side >= SIDES || c.occupant == 0 || c.occupant >= SIDE_SLOTS) { *why = "map cell occupant out of range"; return 1; }
            uint16_t type = kind == OCCUPANT_BUILDING ? At<Building>(buildings, size_t(side) * SIDE_SLOTS + c.occupant).type
                                                      : At<Unit>(units, size_t(side) * SIDE_SLOTS + c.occupant).type;
            if (type == 0) { *why = "map cell names a free slot"; return 1; }
        } else if (kind == OCCUPANT_DECORATION) {
            if (c.occupant >= MAP_DECORATIONS) { *why = "map cell decoration out of range"; return 1; }
        }
        // A head of 0 means that no chain starts here. Just the packed side and slot are tested,
        // not whether the chain ends.
        if (c.unitHead && (ObjectIdSide(c.unitHead) >= SIDES || ObjectIdSlot(c.unitHead) >= SIDE_SLOTS)) { *why = "map cell unit chain out of range"; return 1; }
    }
    for (int i = 0; i < MAP_DECORATIONS; i++) {
        // The whole table is tested, whether or not a cell names the entry.
        MapDecoration d = At<MapDecoration>(st->block[17], size_t(i));
        if (d.next < 0 || d.next >= MAP_DECORATIONS || d.kind < 0 || d.kind >= MAX_TREES) { *why = "decoration out of range"; return 1; }
    }
    return 0;
}

// Counts are tested before the loops that run up to them. A full table is allowed, and entries
// past a count are ignored, since they may hold old data.
static int CheckOrdersAndPaths(const PlanetStage* st, const char** why) {
    int32_t count = At<int32_t>(st->block[2], 0);
    if (count < 0 || count > ORDER_QUEUE_MAX) { *why = "order count past its table"; return 1; }
    for (int i = 0; i < count; i++) {
        OrderRecord o = At<OrderRecord>(st->block[1], size_t(i));
        if (!std::isfinite(o.time) || OwnerSide(o.owner) >= SIDES) { *why = "order record out of range"; return 1; }
    }
    for (int g = 0; g < GROUPS; g++) {
        ControlGroup c = At<ControlGroup>(st->block[3], size_t(g));
        if (c.count < 0 || c.count > GROUP_MAX) { *why = "control group count past its table"; return 1; }
        for (int k = 0; k < c.count; k++)
            if (c.members[k] >= SIDE_SLOTS) { *why = "control group member out of range"; return 1; }
    }
    for (int s = 0; s < SIDES; s++) {
        // The free count and the marks are each tested for range, but not against each other.
        int32_t freeSlots = At<int32_t>(st->block[37], size_t(s));
        if (freeSlots < 0 || freeSlots > PATH_SLOTS) { *why = "free path slot count out of range"; return 1; }
        for (int k = 0; k < PATH_SLOTS; k++)
            if (st->block[36][s * PATH_SLOTS + k] > 1) { *why = "path slot mark not 0 or 1"; return 1; }
    }
    int32_t ai = At<int32_t>(st->block[50], 0);
    if (ai < 0 || ai > AI_SIDES) { *why = "computer player count out of range"; return 1; }
    for (int side = 0; side < 8; side++) {
        int32_t list[PANEL_LIST_ENTRIES];
        for (int k = 0; k < PANEL_LIST_ENTRIES; k++) list[k] = At<int32_t>(st->block[52], size_t(side * PANEL_LIST_ENTRIES + k));
        if (PanelIdListCheck(list, PANEL_LIST_ENTRIES, MAX_BUILDING_TYPES, why)) return 1;
    }
    int32_t shown = At<int32_t>(st->block[40], 0);
    // Just the low eight bits may be set, which also rules out negative values.
    if (shown & ~0xFF) { *why = "shown sides out of range"; return 1; }
    for (int s = 0; s < SIDES; s++) {
        PlayerLimits l = At<PlayerLimits>(st->block[34], size_t(s));
        for (int k = 0; k < 4; k++)
            if (l.siteCursor[k] < 0 || l.siteCursor[k] >= MAP_CELLS) { *why = "side limits out of range"; return 1; }
    }
    return 0;
}

// The other issues' checks read the live tables: the staged ones are put in place for them
// and the running world's put back at once, whatever they answer.
static int StageTrialCheck(const PlanetStage* st, const char** why) {
    // The world is replaced for the length of this call, so it must not run while something else
    // is using the tables. Just what the rows point at is restored: a check that changed other
    // state would leave that change behind.
    PlanetRow rows[PLANET_BLOCKS + 1];
    PlanetRows(rows);
    uint8_t* keep[PLANET_BLOCKS + 1] = {};
    int bad = 0;
    // All copies are made before the first table is overwritten. If memory runs out halfway, the
    // running world has not been changed yet.
    for (int n = 1; n <= PLANET_BLOCKS && !bad; n++) {
        if (!rows[n].live) continue;
        keep[n] = static_cast<uint8_t*>(MemAllocZeroed(rows[n].size ? rows[n].size : 1, 1));
        if (!keep[n]) { bad = 1; *why = "no memory for the check"; break; }
        memcpy(keep[n], rows[n].live, rows[n].size);
    }
    if (!bad) {
        for (int n = 1; n <= PLANET_BLOCKS; n++)
            if (rows[n].live) memcpy(rows[n].live, st->block[n], rows[n].size);
        // The chain stops at the first failure, so the reason given belongs to the first check
        // that objected.
        if (!BuildingTablesCheck()) { bad = 1; *why = "the buildings, their records, stocks or people do not agree"; }
        else if (!CombatTablesCheck()) { bad = 1; *why = "the combat tables do not agree"; }
        else if (!OrderTablesCheck()) { bad = 1; *why = "the docks, squads or region tables do not agree"; }
        else if (RegionGraphStagedCheck(st->region, st->regionSize)) { bad = 1; *why = "the region graph does not fit the map"; }
        else if (!AiTablesCheck(why)) bad = 1;
        else if (gPlanetViewCheck && st->size[4] == 6 && st->size[5] == 4 && gPlanetViewCheck(st->block[4], st->block[5], why))
            bad = 1;
    }
    // Runs on success and on failure alike. After a failed allocation it writes unchanged bytes
    // back and frees the copies that were made.
    for (int n = 1; n <= PLANET_BLOCKS; n++)
        if (keep[n]) {
            memcpy(rows[n].live, keep[n], rows[n].size);
            MemFree(keep[n]);
        }
    return bad;
}

// The range checks come before the trial check, because the latter puts the staged tables in the
// live ones' place, where a wild index would reach outside them.
static int StageCheck(const PlanetStage* st) {
    const char* why = nullptr;
    int bad = CheckMap(st, &why) || CheckUnits(st, &why) || CheckBuildings(st, &why) || CheckOrdersAndPaths(st, &why);
    if (!bad) {
        // The two lists run in parallel and must agree with the hook rows of PlanetRows. Hook data
        // is tested here in its stage, before a commit can pass it on.
        const int hooks[] = {SAVE_HOOK_SELECTED, SAVE_HOOK_FOCUS, SAVE_HOOK_MOUSE, SAVE_HOOK_BOOKMARKS};
        const int blocks[] = {4, 5, 6, 53};
        for (int k = 0; k < 4 && !bad; k++) {
            const SaveBlockHook& h = gSaveHooks[hooks[k]];
            if (h.check && h.size == st->size[blocks[k]]) bad = h.check(st->block[blocks[k]], &why) != 0;
        }
    }
    if (!bad) bad = StageTrialCheck(st, &why);
    if (bad) snprintf(gSaveError, sizeof gSaveError, "planet state file refused: %s", why ? why : "a table failed its check");
    return bad;
}

// A dry run of a load: the same reading and table checks, but no commit and no test against the
// planet's tile set. Result: 0 when the file is accepted, otherwise non-zero with the reason in
// gSaveError.
int PlanetFileCheck(const uint8_t* data, size_t size) {
    PlanetStage st;
    int bad = StageRead(&st, data, size) || StageCheck(&st);
    StageFree(&st);
    return bad;
}

// ---- Commit ----

static void StageCommit(const PlanetStage* st) {
    // There is no way to report a refusal from here on, so the caller must have finished its
    // checks before calling.
    PlanetRow rows[PLANET_BLOCKS + 1];
    PlanetRows(rows);
    AiInitMap();   // before its records are taken over
    for (int n = 1; n <= PLANET_BLOCKS; n++) {
        if (rows[n].live) memcpy(rows[n].live, st->block[n], rows[n].size);
        else if (rows[n].hook >= 0 && gSaveHooks[rows[n].hook].commit && gSaveHooks[rows[n].hook].size == rows[n].size)
            gSaveHooks[rows[n].hook].commit(st->block[n]);
    }
    static_assert(sizeof gGroupTagCounter == sizeof st->tags);
    // Without tags in the file the counters start at 0; otherwise those of the planet just left
    // would carry over.
    if (st->hasTags) memcpy(gGroupTagCounter, st->tags, sizeof gGroupTagCounter);
    else memset(gGroupTagCounter, 0, sizeof gGroupTagCounter);
    // The graph comes after the tables, because without a stored one it is built from the
    // passability grid copied above.
    RegionGraphFree();
    FILE* f = st->region ? fmemopen(st->region, st->regionSize, "rb") : nullptr;
    RegionGraphLoad(f);   // no graph in the file: built from the committed grid
    if (f) fclose(f);
}

// Reads, checks and compares with the planet's map while everything is still staged, then commits
// and rebuilds what the file does not hold. Result: 1, or 0 with the reason in gSaveError.
int LoadPlanetState(int planet) {
    char name[64];
    if (!PlanetFileName(planet, name, sizeof name)) {
        snprintf(gSaveError, sizeof gSaveError, "planet %d has no state file", planet);
        return 0;
    }
    uint8_t* data = nullptr;
    size_t size = 0;
    if (SaveFileRead(name, &data, &size) != 0) {
        snprintf(gSaveError, sizeof gSaveError, "the state file of planet %d cannot be read", planet);
        return 0;
    }
    PlanetStage st;
    int bad = StageRead(&st, data, size) || StageCheck(&st);
    // The stage has its own copies of everything, so the file data can go now.
    MemFree(data);
    // The planet's tile set must be there before the world is replaced.
    char tileSet[32] = {0};
    int maxTile = 0;
    if (!bad) {
        const Planet& p = gPlanets[planet];
        if (MapCheckFile(p.mapFolder, p.mapName, tileSet, &maxTile) <= 0) {
            snprintf(gSaveError, sizeof gSaveError, "the map of planet %d cannot be read: %s", planet, MapLastError());
            bad = 1;
        } else {
            // The saved cells are drawn with the planet's tile set: every index must be in it.
            uint32_t bytes = ResSize(tileSet);
            // What remains after the palette, divided by the size of a tile, is the number of
            // tiles. With 100 tiles the highest valid index is 99, and a cell with index 100
            // refuses the file.
            int tiles = bytes > TILESET_PALETTE_BYTES ? int((bytes - TILESET_PALETTE_BYTES) / TILESET_TILE_BYTES) : 0;
            for (int i = 0; i < MAP_CELLS && tiles > 0 && !bad; i++)
                if ((At<MapCell>(st.block[16], size_t(i)).tile & MAP_TILE_MASK) >= tiles) {
                    snprintf(gSaveError, sizeof gSaveError, "planet state file refused: map tile past the tile set %s", tileSet);
                    bad = 1;
                }
        }
    }
    if (bad) {
        StageFree(&st);
        return 0;
    }
    StageCommit(&st);
    StageFree(&st);
    memcpy(gPlanetTileSet, tileSet, sizeof gPlanetTileSet);
    gPlanetTileSet[sizeof gPlanetTileSet - 1] = 0;
    // The map's version as its own load sets it, not the one of whatever map this process
    // loaded before: two programs that load one file must agree on the digest.
    gMapVersion = MapCheckedVersion();
    if (!LoadPlanetMap(planet)) {
        snprintf(gSaveError, sizeof gSaveError, "the tile set %s of planet %d cannot be loaded", gPlanetTileSet, planet);
        return 0;
    }
    // The saved width and height are in place now, so the values that depend on them can be
    // derived before vision and view use them.
    MapSizeDerive();
    VisionRecompute();
    // The commit wrote the view cell straight into its variables; passing it through the setters
    // takes it the way of any other view change.
    SetViewCellX(gViewCellX);
    SetViewCellY(gViewCellY);
    LoadPlanetBanks(gPlanets[planet].bankFlags);
    return 1;
}

