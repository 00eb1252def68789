// Map reader fuzz target: any bytes are checked, and a file that passes is loaded and read
// back through the header reader; neither may read past the input or loop.
#include <cstddef>
#include <cstdint>

#include "world/map.h"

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
    }
    MapInfo info;
    MapLoadInfoFromMemory(&info, data, size);
    return 0;
}
