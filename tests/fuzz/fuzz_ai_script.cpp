// Script reader fuzz target: any text applied to a scratch parameter table ends without
// reading past the input, and the real parameters stay untouched.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ai/ai_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint32_t scratch[AI_PARAM_COUNT];
    void* vars[AI_PARAM_COUNT];
    for (int i = 0; i < AI_PARAM_COUNT; i++) vars[i] = &scratch[i];
    uint8_t before[AI_PARAM_COUNT * 4], after[AI_PARAM_COUNT * 4];
    AiParamsBytes(before);
    AiScriptStop st;
    AiParseScript(reinterpret_cast<const char*>(data), size, &st, vars);
    AiParamsBytes(after);
    if (memcmp(before, after, sizeof before) != 0) __builtin_trap();
    if (st.stopped && (st.line < 1 || strlen(st.word) >= sizeof st.word)) __builtin_trap();
    return 0;
}
