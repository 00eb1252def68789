// The RIFF WAVE reader's edge cases and the menu sounds on the sound device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base.h"
#include "engine/res.h"
#include "engine/sound.h"
#include "engine/wav.h"
#include "platform/plat_audio.h"
#include "tools/databuild.h"
#include "world/setup.h"

DbBytes DbSoundWave(int channels, int rate, int bits, const DbBytes& pcm);

namespace {

// The size field holds the body's own length, without the pad byte that brings an odd body to an
// even offset: 3 bytes are stored as size 3 but take 12 with the header.
void Chunk(DbBytes& b, const char* id, const DbBytes& body) {
    DbPutBytes(b, id, 4);
    DbPutU32(b, uint32_t(body.size()));
    DbPutBytes(b, body.data(), body.size());
    if (body.size() & 1) DbPutU8(b, 0);
}

// A negative extra leaves the extra size field out, for the 16-byte form; 0 gives 18 bytes and 4
// gives 22. The integer division makes the block size 0 for 4-bit mono.
DbBytes Fmt(int tag, int channels, int rate, int bits, int extra) {
    DbBytes f;
    DbPutU16(f, uint32_t(tag));
    DbPutU16(f, uint32_t(channels));
    DbPutU32(f, uint32_t(rate));
    DbPutU32(f, uint32_t(rate * channels * bits / 8));
    DbPutU16(f, uint32_t(channels * bits / 8));
    DbPutU16(f, uint32_t(bits));
    if (extra >= 0) { DbPutU16(f, uint32_t(extra)); for (int i = 0; i < extra; i++) DbPutU8(f, 0xEE); }
    return f;
}

// The RIFF size counts "WAVE" and the chunks but not the 8 bytes before them; sizeDelta makes it
// disagree with the real length.
DbBytes Riff(const DbBytes& chunks, int sizeDelta = 0) {
    DbBytes b;
    DbPutBytes(b, "RIFF", 4);
    DbPutU32(b, uint32_t(int(4 + chunks.size()) + sizeDelta));
    DbPutBytes(b, "WAVE", 4);
    DbPutBytes(b, chunks.data(), chunks.size());
    return b;
}

struct Loaded { int status; int32_t bytes; WaveFormatEx format; std::vector<uint8_t> data; };

// Starts from marker values: a failed load must leave bytes at -7 and set the pointer to null.
// After a successful one the caller owns the data, so it is copied and then freed with MemFree.
Loaded Load(const DbBytes& image) {
    Loaded l{};
    l.bytes = -7;
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    l.status = WaveLoad(image.data(), uint32_t(image.size()), &l.bytes, &l.format, &data);
    if (l.status == WAVE_OK) { l.data.assign(data, data + l.bytes); MemFree(data); }
    else { EXPECT_EQ(data, nullptr); }
    return l;
}

TEST(Wave, EdgeCases) {
    // An odd length, so the data chunk gets a pad byte that must not count among the 5 bytes
    // returned.
    const DbBytes pcm = {1, 2, 3, 4, 5};
    DbBytes fmt16 = Fmt(1, 1, 22050, 8, -1);
    struct Case { const char* what; DbBytes image; int status; int bytes; };
    std::vector<Case> cases;
    { DbBytes c; Chunk(c, "fmt ", fmt16); Chunk(c, "data", pcm); cases.push_back({"plain", Riff(c), 0, 5}); }
    { DbBytes c; Chunk(c, "data", pcm); Chunk(c, "fmt ", fmt16);
      // The chunks may come in either order. Here the fmt body ends exactly where the image ends,
      // so the reader must accept that and must not read an extra size field after it.
      cases.push_back({"fmt chunk is the last 16 bytes", Riff(c), 0, 5}); }
    { DbBytes c; Chunk(c, "LIST", DbBytes{9, 9, 9}); Chunk(c, "fmt ", Fmt(1, 2, 44100, 16, 0)); Chunk(c, "data", pcm);
      // A reader that forgot the pad byte after the 3-byte LIST would look for the next header one
      // byte early.
      cases.push_back({"odd chunk before, 18-byte fmt", Riff(c), 0, 5}); }
    { DbBytes c; Chunk(c, "fmt ", Fmt(2, 1, 22050, 4, 4)); Chunk(c, "data", pcm);
      cases.push_back({"not PCM: read, not played here", Riff(c), 0, 5}); }
    { DbBytes c; Chunk(c, "fmt ", fmt16); Chunk(c, "data", pcm); cases.push_back({"RIFF size past the end", Riff(c, 1000), 0, 5}); }
    { DbBytes c; Chunk(c, "fmt ", fmt16); Chunk(c, "data", DbBytes{}); cases.push_back({"empty data", Riff(c), 0, 0}); }
    { DbBytes c; Chunk(c, "fmt ", DbBytes(fmt16.begin(), fmt16.begin() + 14)); Chunk(c, "data", pcm);
      cases.push_back({"fmt below 16 bytes", Riff(c), WAVE_ERR_NOTWAVE, -7}); }
    { DbBytes c; Chunk(c, "data", pcm); cases.push_back({"no fmt", Riff(c), WAVE_ERR_NOTWAVE, -7}); }
    { DbBytes c; Chunk(c, "fmt ", fmt16); cases.push_back({"no data", Riff(c), WAVE_ERR_NODATA, -7}); }
    { DbBytes c; Chunk(c, "fmt ", fmt16); DbPutBytes(c, "data", 4); DbPutU32(c, 1000); DbPutBytes(c, pcm.data(), 5);
      // Built by hand, since Chunk cannot write a size that differs from the body.
      cases.push_back({"data past the end", Riff(c), WAVE_ERR_DATA, -7}); }
    { DbBytes c; DbPutBytes(c, "fmt ", 4); DbPutU32(c, 16); DbPutBytes(c, fmt16.data(), 10);
      cases.push_back({"fmt cut short", Riff(c), WAVE_ERR_FORMAT, -7}); }
    { DbBytes c; DbPutBytes(c, "fmt ", 4); DbPutU32(c, 0xFFFFFFF0u); DbPutBytes(c, fmt16.data(), 16);
      // The body starts at offset 20, and 20 + 0xFFFFFFF0 is 4 in 32 bits, which would look like a
      // place inside the image. The size has to be compared with the bytes left instead.
      cases.push_back({"huge fmt size", Riff(c), WAVE_ERR_FORMAT, -7}); }
    { DbBytes c; Chunk(c, "JUNK", DbBytes(3, 0)); DbPutBytes(c, "JUNK", 4); DbPutU32(c, 0xFFFFFFFFu);
      // Rounding 0xFFFFFFFF up to even gives 0 in 32 bits. The search still has to end, with no
      // fmt chunk found.
      cases.push_back({"chunk size wraps", Riff(c), WAVE_ERR_NOTWAVE, -7}); }
    { DbBytes c = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}; cases.push_back({"not WAVE", c, WAVE_ERR_NOTWAVE, -7}); }
    cases.push_back({"too short", DbBytes{'R', 'I'}, WAVE_ERR_NOTWAVE, -7});
    for (const Case& c : cases) {
        Loaded l = Load(c.image);
        EXPECT_EQ(l.status, c.status) << c.what;
        EXPECT_EQ(l.bytes, c.bytes) << c.what;
        if (l.status == 0 && c.bytes == 5) { EXPECT_EQ(l.data, pcm) << c.what; }
    }
    // Cases 2 and 3 are picked by position (the 18-byte fmt and the one with 4 extra bytes), so a
    // new case belongs after them.
    Loaded l = Load(cases[2].image);
    EXPECT_EQ(l.format.channels, 2);
    EXPECT_EQ(l.format.samplesPerSec, 44100u);
    EXPECT_EQ(l.format.extraSize, 0);
    EXPECT_EQ(Load(cases[3].image).format.extraSize, 4);
    int32_t bytes = 0; WaveFormatEx f; uint8_t* d = nullptr;
    // With an image size of 0 the first argument is a file name, not a memory block.
    EXPECT_EQ(WaveLoad("wave\\nothing.wav", 0, &bytes, &f, &d), WAVE_ERR_OPEN);
    EXPECT_EQ(WaveLoad("..\\etc\\passwd", 0, &bytes, &f, &d), WAVE_ERR_OPEN);
}

TEST(Wave, VolumeToDb) {
    // The pairs fit 1250 * log10(volume / 100): 50 gives -376.3 and 1 gives -2500. Zero and below,
    // which have no logarithm, give the floor of -10000, and values above 100 are not capped.
    const int cases[][2] = {{100, 0}, {50, -376}, {1, -2500}, {0, -10000}, {-5, -10000}, {200, 376}};
    for (auto& c : cases) EXPECT_EQ(VolumeToDb(c[0]), c[1]) << c[0];
}

// The menu sounds from the demo bank, played one at a time on a device without output.
TEST(MenuSounds, LoadAndPlayOneAtATime) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    std::string dir = (std::filesystem::temp_directory_path() / ("vm_wav_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    gDbOutDir = dir;
    DbReset();
    ASSERT_EQ(DbBuildSound(), 0);
    // Has to be added before the flush to be in the bank. It is found by name but is too short for
    // a WAVE header, unlike missing.wav, which is not there at all.
    DbBankAdd("wave\\broken.wav", DbBytes{'R', 'I', 'F', 'F'}, false);
    ASSERT_EQ(DbFlushBanks(), 0);
    ResBankCloseAll();
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);

    MenuSoundsLoadAll();
    for (int i = 0; i < MENU_SND_CLIPS; i++) {
        EXPECT_NE(gMenuSoundClips[i].data, nullptr) << gMenuSoundNames[i];
        EXPECT_GT(gMenuSoundClips[i].bytes, 100) << gMenuSoundNames[i];
        EXPECT_EQ(gMenuSoundClips[i].format.samplesPerSec, 22050u);
    }
    MenuSoundClip broken{};
    EXPECT_EQ(MenuSoundLoad(&broken, "wave\\broken.wav"), WAVE_ERR_NOTWAVE);
    EXPECT_EQ(broken.data, nullptr);
    EXPECT_NE(MenuSoundLoad(&broken, "wave\\missing.wav"), 0);

    ASSERT_EQ(PlatAudioStart(0), 0);     // the device DsInit finds is this one, pulled by hand
    ASSERT_EQ(DsInit(), 0);
    EXPECT_EQ(DsInit(), 0);
    gSetup.effectsOn = 1;
    // Room for 4000 stereo frames, the largest pull below; PlatAudioMix counts frames, so 200 of
    // them fill 400 samples.
    std::vector<int16_t> out(2 * 4000);
    MenuSoundPlay(&gMenuSoundClips[MENU_SND_COUNT], 100);
    PlatAudioMix(out.data(), 200);
    int peak = 0;
    for (int i = 0; i < 400; i++) peak = std::max(peak, abs(int(out[size_t(i)])));
    EXPECT_GT(peak, 3000);
    // A second sound cuts the first off: after the short one (1323 frames) silence, while the
    // first would have gone on to frame 2446.
    MenuSoundPlay(&gMenuSoundClips[MENU_SND_HILITE], 100);
    PlatAudioMix(out.data(), 4000);
    int tail = 0;
    // Each pull writes from the start of out, so these are frames 1400 to 1799 after the second
    // sound began: past its end, but before the first would have ended.
    for (int i = 2 * 1400; i < 2 * 1800; i++) tail = std::max(tail, abs(int(out[size_t(i)])));
    EXPECT_EQ(tail, 0);
    MenuSoundPlay(&gMenuSoundClips[MENU_SND_COUNT], 0);   // volume 0: silence
    PlatAudioMix(out.data(), 400);
    for (int i = 0; i < 800; i++) ASSERT_EQ(out[size_t(i)], 0);
    // Switched off before the play call, so full volume must still give silence.
    gSetup.effectsOn = 0;
    MenuSoundPlay(&gMenuSoundClips[MENU_SND_COUNT], 100);
    PlatAudioMix(out.data(), 400);
    for (int i = 0; i < 800; i++) ASSERT_EQ(out[size_t(i)], 0);
    gSetup.effectsOn = 1;

    WaveFormatEx f = gMenuSoundClips[0].format;
    int h = DsCreateNotifyBuffer(&f, 4410, 1);
    EXPECT_GT(h, 0);
    // The handle is the caller's to release, and goes before the device behind it.
    PlatAudioBufferRelease(h);
    DsRelease();
    PlatAudioStop();
    // The clips are freed once the device has stopped, so no mix can still reach their samples,
    // and the banks are closed before their files are removed.
    for (auto& c : gMenuSoundClips) MenuSoundFree(&c);
    ResBankCloseAll();
    std::filesystem::remove_all(dir);
}

}  // namespace
