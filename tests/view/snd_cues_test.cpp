// The voice cues of selections and orders, rate-limited on game time.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base.h"
#include "engine/fast.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "objects/tables.h"
#include "view/sounds.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/session.h"

namespace {

// Only the tables and the count are zeroed and no sample is released, so SetUp calls this before
// it loads any.
void ClearEffects() {
    memset(gSoundEffects, 0, sizeof(gSoundEffects));
    memset(gSoundVoices, 0, sizeof(gSoundVoices));
    gSoundEffectCount = 0;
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
            // Effects 0 to 9 get their own number as priority and all later ones share 10, so the
            // cues tested here (16 to 18, 34 to 36 and 68) rank equal.
            e->priority = uint8_t(n < 10 ? n : 10);
            e->noteOrSpeed = 428;
            uint8_t* d = static_cast<uint8_t*>(MemAllocZeroed(100000, 1));
            e->sample = SndLoadSample(e->name, d, 100000, 0, 2, e->volume);
            ASSERT_GE(e->sample, 0);
        }
        gSoundEffectCount = 80;
    }
    void TearDown() override { SndFreeEffects(); }
    // Counts the voices sounding effect n, so one effect on two voices gives 2. The idle test is
    // needed because a zeroed voice also reads as effect 0.
    int Playing(int n) {
        int c = 0;
        for (int v = 0; v < 6; v++) c += SndChannelIdle(v) == 0 && gSoundVoices[v].effect == n;
        return c;
    }
};

}  // namespace

// The second battle sets the clock back to 0 after the first ended at 500, so its first cue
// depends on SndCuesReset dropping the old cue time.
TEST_F(SndVoices, MoveCueRateLimitAcrossTwoBattles) {
    gLocalRace = 1;
    RandomSeedOther(1234);
    auto cuePlaying = [&] { return Playing(16) + Playing(17) + Playing(18); };
    for (int battle = 0; battle < 2; battle++) {
        SCOPED_TRACE(battle);
        SndStopAll();
        gGameTime = 0.0;
        SndCuesReset(0.0);
        EXPECT_DOUBLE_EQ(UnitHeaderLastHit(3), -60.0);
        EXPECT_DOUBLE_EQ(BuildingHeaderBaseWarn(3), -20.0);
        SndCueMoveOrder();                                 // the first call always plays
        EXPECT_EQ(cuePlaying(), 1);
        // Refused at about 0.1 to 0.5 s; the sixth refusal follows at 0.6.
        for (int i = 0; i < 5; i++) { gGameTime += 0.1; SndCueMoveOrder(); }
        EXPECT_EQ(cuePlaying(), 1);
        EXPECT_EQ(Playing(68), 0);
        gGameTime += 0.1;
        SndCueMoveOrder();                                 // the 6th refused plays effect 68
        EXPECT_EQ(Playing(68), 1);
        for (int i = 0; i < 5; i++) { gGameTime += 0.1; SndCueMoveOrder(); }
        EXPECT_EQ(Playing(68), 1);                         // counted again from 0
        gGameTime = 1.0 + 2.0;                             // accepted 2 s after the first
        SndCueMoveOrder();
        // Two, because the cue from time 0 still holds its voice.
        EXPECT_EQ(cuePlaying(), 2);
        gGameTime = 500.0;                                 // the first battle runs long
        SndCueMoveOrder();
        SndCueAttackOrder();
    }
}

TEST_F(SndVoices, CueRaceChoiceAndAttackLimit) {
    for (int race = 1; race <= 2; race++) {
        gLocalRace = race;
        int seen[80] = {};
        for (int i = 0; i < 200; i++) {
            // Freeing the voices each round leaves just this round's cue to be counted.
            SndStopAll();
            SndCueSelectOne();
            for (int v = 0; v < 6; v++) if (SndChannelIdle(v) == 0) seen[gSoundVoices[v].effect]++;
        }
        int base = race == 2 ? 34 : 16;
        // Each of the three variants must turn up within 200 draws, and an effect outside them,
        // such as one of the other race's, fails the test.
        for (int n = 0; n < 80; n++)
            if (n >= base && n <= base + 2) { EXPECT_GT(seen[n], 0) << n; }
            else { EXPECT_EQ(seen[n], 0) << n; }
    }
    // The loop leaves gLocalRace at 2, so the attack cues below are looked for in 34 to 36.
    SndStopAll();
    SndCuesReset(10.0);
    gGameTime = 10.0;
    SndCueAttackOrder();
    gGameTime = 12.0;                                      // exactly 2 s later: accepted
    SndCueAttackOrder();
    EXPECT_EQ(Playing(34) + Playing(35) + Playing(36), 2);
    // No housing: a message, no sound of its own; the 6th refused request plays effect 68.
    SndStopAll();
    gOptionSlots[10] = 0;
    SndCuesReset(20.0);
    gGameTime = 20.0;
    SndCueNoHousing();
    // Refused at about 20.3 to 21.5 s, one short of the limit; the sixth comes at 21.8.
    for (int i = 0; i < 5; i++) { gGameTime += 0.3; SndCueNoHousing(); }
    EXPECT_EQ(Playing(68), 0);
    gGameTime += 0.3;
    SndCueNoHousing();
    EXPECT_EQ(Playing(68), 1);
    for (int v = 0; v < 6; v++)
        if (SndChannelIdle(v) == 0) { EXPECT_EQ(gSoundVoices[v].effect, 68); }
}
