// The view's drain of the outbox: what the simulation posts for a side is shown and heard only
// when that side is the local one (or the event is for every side), and never when it was
// posted during catch-up steps; what the view keeps (the shared sight) follows them all the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "defs/texts.h"
#include "engine/base.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

enum { TEXT = 700, EFFECT = 12, VOICES = 4 };

class Drain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SndInit(VOICES, 0), 0);
        gVoiceCount = VOICES;
        memset(gSoundEffects, 0, sizeof gSoundEffects);
        memset(gSoundVoices, 0, sizeof gSoundVoices);
        SoundEffectDef* e = &gSoundEffects[EFFECT];
        snprintf(e->name, sizeof e->name, "drainfx");
        e->volume = 200;
        e->noteOrSpeed = 428;
        uint8_t* d = static_cast<uint8_t*>(MemAllocZeroed(50000, 1));
        e->sample = SndLoadSample(e->name, d, 50000, 0, 2, e->volume);
        ASSERT_GE(e->sample, 0);
        gSoundEffectCount = EFFECT + 1;
        gSetup.effectsOn = 1;
        gSetup.effectsVolume = 100;
        savedText = gTextTable[TEXT];
        gTextTable[TEXT] = u"Enemy spotted";
        MsgLogClear();
        gOptionSlots[10] = 0;   // lines are not muted
        gLocalSide = 0;
        SessionSetLive(1);
        OutboxClear();
    }
    void TearDown() override {
        gTextTable[TEXT] = savedText;
        gOutboxMute = 0;
        OutboxClear();
        SndFreeEffects();
    }
    static bool EffectPlays() {
        for (int v = 0; v < VOICES; v++)
            if (SndChannelIdle(v) == 0 && gSoundVoices[v].effect == EFFECT) return true;
        return false;
    }
    const char16_t* savedText = nullptr;
};

TEST_F(Drain, OnlyTheLocalSideSeesAndHearsItsEvents) {
    struct Case {
        const char* what;
        uint8_t     side;
        int         mute;
        bool        shown;
    };
    const Case cases[] = {
        {"another side's", 3, 0, false},
        {"the local side's", 0, 0, true},
        {"every side's", OUTBOX_ALL_SIDES, 0, true},
        {"the local side's while catching up", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MsgLogClear();
        SndStopAll();
        gOutboxMute = c.mute;
        OutboxMessage(c.side, TEXT);
        OutboxSound(c.side, EFFECT);
        gOutboxMute = 0;
        EXPECT_EQ(OutboxCount(), 2);
        ViewDrainOutbox();
        EXPECT_EQ(OutboxCount(), 0);   // drained whether shown or not
        EXPECT_EQ(std::u16string(gMsgLogText[0]), c.shown ? u"Enemy spotted" : u"");
        EXPECT_EQ(EffectPlays(), c.shown);
    }
}

TEST_F(Drain, SharedSightOpensTheFogOfTheReceivingLocalSideOnly) {
    VisionShareAdd(0);
    uint8_t before = gVisionShareMask;
    OutboxPost(OUT_SIGHT_SHARE, 4, 2, -1, -1, 1);   // side 2 shares with side 4: not ours
    ViewDrainOutbox();
    EXPECT_EQ(gVisionShareMask, before);
    gOutboxMute = 1;                                 // during catch-up steps too
    OutboxPost(OUT_SIGHT_SHARE, 0, 2, -1, -1, 1);
    gOutboxMute = 0;
    ViewDrainOutbox();
    EXPECT_EQ(gVisionShareMask, before | 0x04);
    EXPECT_EQ(gShownSides, before | 0x04);
    OutboxPost(OUT_SIGHT_SHARE, 0, 2, -1, -1, 0);
    ViewDrainOutbox();
    EXPECT_EQ(gVisionShareMask, before);
}

}  // namespace
