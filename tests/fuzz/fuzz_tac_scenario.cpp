// Scenario reader fuzz target: one file parsed from memory with an interior map and tile set
// at hand. It never ends the process, and afterwards every record, cell, soldier slot and
// ring entry lies inside its table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tactical/tac_rules.h"
#include "world/planetswitch.h"

static uint8_t sMap[TAC_MAP_FILE_BYTES];
static uint8_t sGround[512 + 8 * 1024];
static uint8_t sPanel[4 + 8 * 8 * 2] = {8, 0, 8, 0};

static void* Load(const char* name, uint32_t* size) {
    const uint8_t* src = sMap;
    size_t n = sizeof sMap;
    if (strstr(name, ".tlo")) { src = sGround; n = sizeof sGround; }
    else if (strstr(name, ".gfx")) { src = sPanel; n = sizeof sPanel; }
    else if (!strstr(name, ".tac")) return nullptr;
    void* p = malloc(n);
    memcpy(p, src, n);
    *size = uint32_t(n);
    return p;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = false;
    if (!init) {
        init = true;
        // A walled 32 x 26 room of floor tile 1.
        for (int x = 0; x < 32; x++)
            for (int y = 0; y < 26; y++) {
                size_t l = size_t(x * 128 + y) * 16;
                bool wall = x == 0 || y == 0 || x == 31 || y == 25;
                if (wall) { sMap[l] = 101; }
                size_t g = 264192 + size_t(y * 128 + x) * 2;
                sMap[g] = 1;
                sMap[g + 1] = wall ? 0x20 : 0;
                if (wall) sMap[262144 + (y * 128 + x) / 8] |= uint8_t(1 << ((y * 128 + x) % 8));
            }
        gTacLoadFile = Load;
        gTacFreeFile = free;
        for (int k = 0; k < TRANSFER_SLOTS; k++) gTransferSlots[k] = TransferSlot{1, 100, k + 1, k % 3 == 2};
    }
    TacScenarioParseText("fuzz.dat", data, size);
    if (!TacTablesSane()) __builtin_trap();
    return 0;
}
