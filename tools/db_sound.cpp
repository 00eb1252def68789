// Demo sounds: "sound.cfg" with every effect number the game plays (0..210), one short
// synthesised sample per effect, and the four menu WAVs, all in the bank "vl". The planets'
// ambient sets are built into the program; their effects (127..162) get longer, softer
// samples here.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/databuild.h"

namespace {

const double kPi = 3.14159265358979323846;

enum SynthKind { SYN_TONE, SYN_NOISE, SYN_CHIRP, SYN_WIND, SYN_PULSE };

// A small deterministic noise source, so every run writes the same bytes.
struct SynthNoise {
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return double(int32_t(state) >> 8) / 8388608.0;   // -1 .. 1
    }
};

// Samples in -1..1 at rate, frames long, shaped by an attack/decay envelope.
std::vector<double> Synth(SynthKind kind, double f0, double f1, int rate, int frames, uint32_t seed) {
    std::vector<double> out(size_t(frames), 0.0);
    SynthNoise noise{seed * 2654435761u + 1};
    double phase = 0.0, low = 0.0;
    for (int i = 0; i < frames; i++) {
        double t = double(i) / frames;
        double env = (i < rate / 200 ? double(i) / (rate / 200) : 1.0) * (1.0 - t) * (1.0 - t);
        double f = f0 + (f1 - f0) * t;
        phase += 2 * kPi * f / rate;
        double s = 0.0;
        switch (kind) {
        case SYN_TONE:  s = sin(phase) * 0.7 + sin(phase * 2) * 0.2; break;
        case SYN_NOISE: s = noise.Next(); break;
        case SYN_CHIRP: s = sin(phase); break;
        case SYN_WIND:
            low += (noise.Next() - low) * (f / rate);    // a one-pole low-pass: wind and water
            s = low * 3.0 * sin(kPi * t);
            env = 1.0;
            break;
        case SYN_PULSE: s = sin(phase) > 0 ? 0.6 : -0.6; break;
        }
        out[size_t(i)] = s * env;
    }
    return out;
}

DbBytes ToSigned8(const std::vector<double>& s) {
    DbBytes b;
    for (double v : s) {
        double x = v * 120.0;
        b.push_back(uint8_t(int8_t(x > 127 ? 127 : x < -128 ? -128 : lround(x))));
    }
    return b;
}

struct EffectPlan {
    SynthKind kind;
    double    f0, f1;
    int       rate;       // the SPEED written, or 0 for NOTE 428 (8287 Hz)
    double    seconds;
    int       volume, priority;
};

EffectPlan PlanEffect(int n) {
    EffectPlan p{SynthKind(n % 3), 250.0 + n * 17.0, 0.0, 11025, 0.25, 200, 10};
    p.f1 = p.kind == SYN_CHIRP ? p.f0 * (n % 2 ? 2.5 : 0.4) : p.f0;
    if (n % 7 == 3) p.rate = 0;
    if (n >= 127 && n <= 162) {              // ambient: wind, water, animals, machinery
        p.kind = n % 2 ? SYN_WIND : SYN_CHIRP;
        p.f0 = n % 2 ? 400.0 + (n % 5) * 150.0 : 1200.0 + (n - 127) * 40.0;
        p.f1 = n % 2 ? p.f0 : p.f0 * 1.6;
        p.seconds = n % 2 ? 0.9 : 0.35;
        p.volume = 160;
        p.priority = 5;
    } else if (n >= 40 && n <= 43) {         // the assault's shots and its detonation
        p.kind = SYN_NOISE;
        p.seconds = n == 43 ? 0.8 : 0.12 + (n - 40) * 0.04;
        p.volume = n == 43 ? 255 : 180;
        p.priority = 40;
    } else if (n >= 72 && n <= 126) {        // unit responses
        p.kind = SYN_PULSE;
        p.seconds = 0.3;
        p.priority = 20;
    } else if ((n >= 1 && n <= 2) || (n >= 19 && n <= 20)) {   // base and unit warnings
        p.kind = SYN_PULSE;
        p.f0 = p.f1 = 800.0 + n * 40.0;
        p.seconds = 0.5;
        p.volume = 255;
        p.priority = 60;
    } else if (n >= 60 && n <= 68) {         // panel clicks
        p.kind = SYN_TONE;
        p.f0 = p.f1 = 1500.0 + (n - 60) * 120.0;
        p.seconds = 0.06;
        p.priority = 30;
    }
    return p;
}

std::string EffectSampleName(int n) {
    char name[32];
    snprintf(name, sizeof(name), "dane\\fx%03d.smp", n);
    return name;
}

}  // namespace

// Signed 8-bit sample of effect n, as stored in the bank.
DbBytes DbSoundEffectSample(int n) {
    EffectPlan p = PlanEffect(n);
    int rate = p.rate ? p.rate : 8287;
    return ToSigned8(Synth(p.kind, p.f0, p.f1, rate, int(rate * p.seconds), uint32_t(n)));
}

// The "sound.cfg" text for effects 0 .. count - 1.
std::string DbSoundConfigText(int count) {
    std::string t = "SOUND dane\\fx000.smp\r\nVOLUME 200; SPEED 11025\r\nEND\r\n";
    for (int n = 1; n < count; n++) {
        EffectPlan p = PlanEffect(n);
        char line[160];
        if (p.rate)
            snprintf(line, sizeof(line), "SOUND %s\r\nVOLUME %d\r\nSPEED %d\r\nPRIORITY %d\r\nEND\r\n",
                     EffectSampleName(n).c_str(), p.volume, p.rate, p.priority);
        else
            snprintf(line, sizeof(line), "sound %s\r\nvolume %d; note 428; priority %d\r\nend\r\n",
                     EffectSampleName(n).c_str(), p.volume, p.priority);
        t += line;
    }
    return t;
}

// A RIFF WAVE image of PCM samples (8-bit unsigned or 16-bit signed bytes as given).
DbBytes DbSoundWave(int channels, int rate, int bits, const DbBytes& pcm) {
    DbBytes b;
    DbPutBytes(b, "RIFF", 4);
    DbPutU32(b, uint32_t(4 + 8 + 16 + 8 + pcm.size() + (pcm.size() & 1)));
    DbPutBytes(b, "WAVE", 4);
    DbPutBytes(b, "fmt ", 4);
    DbPutU32(b, 16);
    DbPutU16(b, 1);
    DbPutU16(b, uint32_t(channels));
    DbPutU32(b, uint32_t(rate));
    DbPutU32(b, uint32_t(rate * channels * bits / 8));
    DbPutU16(b, uint32_t(channels * bits / 8));
    DbPutU16(b, uint32_t(bits));
    DbPutBytes(b, "data", 4);
    DbPutU32(b, uint32_t(pcm.size()));
    DbPutBytes(b, pcm.data(), pcm.size());
    if (pcm.size() & 1) DbPutU8(b, 0);
    return b;
}

namespace {

DbBytes MenuWave(double freq, double seconds, int bits, uint32_t seed) {
    const int rate = 22050;
    std::vector<double> s = Synth(SYN_TONE, freq, freq * 0.8, rate, int(rate * seconds), seed);
    DbBytes pcm;
    for (double v : s) {
        if (bits == 8) DbPutU8(pcm, uint32_t(lround(128 + v * 60)));
        else DbPutU16(pcm, uint32_t(uint16_t(int16_t(lround(v * 9000)))));
    }
    return DbSoundWave(1, rate, bits, pcm);
}

}  // namespace

int DbBuildSound() {
    const int count = 211;
    std::string cfg = DbSoundConfigText(count);
    DbBankAdd("sound.cfg", cfg.data(), cfg.size(), false);
    DbSeed("fuzz_sndcfg", "sound.cfg", cfg.data(), cfg.size());
    for (int n = 0; n < count; n++) {
        DbBytes s = DbSoundEffectSample(n);
        DbBankAdd(EffectSampleName(n).c_str(), s, false);
    }
    struct { const char* name; double freq, seconds; int bits; } menu[4] = {
        {"wave\\CLICKDN.WAV", 2000.0, 0.04, 16},
        {"wave\\CLICKUP.WAV", 1500.0, 0.05, 16},
        {"wave\\HILITE.WAV",  3000.0, 0.03, 8},
        {"wave\\COUNT.WAV",   1000.0, 0.06, 8},
    };
    for (int i = 0; i < 4; i++) {
        DbBytes w = MenuWave(menu[i].freq, menu[i].seconds, menu[i].bits, uint32_t(i + 500));
        DbBankAdd(menu[i].name, w, false);
        DbSeed("fuzz_wav", menu[i].name + 5, w.data(), w.size());
    }
    return 0;
}
