// Base layout reader fuzz target: any bytes give a refusal or a checked list whose counts fit
// the table, and nothing is queued.
#include <cstddef>
#include <cstdint>

#include "ai/ai_layout.h"
#include "world/orders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AiBaseLayout layout;
    int before = gOrderCount;
    const char* why = nullptr;
    int ok = AiParseBaseLayout(data, size, 1, &layout, &why);
    if (!ok && !why) __builtin_trap();
    if (ok && (layout.nBuildings < 0 || layout.nBuildings > AI_LAYOUT_MAX || layout.nUnits < 0 ||
               layout.nUnits > AI_LAYOUT_MAX || layout.skipped < 0))
        __builtin_trap();
    if (gOrderCount != before) __builtin_trap();
    return 0;
}
