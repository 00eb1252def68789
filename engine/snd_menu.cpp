// The menu sounds and the sound device of the menus and films: PCM buffers with a volume in
// hundredths of a decibel and, for streaming, two position notifications.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base.h"
#include "engine/res.h"
#include "engine/sound.h"
#include "platform/plat_audio.h"
#include "engine/settings.h"

MenuSoundClip gMenuSoundClips[MENU_SND_CLIPS];
const char* const gMenuSoundNames[MENU_SND_CLIPS] = {
    "wave\\CLICKDN.WAV",   // press
    "wave\\CLICKUP.WAV",   // release, activate
    "wave\\HILITE.WAV",    // hover change
    "wave\\COUNT.WAV",     // count-up tick of the results screens
};

namespace {

int gDsTried;       // DsInit ran
int gDsResult;      // its result
int gDsOpen;        // the device is held
int gMenuBuffer;    // the menu sound playing, 0 none

PlatWaveFormat DsFormat(const WaveFormatEx* f) {
    PlatWaveFormat p;
    p.formatTag = f->formatTag;
    p.channels = f->channels;
    p.samplesPerSec = f->samplesPerSec;
    p.avgBytesPerSec = f->avgBytesPerSec;
    p.blockAlign = f->blockAlign;
    p.bitsPerSample = f->bitsPerSample;
    return p;
}

}  // namespace

int DsInit() {
    // The first outcome is kept, so a failed start is not tried again with every sound.
    if (gDsTried) return gDsResult;
    gDsTried = 1;
    gDsResult = PlatAudioStart(1) == 0 ? 0 : -1;
    gDsOpen = gDsResult == 0;
    return gDsResult;
}

void DsRelease() {
    // The buffer is released while the audio is still running, before PlatAudioStop.
    if (gMenuBuffer) PlatAudioBufferRelease(gMenuBuffer);
    gMenuBuffer = 0;
    if (gDsOpen) PlatAudioStop();
    gDsOpen = 0;
}

int DsCreateNotifyBuffer(const WaveFormatEx* format, uint32_t bytes, int notify) {
    // 0 stands for no buffer, which MenuSoundPlay takes as silence.
    if (!gDsOpen || !format) return 0;
    PlatWaveFormat f = DsFormat(format);
    return PlatAudioBufferCreate(&f, bytes, notify);
}

int32_t VolumeToDb(int percent) {
    // Zero has no logarithm, so it gets the lowest volume directly.
    if (percent <= 0) return -10000;
    // The result is in hundredths of a decibel: 100 percent gives 0, 50 gives -376 and 1 gives
    // -2500.
    double db = trunc(1250.0 * log10(percent / 100.0));
    return db < -10000.0 ? -10000 : int32_t(db);
}

void MenuSoundPlay(const MenuSoundClip* clip, int percent) {
    if (!gSetup.effectsOn) return;
    // Only one menu sound plays at a time; a new one cuts off the last, even when its own clip
    // turns out to be empty.
    if (gMenuBuffer) PlatAudioBufferRelease(gMenuBuffer);
    gMenuBuffer = 0;
    if (!clip || !clip->data || clip->bytes <= 0) return;
    gMenuBuffer = DsCreateNotifyBuffer(&clip->format, uint32_t(clip->bytes), 0);
    if (!gMenuBuffer) return;
    PlatAudioBufferWrite(gMenuBuffer, 0, clip->data, uint32_t(clip->bytes));
    PlatAudioBufferSetVolume(gMenuBuffer, VolumeToDb(percent));
    PlatAudioBufferPlay(gMenuBuffer, 0);
}

void MenuSoundFree(MenuSoundClip* clip) {
    MemFree(clip->data);
    memset(clip, 0, sizeof(*clip));
}

// clip must be zeroed or hold an earlier load, because its data is freed first. On every failure
// it is left empty, which MenuSoundPlay skips.
int MenuSoundLoad(MenuSoundClip* clip, const char* name) {
    MenuSoundFree(clip);
    uint32_t size = 0;
    void* image = ResLoad(name, &size);
    // Stands when the entry is missing, damaged or empty, since WaveLoadImage is not called then.
    int status = WAVE_ERR_OPEN;
    if (image && size) {
        status = WaveLoadImage(image, size, &clip->bytes, &clip->format, &clip->data);
    }
    MemFree(image);
    if (status == WAVE_OK) {
        const WaveFormatEx& f = clip->format;
        // Only plain PCM passes, and the block size must agree with the other fields: 16-bit
        // stereo needs 2 x 16 / 8 = 4.
        bool taken = f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
                     (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
                     f.blockAlign == f.channels * f.bitsPerSample / 8 &&
                     f.samplesPerSec >= 1000 && f.samplesPerSec <= 192000;
        if (taken) return WAVE_OK;
        fprintf(stderr, "%s: a sound format this program does not play (tag %u, %u channels, "
                "%u bits, %u Hz); left silent\n", name, f.formatTag, f.channels, f.bitsPerSample,
                f.samplesPerSec);
        MenuSoundFree(clip);
        return WAVE_ERR_FORMAT;
    }
    fprintf(stderr, "%s: %s; left silent\n", name, WaveErrorText(status));
    MenuSoundFree(clip);
    return status;
}

void MenuSoundsLoadAll() {
    // Results are ignored on purpose of silence: a clip that fails has been logged and stays
    // empty, and the others still load.
    for (int i = 0; i < MENU_SND_CLIPS; i++) MenuSoundLoad(&gMenuSoundClips[i], gMenuSoundNames[i]);
}
