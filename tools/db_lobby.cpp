// The network maps the lobby lists: "*.mpm" files in "Maps\" and a folder beneath it, a
// two-place and an eight-place map, and the lobby's fuzz seeds made from them.
#include <cstdio>
#include <cstring>

#include "tests/support/session_maps.h"
#include "tools/databuild.h"

int DbBuildLobby() {
    // The same layouts as the network maps of the banks, so a test can play either.
    DbMapSpec wide{256, 256, "Jungle.tlo", 64, 7, 8, 900, 400, 120, 300,
                   "Eight sides on a wide jungle planet.", 2};
    DbMapSpec duel{128, 64, "Diuna256.tlo", 64, 9, 2, 120, 60, 20, 40, "Two sides, one desert.", 2};
    DbMapSpec pair{64, 64, "Kam256.tlo", 64, 31, 2, 40, 20, 6, 12, "Two sides among the rocks.", 2};
    DbBytes wideMap = DbMapBuild(wide), duelMap = DbMapBuild(duel), pairMap = DbMapBuild(pair);
    if (DbWriteLoose("Maps\\Wide256.mpm", wideMap) != 0) return -1;
    if (DbWriteLoose("Maps\\Duel.mpm", duelMap) != 0) return -1;
    if (DbWriteLoose("Maps\\Small\\Rocks.mpm", pairMap) != 0) return -1;
    return 0;
}
