// The region graph, the docks, the squads and the path store in the planet state file: the
// seven region blocks after the passability grid, and the check the file's reader runs on the
// staged tables before it commits anything.
#include <cstdio>
#include <cstring>
#include <vector>

#include "objects/docking.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "world/block.h"
#include "world/pathstore.h"
#include "world/region.h"

int RegionGraphSave(FILE* f)
{
    int bad = 0;
    for (int k = 0; k < REGION_PARTS && !bad; k++) {
        size_t n = RegionGraphPartSize(k);
        std::vector<uint8_t> buf(n ? n : 1, 0);
        if (RegionGraphSavePart(k, buf.data(), buf.size()) != n) bad = 1;
        else bad = WriteBlock(buf.data(), uint32_t(n), f) != 0;
    }
    return bad;
}

// Reads the seven blocks; the record block's size comes from the count, bounded by the tables.
static int ReadParts(FILE* f, std::vector<uint8_t> parts[REGION_PARTS])
{
    for (int k = 0; k < 4; k++) {
        parts[k].assign(4, 0);
        if (ReadBlock(parts[k].data(), 4, f) != 0) return 1;
    }
    int32_t n;
    memcpy(&n, parts[3].data(), 4);
    if (n < 0 || n >= REGION_IDS) return 1;
    const size_t sizes[3] = {size_t(n) * REGION_RECORD_SIZE, size_t(MAP_CELLS_REGION) * 4, size_t(MAP_CELLS_REGION)};
    for (int k = 0; k < 3; k++) {
        parts[4 + k].assign(sizes[k] ? sizes[k] : 1, 0);
        if (ReadBlock(parts[4 + k].data(), uint32_t(sizes[k]), f) != 0) return 1;
        parts[4 + k].resize(sizes[k]);
    }
    return 0;
}

static int CheckOrLoad(FILE* f, bool load)
{
    std::vector<uint8_t> parts[REGION_PARTS];
    if (ReadParts(f, parts)) return 1;
    const uint8_t* p[REGION_PARTS];
    size_t sz[REGION_PARTS];
    for (int k = 0; k < REGION_PARTS; k++) { p[k] = parts[k].data(); sz[k] = parts[k].size(); }
    const char* why = nullptr;
    return (load ? RegionGraphLoad(p, sz, &why) : RegionGraphCheck(p, sz, &why)) != 0;
}

int RegionGraphLoad(FILE* f)
{
    // Checked with the staged file already; a graph that still does not load is built anew
    // from the committed grid rather than left empty.
    if (!f || CheckOrLoad(f, true)) {
        RegionGraphBuild();
        return 1;
    }
    return 0;
}

int RegionGraphStagedCheck(const uint8_t* data, size_t size)
{
    if (!data || !size) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 1;
    int bad = CheckOrLoad(f, false);
    fclose(f);
    return bad;
}

int OrderTablesCheck()
{
    const char* why = nullptr;
    return DockTableCheck(gDockSlots, gBuildings, gUnits, &why) == 0 && SquadTableCheck(gSquadMembers, gUnits, &why) == 0 &&
           PathStoreCheck(gPathStore, gPathSlotUsed, gPathSlotsFree, &why) == 0;
}
