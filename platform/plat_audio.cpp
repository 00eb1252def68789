// The one audio device and its mixer (see plat_audio.h).
#include "platform/plat_audio.h"


#include <SDL.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// One block of PCM sound with its play position, kept as frame plus frac / 65536. The mixer
// advances it while other threads write data into it, both under gAudLock. An all-zero record is a
// free slot.
struct AudBuffer {
    int      inUse;
    int      playing;
    int      looping;
    int      notify;
    // Event 0 is raised when a looping buffer wraps to its start, event 1 when playback passes the
    // middle. A streaming caller can then refill the half just played.
    int      signalled[2];     // the two auto-reset notification events
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
    uint32_t bytes;
    uint32_t frames;           // whole frames in the buffer
    uint32_t frame;            // play cursor, in frames
    uint32_t frac;             // 16-bit fraction of the cursor
    // A buffer at half the device rate has step 32768 and so moves on one frame every two device
    // frames.
    uint32_t step;             // 16.16 frames per device frame
    int32_t  gain;             // 16.16
    uint8_t* data;
};

// A ring of queued music: PlatAudioMusicFeed appends behind head + count and AudMixMusic takes
// from head. The fed layout may be mono, but the ring holds stereo.
struct AudMusic {
    int      active;
    int      paused;
    uint32_t rate;
    uint32_t step;             // 16.16 source frames per device frame
    uint32_t frac;
    int16_t* ring;             // stereo frames
    int      capacity;         // frames
    int      head;             // next frame to play
    int      count;            // frames queued
};

// Recursive so that a thread holding it through PlatAudioLock can still call the functions below,
// which take it again. The effect and capture callbacks run with it held.
std::recursive_mutex         gAudLock;
std::condition_variable_any  gAudNotifyCv;
// Counts nested starts; only the first opens and only the matching last stop closes.
int                gAudOpenCount;
// Tells who drives AudRender: the device callback when 1, PlatAudioMix when 0.
int                gAudWithDevice;
SDL_AudioDeviceID  gAudDevice;
PlatEffectMixFn    gAudEffectFn;
PlatAudioCaptureFn gAudCaptureFn;
void*              gAudCaptureCtx;
int16_t            gAudEffectHeld[2];   // second copy of the last effect frame still to play
int                gAudEffectHeldValid;
AudBuffer          gAudBuffers[PLAT_AUDIO_MAX_BUFFERS];
AudMusic           gAudMusic;
int32_t            gAudMusicGain = 65536;   // 16.16

// Frames mixed per pass; it fixes the size of the stack arrays in AudRender and AudMixEffects.
enum { AUD_CHUNK = 512 };

int32_t AudGainFromDb(int32_t db) {
    double g = PlatAudioDbToGain(db);
    return int32_t(g * 65536.0 + 0.5);
}

// Handles are the slot index plus 1, leaving 0 free to report failure. A released slot gives null
// until it is used again.
AudBuffer* AudBufferAt(int handle) {
    if (handle < 1 || handle > PLAT_AUDIO_MAX_BUFFERS) return nullptr;
    AudBuffer* b = &gAudBuffers[handle - 1];
    return b->inUse ? b : nullptr;
}

void AudBufferFree(AudBuffer* b) {
    free(b->data);
    memset(b, 0, sizeof(*b));
}

inline int32_t AudFrameSample(const AudBuffer* b, uint32_t frame, int ch) {
    // 8-bit samples are unsigned around 128, so 128 becomes 0 and 255 becomes 127 * 256 = 32512.
    // Mono data answers both channels with the same sample.
    if (b->bits == 8) {
        const uint8_t* p = b->data + size_t(frame) * b->channels;
        return (int32_t(p[b->channels == 2 ? ch : 0]) - 128) << 8;
    }
    const uint8_t* p = b->data + size_t(frame) * b->channels * 2 + (b->channels == 2 ? ch * 2 : 0);
    // Built from single bytes, low byte first, so neither the machine's byte order nor alignment
    // matters.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

void AudSignal(AudBuffer* b, int which) {
    if (!b->notify) return;
    // The flag stays set until a waiter takes it, and repeated signals before that count as one.
    b->signalled[which] = 1;
    gAudNotifyCv.notify_all();
}

// Resamples to the device rate by blending two neighbouring frames, adds the result to acc, and
// raises the events the cursor passes on its way.
void AudMixBuffer(AudBuffer* b, int32_t* acc, int frames) {
    uint32_t half = b->frames / 2;
    for (int i = 0; i < frames && b->playing; i++) {
        uint32_t next = b->frame + 1;
        // At the last frame a loop blends towards frame 0, which avoids a click at the seam, while
        // a single play blends the frame with itself.
        if (next >= b->frames) next = b->looping ? 0 : b->frame;
        int32_t t = int32_t(b->frac >> 1);   // 15-bit weight keeps the product in range
        for (int ch = 0; ch < 2; ch++) {
            int32_t s0 = AudFrameSample(b, b->frame, ch), s1 = AudFrameSample(b, next, ch);
            int32_t s = s0 + int32_t((int64_t(s1 - s0) * t) >> 15);
            acc[i * 2 + ch] += int32_t((int64_t(s) * b->gain) >> 16);
        }
        uint32_t old = b->frame;
        b->frac += b->step;
        uint64_t pos = uint64_t(b->frame) + (b->frac >> 16);
        b->frac &= 0xFFFF;
        if (pos >= b->frames) {
            if (!b->looping) {
                // A finished single play is rewound, so the next PlatAudioBufferPlay starts from
                // the beginning. It does not raise event 0.
                b->playing = 0;
                b->frame = 0;
                b->frac = 0;
                if (old < half) AudSignal(b, 1);
                break;
            }
            if (old < half) AudSignal(b, 1);
            // One step may exceed a very short buffer, hence the remainder rather than one
            // subtraction. With 4 frames, going from frame 3 by 3 gives 6, wraps to 2 and raises
            // both events, since 2 is already the middle.
            pos %= b->frames;
            AudSignal(b, 0);
            if (pos >= half && half > 0) AudSignal(b, 1);
        } else if (old < half && pos >= half) {
            AudSignal(b, 1);
        }
        b->frame = uint32_t(pos);
    }
}

void AudMixMusic(int32_t* acc, int frames) {
    AudMusic* m = &gAudMusic;
    if (!m->active || m->paused) return;
    // When the queue runs dry the rest of the chunk gets no music, but the track stays active and
    // goes on with the next feed.
    for (int i = 0; i < frames && m->count > 0; i++) {
        const int16_t* f0 = &m->ring[m->head * 2];
        const int16_t* f1 = m->count > 1 ? &m->ring[((m->head + 1) % m->capacity) * 2] : f0;
        int32_t t = int32_t(m->frac >> 1);
        for (int ch = 0; ch < 2; ch++) {
            int32_t s = f0[ch] + int32_t((int64_t(f1[ch] - f0[ch]) * t) >> 15);
            acc[i * 2 + ch] += int32_t((int64_t(s) * gAudMusicGain) >> 16);
        }
        m->frac += m->step;
        int adv = int(m->frac >> 16);
        m->frac &= 0xFFFF;
        // A step larger than what is queued must not push count below 0.
        if (adv > m->count) adv = m->count;
        m->head = (m->head + adv) % m->capacity;
        m->count -= adv;
    }
}

// The effect mixer runs at half the device rate, so each of its frames is played twice. For 5
// frames with nothing held it is asked for 3: a a b b c go out, and the second c is held for the
// start of the next chunk.
void AudMixEffects(int32_t* acc, int frames) {
    if (!gAudEffectFn) { gAudEffectHeldValid = 0; return; }
    int i = 0;
    if (gAudEffectHeldValid && frames > 0) {
        acc[0] += gAudEffectHeld[0];
        acc[1] += gAudEffectHeld[1];
        gAudEffectHeldValid = 0;
        i = 1;
    }
    int need = (frames - i + 1) / 2;
    if (need <= 0) return;
    int16_t tmp[AUD_CHUNK + 2];
    // tmp is not cleared, so the callback has to fill all the frames it is asked for.
    gAudEffectFn(tmp, need);
    for (int k = 0; k < need; k++) {
        for (int rep = 0; rep < 2; rep++) {
            if (i < frames) {
                acc[i * 2] += tmp[k * 2];
                acc[i * 2 + 1] += tmp[k * 2 + 1];
                i++;
            } else {
                gAudEffectHeld[0] = tmp[k * 2];
                gAudEffectHeld[1] = tmp[k * 2 + 1];
                gAudEffectHeldValid = 1;
            }
        }
    }
}

// Lock held.
void AudRender(int16_t* out, int frames) {
    // Sources are summed in 32 bits and clipped once at the end, so loud parts may pass the 16-bit
    // range and still cancel each other out.
    int32_t acc[AUD_CHUNK * 2];
    int done = 0;
    while (done < frames) {
        int n = frames - done;
        if (n > AUD_CHUNK) n = AUD_CHUNK;
        memset(acc, 0, sizeof(int32_t) * 2 * n);
        AudMixEffects(acc, n);
        for (AudBuffer& b : gAudBuffers)
            if (b.inUse && b.playing) AudMixBuffer(&b, acc, n);
        AudMixMusic(acc, n);
        int16_t* o = out + done * 2;
        for (int k = 0; k < n * 2; k++) {
            int32_t v = acc[k];
            o[k] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
        // The capture sees the final clipped mix, in pieces of at most AUD_CHUNK frames.
        if (gAudCaptureFn) gAudCaptureFn(o, n, gAudCaptureCtx);
        done += n;
    }
}

void SDLCALL AudDeviceCallback(void*, Uint8* stream, int len) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    // A stereo frame of 16-bit samples takes 4 bytes, which turns the byte length into frames.
    AudRender(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Must run with gAudLock held. Frees the buffers and the music ring and restores the defaults, so
// handles from before no longer work.
void AudResetSources() {
    for (AudBuffer& b : gAudBuffers)
        if (b.inUse) AudBufferFree(&b);
    free(gAudMusic.ring);
    memset(&gAudMusic, 0, sizeof(gAudMusic));
    gAudMusicGain = 65536;
    gAudEffectFn = nullptr;
    gAudEffectHeldValid = 0;
    gAudCaptureFn = nullptr;
    gAudCaptureCtx = nullptr;
}

}  // namespace

// Takes hundredths of a decibel: 0 is full volume, -2000 is -20 dB or a gain of 0.1, and -10000
// and below is complete silence. Values above 0 are cut to 0, so nothing is amplified.
double PlatAudioDbToGain(int32_t db) {
    if (db <= -10000) return 0.0;
    if (db > 0) db = 0;
    return pow(10.0, db / 2000.0);
}

// Returns 0 when running and -1 when no device could be opened, which leaves the count at 0. A
// nested start only adds to the count and keeps the mode of the first, so each successful start
// needs its own PlatAudioStop.
int PlatAudioStart(int withDevice) {
    std::unique_lock<std::recursive_mutex> g(gAudLock);
    if (gAudOpenCount > 0) { gAudOpenCount++; return 0; }
    AudResetSources();
    gAudWithDevice = withDevice ? 1 : 0;
    if (gAudWithDevice) {
        g.unlock();   // the device thread must be free to take the lock while it starts
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            fprintf(stderr, "audio: no audio driver (%s); playing without sound\n", SDL_GetError());
            return -1;
        }
        SDL_AudioSpec want, have;
        SDL_zero(want);
        want.freq = PLAT_AUDIO_RATE;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = AudDeviceCallback;
        // No format changes are allowed, so SDL converts as needed and the callback can rely on
        // 16-bit stereo at PLAT_AUDIO_RATE.
        SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (dev == 0) {
            fprintf(stderr, "audio: no output device (%s); playing without sound\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return -1;
        }
        g.lock();
        gAudDevice = dev;
        gAudOpenCount = 1;
        g.unlock();
        // SDL opens devices paused; playback is released last, once the device id and the count
        // are in place.
        SDL_PauseAudioDevice(dev, 0);
        return 0;
    }
    gAudOpenCount = 1;
    return 0;
}

void PlatAudioStop() {
    SDL_AudioDeviceID dev = 0;
    {
        std::lock_guard<std::recursive_mutex> g(gAudLock);
        if (gAudOpenCount == 0) return;
        if (--gAudOpenCount > 0) return;
        // The id is taken out under the lock but closed after its release. The callback needs the
        // same lock, so closing the device while holding it would deadlock.
        dev = gAudDevice;
        gAudDevice = 0;
    }
    if (dev) {
        SDL_CloseAudioDevice(dev);   // waits for the callback to return; no callback after it
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    AudResetSources();
    // Wakes threads in PlatAudioBufferWaitNotify, which find their buffer gone and return -1.
    gAudNotifyCv.notify_all();
}

int PlatAudioIsStarted() {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    return gAudOpenCount > 0;
}

// Lets a caller make several changes as one step for the mixer. While it is held the device
// callback waits, so hold it only briefly.
void PlatAudioLock() { gAudLock.lock(); }
void PlatAudioUnlock() { gAudLock.unlock(); }

// Pulls the mix by hand when started without a device; out needs room for frames * 2 samples. With
// a device it returns 0, as the callback already consumes the sources.
int PlatAudioMix(int16_t* out, int frames) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (gAudOpenCount == 0 || gAudWithDevice || !out || frames <= 0) return 0;
    AudRender(out, frames);
    return frames;
}

void PlatAudioSetCapture(PlatAudioCaptureFn fn, void* ctx) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    gAudCaptureFn = fn;
    gAudCaptureCtx = ctx;
}

void PlatAudioSetEffectMixer(PlatEffectMixFn fn) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    // A mixer cannot be set while audio is stopped, but clearing it is accepted at any time.
    if (gAudOpenCount == 0 && fn) return;
    gAudEffectFn = fn;
    gAudEffectHeldValid = 0;
}

// Returns a handle from 1 up, or 0 if audio is stopped, the format is not supported, or no slot or
// memory is left.
int PlatAudioBufferCreate(const PlatWaveFormat* f, uint32_t bytes, int notify) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (gAudOpenCount == 0 || !f) return 0;
    // Only plain PCM, tag 1, is taken. blockAlign must agree with the channels and bits because
    // AudFrameSample computes offsets from those.
    if (f->formatTag != 1 || (f->channels != 1 && f->channels != 2) ||
        (f->bitsPerSample != 8 && f->bitsPerSample != 16) ||
        f->samplesPerSec < 1000 || f->samplesPerSec > 192000 ||
        f->blockAlign != f->channels * f->bitsPerSample / 8) return 0;
    // At least one whole frame is required, so the remainders by bytes and frames elsewhere never
    // divide by zero.
    if (bytes < f->blockAlign || bytes > (64u << 20)) return 0;
    for (int i = 0; i < PLAT_AUDIO_MAX_BUFFERS; i++) {
        AudBuffer* b = &gAudBuffers[i];
        if (b->inUse) continue;
        uint8_t* data = static_cast<uint8_t*>(calloc(bytes ? bytes : 1, 1));
        if (!data) return 0;
        // Silence is 0x80 in unsigned 8-bit data but 0 in 16-bit data.
        memset(data, f->bitsPerSample == 8 ? 0x80 : 0, bytes);
        memset(b, 0, sizeof(*b));
        b->inUse = 1;
        b->notify = notify ? 1 : 0;
        b->channels = f->channels;
        b->bits = f->bitsPerSample;
        b->rate = f->samplesPerSec;
        b->bytes = bytes;
        b->frames = bytes / f->blockAlign;
        b->step = uint32_t((uint64_t(b->rate) << 16) / PLAT_AUDIO_RATE);
        b->gain = 65536;
        b->data = data;
        return i + 1;
    }
    return 0;
}

void PlatAudioBufferRelease(int buffer) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (AudBuffer* b = AudBufferAt(buffer)) AudBufferFree(b);
}

// Writes in a circle: with 1000 bytes, offset 900 and size 300, the first 100 go to the end and
// the other 200 to the start. Returns the number of bytes written, at most the buffer size.
uint32_t PlatAudioBufferWrite(int buffer, uint32_t offset, const void* data, uint32_t size) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    AudBuffer* b = AudBufferAt(buffer);
    if (!b || !data) return 0;
    if (size > b->bytes) size = b->bytes;
    offset %= b->bytes;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    uint32_t first = b->bytes - offset < size ? b->bytes - offset : size;
    memcpy(b->data + offset, src, first);
    memcpy(b->data, src + first, size - first);
    return size;
}

void PlatAudioBufferPlay(int buffer, int loop) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    // The cursor is left where it is, so play after stop resumes; call PlatAudioBufferSetCursor
    // first to start over.
    if (AudBuffer* b = AudBufferAt(buffer)) { b->playing = 1; b->looping = loop ? 1 : 0; }
}

void PlatAudioBufferStop(int buffer) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (AudBuffer* b = AudBufferAt(buffer)) b->playing = 0;
}

void PlatAudioBufferSetCursor(int buffer, uint32_t offset) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (AudBuffer* b = AudBufferAt(buffer)) {
        uint32_t align = uint32_t(b->channels) * b->bits / 8;
        // A byte offset inside a frame is rounded down: offset 10 in 16-bit stereo is frame 2. An
        // offset in a partial frame at the end goes to frame 0.
        b->frame = (offset % b->bytes) / align;
        if (b->frame >= b->frames) b->frame = 0;
        b->frac = 0;
    }
}

void PlatAudioBufferSetVolume(int buffer, int32_t db) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (AudBuffer* b = AudBufferAt(buffer)) b->gain = AudGainFromDb(db);
}

int PlatAudioBufferIsPlaying(int buffer) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    AudBuffer* b = AudBufferAt(buffer);
    return b && b->playing ? 1 : 0;
}

uint32_t PlatAudioBufferCursor(int buffer) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    AudBuffer* b = AudBufferAt(buffer);
    return b ? b->frame * (uint32_t(b->channels) * b->bits / 8) : 0;
}

// Returns the event taken, 0 or 1, or -1 on timeout or without a usable buffer. Waiting releases
// only one level of the recursive lock, so it must not be called while PlatAudioLock is held, or
// the mixer could never signal.
int PlatAudioBufferWaitNotify(int buffer, uint32_t timeoutMs) {
    std::unique_lock<std::recursive_mutex> g(gAudLock);
    // A fixed end time keeps wake-ups meant for other buffers from extending the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Looked up anew on each round, since the buffer may have been released during the wait.
        AudBuffer* b = AudBufferAt(buffer);
        if (!b || !b->notify) return -1;
        for (int e = 0; e < 2; e++)
            if (b->signalled[e]) { b->signalled[e] = 0; return e; }
        if (timeoutMs == 0 ||
            gAudNotifyCv.wait_until(g, until) == std::cv_status::timeout) {
            b = AudBufferAt(buffer);
            if (!b || !b->notify) return -1;
            // An event may arrive just as the time runs out, so the flags are tested once more.
            // With timeoutMs 0 this makes the call a plain poll.
            for (int e = 0; e < 2; e++)
                if (b->signalled[e]) { b->signalled[e] = 0; return e; }
            return -1;
        }
    }
}

// Drops whatever was queued and clears a pause; the gain is kept because it lives outside
// AudMusic.
int PlatAudioMusicStart(int rate, int channels) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (gAudOpenCount == 0 || rate < 1000 || rate > 192000 || (channels != 1 && channels != 2))
        return -1;
    AudMusic* m = &gAudMusic;
    free(m->ring);
    memset(m, 0, sizeof(*m));
    // Room for four seconds at the track's own rate.
    m->capacity = rate * 4;
    m->ring = static_cast<int16_t*>(calloc(size_t(m->capacity) * 2, sizeof(int16_t)));
    if (!m->ring) return -1;
    m->rate = uint32_t(rate);
    m->step = uint32_t((uint64_t(rate) << 16) / PLAT_AUDIO_RATE);
    m->active = channels;   // 1 or 2: the layout of what is fed
    return 0;
}

int PlatAudioMusicFeed(const int16_t* frames, int count) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    AudMusic* m = &gAudMusic;
    if (!m->active || !frames || count <= 0) return 0;
    int room = m->capacity - m->count;
    // Takes only what fits and returns that count; the caller has to offer the rest again later.
    if (count > room) count = room;
    for (int i = 0; i < count; i++) {
        int at = (m->head + m->count + i) % m->capacity;
        m->ring[at * 2] = frames[i * m->active];
        // For mono the index is i again, which copies the sample to the right channel; for stereo
        // it is i * 2 + 1.
        m->ring[at * 2 + 1] = frames[i * m->active + m->active - 1];
    }
    m->count += count;
    return count;
}

int PlatAudioMusicQueued() {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    return gAudMusic.active ? gAudMusic.count : 0;
}

void PlatAudioMusicSetGain(uint32_t value) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    if (value > 65535) value = 65535;
    // Scales with rounding so that 65535 becomes exactly 65536, the 16.16 value for unchanged
    // volume.
    gAudMusicGain = int32_t((uint64_t(value) * 65536 + 32767) / 65535);
}

void PlatAudioMusicPause(int pause) {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    // Pausing keeps the queue, and feeding still works until the ring is full.
    gAudMusic.paused = pause ? 1 : 0;
}

void PlatAudioMusicStop() {
    std::lock_guard<std::recursive_mutex> g(gAudLock);
    free(gAudMusic.ring);
    memset(&gAudMusic, 0, sizeof(gAudMusic));
}
