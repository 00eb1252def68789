// CD music on the demo's two tracks: the disc's tracks, the volume, pause and resume, and the
// completion notification that restarts the menu track.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/music.h"
#include "app/shell.h"
#include "platform/plat.h"
#include "platform/plat_audio.h"
#include "platform/plat_media.h"
#include "tools/databuild.h"
#include "world/setup.h"

DbBytes DbWavFile(int rate, int bits, int channels, const DbBytes& pcm);

namespace {

class MusicTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
        PlatAudioStart(0);
    }
    void SetUp() override {
        gSetup.musicOn = 1;
        gSetup.musicVolume = 50;
        PlatMsg m;
        while (PlatPeekMessage(&m)) {}
    }
    void TearDown() override { MusicClose(); }
};

// Pulls sound for up to ms milliseconds of music; stops early at a CD notification.
int PumpUntilNotify(int ms, PlatMsg* out) {
    int16_t mix[4410 * 2];
    // Three passes per 100 ms of music, so a feeder that falls behind still gets there.
    for (int t = 0; t < 3 * ms; t += 100) {
        PlatAudioMix(mix, 4410);
        PlatSleep(5);
        PlatMsg m;
        while (PlatPeekMessage(&m)) {
            if (m.message == MM_MCINOTIFY) { *out = m; return 1; }
        }
    }
    return 0;
}

TEST_F(MusicTest, OpensTheDiscAndSetsTheVolume) {
    PlatCdSetVolume(40000);   // the volume before the game
    ASSERT_EQ(MusicOpen(), 0);
    EXPECT_NE(gCdDeviceId, 0u);
    EXPECT_EQ(gCdFirstTrack, 1);
    EXPECT_EQ(gCdTrackCount, 2);
    EXPECT_EQ(gMusicVolumeValue, 32767u);
    EXPECT_EQ(MixerGetVolume(), 32767u);
    // A second open keeps the volume from before the first one.
    gSetup.musicVolume = 100;
    ASSERT_EQ(MusicOpen(), 0);
    EXPECT_EQ(MixerGetVolume(), 65535u);
    MusicClose();
    EXPECT_EQ(PlatCdGetVolume(), 40000u);
    PlatCdSetVolume(65535);
}

TEST_F(MusicTest, MenuTrackEndsNotifiesAndStartsAgain) {
    ASSERT_EQ(MusicOpen(), 0);
    uint8_t saved = gGameState;
    gGameState = GS_MENU;
    MusicSetRange(0, 1, 1);
    MusicPlay();
    EXPECT_EQ(CdAudioStatus(), 2);
    PlatMsg m;
    ASSERT_EQ(PumpUntilNotify(8000, &m), 1) << "no completion notification";
    EXPECT_EQ(m.wParam, uintptr_t(PLAT_CD_NOTIFY_SUCCESSFUL));
    EXPECT_EQ(uint32_t(m.lParam), gCdDeviceId);
    // The range (0, 1) stopped at the start of track 2.
    EXPECT_EQ(CdAudioStatus(), 3);
    EXPECT_EQ(gCdPosition & 0xFF, 2u);
    // Through the main window, as it arrives: another device's notification changes nothing.
    MainWndProc(MM_MCINOTIFY, m.wParam, intptr_t(gCdDeviceId + 1));
    EXPECT_EQ(CdAudioStatus(), 3);
    MainWndProc(m.message, m.wParam, m.lParam);
    EXPECT_EQ(CdAudioStatus(), 2);
    EXPECT_EQ(gCdPosition & 0xFF, 1u);
    gGameState = saved;
}

TEST_F(MusicTest, GameRangeRestartsFromItsFirstTrack) {
    ASSERT_EQ(MusicOpen(), 0);
    uint8_t saved = gGameState;
    gGameState = GS_GAME;
    MusicSetRange(1, -1, 0);
    MusicPlay();
    PlatMsg m;
    ASSERT_EQ(PumpUntilNotify(8000, &m), 1);
    EXPECT_EQ(m.wParam, uintptr_t(PLAT_CD_NOTIFY_SUCCESSFUL));
    MusicOnNotify(m.wParam, m.lParam);
    EXPECT_EQ(CdAudioStatus(), 2);
    EXPECT_EQ(gCdPosition & 0xFF, 2u);
    gGameState = saved;
}

TEST_F(MusicTest, PauseResumeAndMusicOff) {
    ASSERT_EQ(MusicOpen(), 0);
    MusicSetRange(0, -1, 0);
    MusicPlay();
    PlatMsg m;
    // Under a second of the three-second track: the end must not come yet.
    EXPECT_EQ(PumpUntilNotify(300, &m), 0);
    MusicPause();
    EXPECT_EQ(gMusicPlaying, 0);
    EXPECT_EQ(CdAudioStatus(), 1);
    uint32_t at = gCdPosition;
    EXPECT_EQ(at & 0xFF, 1u);
    // The pause aborts the notification; with music off the rules leave it be.
    gSetup.musicOn = 0;
    MusicResume();
    EXPECT_EQ(CdAudioStatus(), 1);
    gSetup.musicOn = 1;
    MusicResume();
    EXPECT_EQ(CdAudioStatus(), 2);
    EXPECT_EQ(gCdPosition & 0xFF, 1u);
    EXPECT_GE(gCdPosition >> 16 & 0xFF, at >> 16 & 0xFF);
    MusicStop();
    EXPECT_EQ(CdAudioStatus(), 3);
    while (PlatPeekMessage(&m)) EXPECT_EQ(MusicOnNotify(m.wParam, m.lParam), 0);
    EXPECT_EQ(CdAudioStatus(), 3);   // stopped music is not restarted
}

// Commands in quick succession while the feeder thread decodes and another thread mixes, as
// the device would: every play taken that asked for a notification gets exactly one, and a close
// leaves no music queued.
TEST_F(MusicTest, CommandsRaceTheFeederAndTheMixer) {
    ASSERT_EQ(MusicOpen(), 0);
    std::atomic<int> quit{0};
    std::thread mixer([&quit] {
        int16_t mix[2205 * 2];
        while (!quit.load()) { PlatAudioMix(mix, 2205); PlatSleep(1); }
    });
    int plays = 0, notes = 0;
    PlatMsg m;
    srand(7);
    for (int i = 0; i < 300; i++) {
        switch (rand() % 6) {
        case 0: case 1: plays += PlatCdPlay(1 + rand() % 2, rand() % 3, 1) == 0; break;
        case 2: PlatCdPause(); break;
        case 3: if (PlatCdMode() == PLAT_CD_PAUSED) plays += PlatCdPlay(0, 0, 1) == 0; break;
        case 4: PlatCdStop(); break;
        default: (void)PlatCdPosition(); break;
        }
        if (rand() % 4 == 0) PlatSleep(uint32_t(rand() % 30));
        while (PlatPeekMessage(&m)) notes += m.message == MM_MCINOTIFY;
    }
    PlatCdStop();
    while (PlatPeekMessage(&m)) notes += m.message == MM_MCINOTIFY;
    EXPECT_EQ(notes, plays);
    MusicClose();
    quit.store(1);
    mixer.join();
    EXPECT_EQ(PlatCdTrackCount(), 0);
    EXPECT_EQ(PlatAudioMusicQueued(), 0);
}

// Without sound output the disc cannot play: a play then fails at once and notifies nothing,
// so the track-end rules cannot keep restarting it from the message loop.
TEST(MusicSilent, NoAudioOutputPlaysNothingAndPostsNothing) {
    if (PlatAudioIsStarted()) GTEST_SKIP() << "the audio layer is held by an earlier test of this process";
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    gSetup.musicOn = 1;
    ASSERT_EQ(MusicOpen(), 0);
    uint8_t saved = gGameState;
    gGameState = GS_GAME;
    MusicSetRange(1, -1, 0);
    MusicPlay();
    int notes = 0;
    PlatMsg m;
    for (int pass = 0; pass < 50; pass++) {
        PlatSleep(2);
        while (PlatPeekMessage(&m) && notes < 1000) {
            if (m.message != MM_MCINOTIFY) continue;
            notes++;
            CdNotify(m.wParam, m.lParam);
        }
    }
    EXPECT_EQ(notes, 0);
    EXPECT_NE(CdAudioStatus(), 2);
    gGameState = saved;
    MusicClose();
}

// A disc with a data track 1 and audio tracks 2..12: the data folder holds track02..track12
// only. Needs a process of its own (the data folder is fixed at its first use), as ctest runs
// every case.
// A data folder of its own for a disc test, put back and removed when the test ends. The
// platform fixes the data folder at its first use, so it is only ours in a fresh process.
struct DiscFolder {
    char dir[32] = "/tmp/vmdiscXXXXXX";
    std::string root, saved;
    bool had = false, ours = false;
    DiscFolder() {
        if (!mkdtemp(dir)) return;
        root = dir;
        const char* old = getenv("VELMORA_DATA");
        had = old != nullptr;
        saved = old ? old : "";
        setenv("VELMORA_DATA", dir, 1);
        ours = std::string(PlatDataDir()).find("vmdisc") != std::string::npos;
    }
    ~DiscFolder() {
        if (had) setenv("VELMORA_DATA", saved.c_str(), 1); else unsetenv("VELMORA_DATA");
        if (!root.empty()) system(("rm -rf " + root).c_str());
    }
};

TEST(MusicDisc, DataTrackComesFirst) {
    DiscFolder disc;
    const char* dir = disc.dir;
    const std::string& root = disc.root;
    if (!disc.ours) GTEST_SKIP() << "the data folder was fixed by an earlier test of this process";
    ASSERT_EQ(system(("mkdir -p " + root + "/music").c_str()), 0);
    for (int t = 2; t <= 12; t++) {
        char cmd[512];
        snprintf(cmd, sizeof cmd, "cp %s/music/track01.wav %s/music/TRACK%02d.WAV", VM_DEMO_DIR, dir, t);
        ASSERT_EQ(system(cmd), 0);
    }
    PlatAudioStart(0);
    gSetup.musicOn = 1;
    ASSERT_EQ(MusicOpen(), 0);
    EXPECT_EQ(gCdFirstTrack, 2);
    EXPECT_EQ(gCdTrackCount, 11);
    MusicSetRange(0, 1, 1);
    MusicPlay();
    EXPECT_EQ(CdAudioStatus(), 2);
    EXPECT_EQ(gCdPosition & 0xFF, 2u);
    PlatMsg m;
    ASSERT_EQ(PumpUntilNotify(8000, &m), 1);
    EXPECT_EQ(gCdPosition & 0xFF, 2u);
    CdAudioStatus();
    EXPECT_EQ(gCdPosition & 0xFF, 3u);   // stopped at the start of track 3
    MusicSetRange(1, -1, 0);
    MusicPlay();
    CdAudioStatus();
    EXPECT_EQ(gCdPosition & 0xFF, 3u);
    MusicClose();
}


// A track file without sound counts as a data track: playing it would end at once, and the
// track-end rules would start it again without end.
TEST(MusicDisc, SilentTrackFileIsADataTrack) {
    DiscFolder disc;
    const std::string& root = disc.root;
    if (!disc.ours) GTEST_SKIP() << "the data folder was fixed by an earlier test of this process";
    ASSERT_EQ(system(("mkdir -p " + root + "/music").c_str()), 0);
    DbBytes empty = DbWavFile(22050, 16, 1, DbBytes());
    FILE* f = fopen((root + "/music/track01.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(empty.data(), 1, empty.size(), f);
    fclose(f);
    ASSERT_EQ(system(("cp " VM_DEMO_DIR "/music/track01.wav " + root + "/music/track02.wav").c_str()), 0);
    PlatAudioStart(0);
    gSetup.musicOn = 1;
    ASSERT_EQ(MusicOpen(), 0);
    EXPECT_EQ(gCdFirstTrack, 2);
    EXPECT_EQ(gCdTrackCount, 1);
    uint8_t state = gGameState;
    gGameState = GS_MENU;
    MusicSetRange(0, 1, 1);
    MusicPlay();
    EXPECT_EQ(CdAudioStatus(), 2);
    EXPECT_EQ(gCdPosition & 0xFF, 2u);
    int notes = 0;
    PlatMsg m;
    while (PlatPeekMessage(&m) && notes < 100) notes += m.message == MM_MCINOTIFY;
    EXPECT_EQ(notes, 0);
    gGameState = state;
    MusicClose();
}

}  // namespace
