// The effect player: voices limited per effect, taken over by priority.
#include "engine/sound.h"
#include "engine/settings.h"

namespace {

// A stopped channel and one whose one-shot sample has run out both count as free.
bool SndVoicePlaying(int v) { return SndChannelIdle(v) == 0; }

void SndStartVoice(int v, int n, int volume) {
    const SoundEffectDef* e = &gSoundEffects[n];
    // The voice record changes only after a successful start, so a failed one keeps the priority
    // and effect noted before.
    if (SndPlaySample(v, e->name, volume, 128, uint32_t(e->noteOrSpeed)) != 0) return;
    gSoundVoices[v].priority = e->priority;
    gSoundVoices[v].effect = n;
}

}  // namespace

void SndPlayEffect(int n, int percent) {
    // An unknown number plays effect 0; the next test returns when the table is empty.
    if (n < 0 || n >= gSoundEffectCount) n = 0;
    if (n >= gSoundEffectCount) return;
    const SoundEffectDef* e = &gSoundEffects[n];
    if (e->sample < 0 || !gSetup.effectsOn || gSetup.effectsVolume <= 0) return;
    if (percent < 0) percent = 0;
    // The products are formed in 64 bits and scaled in two steps: percent 50 with a setting of 80
    // gives p = 40, and an effect volume of 200 then gives 80.
    int p = int(int64_t(percent) * gSetup.effectsVolume / 100);
    int volume = int(int64_t(e->volume) * p / 100);
    int voices = gVoiceCount < SND_MAX_VOICES ? gVoiceCount : SND_MAX_VOICES;
    int same = 0;
    for (int v = 0; v < voices; v++)
        if (SndVoicePlaying(v) && gSoundVoices[v].effect == n) same++;
    if (same >= 3) return;
    for (int v = 0; v < voices; v++)
        if (!SndVoicePlaying(v)) { SndStartVoice(v, n, volume); return; }
    int low = -1;
    for (int v = 0; v < voices; v++)
        if (low < 0 || gSoundVoices[v].priority < gSoundVoices[low].priority) low = v;
    // Only a strictly higher priority takes a voice over; among equally low voices the first one
    // goes.
    if (low >= 0 && e->priority > gSoundVoices[low].priority) SndStartVoice(low, n, volume);
}

void SndStopVoices() {
    for (int v = 0; v < gVoiceCount && v < SND_MAX_VOICES; v++)
        if (SndVoicePlaying(v) && gSoundVoices[v].effect >= 72 && gSoundVoices[v].effect <= 126)
            SndStopChannel(v);
}

void SndStopAll() {
    for (int v = 0; v < gVoiceCount && v < SND_MAX_VOICES; v++)
        if (SndVoicePlaying(v)) SndStopChannel(v);
}

