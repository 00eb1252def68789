// Audio output: one device, one mixer, three kinds of source mixed into it.
//
//  1. The effect mixer: one callback that renders 16-bit stereo frames at 22050 Hz (the sound
//     library's own software mixer). The device pulls it; each 22050 Hz frame is played twice.
//  2. PCM buffers in the manner of DirectSound secondary buffers: a fixed block of 8-bit
//     unsigned or 16-bit signed PCM, mono or stereo, any rate; volume in hundredths of a
//     decibel (gain 10^(V/2000), -10000 and below is silence); played once or looping; with
//     two optional position notifications, at byte 0 and at byte count / 2. The menu sounds
//     and the film audio use them.
//  3. One music stream: 16-bit signed PCM frames the caller feeds into a queue (any rate, one
//     or two channels), with its own gain value 0..65535 (gain value / 65535).
//
// Everything runs at PLAT_AUDIO_RATE, 16-bit stereo. The layer never touches the system mixer
// or any volume outside its own sources.
//
// Threads: the device's callback mixes under one lock (PlatAudioLock). Every function here
// takes that lock itself and may be called from any thread, except from inside the effect
// callback. The effect callback runs with the lock held: code that shares records with it
// (channels, sample blocks) changes them only between PlatAudioLock and PlatAudioUnlock, and
// must not free a block the callback may still read outside that lock.
//
// Headless and in tests: PlatAudioStart(0) opens no device. Nothing plays by itself then;
// PlatAudioMix renders the next frames of all sources into the caller's buffer, advancing
// buffers, notifications and the music queue exactly as the device would.
//
// Streaming a film's sound through a notify buffer (two halves of bytes / 2 each):
//     int h = PlatAudioBufferCreate(&fmt, bytes, 1);
//     PlatAudioBufferWrite(h, 0, firstBlock, bytes / 2);         // fill both halves
//     PlatAudioBufferWrite(h, bytes / 2, secondBlock, bytes / 2);
//     PlatAudioBufferPlay(h, 1);                                   // looping
//     for (;;) {
//         int e = PlatAudioBufferWaitNotify(h, 600);               // -1 on time-out
//         // e == 1: the cursor reached the middle, the first half is free;
//         // e == 0: the cursor wrapped to byte 0, the second half is free.
//         PlatAudioBufferWrite(h, e == 1 ? 0 : bytes / 2, next, bytes / 2);
//     }
//     PlatAudioBufferRelease(h);
// A notification is an auto-reset event: it is set when the play cursor reaches or passes its
// position (the one at byte 0 each time the cursor wraps, not at the start of play) and is
// cleared when a wait returns it. Stopping or releasing the buffer wakes no waiter; use a
// time-out.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int { PLAT_AUDIO_RATE = 44100, PLAT_EFFECT_RATE = 22050 };

// Renders frames 16-bit stereo frames (left, right interleaved) at PLAT_EFFECT_RATE into out.
// Called with the audio lock held, from the device's thread or from PlatAudioMix.
typedef void (*PlatEffectMixFn)(int16_t* out, int frames);

// withDevice 1: start with the output device (SDL's audio; the dummy driver when headless);
// withDevice 0: no device, the caller pulls with PlatAudioMix. Calls nest: each start needs a
// stop, and the first start decides the mode; the last stop frees every buffer and stream.
// 0 on success, -1 when no device could be opened (the layer then stays stopped and every
// other call does nothing).
int  PlatAudioStart(int withDevice);
void PlatAudioStop();
int  PlatAudioIsStarted();

void PlatAudioLock();
void PlatAudioUnlock();

// Renders the next frames device frames (stereo, PLAT_AUDIO_RATE) of every source into out.
// Only when the layer is open without a device; returns the frames written (0 otherwise).
int  PlatAudioMix(int16_t* out, int frames);
// A copy of everything the device or PlatAudioMix produced from now on goes to this hook
// (called with the lock held; null switches it off). For tests of the device path.
typedef void (*PlatAudioCaptureFn)(const int16_t* frames, int count, void* ctx);
void PlatAudioSetCapture(PlatAudioCaptureFn fn, void* ctx);

// The effect mixer source; null removes it.
void PlatAudioSetEffectMixer(PlatEffectMixFn fn);

// --- PCM buffers -------------------------------------------------------------------------
struct PlatWaveFormat {        // the PCM part of a wave format
    uint16_t formatTag;        // 1 = PCM, the only one taken
    uint16_t channels;         // 1 or 2
    uint32_t samplesPerSec;    // 1000 .. 192000
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;       // channels x bits / 8
    uint16_t bitsPerSample;    // 8 (unsigned) or 16 (signed)
};
enum : int { PLAT_AUDIO_MAX_BUFFERS = 16 };

// A silent, stopped buffer of bytes bytes (a whole number of frames, at most 64 MB). notify
// non-zero gives it the two position notifications. Returns a handle >= 1, or 0 when the
// layer is closed, the format is not taken, or all buffers are in use.
int  PlatAudioBufferCreate(const PlatWaveFormat* format, uint32_t bytes, int notify);
void PlatAudioBufferRelease(int buffer);
// Copies size bytes into the buffer from byte offset on, wrapping past the end to byte 0 (the
// two parts of a DirectSound lock). Returns the bytes written, 0 for a bad handle.
uint32_t PlatAudioBufferWrite(int buffer, uint32_t offset, const void* data, uint32_t size);
void PlatAudioBufferPlay(int buffer, int loop);       // from the current cursor
void PlatAudioBufferStop(int buffer);                  // keeps the cursor
void PlatAudioBufferSetCursor(int buffer, uint32_t offset);
void PlatAudioBufferSetVolume(int buffer, int32_t hundredthsOfDb);   // 0 = full, clamped -10000..0
int  PlatAudioBufferIsPlaying(int buffer);            // 1 playing, 0 stopped or bad handle
uint32_t PlatAudioBufferCursor(int buffer);            // the play cursor in bytes
// Waits up to timeoutMs (0: only looks) for a notification of the buffer: returns 0 (byte 0)
// or 1 (byte count / 2) and clears that one; -1 on time-out, a bad handle or no notifications.
// Never call it between PlatAudioLock and PlatAudioUnlock: the mixer could not run meanwhile.
int  PlatAudioBufferWaitNotify(int buffer, uint32_t timeoutMs);
// The gain a volume in hundredths of a decibel stands for: 10^(V/2000), 0 at -10000 or below.
double PlatAudioDbToGain(int32_t hundredthsOfDb);

// --- Music stream ----------------------------------------------------------------------
// Starts an empty music queue of the given format (16-bit signed, 1 or 2 channels, rate 1000
// .. 192000), replacing any earlier one. 0 on success, -1 when closed or the format is refused.
int  PlatAudioMusicStart(int rate, int channels);
// Appends frames (count frames of channels samples each) to the queue; returns the frames
// taken, fewer when the queue (4 seconds) is full.
int  PlatAudioMusicFeed(const int16_t* frames, int count);
int  PlatAudioMusicQueued();                           // frames not yet played
void PlatAudioMusicSetGain(uint32_t value);            // 0..65535 (more is taken as 65535)
void PlatAudioMusicPause(int pause);                   // 1 holds the queue, 0 plays on
void PlatAudioMusicStop();                             // drops the queue and the stream
