// Interior map fuzz target: the input fills the blocked cells and ground tiles, then the start
// of the layers, of a map of the exact size; a map that passes the checks is applied and its
// extents stay inside the area.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tactical/tac_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t m[TAC_MAP_FILE_BYTES];
    memset(m, 0, sizeof m);
    size_t tail = TAC_MAP_FILE_BYTES - TAC_MAP_LAYER_BYTES;
    size_t a = size < tail ? size : tail;
    memcpy(m + TAC_MAP_LAYER_BYTES, data, a);
    size_t b = size - a < TAC_MAP_LAYER_BYTES ? size - a : TAC_MAP_LAYER_BYTES;
    memcpy(m, data + a, b);
    TacMapCheck(data, size);
    if (TacMapCheck(m, sizeof m) == nullptr) {
        TacMapApply(m);
        if (gTac.mapWidth > TAC_MAP_DIM || gTac.mapHeight > TAC_MAP_DIM) __builtin_trap();
    }
    return 0;
}
