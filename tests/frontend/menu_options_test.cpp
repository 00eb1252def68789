// The options screen's changes: applied at once, Cancel puts back what was.
#include "frontend/menu_options.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "world/setup.h"
#include <gtest/gtest.h>

TEST(MenuOptions, CancelAfterMusicOffAndOnRestoresTheSettings) {
    SetupDefaults();
    gSetup.musicOn = 1;
    gSetup.musicVolume = 70;
    gSetup.effectsOn = 1;
    gSetup.displayMode = 0;
    SetupBlock before = gSetup;
    OptionsOpen();
    OptionsMusicToggle();
    EXPECT_EQ(gSetup.musicOn, 0);
    OptionsMusicToggle();
    OptionsEffectsToggle();
    OptionsMusicVolume(-30);
    OptionsDisplayNext();
    EXPECT_EQ(gSetup.displayMode, 1);
    EXPECT_EQ(gMenuDisplayMode, 1);
    OptionsCancel();
    EXPECT_EQ(memcmp(&gSetup, &before, sizeof before), 0);
    EXPECT_EQ(gMenuDisplayMode, 0);
    EXPECT_EQ(gMusicVolumeValue, 70u * 0xFFFF / 100);
}

TEST(MenuOptions, VolumeStaysWithinItsEndsAndSetsTheMixerValue) {
    SetupDefaults();
    gSetup.musicVolume = 50;
    OptionsMusicVolume(0);
    EXPECT_EQ(gMusicVolumeValue, 32767u);
    OptionsMusicVolume(-500);
    EXPECT_EQ(gSetup.musicVolume, 0);
    EXPECT_EQ(gMusicVolumeValue, 0u);
    OptionsMusicVolume(500);
    EXPECT_EQ(gSetup.musicVolume, 100);
    EXPECT_EQ(gMusicVolumeValue, 0xFFFFu);
    for (int i = 0; i < 3; i++) OptionsDisplayNext();
    EXPECT_EQ(gSetup.displayMode, 0);   // the three modes go round
}

// The options screen's hook applies a changed music volume at once, as a dragged slider does.
TEST(MenuOptions, LiveHookAppliesTheVolumeAndCancelPutsItBack) {
    SetupDefaults();
    gSetup.musicVolume = 20;
    OptionsOpen();
    EXPECT_EQ(gMenuScreenHook, OptionsApplyLive);
    gSetup.musicVolume = 50;          // what the slider's drag writes
    OptionsApplyLive();
    EXPECT_EQ(gMusicVolumeValue, 32767u);
    OptionsCancel();
    EXPECT_EQ(gSetup.musicVolume, 20);
    EXPECT_EQ(gMusicVolumeValue, 20u * 0xFFFF / 100);
    EXPECT_EQ(gMenuScreenHook, nullptr);
}
