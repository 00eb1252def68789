// Block check fuzz target: any bytes as the count and the computer player's records (the unit
// tables left empty) are judged without reading past the tables or looping, and the live
// records stay as they were.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ai/ai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AiPlayer staged[AI_SIDES];
    int32_t count = 0;
    memset(staged, 0, sizeof staged);
    if (size >= 4) memcpy(&count, data, 4);
    size_t rest = size >= 4 ? size - 4 : 0;
    // The input is laid over the records from their start, repeated to fill the counts.
    uint8_t* raw = reinterpret_cast<uint8_t*>(staged);
    for (size_t i = 0; rest && i < sizeof staged && i < 4 * rest; i++) raw[i] = data[4 + i % rest];
    uint8_t before = reinterpret_cast<uint8_t*>(gAiPlayers)[100];
    const char* why = nullptr;
    int ok = AiCheckBlocks(&count, staged, &why);
    if (!ok && !why) __builtin_trap();
    if (reinterpret_cast<uint8_t*>(gAiPlayers)[100] != before) __builtin_trap();
    return 0;
}
