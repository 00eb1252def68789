// The sound library's mixer and the audio layer, read back without a device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/base.h"
#include "engine/sound.h"
#include "platform/plat_audio.h"

namespace {

uint8_t* Block(size_t n, int8_t value) {
    uint8_t* p = static_cast<uint8_t*>(MemAllocZeroed(n, 1));
    memset(p, uint8_t(value), n);
    return p;
}

std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, 0);
    EXPECT_EQ(SndMixFrames(out.data(), frames), frames);
    return out;
}

int16_t Left(const std::vector<int16_t>& v, int f) { return v[size_t(f) * 2]; }
int16_t Right(const std::vector<int16_t>& v, int f) { return v[size_t(f) * 2 + 1]; }

// Frames whose left value is at least half the given level.
int LoudFrames(const std::vector<int16_t>& v, int level) {
    int n = 0;
    for (size_t f = 0; f < v.size() / 2; f++) n += v[f * 2] >= level / 2;
    return n;
}

struct SndLib : ::testing::Test {
    void SetUp() override { ASSERT_EQ(SndInit(1, 0), 0); }
    void TearDown() override { SndShutdown(); }
};

TEST_F(SndLib, OneShotAtOneBytePerFrame) {
    // 100 bytes of +100 at 22050 Hz, full volume, pan 0: the left channel only.
    ASSERT_GE(SndLoadSample("tone", Block(100, 100), 100, 0, 2, 255), 0);
    ASSERT_EQ(SndPlaySample(0, "tone", 255, 0, SND_PERIOD_HZ | 22050), 0);
    std::vector<int16_t> out = Mix(400);
    // The one-pole smoothing: half on the first frame, then up to 100 x 255.
    EXPECT_EQ(Left(out, 0), 12750);
    int peak = 0;
    for (int f = 0; f < 400; f++) { peak = std::max(peak, int(Left(out, f))); EXPECT_EQ(Right(out, f), 0); }
    EXPECT_GE(peak, 25499);
    EXPECT_LE(peak, 25500);
    EXPECT_EQ(LoudFrames(out, 25500), 100);    // frames 0..99; frame 100 falls just below half
    for (int f = 140; f < 400; f++) ASSERT_EQ(Left(out, f), 0) << f;
    EXPECT_EQ(SndChannelIdle(0), 2);
}

TEST_F(SndLib, PitchVolumeAndPan) {
    struct Case { uint32_t period; int volume, pan; int loudFrames, leftPeak, rightPeak; };
    const Case cases[] = {
        // period 428: step 96/256, so 100 bytes last 100 x 256 / 96 = 266.7 frames
        {428, 255, 0, 268, 25500, 0},
        {SND_PERIOD_HZ | 11025, 255, 0, 201, 25500, 0},   // two frames per byte
        {SND_PERIOD_HZ | 22050, 128, 0, 101, 12800, 0},
        {SND_PERIOD_HZ | 22050, 255, 255, 0, 0, 25500},
        {SND_PERIOD_HZ | 22050, 255, 128, 101, 12700, 12800},
        {SND_PERIOD_HZ | 22050, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SndShutdown();
        ASSERT_EQ(SndInit(1, 0), 0);
        ASSERT_GE(SndLoadSample("s", Block(100, 100), 100, 0, 2, 255), 0);
        ASSERT_EQ(SndPlaySample(0, "s", c.volume, c.pan, c.period), 0);
        std::vector<int16_t> out = Mix(800);
        int lp = 0, rp = 0;
        for (int f = 0; f < 800; f++) { lp = std::max(lp, int(Left(out, f))); rp = std::max(rp, int(Right(out, f))); }
        SCOPED_TRACE(testing::Message() << "period " << (c.period & 0x7FFFFFFF) << " volume " << c.volume << " pan " << c.pan);
        EXPECT_NEAR(lp, c.leftPeak, 2);
        EXPECT_NEAR(rp, c.rightPeak, 2);
        if (c.leftPeak) { EXPECT_NEAR(LoudFrames(out, c.leftPeak), c.loudFrames, 1); }
        EXPECT_EQ(Left(out, 799), 0);
        EXPECT_EQ(SndChannelIdle(0), 2);
    }
}

TEST_F(SndLib, LoopRestartsAtLoopStart) {
    // 32 bytes: +100 then -100; the loop is the second half, so after it the output stays low.
    uint8_t* d = Block(32, 100);
    memset(d + 16, uint8_t(int8_t(-100)), 16);
    ASSERT_GE(SndLoadSample("loop", d, 32, 16, 16, 255), 0);
    ASSERT_EQ(SndPlaySample(0, "loop", 255, 0, SND_PERIOD_HZ | 22050), 0);
    std::vector<int16_t> out = Mix(5000);
    EXPECT_GT(Left(out, 15), 25000);
    for (int f = 40; f < 5000; f++) ASSERT_LT(Left(out, f), -25000) << f;
    EXPECT_EQ(SndChannelIdle(0), 0);
    SndStopChannel(0);
    EXPECT_EQ(SndChannelIdle(0), 1);
    out = Mix(SND_BLOCK_FRAMES + 100);   // the block mixed before the stop still plays out
    // The smoothing's arithmetic shifts settle at -1 after a negative signal.
    EXPECT_NEAR(Left(out, SND_BLOCK_FRAMES + 99), 0, 1);
}

TEST_F(SndLib, PitchesThatWouldHoldAVoiceAreRefused) {
    ASSERT_GE(SndLoadSample("s", Block(100, 10), 100, 0, 2, 200), 0);
    EXPECT_EQ(SndPlaySample(0, "s", -1, -1, 1713), -1);
    EXPECT_EQ(SndPlaySample(0, "s", -1, -1, SND_PERIOD_HZ | 50), -1);   // a step of 0
    EXPECT_EQ(SndPlaySample(0, "s", -1, -1, SND_PERIOD_HZ), -1);
    EXPECT_EQ(SndChannelIdle(0), 1);
    // Period 0 on a fresh channel takes the reset period and ends.
    ASSERT_EQ(SndPlaySample(0, "s", -1, -1, 0), 0);
    EXPECT_EQ(gSndChannels[0].period, uint32_t(SND_RESET_PERIOD));
    EXPECT_EQ(gSndChannels[0].volume, 200);
    Mix(400);
    EXPECT_EQ(SndChannelIdle(0), 2);
    EXPECT_EQ(SndPlaySample(0, "nothing", -1, -1, 428), -1);
    EXPECT_EQ(SndPlaySample(1, "s", -1, -1, 428), -1);   // one channel only
    EXPECT_EQ(SndChannelIdle(1), 1);
    EXPECT_EQ(SndChannelIdle(-1), 1);
}

TEST_F(SndLib, FreeingOrReplacingAPlayingSampleStopsItsChannel) {
    ASSERT_GE(SndLoadSample("a", Block(50000, 50), 50000, 0, 2, 255), 0);
    ASSERT_EQ(SndPlaySample(0, "a", 255, 0, 428), 0);
    Mix(100);
    int slot = SndLoadSample("a", Block(10, 1), 10, 0, 2, 255);   // same name: same slot, old freed
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(SndChannelIdle(0), 1);
    ASSERT_EQ(SndPlaySample(0, "a", 255, 0, 428), 0);
    SndFreeSample("a");
    EXPECT_EQ(SndChannelIdle(0), 1);
    std::vector<int16_t> out = Mix(2000);
    EXPECT_EQ(Left(out, 1999), 0);
    // Freed slots are reused; 256 slots at most, and a refused block stays the caller's.
    for (int i = 0; i < SND_MAX_SAMPLES; i++) {
        char name[16];
        snprintf(name, sizeof(name), "n%d", i);
        ASSERT_EQ(SndLoadSample(name, Block(4, 0), 4, 0, 2, 1), i);
    }
    uint8_t* spare = Block(4, 0);
    EXPECT_EQ(SndLoadSample("one too many", spare, 4, 0, 2, 1), -1);
    MemFree(spare);
}

TEST(SndLibOff, CallsDoNothing) {
    EXPECT_EQ(SndChannelIdle(0), 1);
    EXPECT_EQ(SndPlaySample(0, "x", 1, 1, 428), -1);
    uint8_t b = 0;
    EXPECT_EQ(SndLoadSample("x", &b, 1, 0, 2, 1), -1);
    SndStopChannel(0);
    SndFreeSample("x");
    int16_t out[4];
    EXPECT_EQ(SndMixFrames(out, 2), 0);
}

// The main thread starts, replaces and frees samples while another thread mixes them.
void Churn(int rounds) {
    for (int i = 0; i < rounds; i++) {
        SndLoadSample("x", Block(3000, int8_t(i)), 3000, uint32_t(i % 100), 500, 255);
        SndPlaySample(i % 4, "x", 255, i & 255, SND_PERIOD_HZ | uint32_t(8000 + i));
        if (i % 3 == 0) SndFreeSample("x");
        SndStopChannel((i + 1) % 4);
    }
}

TEST(SndLibThreads, SharingWithAMixingThread) {
    ASSERT_EQ(SndInit(4, 0), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, shortBlocks{0}, heardBlocks{0};
    std::thread mixer([&] {
        int16_t out[2 * 300];
        while (!stop.load()) {
            memset(out, 0, sizeof out);
            if (SndMixFrames(out, 300) != 300) shortBlocks.fetch_add(1);
            bool heard = false;
            for (int16_t v : out) heard |= v != 0;
            heardBlocks.fetch_add(heard);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 5000 && (blocks.load() < 50 || heardBlocks.load() == 0); i++) Churn(200);
    stop.store(true);
    mixer.join();
    // Every block came out whole, and the samples the main thread started were heard.
    EXPECT_EQ(shortBlocks.load(), 0);
    EXPECT_GT(heardBlocks.load(), 0);
    // Once every channel is stopped the mix falls silent from the next block on (the
    // smoothing's shift may leave one step below zero).
    for (int c = 0; c < 4; c++) SndStopChannel(c);
    std::vector<int16_t> tail = Mix(3 * SND_BLOCK_FRAMES);
    for (int f = 2 * SND_BLOCK_FRAMES; f < 3 * SND_BLOCK_FRAMES; f++) ASSERT_LE(std::abs(int(Left(tail, f))), 1) << f;
    for (int c = 0; c < 4; c++) EXPECT_NE(SndChannelIdle(c), 0) << c;
    SndShutdown();
}

TEST(SndLibThreads, SharingWithTheDevice) {
    if (PlatAudioIsStarted()) GTEST_SKIP() << "the audio layer is already held without a device";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SndInit(4, 1), 0);
    std::atomic<int> frames{0};
    PlatAudioSetCapture([](const int16_t*, int n, void* ctx) {
        static_cast<std::atomic<int>*>(ctx)->fetch_add(n);
    }, &frames);
    for (int i = 0; i < 2000 && frames.load() < 4410; i++) {
        Churn(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PlatAudioSetCapture(nullptr, nullptr);
    SndShutdown();
    EXPECT_GE(frames.load(), 4410);
    EXPECT_EQ(PlatAudioIsStarted(), 0);
}

// Other suites may keep the layer started (without a device) for the whole run.
TEST(PlatAudio, BuffersVolumeAndNotifications) {
    int held = PlatAudioIsStarted();
    ASSERT_EQ(PlatAudioStart(0), 0);
    EXPECT_DOUBLE_EQ(PlatAudioDbToGain(0), 1.0);
    EXPECT_DOUBLE_EQ(PlatAudioDbToGain(-10000), 0.0);
    EXPECT_NEAR(PlatAudioDbToGain(-2000), 0.1, 1e-12);
    PlatWaveFormat f = {1, 1, 44100, 88200, 2, 16};
    int h = PlatAudioBufferCreate(&f, 2000, 1);   // 1000 frames
    ASSERT_GT(h, 0);
    std::vector<int16_t> pcm(1000, 10000);
    EXPECT_EQ(PlatAudioBufferWrite(h, 0, pcm.data(), 2000), 2000u);
    PlatAudioBufferSetVolume(h, -2000);
    PlatAudioBufferPlay(h, 1);
    std::vector<int16_t> out(2 * 600);
    EXPECT_EQ(PlatAudioMix(out.data(), 400), 400);
    EXPECT_EQ(PlatAudioBufferWaitNotify(h, 0), -1);
    EXPECT_NEAR(out[0], 1000, 1);
    EXPECT_NEAR(out[1], 1000, 1);
    PlatAudioMix(out.data(), 200);                 // passes the middle
    EXPECT_EQ(PlatAudioBufferWaitNotify(h, 0), 1);
    EXPECT_EQ(PlatAudioBufferWaitNotify(h, 0), -1);  // auto-reset
    PlatAudioMix(out.data(), 500);                 // wraps to byte 0
    EXPECT_EQ(PlatAudioBufferWaitNotify(h, 0), 0);
    EXPECT_EQ(PlatAudioBufferCursor(h), 200u);
    // Played once, a buffer stops at its end.
    PlatAudioBufferSetCursor(h, 0);
    PlatAudioBufferPlay(h, 0);
    PlatAudioMix(out.data(), 600);
    PlatAudioMix(out.data(), 600);
    EXPECT_EQ(PlatAudioBufferIsPlaying(h), 0);
    EXPECT_EQ(out[2 * 599], 0);
    PlatAudioBufferRelease(h);
    EXPECT_EQ(PlatAudioBufferWaitNotify(h, 0), -1);
    PlatWaveFormat bad = {1, 3, 44100, 0, 6, 16};
    EXPECT_EQ(PlatAudioBufferCreate(&bad, 600, 0), 0);
    PlatAudioStop();
    EXPECT_EQ(PlatAudioIsStarted(), held);
}

TEST(PlatAudio, MusicStreamAndEffectRateDoubling) {
    ASSERT_EQ(PlatAudioStart(0), 0);
    ASSERT_EQ(PlatAudioMusicStart(44100, 1), 0);
    std::vector<int16_t> music(300, 8000);
    EXPECT_EQ(PlatAudioMusicFeed(music.data(), 300), 300);
    PlatAudioMusicSetGain(32768);
    std::vector<int16_t> out(2 * 400);
    PlatAudioMix(out.data(), 400);
    EXPECT_NEAR(out[0], 4000, 2);
    EXPECT_NEAR(out[2 * 299 + 1], 4000, 2);
    EXPECT_EQ(out[2 * 350], 0);
    EXPECT_EQ(PlatAudioMusicQueued(), 0);
    PlatAudioMusicStop();
    // Each 22050 Hz effect frame plays twice at the device rate.
    PlatAudioSetEffectMixer([](int16_t* o, int n) {
        static int16_t next = 0;
        for (int i = 0; i < n; i++) { o[2 * i] = o[2 * i + 1] = next; next = int16_t(next + 1); }
    });
    PlatAudioMix(out.data(), 5);
    PlatAudioMix(out.data() + 10, 3);
    const int16_t want[] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 8; i++) EXPECT_EQ(out[2 * i], want[i]) << i;
    PlatAudioSetEffectMixer(nullptr);
    PlatAudioStop();
}

}  // namespace
