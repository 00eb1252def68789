// The sound library, the sound effects and the menu/film sound device. All of it is local to
// this peer: nothing here feeds the simulation.
#pragma once
#include <cstdint>

#include "engine/wav.h"

// ---- Sound library -----------------------------------------------------------------------
// Samples are headerless signed 8-bit PCM. A pitch is an Amiga period 1..1712 (frequency
// 3546894.6 / period) or, with bit 31 set, a rate in Hz in the low bits. Volumes are 0..255;
// pan is 0..255, 0 full left, 255 full right, 127 centre. Mixed in software at 22050 Hz.
enum : int {
    SND_MAX_CHANNELS   = 32,
    SND_MAX_SAMPLES    = 256,
    SND_NAME_MAX       = 32,     // characters of a sample name
    SND_MIX_RATE       = 22050,
    SND_BLOCK_FRAMES   = 441,    // one mixed block, 20 ms
    SND_RESET_PERIOD   = 428,    // the period of a channel that never had one
};
enum : uint32_t { SND_PERIOD_HZ = 0x80000000u };

struct SndSample {
    int32_t  inUse;
    char     name[SND_NAME_MAX + 1];
    uint8_t* data;           // owned by the library
    uint32_t length;         // bytes
    uint32_t loopStart;      // bytes
    uint32_t loopLength;     // bytes; the sample loops only when above 2
    uint32_t defaultVolume;  // 0..255
};

struct SndChannel {
    int32_t  sample;         // slot playing, -1 none
    uint32_t pos;            // byte offset of the next sample byte
    uint32_t frac;           // 8-bit fraction of pos
    uint32_t end;            // offset one past the last byte to play
    uint32_t loopStart;
    uint32_t loopLength;
    uint32_t stepInt, stepFrac;   // 8.8 step, refreshed from the period every block
    int32_t  volume;
    int32_t  pan;
    uint32_t period;
    uint32_t flags;          // bit 0: stopped
};

extern int32_t    gSndOn;
extern int32_t    gSndChannelCount;
extern SndSample  gSndSamples[SND_MAX_SAMPLES];
extern int32_t    gSndSampleCount;          // slots ever used
extern SndChannel gSndChannels[SND_MAX_CHANNELS];
extern uint32_t   gSndStepTable[1713];

// allowThread 1: mix into the audio device; 0: no device, the caller pulls with SndMixFrames.
// 0 when the library came on, -1 when it stays off (the game then runs silent).
int  SndInit(int channels, int allowThread);
void SndShutdown();
// Takes ownership of data on success. Slot index, or -1 (library off, bad arguments, all
// slots used): the caller then still owns data.
int  SndLoadSample(const char* name, uint8_t* data, uint32_t length, uint32_t loopStart,
                   uint32_t loopLength, int32_t defaultVolume);
void SndFreeSample(const char* name);
// volume < 0: the sample's default; pan < 0: keep the channel's; period 0: keep the
// channel's. 0 when started, -1 when nothing was started (unknown name, bad channel or pitch).
int  SndPlaySample(int channel, const char* name, int32_t volume, int32_t pan, uint32_t period);
void SndStopChannel(int channel);
// 0 while the channel plays; 1 stopped (also for a library that is off or a bad channel);
// 2 a one-shot sample has reached its end.
int  SndChannelIdle(int channel);
// Renders frames 16-bit stereo frames at 22050 Hz from the channels, as the device would.
// For a library started without a device (tests, tools); returns the frames written.
int  SndMixFrames(int16_t* out, int frames);

// ---- Sound effects ("sound.cfg") -----------------------------------------------------------
enum : int { SND_MAX_EFFECTS = 211, SND_MAX_VOICES = SND_MAX_CHANNELS, SND_CFG_LINE = 256 };

struct SoundEffectDef {
    char     name[SND_NAME_MAX + 1];
    uint8_t  priority;
    uint8_t  channel;        // kept; voices are picked by availability and priority
    uint8_t  volume;
    int32_t  noteOrSpeed;    // period 53..1712, or 1000..44100 Hz with bit 31 set
    int32_t  sample;         // library slot, -1 when the sample is missing
};
struct SoundVoice {
    uint8_t priority;        // of the effect last started on it
    int32_t effect;
};

extern int32_t        gVoiceCount;
extern SoundEffectDef gSoundEffects[SND_MAX_EFFECTS];
extern int32_t        gSoundEffectCount;
extern SoundVoice     gSoundVoices[SND_MAX_VOICES];

int  SndLoadConfig(int voices);          // starts the library, reads "sound.cfg"
// Reads a configuration text into the effect table; with loadSamples, each sample is loaded
// from the banks (the library must be on for them to register). Returns the number of effects.
int  SndReadConfig(const char* text, uint32_t size, int loadSamples = 1);
// The configuration text's statement reader: copies the next statement (up to cap - 1
// characters, the rest of a longer one is dropped) and returns 1 when the text was already
// exhausted before the call.
struct SndCfgText { const char* text; uint32_t size; uint32_t pos; };
int  CfgReadLine(SndCfgText* t, char* buffer, int cap);
void SndPlayEffect(int n, int percent);
void SndStopVoices();
void SndStopAll();
void SndFreeEffects();

// ---- Menu and film sound device ------------------------------------------------------------
// Buffers are handles of the platform audio layer (platform/plat_audio.h): 0 is none.
struct MenuSoundClip {
    uint8_t*     data;
    int32_t      bytes;
    WaveFormatEx format;
};
enum : int { MENU_SND_CLICKDN, MENU_SND_CLICKUP, MENU_SND_HILITE, MENU_SND_COUNT, MENU_SND_CLIPS };
extern MenuSoundClip gMenuSoundClips[MENU_SND_CLIPS];
extern const char* const gMenuSoundNames[MENU_SND_CLIPS];

// 0 when the device is ready (also on a second call), non-zero when there is no audio.
int  DsInit();
void DsRelease();
int  DsCreateNotifyBuffer(const WaveFormatEx* format, uint32_t bytes, int notify);
int32_t VolumeToDb(int percent);
void MenuSoundPlay(const MenuSoundClip* clip, int percent);
// Loads a WAV resource of the banks into clip (emptied first). 0, or the reader's status
// (the clip then stays empty and the reason is printed).
int  MenuSoundLoad(MenuSoundClip* clip, const char* name);
void MenuSoundFree(MenuSoundClip* clip);
void MenuSoundsLoadAll();                // the four menu sounds into gMenuSoundClips
