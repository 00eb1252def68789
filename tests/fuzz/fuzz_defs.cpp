// The definition loader (parser and linker) on any bytes. The first byte picks where the
// rules file ends and the language file begins.
#include <cstring>

#include "defs/defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gDefsQuiet = 1;
    DefsClearTables();
    ResetGameTexts();
    size_t split = size;
    if (size > 1) {
        split = 1 + (size_t(data[0]) * (size - 1)) / 255;
        data++;
        size--;
        split--;
    }
    int r = DefsLoadImages(data, split, split < size ? data + split : nullptr, size - split);
    if (r != 0 && r != -1) __builtin_trap();
    if (r != 0 && !gDefsError[0]) __builtin_trap();
    if (gAnimFrameCount < 0 || gAnimFrameCount > MAX_ANIM_FRAMES) __builtin_trap();
    if (gUnitTypeCount > MAX_UNIT_TYPES || gBuildingTypeCount > MAX_BUILDING_TYPES) __builtin_trap();
    for (int n = 0; n < GAME_TEXT_COUNT; n++)
        if (!GameText(n)) __builtin_trap();
    FinishBuildingTypes();
    RegisterBuildingKindHandlers();
    DefsFree();
    return 0;
}
