// The film player on the demo films: played headless to the end with its sound pulled from the
// audio layer, decoded frames against the builder's pictures, seeking back, the sound block
// sizes, subtitle texts and a missing film.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "app/shell.h"
#include "engine/sound.h"
#include "engine/subtitle.h"
#include "frontend/film.h"
#include "frontend/frontend.h"
#include "platform/plat.h"
#include "platform/plat_audio.h"
#include "tools/db_films.h"
#include "world/setup.h"


namespace {

// The demo's intro film: 320 x 240, 12 frames a second, 42 frames, a key frame every 12.
const DbFilmSpec kIntro = {"INTRO", 320, 240, 12, 42, 12, 22050, 16, 2, 1};
const DbFilmSpec kLogo = {"VELMORA", 160, 120, 10, 25, 10, 22050, 8, 1, 0};

uint16_t Rgb565(const uint8_t c[3]) { return uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3); }

std::vector<uint16_t> Expected(const DbFilmSpec& s, int frame) {
    std::vector<uint8_t> idx;
    DbFilmPicture(s, frame, idx);
    uint8_t pal[256][3];
    DbFilmPalette(s.seed, pal);
    std::vector<uint16_t> px(idx.size());
    for (size_t i = 0; i < idx.size(); i++) px[i] = Rgb565(pal[idx[i]]);
    return px;
}

std::vector<uint16_t> gScreen;
int64_t gMixedLoud;   // mixed samples clearly above silence

void Capture(const int16_t* frames, int count, void*) {
    for (int i = 0; i < 2 * count; i++) if (frames[i] > 500 || frames[i] < -500) gMixedLoud++;
}

class VideoTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
        PlatAudioStart(0);
        DsInit();
    }
    void SetUp() override {
        gScreen.assign(640 * 480, 0x1234);
        gBackBuffer = gScreen.data();
        gBackBufferPitch = 640 * 2;
        gScreenWidth = 640;
        gScreenHeight = 480;
        PixSetFormat(565);
        gSetup.musicVolume = 100;
        gMixedLoud = 0;
        PlatAudioSetCapture(Capture, nullptr);
    }
    void TearDown() override {
        PlatAudioSetCapture(nullptr, nullptr);
        if (VideoIsPlaying()) VideoFinish();
    }
    uint16_t At(int x, int y) const { return gScreen[size_t(y) * 640 + x]; }
};

// Runs the menu step until the film ends, pulling 10 ms of sound a step. Returns the steps.
int RunFilm(std::set<uint16_t>* seenStrip, int stripX, int stripY) {
    int16_t mix[441 * 2];
    for (int step = 0; step < 2000; step++) {
        PlatAudioMix(mix, 441);
        if (seenStrip) {
            // The builder's frame counter: a strip whose length grows by 4 pixels a frame.
            int n = 0;
            while (n < 640 && gScreen[size_t(stripY) * 640 + stripX + n] == 0xFFFF) n++;
            seenStrip->insert(uint16_t(n));
        }
        if (gMenuCallback() != 0) return step;
        PlatSleep(10);
    }
    return -1;
}

TEST_F(VideoTest, LogoFilmPlaysToItsEndWithSound) {
    gVideoEndCallback = nullptr;
    ASSERT_EQ(VideoPlayFile("intro\\LOGO.AVI", nullptr, 0, 1), 0);
    ASSERT_TRUE(VideoIsPlaying());
    ASSERT_EQ(gMenuCallback, VideoFrameLoop);
    // Frame 0 is up at once: 160 x 120 stretched four times to 640 x 480.
    std::vector<uint16_t> first = Expected(kLogo, 0);
    EXPECT_EQ(At(0, 0), first[0]);
    EXPECT_EQ(At(639, 479), first[size_t(119) * 160 + 159]);
    std::set<uint16_t> strips;
    uint32_t start = PlatTicks();
    int steps = RunFilm(&strips, 0, 118 * 4);
    uint32_t took = PlatTicks() - start;
    ASSERT_GE(steps, 0) << "the film never ended";
    EXPECT_FALSE(VideoIsPlaying());
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 5000u);
    // The 25 frames were shown in turn (strip lengths 0, 16, 32, ... on screen) and the last
    // frame stays up, not the first one.
    // (A loaded machine may hold a step back past one frame now and then.)
    EXPECT_GE(strips.size(), 20u);
    EXPECT_LE(strips.size(), 25u);
    EXPECT_EQ(*strips.rbegin(), 24 * 16);
    std::vector<uint16_t> last = Expected(kLogo, 24);
    for (int x = 0; x < 160; x += 7) EXPECT_EQ(At(x * 4, 118 * 4), last[size_t(118) * 160 + x]) << x;
    EXPECT_GT(gMixedLoud, 10000) << "the film's sound was not mixed";
}

TEST_F(VideoTest, WideFilmGoesToEveryOtherRowAndSkips) {
    gVideoEndCallback = nullptr;
    ASSERT_EQ(VideoPlayFile("intro\\INTRO.AVI", nullptr, 0, 1), 0);
    std::vector<uint16_t> first = Expected(kIntro, 0);
    // Row k of the film goes to screen row 2k, each pixel widened to two.
    for (int y : {0, 100, 239})
        for (int x : {0, 150, 319}) EXPECT_EQ(At(2 * x, 2 * y), first[size_t(y) * 320 + x]) << x << "," << y;
    EXPECT_EQ(At(0, 1), 0x1234);   // odd rows are not written by the film
    // A space key press ends a skippable film at once.
    InputEvent ev = {};
    ev.w[0] = 0x39;
    ev.w[1] = KEV_DOWN;
    ev.w[2] = 32;
    gKeyEventRing.ev[gKeyEventRing.head % INPUT_RING] = ev;
    gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
    int16_t mix[441 * 2];
    int r = 0;
    for (int i = 0; i < 5 && r == 0; i++) { PlatAudioMix(mix, 441); r = gMenuCallback(); }
    EXPECT_NE(r, 0);
    EXPECT_FALSE(VideoIsPlaying());
}

int gEndRan;
int EndHandler() { gEndRan++; return 0; }

TEST_F(VideoTest, MissingFilmShowsItsErrorAndTheGameGoesOn) {
    memcpy(gMsgsTexts[11], u"The film cannot be opened", sizeof(u"The film cannot be opened"));
    gEndRan = 0;
    gVideoEndCallback = EndHandler;
    testing::internal::CaptureStderr();
    EXPECT_EQ(VideoPlayFile("intro\\MISSING.AVI", nullptr, 0, 1), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The film cannot be opened: intro\\MISSING.AVI"), std::string::npos) << err;
    EXPECT_FALSE(VideoIsPlaying());
    EXPECT_EQ(gEndRan, 1);
    EXPECT_EQ(gMenuCallback, EndHandler);
    // Names from data never leave the folder.
    gVideoEndCallback = EndHandler;
    testing::internal::CaptureStderr();
    VideoPlayFile("..\\..\\etc\\passwd", nullptr, 0, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gEndRan, 2);
    EXPECT_FALSE(VideoIsPlaying());
    // A film plays normally afterwards.
    gVideoEndCallback = EndHandler;
    ASSERT_EQ(VideoPlayFile("intro\\INTRO.AVI", nullptr, 0, 1), 0);
    EXPECT_TRUE(VideoIsPlaying());
    VideoFinish();
    EXPECT_EQ(gEndRan, 3);
}

// Decoding by clock on the info pages' looping path: forward, wrapping and jumping back must
// all land on the right picture, restarting from the key frame before the target.
TEST_F(VideoTest, SeekingBackLandsOnTheFrame) {
    AviPlayer p;
    ASSERT_EQ(AviOpen(&p, "intro\\INTRO.AVI"), AVIERR_OK);
    ASSERT_EQ(AviOpenStream(&p, "vids", 0), AVIERR_OK);
    ASSERT_EQ(AviAudioDecompress(&p), AVIERR_OK);
    EXPECT_EQ(p.videoInfo.frameCount, 42);
    EXPECT_EQ(p.video.lengthMs, 3500u);
    const uint32_t clocks[] = {0, 90, 1000, 1010, 3400, 3600, 200, 2950, 1100, 7100, 0, 3499, 12, 2100, 50};
    for (int loop = 0; loop < 3; loop++) {
        for (uint32_t c : clocks) {
            int frame = int(uint64_t(c % 3500) * 12 / 1000);
            ASSERT_EQ(AviVideoDecompress(&p, c), AVIERR_OK) << c;
            EXPECT_EQ(p.current, frame);
            std::vector<uint16_t> want = Expected(kIntro, frame);
            ASSERT_EQ(0, memcmp(p.out, want.data(), want.size() * 2)) << "clock " << c << " frame " << frame;
        }
    }
    EXPECT_EQ(AviVideoReadFrames(&p, 5), 5);
    EXPECT_EQ(p.current, 4);
    AviDecodersClose(&p);
    AviClose(&p);
}

// A new-game film: letterbox bands of 40 rows, the picture between them, the subtitle text of
// the banks in the lower band at full brightness once its fade is over.
TEST_F(VideoTest, LetterboxAndSubtitles) {
    ASSERT_EQ(ResBankOpen("vl"), 0);
    const DbFilmSpec human = {"HUMANS", 320, 240, 10, 30, 10, 22050, 8, 1, 2};
    gVideoEndCallback = nullptr;
    gMenuColourSlots[3] = MenuColourSlot{};
    testing::internal::CaptureStderr();
    ASSERT_EQ(VideoPlayFile("Intro\\NewGameH.avi", "info\\NEWGAME.TXT", 40, 1), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("NEWGAME"), std::string::npos) << err;   // the subtitle file was found
    int16_t mix[441 * 2];
    uint32_t start = PlatTicks();
    while (PlatTicks() - start < 1000) {
        PlatAudioMix(mix, 441);
        ASSERT_EQ(gMenuCallback(), 0);
        PlatSleep(10);
    }
    EXPECT_EQ(At(5, 0), 0x1234);     // the upper band is not drawn over
    EXPECT_EQ(At(5, 39), 0x1234);
    EXPECT_EQ(At(5, 440), 0);        // the lower band is cleared under the text
    EXPECT_EQ(At(5, 479), 0);
    std::vector<uint16_t> pic = Expected(human, 0);
    EXPECT_EQ(At(0, 40), pic[0]);    // film row 0 at the band's edge, widened
    EXPECT_EQ(gMenuColourSlots[3].r, 255);
    VideoFinish();
    EXPECT_FALSE(VideoIsPlaying());
    ResBankCloseAll();
}

TEST(VideoAudio, BlocksAreWholeSamples) {
    struct Case { int channels, rate, bits; uint32_t bytes; };
    const Case cases[] = {
        {2, 22050, 8, 11024},  {1, 22050, 16, 11024}, {2, 22050, 16, 22048},
        {1, 22050, 8, 5512},   {2, 44100, 16, 44100}, {1, 11025, 8, 2756},
    };
    for (const Case& c : cases) {
        uint32_t b = AviAudioBlockBytes(c.channels, c.rate, c.bits);
        EXPECT_EQ(b, c.bytes) << c.channels << " " << c.rate << " " << c.bits;
        EXPECT_EQ(b % uint32_t(c.channels * c.bits / 8), 0u);
    }
}

TEST(Subtitles, EntriesAndDamage) {
    SubtitleText s;
    DbBytes ok = DbUtf16Text("[0 3000] First line\r\nsecond[500 2000] Next[0 0]]");
    ASSERT_EQ(SubtitleParse(ok.data(), uint32_t(ok.size()), &s), SUBTITLE_OK);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.entries[1].start, 500);
    EXPECT_EQ(s.entries[1].duration, 2000);
    EXPECT_EQ(std::u16string(s.text + s.entries[0].textAt), u"First linesecond");
    EXPECT_EQ(std::u16string(s.text + s.entries[1].textAt), u"Next");
    EXPECT_EQ(std::u16string(s.text + s.entries[2].textAt), u"");   // "]" the last character
    SubtitleFree(&s);
    for (const char* bad : {"[100 200 no bracket", "[x 100] text", "[100] text", "[-5 100] text", "[100"}) {
        DbBytes b = DbUtf16Text(bad);
        EXPECT_EQ(SubtitleParse(b.data(), uint32_t(b.size()), &s), SUBTITLE_DAMAGED) << bad;
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.text, nullptr);
    }
    uint8_t odd[3] = {'[', 0, '1'};
    EXPECT_EQ(SubtitleParse(odd, 3, &s), SUBTITLE_DAMAGED);
}

TEST(Subtitles, EntriesFollowEachOther) {
    SubtitleText s;
    DbBytes t = DbUtf16Text("[1000 2000] one[500 2000] two");
    ASSERT_EQ(SubtitleParse(t.data(), uint32_t(t.size()), &s), SUBTITLE_OK);
    SubtitleCursor c = {};
    struct Step { uint32_t clock; int entry; int brightness; };
    // The second entry starts 500 ms after the first one ends at 3000.
    const Step steps[] = {
        {0, -1, 0},   {999, -1, 0}, {1000, 0, 0},  {1050, 0, 5},  {2000, 0, 10}, {2995, 0, 0},
        {3000, -1, 0}, {3499, -1, 0}, {3500, 1, 0}, {3600, 1, 10}, {5499, 1, 0}, {5500, -1, 0},
        {9000, -1, 0},
    };
    for (const Step& st : steps) {
        int32_t b = -1;
        EXPECT_EQ(SubtitleAt(&s, &c, st.clock, &b), st.entry) << st.clock;
        EXPECT_EQ(b, st.brightness) << st.clock;
    }
    SubtitleFree(&s);
}

// A film cut short in the middle: it plays up to the damage, then ends with the film's error
// text and hands over as any other ending.
TEST_F(VideoTest, DamagedFilmEndsWithItsError) {
    char dir[] = "/tmp/vmfilmXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string root = dir;
    std::string folder = root + "/res/intro";
    ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
    FILE* in = fopen(VM_DEMO_DIR "/res/intro/INTRO.AVI", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> avi(1 << 20);
    avi.resize(fread(avi.data(), 1, avi.size(), in));
    fclose(in);
    avi.resize(avi.size() / 2);
    FILE* out = fopen((folder + "/CUT.AVI").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(avi.data(), 1, avi.size(), out);
    fclose(out);
    snprintf(gSourceFolder, sizeof(gSourceFolder), "%s/", dir);
    memcpy(gMsgsTexts[11], u"The film cannot be opened", sizeof(u"The film cannot be opened"));
    gEndRan = 0;
    gVideoEndCallback = EndHandler;
    testing::internal::CaptureStderr();
    ASSERT_EQ(VideoPlayFile("intro\\CUT.AVI", nullptr, 0, 0), 0);
    EXPECT_TRUE(VideoIsPlaying());
    uint32_t start = PlatTicks();
    int16_t mix[441 * 2];
    int r = 0;
    for (int step = 0; step < 1000 && r == 0; step++) {
        PlatAudioMix(mix, 441);
        r = gMenuCallback == VideoFrameLoop ? VideoFrameLoop() : 1;
        PlatSleep(10);
    }
    uint32_t took = PlatTicks() - start;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(VideoIsPlaying());
    EXPECT_EQ(gEndRan, 1);
    EXPECT_LT(took, 3300u);   // ended before the film's 3.5 s
    EXPECT_NE(err.find("The film cannot be opened: intro\\CUT.AVI"), std::string::npos) << err;
    gSourceFolder[0] = 0;
    system(("rm -rf " + root).c_str());
}

}  // namespace

namespace {

int gChainRan;
int ChainLogo() {
    gChainRan++;
    gVideoEndCallback = nullptr;
    return VideoPlayFile("intro\\LOGO.AVI", nullptr, 0, 1);
}

}  // namespace

// A film over at its first frame whose end handler starts the next film: the first film's
// start must not run on into the second one's sound thread.
TEST_F(VideoTest, EndHandlerMayStartTheNextFilm) {
    char dir[] = "/tmp/vmchainXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string root = dir;
    ASSERT_EQ(system(("mkdir -p " + root + "/res/intro").c_str()), 0);
    // One frame at 3000 a second: the film is over when it starts.
    const DbFilmSpec blink = {"BLINK", 64, 48, 3000, 1, 1, 24000, 8, 1, 5};
    DbBytes avi = DbAviFile(blink);
    FILE* out = fopen((root + "/res/intro/BLINK.AVI").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(avi.data(), 1, avi.size(), out);
    fclose(out);
    snprintf(gSourceFolder, sizeof(gSourceFolder), "%s/", dir);
    gChainRan = 0;
    gVideoEndCallback = ChainLogo;
    ASSERT_EQ(VideoPlayFile("intro\\BLINK.AVI", nullptr, 0, 1), 0);
    EXPECT_EQ(gChainRan, 1);
    // The second film plays to its end with its own sound.
    EXPECT_TRUE(VideoIsPlaying());
    EXPECT_GE(RunFilm(nullptr, 0, 0), 0);
    EXPECT_FALSE(VideoIsPlaying());
    EXPECT_GT(gMixedLoud, 10000);
    gSourceFolder[0] = 0;
    system(("rm -rf " + root).c_str());
}
