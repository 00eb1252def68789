// The sound library: sample slots, channels and the 22050 Hz software mixer.
// The mixer runs on the audio device's thread with the audio lock held; every change to a
// channel or a sample slot here happens under that same lock, so the mixer never sees a
// half-started channel or a freed sample.
#include "engine/sound.h"

#include <cstring>

#include "engine/base.h"
#include "platform/plat_audio.h"

int32_t    gSndOn;
int32_t    gSndChannelCount;
SndSample  gSndSamples[SND_MAX_SAMPLES];
int32_t    gSndSampleCount;
SndChannel gSndChannels[SND_MAX_CHANNELS];
uint32_t   gSndStepTable[1713];

namespace {

int32_t* gSndVolumeTable;               // 256 x 256: (signed byte x volume x 65536) / channels
int32_t  gSndAccum[SND_BLOCK_FRAMES * 2];
int32_t  gSndSmooth[2];                  // one-pole state per output channel
int16_t  gSndBlock[SND_BLOCK_FRAMES * 2];
int      gSndBlockLeft;                  // frames of gSndBlock not yet handed out
int      gSndWithDevice;

// Holds the audio lock for a scope, so every early return releases it.
struct SndLock {
    SndLock() { PlatAudioLock(); }
    ~SndLock() { PlatAudioUnlock(); }
};

// Flag bit 0 means stopped, sample -1 means none, and a loop length of 2 or less means no loop.
// Pan 127 is the middle.
void SndChannelReset(SndChannel* c) {
    memset(c, 0, sizeof(*c));
    c->sample = -1;
    c->loopLength = 2;
    c->pan = 127;
    c->period = SND_RESET_PERIOD;
    c->flags = 1;
}

// 8.8 step of a pitch, 0 when the pitch is unusable (it would never reach the end).
uint32_t SndStepOf(uint32_t period) {
    if (period & SND_PERIOD_HZ) {
        // At the 22050 Hz mixing rate, 11025 Hz gives 128, half a sample per output frame. The
        // product needs 64 bits.
        uint64_t step = (uint64_t(period & 0x7FFFFFFFu) * 256) / SND_MIX_RATE;
        return step > 0xFFFFFF ? 0 : uint32_t(step);
    }
    // The table ends at 1712. Period 428 gives 41178 / 428 = 96, or 0.375 samples per frame.
    if (period == 0 || period > 1712) return 0;
    return gSndStepTable[period];
}

int SndFindSample(const char* name) {
    for (int i = 0; i < gSndSampleCount; i++)
        if (gSndSamples[i].inUse && strncmp(gSndSamples[i].name, name, SND_NAME_MAX) == 0) return i;
    return -1;
}

// Lock held.
void SndFreeSampleSlot(int slot) {
    SndSample* s = &gSndSamples[slot];
    // Channels still using the slot are stopped and detached first, or the mixer would go on
    // reading the freed data.
    for (int c = 0; c < gSndChannelCount; c++)
        if (gSndChannels[c].sample == slot) { gSndChannels[c].flags |= 1; gSndChannels[c].sample = -1; }
    MemFree(s->data);
    memset(s, 0, sizeof(*s));
}

// Adds one block of this channel to gSndAccum, taking the nearest earlier sample without
// interpolation.
void SndMixChannel(SndChannel* c) {
    if (c->sample < 0) return;
    const SndSample* s = &gSndSamples[c->sample];
    // A one-shot that has ended stays silent here without its stop flag being set; SndChannelIdle
    // reports that state as 2.
    if (c->pos >= c->end && c->loopLength <= 2) return;
    int v = c->volume > 255 ? 255 : c->volume < 0 ? 0 : c->volume;
    int pan = c->pan > 255 ? 255 : c->pan < 0 ? 0 : c->pan;
    // Pan 0 is full left, as in the DirectSound pan table.
    const int32_t* left = gSndVolumeTable + ((255 - pan) * v / 255) * 256;
    // Volume and pan pick one table row per side, so each sample costs just two lookups. Full
    // volume at pan 127 uses row 128 on the left and 127 on the right.
    const int32_t* right = gSndVolumeTable + (pan * v / 255) * 256;
    const uint8_t* data = s->data;
    uint32_t pos = c->pos, frac = c->frac;
    for (int f = 0; f < SND_BLOCK_FRAMES; f++) {
        uint8_t b = data[pos];
        gSndAccum[f * 2] += left[b];
        gSndAccum[f * 2 + 1] += right[b];
        frac += c->stepFrac;
        // The carry out of the fraction moves one sample further: 200 + 100 = 300 adds 1 and
        // leaves 44.
        pos += c->stepInt + (frac >> 8);
        frac &= 0xFF;
        // Checked after each step, so the next read stays below end. A loop restarts exactly at
        // loopStart and drops the overshoot.
        if (pos >= c->end) {
            if (c->loopLength > 2) { pos = c->loopStart; frac = 0; }
            else { pos = c->end; break; }
        }
    }
    c->pos = pos;
    c->frac = frac;
}

// Lock held.
void SndMixBlock() {
    // Steps are worked out anew for each block, so a changed period is heard from the next block
    // on.
    for (int i = 0; i < gSndChannelCount; i++) {
        SndChannel* c = &gSndChannels[i];
        uint32_t step = SndStepOf(c->period);
        c->stepInt = step >> 8;
        c->stepFrac = step & 0xFF;
    }
    memset(gSndAccum, 0, sizeof(gSndAccum));
    for (int i = 0; i < gSndChannelCount; i++)
        if (!(gSndChannels[i].flags & 1)) SndMixChannel(&gSndChannels[i]);
    for (int f = 0; f < SND_BLOCK_FRAMES; f++)
        for (int ch = 0; ch < 2; ch++) {
            // Averages the new sum with the previous output, which softens the sound. Both are
            // halved before adding so that the sum cannot overflow, and a steady input still
            // reaches its full level.
            int32_t y = (gSndAccum[f * 2 + ch] >> 1) + (gSndSmooth[ch] >> 1);
            gSndSmooth[ch] = y;
            gSndBlock[f * 2 + ch] = int16_t(y >> 16);
        }
    gSndBlockLeft = SND_BLOCK_FRAMES;
}

// The platform's effect source; lock held.
void SndRender(int16_t* out, int frames) {
    while (frames > 0) {
        // Mixing goes in whole blocks while the caller may ask for any number of frames; the rest
        // of a block waits in gSndBlock for the next call.
        if (gSndBlockLeft == 0) SndMixBlock();
        int n = frames < gSndBlockLeft ? frames : gSndBlockLeft;
        memcpy(out, gSndBlock + (SND_BLOCK_FRAMES - gSndBlockLeft) * 2, sizeof(int16_t) * 2 * n);
        gSndBlockLeft -= n;
        out += n * 2;
        frames -= n;
    }
}

// Needs the volume table allocated and gSndChannelCount set. Sample slots are cleared without
// freeing their data, so they must hold none by now.
void SndMixInit() {
    for (int c = 0; c < SND_MAX_CHANNELS; c++) SndChannelReset(&gSndChannels[c]);
    // Dividing by the channel count keeps the sum of all channels within 32 bits: the extreme,
    // -128 x 255 x 65536 = -2139095040, is shared among them.
    for (int v = 0; v < 256; v++)
        for (int b = 0; b < 256; b++)
            gSndVolumeTable[v * 256 + b] =
                int32_t((int64_t(int8_t(uint8_t(b))) * v * 65536) / gSndChannelCount);
    gSndStepTable[0] = 0;
    for (int p = 1; p <= 1712; p++) gSndStepTable[p] = 41178u / uint32_t(p);
    memset(gSndSmooth, 0, sizeof(gSndSmooth));
    gSndBlockLeft = 0;
    memset(gSndSamples, 0, sizeof(gSndSamples));
    gSndSampleCount = 0;
}

}  // namespace

int SndInit(int channels, int allowThread) {
    // A second call succeeds but ignores its arguments until SndShutdown.
    if (gSndOn) return 0;
    if (channels < 1) channels = 1;
    if (channels > SND_MAX_CHANNELS) channels = SND_MAX_CHANNELS;
    gSndVolumeTable = static_cast<int32_t*>(MemAllocZeroed(256 * 256, sizeof(int32_t)));
    if (!gSndVolumeTable) AppFatal("sound: no memory for the mixing tables");
    if (PlatAudioStart(allowThread ? 1 : 0) != 0) {
        MemFree(gSndVolumeTable);
        gSndVolumeTable = nullptr;
        return -1;
    }
    gSndWithDevice = allowThread ? 1 : 0;
    {
        SndLock lock;
        // Must come before SndMixInit, which divides by it.
        gSndChannelCount = channels;
        SndMixInit();
        gSndOn = 1;
    }
    // The mixer is connected last, when the tables and channels it reads are ready.
    PlatAudioSetEffectMixer(SndRender);
    return 0;
}

void SndShutdown() {
    if (!gSndOn) return;
    // The mixer is disconnected before the samples go, and the volume table is freed only after
    // the audio has stopped.
    PlatAudioSetEffectMixer(nullptr);
    {
        SndLock lock;
        for (int i = 0; i < gSndSampleCount; i++)
            if (gSndSamples[i].inUse) SndFreeSampleSlot(i);
        gSndSampleCount = 0;
        for (int c = 0; c < SND_MAX_CHANNELS; c++) SndChannelReset(&gSndChannels[c]);
        gSndOn = 0;
    }
    PlatAudioStop();
    MemFree(gSndVolumeTable);
    gSndVolumeTable = nullptr;
}

// On success the library owns data and later releases it with MemFree; on -1 it still belongs to
// the caller. Loading a name again replaces the sample and stops the channels playing it.
int SndLoadSample(const char* name, uint8_t* data, uint32_t length, uint32_t loopStart,
                  uint32_t loopLength, int32_t defaultVolume) {
    if (!gSndOn || !name || !name[0] || strlen(name) > SND_NAME_MAX || !data) return -1;
    // A loop that does not lie inside the data plays as a one-shot.
    if (loopLength > 2 && (loopStart >= length || loopLength > length - loopStart)) {
        // A loop running past the end is shortened: with length 1000 and start 900, a loop of 200
        // becomes 100. Below 3 it becomes 2, no loop.
        if (loopStart < length) loopLength = length - loopStart;
        else loopLength = 2;
        if (loopLength < 3) loopLength = 2;
    }
    SndLock lock;
    int slot = SndFindSample(name);
    if (slot >= 0) SndFreeSampleSlot(slot);
    else {
        // Freed slots are used again before the list grows.
        for (int i = 0; i < gSndSampleCount && slot < 0; i++)
            if (!gSndSamples[i].inUse) slot = i;
        if (slot < 0) {
            if (gSndSampleCount >= SND_MAX_SAMPLES) return -1;
            slot = gSndSampleCount++;
        }
    }
    SndSample* s = &gSndSamples[slot];
    strncpy(s->name, name, SND_NAME_MAX);
    s->name[SND_NAME_MAX] = 0;
    s->data = data;
    s->length = length;
    s->loopStart = loopStart;
    s->loopLength = loopLength;
    s->defaultVolume = uint32_t(defaultVolume < 0 ? 0 : defaultVolume > 255 ? 255 : defaultVolume);
    s->inUse = 1;
    return slot;
}

void SndFreeSample(const char* name) {
    if (!gSndOn || !name) return;
    SndLock lock;
    int slot = SndFindSample(name);
    if (slot >= 0) SndFreeSampleSlot(slot);
}

// A negative volume takes the sample's default, a negative pan keeps the channel's own, and period
// 0 keeps its last period.
int SndPlaySample(int channel, const char* name, int32_t volume, int32_t pan, uint32_t period) {
    if (!gSndOn || !name || channel < 0 || channel >= gSndChannelCount) return -1;
    SndLock lock;
    int slot = SndFindSample(name);
    if (slot < 0) return -1;
    SndChannel* c = &gSndChannels[channel];
    uint32_t use = period ? period : c->period;
    if (SndStepOf(use) == 0) return -1;   // a pitch that never moves would hold the voice
    const SndSample* s = &gSndSamples[slot];
    c->flags |= 1;
    c->volume = volume < 0 ? int32_t(s->defaultVolume) : volume;
    if (pan >= 0) c->pan = pan > 255 ? 255 : pan;
    c->period = use;
    c->sample = slot;
    c->pos = 0;
    c->frac = 0;
    c->loopStart = s->loopStart;
    c->loopLength = s->loopLength;
    // A looping sample plays up to the end of its loop, so data behind it is never heard: start
    // 100 and length 50 end at 150.
    c->end = s->loopLength > 2 ? s->loopStart + s->loopLength : s->length;
    c->flags &= ~1u;
    return 0;
}

void SndStopChannel(int channel) {
    if (!gSndOn || channel < 0 || channel >= gSndChannelCount) return;
    SndLock lock;
    gSndChannels[channel].flags |= 1;
}

// Gives 1 for a stopped or unusable channel, 2 for a one-shot that has run out and 0 while it
// plays.
int SndChannelIdle(int channel) {
    if (!gSndOn || channel < 0 || channel >= gSndChannelCount) return 1;
    SndLock lock;
    const SndChannel* c = &gSndChannels[channel];
    if (c->flags & 1 || c->sample < 0) return 1;
    if (c->loopLength <= 2 && c->pos >= c->end) return 2;
    return 0;
}

int SndMixFrames(int16_t* out, int frames) {
    // With a device running, pulling frames here would take them out of its stream, so this works
    // only without one.
    if (!gSndOn || gSndWithDevice || !out || frames <= 0) return 0;
    SndLock lock;
    SndRender(out, frames);
    return frames;
}
