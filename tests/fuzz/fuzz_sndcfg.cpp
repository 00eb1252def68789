// The sound.cfg statement reader on any bytes.
#include <cstring>

#include "engine/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(gSoundEffects, 0, sizeof(gSoundEffects));
    gSoundEffectCount = 0;
    gVoiceCount = 6;
    int n = SndReadConfig(reinterpret_cast<const char*>(data), uint32_t(size), 0);
    if (n < 0 || n > SND_MAX_EFFECTS) __builtin_trap();
    for (int i = 0; i < n; i++) {
        const SoundEffectDef& e = gSoundEffects[i];
        if (memchr(e.name, 0, sizeof(e.name)) == nullptr || e.channel >= 6) __builtin_trap();
        uint32_t p = uint32_t(e.noteOrSpeed);
        bool hz = p & 0x80000000u;
        p &= 0x7FFFFFFFu;
        if (hz ? (p < 1000 || p > 44100) : (p < 53 || p > 1712)) __builtin_trap();
    }
    // The reader hands its samples to the mixer, which is off here; calling it also links it.
    SndShutdown();
    return 0;
}
