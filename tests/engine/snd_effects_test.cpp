// sound.cfg reading and the effect player's voices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base.h"
#include "engine/fast.h"
#include "engine/res.h"
#include "engine/sound.h"
#include "objects/tables.h"
#include "tools/databuild.h"
#include "world/loop.h"
#include "world/session.h"
#include "world/setup.h"

DbBytes     DbSoundEffectSample(int n);
std::string DbSoundConfigText(int count);

namespace {

// Zeroes only the records: samples already loaded stay loaded and playing channels go on. A zeroed
// voice record names effect 0, so a voice's number means something only while its channel plays.
void ClearEffects() {
    memset(gSoundEffects, 0, sizeof(gSoundEffects));
    memset(gSoundVoices, 0, sizeof(gSoundVoices));
    gSoundEffectCount = 0;
}

// Passes the byte count, so text with a zero byte inside can be tested. Returns the number of
// effects read.
int Read(const std::string& text) {
    ClearEffects();
    return SndReadConfig(text.data(), uint32_t(text.size()));
}

TEST(SndConfig, ClampsKeywordsAndStatements) {
    // The voice count limits CHANNEL: with six voices, channel 9 below comes out as 5.
    gVoiceCount = 6;
    // Keywords count in either case, lines may end in CR LF, and semicolons separate statements.
    // Empty statements, the unknown BOGUS and the non-numeric VOLUME must not change the results.
    std::string cfg =
        "SOUND a\nVOLUME 300\nNOTE 20\nCHANNEL 9\nPRIORITY 999\nEND\n"
        "sound b\r\nnote -5\r\nvolume -1; channel 2\r\nend\r\n"
        "SOUND c\nSPEED 50000\nEND\n"
        "SOUND d\nSPEED 10\nNOTE 428\nEND\n"
        "VOLUME 10; SOUND e\nEND\n"
        "\n;;\n  \t \nBOGUS 12\nVOLUME many\nSOUND f\nEND";   // the last statement has no line end
    ASSERT_EQ(Read(cfg), 6);
    struct Want { const char* name; int volume, priority, channel; uint32_t note; };
    // NOTE 20 is raised to 53 and SPEED 50000 cut to 44100; the negative note and volume end at
    // the upper limits, 1712 and 255. In d the later NOTE replaces SPEED. Fields left out get
    // volume 255, priority 10, channel 0 and note 321.
    const Want want[] = {
        {"a", 255, 255, 5, 53},
        {"b", 255, 10, 2, 1712},
        {"c", 255, 10, 0, 44100 | SND_PERIOD_HZ},
        {"d", 255, 10, 0, 428},
        {"e", 255, 10, 0, 321},              // SOUND resets what VOLUME set before it
        {"f", 255, 10, 0, 321},
    };
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(gSoundEffects[i].name, want[i].name);
        EXPECT_EQ(gSoundEffects[i].volume, want[i].volume);
        EXPECT_EQ(gSoundEffects[i].priority, want[i].priority);
        EXPECT_EQ(gSoundEffects[i].channel, want[i].channel);
        EXPECT_EQ(uint32_t(gSoundEffects[i].noteOrSpeed), want[i].note);
        EXPECT_EQ(gSoundEffects[i].sample, -1);   // no banks open
    }
}

// Effects are played by number, so a bad entry must keep its place: the 40-character name and the
// overlong line each leave an entry with an empty name, and "ok" is still number 2.
TEST(SndConfig, BadInputKeepsTheNumbering) {
    std::string longName(40, 'x');
    std::string longLine = "SOUND " + std::string(5000, 'y');
    std::string cfg = "SOUND " + longName + "\nEND\n" + longLine + "\nEND\nSOUND ok\nEND\n";
    ASSERT_EQ(Read(cfg), 3);
    EXPECT_STREQ(gSoundEffects[0].name, "");
    EXPECT_STREQ(gSoundEffects[1].name, "");
    EXPECT_STREQ(gSoundEffects[2].name, "ok");
    std::string many;
    for (int i = 0; i < 300; i++) many += "SOUND s\nEND\n";
    EXPECT_EQ(Read(many), SND_MAX_EFFECTS);
    // The explicit length keeps the bytes after the embedded zero; sizeof less 1 drops only the
    // literal's own terminator.
    const char nul[] = "SOUND a\0b\nEND";
    EXPECT_EQ(Read(std::string(nul, sizeof(nul) - 1)), 1);
    EXPECT_EQ(Read(""), 0);
}

// Effects with long samples on six voices; nothing is mixed, so what starts keeps playing.
struct SndVoices : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(SndInit(6, 0), 0);
        gVoiceCount = 6;
        ClearEffects();
        gSetup.effectsOn = 1;
        gSetup.effectsVolume = 100;
        for (int n = 0; n < 80; n++) {
            SoundEffectDef* e = &gSoundEffects[n];
            snprintf(e->name, sizeof(e->name), "fx%d", n);
            e->volume = 200;
            // Effects 0 to 9 have their own number as priority and the rest have 10; the voice
            // cases rely on this.
            e->priority = uint8_t(n < 10 ? n : 10);
            e->noteOrSpeed = 428;
            // A successful load hands the block to the library. The names differ because loading a
            // name again would replace the earlier sample.
            uint8_t* d = static_cast<uint8_t*>(MemAllocZeroed(100000, 1));
            e->sample = SndLoadSample(e->name, d, 100000, 0, 2, e->volume);
            ASSERT_GE(e->sample, 0);
        }
        gSoundEffectCount = 80;
    }
    // Also shuts the library down, so the next SetUp starts it afresh.
    void TearDown() override { SndFreeEffects(); }
    int Playing(int n) {
        int c = 0;
        for (int v = 0; v < 6; v++) c += SndChannelIdle(v) == 0 && gSoundVoices[v].effect == n;
        return c;
    }
};

TEST_F(SndVoices, PrioritiesAndVoiceLimits) {
    struct Case { int busy[6]; int request; int wantVoice; };   // busy: effect on each voice, -1 idle
    // Request 11 has priority 10 and beats only effect 9, on voice 2. Request 20 also has 10;
    // effect 3 is the lowest, on voices 1 and 3, and the first of them is taken.
    const Case cases[] = {
        {{5, 5, 5, -1, -1, -1}, 5, -1},       // three voices of one effect: a fourth is dropped
        {{5, 5, -1, -1, -1, -1}, 5, 2},       // the first free voice
        {{10, 10, 9, 10, 10, 10}, 11, 2},     // all busy: steals the lowest priority below its own
        {{10, 10, 10, 10, 10, 10}, 11, -1},   // equal priority does not steal
        {{12, 3, 11, 3, 13, 14}, 20, 1},      // ties: the first such voice
        {{1, 2, 3, 4, 5, 6}, 0, -1},          // priority 0 takes nothing
    };
    for (const Case& c : cases) {
        SndStopAll();
        for (int v = 0; v < 6; v++) {
            if (c.busy[v] < 0) continue;
            // Started directly, so that SndPlayEffect's own choice of voice cannot disturb the
            // layout; the voice records are then filled in by hand.
            ASSERT_EQ(SndPlaySample(v, gSoundEffects[c.busy[v]].name, 1, 128, 428), 0);
            gSoundVoices[v].effect = c.busy[v];
            gSoundVoices[v].priority = gSoundEffects[c.busy[v]].priority;
        }
        SndPlayEffect(c.request, 100);
        int changed = -1;   // the voice that took the request; -2 for any other change
        for (int v = 0; v < 6; v++) {
            int now = SndChannelIdle(v) == 0 ? gSoundVoices[v].effect : -1;
            // The number alone would miss a voice restarted with the effect it already held,
            // possible with request 5. A real request plays at volume 200, so it cannot be
            // mistaken for the setup's 1.
            bool restarted = now >= 0 && gSndChannels[v].volume != 1;   // the setup used volume 1
            if (now != c.busy[v] || restarted) changed = now == c.request && restarted ? v : -2;
        }
        EXPECT_EQ(changed, c.wantVoice) << "request " << c.request;
    }
}

TEST_F(SndVoices, VolumesAndOutOfRangeNumbers) {
    gSetup.effectsVolume = 50;
    SndPlayEffect(12, 100);                      // volume 200 at 50 % of 100 %
    EXPECT_EQ(gSndChannels[0].volume, 100);
    SndStopAll();
    SndPlayEffect(-7, 100);                      // a negative number plays effect 0
    // A number past the end also falls back to effect 0, hence two voices. Its priority of 0 does
    // not matter while voices are free.
    SndPlayEffect(5000, 100);
    EXPECT_EQ(Playing(0), 2);
    SndStopAll();
    // The switch and a volume of 0 each have to keep the effect from occupying a voice.
    gSetup.effectsOn = 0;
    SndPlayEffect(12, 100);
    gSetup.effectsOn = 1;
    gSetup.effectsVolume = 0;
    SndPlayEffect(12, 100);
    EXPECT_EQ(Playing(12), 0);
    gSetup.effectsVolume = 100;
    SndPlayEffect(75, 100);
    SndPlayEffect(12, 100);
    SndStopVoices();                             // only 72..126
    EXPECT_EQ(Playing(75), 0);
    EXPECT_EQ(Playing(12), 1);
}


// The loading step itself: the library started on the device, effects from the banks, a
// missing sample kept as a silent entry so that the numbers after it stay right.
TEST(SndLoadConfigTest, FromTheBanks) {
    // The last argument, 0, keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dir = (std::filesystem::temp_directory_path() / ("vm_sndcfg_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    gDbOutDir = dir;
    DbReset();
    // The third name differs in case from the sample added below, so the lookup must ignore case.
    const char cfg[] = "SOUND dane\\a.smp\nEND\nSOUND dane\\missing.smp\nEND\nSOUND DANE\\B.SMP\nVOLUME 90\nEND";
    DbBankAdd("sound.cfg", cfg, strlen(cfg), false);
    DbBankAdd("dane\\a.smp", DbSoundEffectSample(1), false);
    DbBankAdd("dane\\b.smp", DbSoundEffectSample(2), false);
    ASSERT_EQ(DbFlushBanks(), 0);
    // Closes banks left open earlier, so that names resolve in this folder alone. Opening has to
    // follow the flush, which writes the files.
    ResBankCloseAll();
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    SndLoadConfig(6);
    EXPECT_EQ(gVoiceCount, 6);
    ASSERT_EQ(gSoundEffectCount, 3);
    EXPECT_GE(gSoundEffects[0].sample, 0);
    EXPECT_EQ(gSoundEffects[1].sample, -1);
    EXPECT_GE(gSoundEffects[2].sample, 0);
    EXPECT_EQ(gSndSamples[gSoundEffects[2].sample].defaultVolume, 90u);
    gSetup.effectsOn = 1;
    gSetup.effectsVolume = 100;
    SndPlayEffect(1, 100);
    // The silent entry takes no voice, so the next effect gets voice 0.
    for (int v = 0; v < 6; v++) EXPECT_EQ(SndChannelIdle(v), 1);
    SndPlayEffect(2, 100);
    EXPECT_EQ(SndChannelIdle(0), 0);
    SndFreeEffects();
    EXPECT_EQ(gSndOn, 0);
    ResBankCloseAll();
    std::filesystem::remove_all(dir);
}

TEST(SndDemoData, EveryEffectHasADistinctSample) {
    std::string dir = (std::filesystem::temp_directory_path() / ("vm_snd_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    gDbOutDir = dir;
    DbReset();
    ASSERT_EQ(DbBuildSound(), 0);
    ASSERT_EQ(DbFlushBanks(), 0);
    ResBankCloseAll();
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    ASSERT_EQ(SndInit(6, 0), 0);
    ClearEffects();
    uint32_t size = 0;
    char* text = static_cast<char*>(ResLoad("sound.cfg", &size));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SndReadConfig(text, size), 211);
    // The text can go at once: the names checked below are arrays inside the definitions, not
    // pointers into it.
    MemFree(text);
    for (int n = 0; n < 211; n++) {
        ASSERT_GE(gSoundEffects[n].sample, 0) << n;
        EXPECT_LE(strlen(gSoundEffects[n].name), 20u);
        for (int m = 0; m < n; m++) ASSERT_STRNE(gSoundEffects[n].name, gSoundEffects[m].name);
    }
    // Different names could still carry the same sound, so the sample bytes are compared too, pair
    // by pair.
    std::vector<DbBytes> samples;
    for (int n = 0; n < 211; n++) samples.push_back(DbSoundEffectSample(n));
    for (int n = 0; n < 211; n++)
        for (int m = 0; m < n; m++) ASSERT_NE(samples[size_t(n)], samples[size_t(m)]) << n << " " << m;
    SndFreeEffects();
    ResBankCloseAll();
    std::filesystem::remove_all(dir);
}

}  // namespace
