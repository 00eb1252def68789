// Region graph blocks of a planet file: the check must refuse what does not fit the tables, and
// what it passes must load and route between two cells without leaving them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/map.h"
#include "world/region.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 24) return 0;
    int w = 1 << (2 + data[0] % 7), h = 1 << (2 + data[1] % 7);
    MapClearAll();
    MapSetSize(w, h);
    // Seven blocks: four headers from the input, records and cells from the rest, repeated.
    uint32_t n = data[2] % 8;
    std::vector<uint8_t> parts[REGION_PARTS];
    for (int k = 0; k < 4; k++) parts[k].assign(data + 4 + 4 * k, data + 8 + 4 * k);
    if (data[3] & 1) {   // a plausible header now and then, so the deeper checks are reached
        uint8_t next[4] = {uint8_t(n + 1 + (data[3] >> 4)), 0, 0, 0}, mask[4] = {uint8_t(h - 1), uint8_t(w - 1), 0, 0},
                cnt[4] = {uint8_t(n), 0, 0, 0};
        parts[0].assign(next, next + 4);
        parts[2].assign(mask, mask + 4);
        parts[3].assign(cnt, cnt + 4);
    }
    parts[4].resize((size_t)n * REGION_RECORD_SIZE);
    parts[5].resize((size_t)MAP_CELLS * 4);
    parts[6].resize(MAP_CELLS);
    for (size_t i = 0; i < parts[4].size(); i++) parts[4][i] = data[(20 + i) % size];
    for (size_t i = 0; i < parts[5].size(); i++) parts[5][i] = (i & 3) ? 0 : uint8_t(data[(20 + i / 4) % size] % (n + 2));
    for (size_t i = 0; i < parts[6].size(); i++) parts[6][i] = data[(i * 3) % size];
    const uint8_t* p[REGION_PARTS];
    size_t sz[REGION_PARTS];
    for (int k = 0; k < REGION_PARTS; k++) { p[k] = parts[k].data(); sz[k] = parts[k].size(); }
    if (data[3] & 2) sz[data[3] % REGION_PARTS] ^= 1;   // a block of the wrong size
    const char* why = nullptr;
    if (RegionGraphLoad(p, sz, &why) == 0) {
        uint16_t a = RegionCellPack(data[8] & (w - 1), data[9] & (h - 1)), b = RegionCellPack(data[10] & (w - 1), data[11] & (h - 1));
        if (RegionRoute(a, b) && RegionCorridorDistance(a, b)) {
            uint8_t runs[512];
            RegionRouteReadBack(a, b, runs, 256);
        }
        if (gRegionCount < 0 || gRegionCount >= REGION_IDS) __builtin_trap();
    } else if (!why) {
        __builtin_trap();
    }
    return 0;
}
