// The assault's sound cues against the demo sound configuration: the ten ambient effects, the
// SOUND of every gun and explosion of both demo scenarios and the DETONATION SOUND each name
// an effect that the configuration defines and whose sample is in the bank.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/base.h"
#include "engine/res.h"
#include "engine/sound.h"
#include "tactical/tac_rules.h"

namespace {

TEST(TacSound, DemoConfigurationHoldsEveryCue) {
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    ASSERT_EQ(SndInit(6, 0), 0);
    uint32_t size = 0;
    char* text = static_cast<char*>(ResLoad("sound.cfg", &size));
    ASSERT_NE(text, nullptr);
    ASSERT_GT(SndReadConfig(text, size), 106);
    MemFree(text);
    auto defined = [](int e) { return e >= 0 && e < gSoundEffectCount && gSoundEffects[e].sample >= 0; };
    for (int e : {74, 79, 83, 84, 87, 94, 95, 97, 104, 106}) EXPECT_TRUE(defined(e)) << "ambient " << e;
    gTacLoadFile = [](const char* n, uint32_t* s) { return ResLoad(n, s); };
    for (const char* name : {"poz0l.dat", "poz0o.dat"}) {
        ASSERT_EQ(TacScenarioParse(name), 0) << TacErrorText();
        int guns = 0;
        for (int g = 1; g < TAC_GUNS; g++) {
            if (!gTacGuns[g].number) continue;
            guns++;
            EXPECT_TRUE(defined(gTacGuns[g].sound)) << name << " gun " << g << " sound " << gTacGuns[g].sound;
        }
        EXPECT_GT(guns, 0) << name;
        if (gTac.detOpened) { EXPECT_TRUE(defined(gTac.detSound)) << name << " detonation " << gTac.detSound; }
    }
    SndFreeEffects();
    ResBankCloseAll();
}

}  // namespace
