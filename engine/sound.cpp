// The game's sound effects: the effect table from "sound.cfg".
#include "engine/sound.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/base.h"
#include "engine/res.h"

int32_t        gVoiceCount = 6;
SoundEffectDef gSoundEffects[SND_MAX_EFFECTS];
int32_t        gSoundEffectCount;
SoundVoice     gSoundVoices[SND_MAX_VOICES];

namespace {

enum CfgKeyword { CFG_SOUND, CFG_VOLUME, CFG_NOTE, CFG_SPEED, CFG_PRIORITY, CFG_CHANNEL, CFG_END,
                  CFG_KEYWORDS };
// The order must match CfgKeyword, because the index of the matching string is used as the switch
// value.
const char* const kCfgKeywords[CFG_KEYWORDS] = {
    "SOUND",      // starts an entry with the defaults
    "VOLUME",     // 0..255
    "NOTE",       // Amiga period 53..1712
    "SPEED",      // 1000..44100 Hz, stored with bit 31
    "PRIORITY",   // 0..255
    "CHANNEL",    // below the voice count
    "END",        // stores the entry and loads its sample
};

// Copies the next white-space separated token of *p into out (cap bytes, truncated), moving
// *p past it. Returns the token's full length (0: none).
size_t CfgToken(const char** p, char* out, size_t cap) {
    const char* s = *p;
    while (*s == ' ' || *s == '\t') s++;
    const char* start = s;
    while (*s && *s != ' ' && *s != '\t') s++;
    size_t len = size_t(s - start);
    // The copy is cut to leave room for the terminator while the full length is still returned, so
    // a caller can tell that a 40-character name did not fit.
    size_t n = len < cap - 1 ? len : cap - 1;
    memcpy(out, start, n);
    out[n] = 0;
    *p = s;
    return len;
}

// The argument read as an unsigned number, the way the file was always read: a minus sign
// wraps to a large value, so clamps to the top treat it as too large. False when no digits.
bool CfgUnsigned(const char* arg, uint32_t* out) {
    const char* s = arg;
    while (*s == ' ' || *s == '\t') s++;
    bool negative = false;
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    if (!isdigit(uint8_t(*s))) return false;
    uint64_t v = 0;
    while (isdigit(uint8_t(*s))) {
        v = v * 10 + uint32_t(*s++ - '0');
        // Saturating after each digit keeps v * 10 well inside 64 bits however long the run of
        // digits is.
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    // An argument of -5 becomes 4294967291, which VOLUME then clamps to 255.
    uint32_t u = uint32_t(v);
    *out = negative ? uint32_t(0u - u) : u;
    return true;
}

// Ties an effect to a library slot. The sample stays -1 after an empty name, a missing resource or
// a refused load, and SndPlayEffect and SndFreeEffects pass over such an entry.
void SndRegisterSample(SoundEffectDef* e) {
    e->sample = -1;
    if (!e->name[0]) return;
    uint32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(ResLoad(e->name, &size));
    if (!data) {
        fprintf(stderr, "sound.cfg: sample \"%s\" is missing; effect %d plays nothing\n", e->name,
                int(e - gSoundEffects));
        return;
    }
    // A loop length of 2 does not count as a loop, so the sample plays once. The volume is handed
    // over here, so VOLUME has to come before END to reach the library as the sample's default.
    e->sample = SndLoadSample(e->name, data, size, 0, 2, e->volume);
    if (e->sample < 0) MemFree(data);   // library off or full: the block stays ours
}

}  // namespace

// A newline or a semicolon ends a statement, so one text line can hold several. Zero bytes turn
// into blanks, which keeps the buffer free of early terminators. An empty statement still returns
// 0, so callers must not take an empty buffer for the end.
int CfgReadLine(SndCfgText* t, char* buffer, int cap) {
    int n = 0;
    if (cap > 0) buffer[0] = 0;
    if (t->pos >= t->size) return 1;
    while (t->pos < t->size) {
        char c = t->text[t->pos++];
        if (c == '\n' || c == ';') break;
        if (c == '\r') continue;
        if (c == 0) c = ' ';
        if (n < cap - 1) buffer[n++] = c;
    }
    if (cap > 0) buffer[n] = 0;
    return 0;
}

// Appends to the effect table, so a caller that wants a fresh one clears gSoundEffectCount first.
// Settings collect in entry and reach the table only at END; an entry without END is dropped.
int SndReadConfig(const char* text, uint32_t size, int loadSamples) {
    SndCfgText t = {text, size, 0};
    char line[SND_CFG_LINE];
    SoundEffectDef entry;
    memset(&entry, 0, sizeof(entry));
    entry.priority = 10;
    entry.noteOrSpeed = 321;
    entry.volume = 255;
    bool nameBad = false, warnedFull = false;
    int lineNo = 0;
    while (CfgReadLine(&t, line, sizeof(line)) == 0) {
        lineNo++;
        const char* p = line;
        char key[16];
        if (CfgToken(&p, key, sizeof(key)) == 0) continue;
        for (char* k = key; *k; k++) *k = char(toupper(uint8_t(*k)));
        int kw = 0;
        while (kw < CFG_KEYWORDS && strcmp(key, kCfgKeywords[kw]) != 0) kw++;
        // Unknown words are passed over without a message. A word cut to 15 characters cannot
        // match by accident, as the longest keyword has 8.
        if (kw == CFG_KEYWORDS) continue;
        uint32_t v = 0;
        if (kw != CFG_SOUND && kw != CFG_END && !CfgUnsigned(p, &v)) {
            fprintf(stderr, "sound.cfg: statement %d: %s needs a number; ignored\n", lineNo, key);
            continue;
        }
        switch (kw) {
        case CFG_SOUND: {
            char name[SND_NAME_MAX + 1];
            size_t len = CfgToken(&p, name, sizeof(name));
            memset(&entry, 0, sizeof(entry));
            entry.priority = 10;
            entry.noteOrSpeed = 321;
            entry.volume = 255;
            // An entry with a bad name is still stored at END, with an empty name, so the numbers
            // of the effects after it do not shift.
            nameBad = len == 0 || len > SND_NAME_MAX;
            if (nameBad)
                fprintf(stderr, "sound.cfg: statement %d: sample name %s; that effect plays nothing\n",
                        lineNo, len ? "longer than 32 characters" : "missing");
            else
                memcpy(entry.name, name, len + 1);
            break;
        }
        case CFG_VOLUME:   entry.volume = uint8_t(v > 255 ? 255 : v); break;
        case CFG_NOTE:     entry.noteOrSpeed = int32_t(v < 53 ? 53 : v > 1712 ? 1712 : v); break;
        case CFG_SPEED:
            // The clamp comes before the bit is set. A rate of 22050 is stored as 0x80005622,
            // negative as int32_t, and SndStartVoice casts it back to unsigned.
            entry.noteOrSpeed = int32_t((v < 1000 ? 1000 : v > 44100 ? 44100 : v) | SND_PERIOD_HZ);
            break;
        case CFG_PRIORITY: entry.priority = uint8_t(v > 255 ? 255 : v); break;
        case CFG_CHANNEL: {
            uint32_t top = uint32_t(gVoiceCount > 0 ? gVoiceCount - 1 : 0);
            entry.channel = uint8_t(v > top ? top : v);
            break;
        }
        case CFG_END:
            if (gSoundEffectCount >= SND_MAX_EFFECTS) {
                if (!warnedFull)
                    fprintf(stderr, "sound.cfg: more than %d effects; the rest are ignored\n",
                            SND_MAX_EFFECTS);
                warnedFull = true;
                break;
            }
            {
                SoundEffectDef* e = &gSoundEffects[gSoundEffectCount++];
                *e = entry;
                if (nameBad) e->name[0] = 0;
                e->sample = -1;
                if (loadSamples) SndRegisterSample(e);
            }
            break;
        }
    }
    return gSoundEffectCount;
}

// The voice count is set before the text is read because CHANNEL is clamped against it, and the
// library is started first because samples register during the read. The result is 0 even when the
// text cannot be loaded; the table is then empty.
int SndLoadConfig(int voices) {
    if (voices < 1) voices = 1;
    if (voices > SND_MAX_VOICES) voices = SND_MAX_VOICES;
    gVoiceCount = voices;
    SndInit(voices, 1);
    memset(gSoundVoices, 0, sizeof(gSoundVoices));
    gSoundEffectCount = 0;
    uint32_t size = 0;
    char* text = static_cast<char*>(ResLoad("sound.cfg", &size));
    if (!text) return 0;
    SndReadConfig(text, size);
    MemFree(text);
    return 0;
}

// Samples are released by name while the library is still up. With the count at zero, a later
// SndPlayEffect returns before it touches the table.
void SndFreeEffects() {
    for (int i = 0; i < gSoundEffectCount; i++)
        if (gSoundEffects[i].sample >= 0) {
            SndFreeSample(gSoundEffects[i].name);
            gSoundEffects[i].sample = -1;
        }
    gSoundEffectCount = 0;
    SndShutdown();
}
