// The tutorial's script reader on any bytes, then the escapes resolved in its values as the
// game does: every count stays within its record, every text ends inside its field.
#include <cstddef>
#include <cstdint>

#include "engine/tutscript.h"
#include "frontend/frontend.h"

static void Terminated(const char16_t* s, int cap) {
    for (int i = 0; i < cap; i++)
        if (!s[i]) return;
    __builtin_trap();
}

static void Entries(const TutorialEntry* e) {
    for (int i = 0; i < TUT_ENTRIES; i++)
        if (e[i].kind > 14) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int steps = TutorialParseFile(data, size);
    if (steps < -1 || steps > TUT_STEPS || (steps >= 0 && steps != gTutorialStepCount)) __builtin_trap();
    Terminated(gTutorialWelcome, TUT_WELCOME);
    TxtUnescape(gTutorialWelcome);
    Terminated(gTutorialWelcome, TUT_WELCOME);
    for (int s = 0; s < TUT_STEPS; s++) {
        TutorialStep& st = gTutorialSteps[s];
        Terminated(st.title, TUT_TITLE);
        Terminated(st.text, TUT_TEXT);
        TxtUnescape(st.title);
        TxtUnescape(st.text);
        Terminated(st.title, TUT_TITLE);
        Terminated(st.text, TUT_TEXT);
        Entries(st.reactions);
        Entries(st.limits);
        Entries(st.commands);
    }
    for (const auto& c : gTutorialColours)
        for (int v : c) (void)v;
    return 0;
}
