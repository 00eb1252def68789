// Map reader fuzz target: any bytes are checked, and a file that passes is loaded and read
// back through the header reader; neither may read past the input or loop.
#include <cstddef>
#include <cstdint>

#include "objects/groundmove.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/grouproute.h"
#include "world/map.h"
#include "world/pathstore.h"
#include "world/region.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapDepositRule rule = {{15, 2, 1, 1}, {3, 0, 0, 1}};
    char tileSet[32];
    if (MapLoadFromMemory(data, size, &rule, tileSet) == 1) {
        // Every decoration chain from a marked cell ends.
        for (int x = 0; x < gMapWidth; x++)
            for (int y = 0; y < gMapHeight; y++) {
                const MapCell& c = gMapCells[MapIndex(x, y)];
                if (c.occupantKind != OCCUPANT_DECORATION) continue;
                int n = 0;
                for (int k = c.occupant; k; k = gMapDecorations[k].next)
                    if (++n > MAP_DECORATIONS) __builtin_trap();
            }
        // The reader built the region graph inside its tables; one group route over it.
        if (gRegionCount < 0 || gRegionCount >= REGION_IDS) __builtin_trap();
        int sx = -1, sy = 0;
        for (int i = 0; i < MAP_CELLS && sx < 0; i++)
            if (gPassability[i] && (i >> 8) < gMapWidth && (i & 0xFF) < gMapHeight) { sx = i >> 8; sy = i & 0xFF; }
        if (sx >= 0) {
            TablesClear();
            PathStoreClear();
            SightEverSeen(gMapWidth - 1, gMapHeight - 1) = 1;
            gUnits[0][1].type = 1;
            gUnits[0][1].cellX = (uint8_t)sx;
            gUnits[0][1].cellY = (uint8_t)sy;
            gUnits[0][1].path = PATH_NONE;
            gGroupList[0] = {sx, sy, 0, 1, gPassability[MapIndex(sx, sy)]};
            GroupRouteStart(gMapWidth - 1, gMapHeight - 1, 0, 1, 1, 1, 1);
        }
    }
    MapInfo info;
    MapLoadInfoFromMemory(&info, data, size);
    return 0;
}
