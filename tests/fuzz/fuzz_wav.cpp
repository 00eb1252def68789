// The RIFF WAVE reader on any bytes, and what it reads played through a sound buffer.
#include <cstring>

#include "engine/base.h"
#include "engine/wav.h"
#include "platform/plat_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int opened = PlatAudioStart(0) == 0;
    // The start values make the checks work: a reader that reports success without setting the
    // size or the samples is caught below, as is one that fails but leaves a buffer behind.
    int32_t bytes = -1;
    WaveFormatEx f;
    uint8_t* pcm = nullptr;
    int status = WaveLoadImage(data, uint32_t(size), &bytes, &f, &pcm);
    if (status != WAVE_OK) {
        if (pcm) __builtin_trap();
        return 0;
    }
    if (!pcm || bytes < 0 || size_t(bytes) > size) __builtin_trap();
    if (opened && bytes > 0) {
        PlatWaveFormat p = {f.formatTag, f.channels, f.samplesPerSec, f.avgBytesPerSec,
                            f.blockAlign, f.bitsPerSample};
        int h = PlatAudioBufferCreate(&p, uint32_t(bytes), 1);
        if (h) {
            PlatAudioBufferWrite(h, 0, pcm, uint32_t(bytes));
            // Volume and play flag come from the input's length: 3001 bytes give -1 and 1.
            PlatAudioBufferSetVolume(h, -int32_t(size % 3000));
            PlatAudioBufferPlay(h, int(size & 1));
            int16_t out[2 * 256];
            PlatAudioMix(out, 256);
            PlatAudioBufferWaitNotify(h, 0);
            PlatAudioBufferRelease(h);
        }
    }
    // After a successful read the samples belong to the caller, even when nothing was played.
    MemFree(pcm);
    return 0;
}
