// The film player: one film at a time, full screen, as the menu step callback; its sound streams
// from a thread of its own and drives the picture's clock. The stream operations are engine's.
#include "frontend/film.h"
#include "frontend/menu_services.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/subtitle.h"
#include "frontend/frontend.h"
#include "platform/plat.h"
#include "platform/plat_audio.h"
#include "view/view.h"

VideoEndFn gVideoEndCallback;

namespace {

enum : uint32_t { VIDEO_CLOCK_END = 0xFFFFFFFFu };
enum : uint64_t { VIDEO_NO_PUBLISH = ~uint64_t(0) };
enum { VIDEO_SUB_FONT = 3, VIDEO_SUB_SLOT = 3, VIDEO_WAIT_SLICE_MS = 50 };
// Waiting for the next picture: at most this long in one step of the menus, then the message
// loop runs; while subtitles may fade, the picture is looked at each fade step.
enum { VIDEO_WAIT_MAX_MS = 250, VIDEO_SUB_STEP_MS = 10, VIDEO_NOTHING_SHOWN = -2 };

// The picture as shown: the film frame (-1 none), the subtitle entry (-1 none) and its brightness.
struct VideoPicture {
    int32_t frame, entry, brightness;
};

// The player's own record and settings of the current film. The thread, its lock and the values
// it publishes live outside the record, which is cleared for every film.
AviPlayer     gAvi;
int32_t       gVideoPlaying;
int32_t       gVideoLetterbox;
int32_t       gVideoSkippable;
int32_t       gVideoSubTop;
uint32_t      gVideoClock;
uint32_t      gVideoTick;
char          gVideoName[AVI_PATH_MAX];
VideoEndFn    gVideoEnd;
SubtitleText  gVideoSub;
SubtitleCursor gVideoSubCursor;
int32_t       gVideoSubShown;     // entry shown last frame, -1 none
VideoPicture  gVideoShown;        // the picture last drawn; frame VIDEO_NOTHING_SHOWN before the first
uint32_t      gVideoSerial;       // counts film starts: an end handler may start the next one

std::mutex            gVideoLock;                     // the sound decoding and the stop flag
std::atomic<int32_t>  gVideoStop;
std::atomic<int32_t>  gVideoAudioDamaged;
std::atomic<uint64_t> gVideoAudioClock{VIDEO_NO_PUBLISH};   // position << 32 | tick, from the thread
std::thread           gVideoThread;
int32_t               gVideoVolumeDb;   // taken from the settings before the thread starts

void WideFromAnsi(const char* s, char16_t* out, size_t cap) {
    size_t i = 0;
    for (; s[i] && i + 1 < cap; i++) out[i] = char16_t(uint8_t(s[i]));
    out[i] = 0;
}

void VideoPublishClock(uint32_t pos) {
    gVideoAudioClock.store(uint64_t(pos) << 32 | PlatTicks());
}

void VideoStopThread() {
    gVideoStop.store(1);
    if (gVideoThread.joinable()) gVideoThread.join();
}

// Streams the sound: two 250 ms halves of one looping buffer; each notification frees the half
// the cursor just left, which gets the next block. The block playing sets the clock.
void VideoAudioThread() {
    AviPlayer* p = &gAvi;
    const PlatAudioInfo& a = p->audioInfo;
    WaveFormatEx fmt = {};
    fmt.formatTag = 1;
    fmt.channels = uint16_t(a.channels);
    fmt.samplesPerSec = uint32_t(a.rate);
    fmt.blockAlign = uint16_t(a.blockAlign);
    fmt.avgBytesPerSec = uint32_t(a.rate) * a.blockAlign;
    fmt.bitsPerSample = uint16_t(a.bits);
    uint32_t block = p->blockBytes;
    int buffer = DsCreateNotifyBuffer(&fmt, 2 * block, 1);
    if (!buffer) return;
    PlatAudioBufferSetVolume(buffer, gVideoVolumeDb);
    int64_t blockSamples = block / uint32_t(a.blockAlign);
    int64_t blocks = (a.sampleCount + blockSamples - 1) / blockSamples;

    // Both halves first, so the second one never plays stale sound.
    for (int half = 0; half < 2; half++) {
        std::lock_guard<std::mutex> lock(gVideoLock);
        if (gVideoStop.load()) break;
        if (AviAudioRead(p, uint32_t(half * 250)) < 0) gVideoAudioDamaged.store(1);
        PlatAudioBufferWrite(buffer, half * block, p->stage, block);
    }
    PlatAudioBufferPlay(buffer, 1);
    VideoPublishClock(0);
    int64_t playing = 0;
    // Short waits, so a stop is seen within one slice rather than the whole 600 ms time-out.
    while (!gVideoStop.load()) {
        int e = PlatAudioBufferWaitNotify(buffer, VIDEO_WAIT_SLICE_MS);
        if (e < 0) continue;
        playing++;
        if (playing >= blocks) { VideoPublishClock(VIDEO_CLOCK_END); break; }
        VideoPublishClock(uint32_t(playing * blockSamples * 1000 / a.rate));
        std::lock_guard<std::mutex> lock(gVideoLock);
        if (gVideoStop.load()) break;
        if (AviAudioRead(p, uint32_t((playing + 1) * 250)) < 0) {
            gVideoAudioDamaged.store(1);
            break;
        }
        PlatAudioBufferWrite(buffer, e == 1 ? 0 : block, p->stage, block);
    }
    PlatAudioBufferStop(buffer);
    PlatAudioBufferRelease(buffer);
}

void VideoDrawFrame() {
    AviPlayer* p = &gAvi;
    if (!gBackBuffer || !p->out) return;
    int sw = gScreenWidth, sh = gScreenHeight, lb = gVideoLetterbox;
    int fw = p->videoInfo.width, fh = p->videoInfo.height;
    int rows = sh - 2 * lb;
    if (rows <= 0 || fw <= 0 || fh <= 0) return;
    int pitch = gBackBufferPitch / 2;
    const uint16_t* src = p->out;
    int srcPitch = p->outPitch / 2;
    if (fw * 2 == sw && fw == 320 && sw == 640 && srcPitch == fw) {
        // Every other row, each pixel widened to two; only as many rows as the frame has.
        int n = rows / 2 < fh ? rows / 2 : fh;
        uint16_t* save = gBackBuffer;
        gBackBuffer = save + size_t(lb) * pitch;
        if (gPixelFormat == 555) VideoFrameWiden555(src, n); else VideoFrameWiden565(src, n);
        gBackBuffer = save;
        return;
    }
    // Any other size: stretched into the picture rectangle, nearest pixel.
    for (int y = 0; y < rows; y++) {
        const uint16_t* s = src + size_t(y * fh / rows) * srcPitch;
        uint16_t* d = gBackBuffer + size_t(lb + y) * pitch;
        if (fw == sw) { memcpy(d, s, size_t(sw) * 2); continue; }
        for (int x = 0; x < sw; x++) d[x] = s[x * fw / sw];
    }
}

void VideoClearBand(int top, int bottom) {
    if (!gBackBuffer) return;
    if (top < 0) top = 0;
    if (bottom > gScreenHeight) bottom = gScreenHeight;
    for (int y = top; y < bottom; y++)
        memset(reinterpret_cast<uint8_t*>(gBackBuffer) + size_t(y) * gBackBufferPitch, 0, size_t(gScreenWidth) * 2);
}

void VideoDrawSubtitle(uint32_t clock) {
    if (!gVideoSub.count) return;
    int32_t b = 0;
    int shown = SubtitleAt(&gVideoSub, &gVideoSubCursor, clock, &b);
    int bandTop = gScreenHeight - gVideoLetterbox;
    if (shown != gVideoSubShown || shown >= 0) VideoClearBand(bandTop, gScreenHeight);
    gVideoSubShown = shown;
    if (shown < 0) return;
    MenuColourSlot& c = gMenuColourSlots[VIDEO_SUB_SLOT];
    c.r = c.g = c.b = b * 255 / 10;
    c.pixel = PixFromRgb(c.r, c.g, c.b);
    MenuRect r = {0, gVideoSubTop, gScreenWidth, gScreenHeight};
    MenuTextDraw(VIDEO_SUB_FONT, VIDEO_SUB_SLOT, gVideoSub.text + gVideoSub.entries[shown].textAt, &r, 0);
}

// Ends the film without handing over: the thread first, then what it used.
void VideoStop() {
    VideoStopThread();
    if (gAvi.opened) {
        {
            std::lock_guard<std::mutex> lock(gVideoLock);
            AviDecodersClose(&gAvi);
        }
        AviClose(&gAvi);
    }
    gVideoAudioClock.store(VIDEO_NO_PUBLISH);
    SubtitleFree(&gVideoSub);
    gVideoPlaying = 0;
}

int VideoSkipPressed() {
    int skip = 0;
    while (!KeyEventsEmpty()) {
        InputEvent ev;
        KeyEventPop(&ev);
        if (!(ev.w[1] & KEV_DOWN)) continue;
        KeyEventToChar(&ev);
        int ch = ev.w[2];
        // Enter gives 13 here; 10 is kept for a line feed typed otherwise.
        if (ch == 32 || ch == 13 || ch == 10 || ch == 27) skip = 1;
    }
    while (!MouseEventsEmpty()) {
        InputEvent ev;
        MouseEventPop(&ev);
        if (ev.w[1] & MEV_LDOWN) skip = 1;
    }
    return skip;
}

// Start-up text 11 for a film that cannot be played, 9 for its subtitle file. The name goes to
// the box as UTF-16.
void VideoFilmError(int textSlot, const char* name) {
    char16_t wide[AVI_PATH_MAX];
    WideFromAnsi(name, wide, AVI_PATH_MAX);
    if (textSlot == 11) UserText(u"%s: %s", gMsgsTexts[11], wide);
    else UserText(u"%s: %s\n", gMsgsTexts[textSlot], wide);
}

int VideoEndedStep() { return 1; }

// The clock: the sound thread's last position, run on by the wall clock. Returns the length the
// film ends at.
uint32_t VideoClockAdvance() {
    AviPlayer* p = &gAvi;
    uint64_t pub = gVideoAudioClock.exchange(VIDEO_NO_PUBLISH);
    if (pub != VIDEO_NO_PUBLISH) {
        gVideoClock = uint32_t(pub >> 32);
        gVideoTick = uint32_t(pub);
    }
    uint32_t now = PlatTicks();
    if (gVideoClock != VIDEO_CLOCK_END) gVideoClock += now - gVideoTick;
    gVideoTick = now;
    uint32_t length = p->video.slot >= 0 ? p->video.lengthMs : p->audio.lengthMs;
    if (p->audio.slot >= 0 && gVideoClock >= p->audio.lengthMs)
        gVideoClock = p->audio.lengthMs > length ? p->audio.lengthMs : length;
    if (gVideoClock > length) gVideoClock = length;
    return length;
}

// The last frame stays up at the end rather than the first one flashing.
uint32_t VideoFrameClock(uint32_t length) {
    return gVideoClock < length ? gVideoClock : (length ? length - 1 : 0);
}

// The frame the clock asks for. The sound thread's clock may step back a little; the picture
// does not, so no frame is shown twice.
int VideoTargetFrame(uint32_t length) {
    int f = AviFrameAt(&gAvi, VideoFrameClock(length), 1);
    return f < gAvi.current ? gAvi.current : f;
}

// What the picture at the clock is made of: the film frame and the subtitle step.
VideoPicture VideoPictureAt(uint32_t length) {
    VideoPicture v = {-1, -1, 0};
    if (gAvi.video.slot >= 0) v.frame = VideoTargetFrame(length);
    if (gVideoSub.count) {
        SubtitleCursor probe = gVideoSubCursor;
        v.entry = SubtitleAt(&gVideoSub, &probe, gVideoClock, &v.brightness);
    }
    return v;
}

int VideoPictureNew(const VideoPicture& v) {
    return v.frame != gVideoShown.frame || v.entry != gVideoShown.entry || v.brightness != gVideoShown.brightness;
}

// Sleeps until the picture differs from the one shown or the film ends; a sleep is at most
// one slice, so the sound thread's clock is followed, and all of them together at most a
// few, so the message loop still runs. 1 when a key or button press cut it short.
int VideoWaitForPicture(uint32_t length) {
    AviPlayer* p = &gAvi;
    uint32_t began = PlatTicks();
    for (;;) {
        if (gVideoClock >= length) return 0;
        VideoPicture now = VideoPictureAt(length);
        if (VideoPictureNew(now)) return 0;
        uint32_t waited = PlatTicks() - began;
        if (waited >= VIDEO_WAIT_MAX_MS) return 0;
        uint32_t ms = VIDEO_WAIT_SLICE_MS;
        if (p->video.slot >= 0 && p->videoInfo.rateNum > 0) {
            // The next frame starts at the first millisecond the frame number moves on.
            int64_t next = int64_t(now.frame + 1) * 1000 * p->videoInfo.rateDen;
            int64_t at = (next + p->videoInfo.rateNum - 1) / p->videoInfo.rateNum;
            if (at > gVideoClock && at - gVideoClock < ms) ms = uint32_t(at - gVideoClock);
        }
        if (length - gVideoClock < ms) ms = length - gVideoClock;
        if (gVideoSub.count && ms > VIDEO_SUB_STEP_MS) ms = VIDEO_SUB_STEP_MS;   // a fade steps each 10 ms
        if (ms > VIDEO_WAIT_MAX_MS - waited) ms = VIDEO_WAIT_MAX_MS - waited;
        if (ms == 0) ms = 1;
        if (PlatWaitInput(ms)) return 1;
        VideoClockAdvance();
    }
}

}  // namespace

void AviLibExit() {
    if (gVideoPlaying || gAvi.opened) VideoStop();
}

int VideoIsPlaying() { return gVideoPlaying; }

int VideoPlayFile(const char* name, const char* subtitle, int letterbox, int skippable) {
    if (gVideoPlaying || gAvi.opened) VideoStop();
    gVideoSkippable = skippable;
    SndStopAll();
    MusicPause();
    gMenuDisplayFlags &= uint8_t(~(0x01 | 0x02 | 0x10));
    memset(&gAvi, 0, sizeof(gAvi));
    gAvi.video.slot = gAvi.audio.slot = -1;
    gAvi.current = -1;
    gVideoEnd = gVideoEndCallback;
    gVideoEndCallback = nullptr;
    uint32_t serial = ++gVideoSerial;
    gVideoStop.store(0);
    gVideoAudioDamaged.store(0);
    gVideoAudioClock.store(VIDEO_NO_PUBLISH);
    if (letterbox < 0 || 2 * letterbox >= gScreenHeight) letterbox = 0;
    gVideoLetterbox = letterbox;
    gVideoSubTop = gScreenHeight + (letterbox - gMenuFonts[VIDEO_SUB_FONT].height) / 2 - letterbox;
    snprintf(gVideoName, sizeof(gVideoName), "%s", name ? name : "");

    if (AviOpen(&gAvi, gVideoName) != AVIERR_OK) {
        VideoFilmError(11, gVideoName);
        gMenuCallback = VideoEndedStep;
        gVideoPlaying = 1;
        VideoFinish();
        return 0;
    }
    int hasVideo = AviOpenStream(&gAvi, "vids", 0) == AVIERR_OK;
    int hasAudio = AviOpenStream(&gAvi, "auds", 0) == AVIERR_OK;
    if ((!hasVideo && !hasAudio) || AviAudioDecompress(&gAvi) != AVIERR_OK) {
        VideoFilmError(11, gVideoName);
        gMenuCallback = VideoEndedStep;
        gVideoPlaying = 1;
        VideoFinish();
        return 0;
    }
    gVideoPlaying = 1;
    gMenuCallback = VideoFrameLoop;
    gMenuMode = 10;

    if (subtitle) {
        uint32_t size = 0;
        void* image = ResLoad(subtitle, &size);
        if (!image && gSourceFolder[0] && AviNameIsSafe(subtitle)) {
            std::string host = std::string(gSourceFolder) + "res\\" + subtitle;
            for (char& c : host) if (c == '\\') c = '/';
            if (FILE* f = PlatHostFileOpen(host.c_str())) {
                fseek(f, 0, SEEK_END);
                long n = ftell(f);
                fseek(f, 0, SEEK_SET);
                if (n > 0 && n <= SUBTITLE_MAX_CHARS * 2) {
                    image = MemAllocZeroed(size_t(n), 1);
                    if (image && fread(image, 1, size_t(n), f) != size_t(n)) { MemFree(image); image = nullptr; }
                    size = uint32_t(n);
                }
                fclose(f);
            }
        }
        int status = image ? SubtitleParse(image, size, &gVideoSub) : SUBTITLE_DAMAGED;
        MemFree(image);
        if (!image || status != SUBTITLE_OK) VideoFilmError(9, subtitle);
    }
    gVideoSubCursor = SubtitleCursor{};
    gVideoSubShown = -1;
    gVideoShown = VideoPicture{VIDEO_NOTHING_SHOWN, -1, 0};

    ScreenClearBoth();
    InputFlush();
    gVideoClock = 0;
    gVideoTick = PlatTicks();
    VideoFrameLoop();
    // Over at its first frame: the end handler has run and may have started another film.
    if (!gVideoPlaying || serial != gVideoSerial) return 0;
    gVideoClock = 0;
    gVideoTick = PlatTicks();
    if (hasAudio) {
        static bool atExit = false;
        if (!atExit) { atExit = true; atexit(VideoStopThread); }
        gVideoVolumeDb = VolumeToDb(gSetup.musicVolume);
        gVideoThread = std::thread(VideoAudioThread);
    }
    return 0;
}

int VideoFrameLoop() {
    if (!gVideoPlaying) return 1;
    AviPlayer* p = &gAvi;
    uint32_t length = VideoClockAdvance();
    if (gVideoSkippable && VideoSkipPressed()) return VideoFinish();
    if (gVideoAudioDamaged.load()) {
        VideoFilmError(11, gVideoName);
        return VideoFinish();
    }
    // A picture already shown is not shown again: sleep until the next one is due. A press
    // cuts the sleep short, so the loop hands it to the input before the next step.
    if (gVideoShown.frame != VIDEO_NOTHING_SHOWN) VideoWaitForPicture(length);
    if (p->video.slot >= 0 && VideoTargetFrame(length) != p->current) {
        if (AviVideoDecompress(p, VideoFrameClock(length)) != AVIERR_OK) {
            VideoFilmError(11, gVideoName);
            return VideoFinish();
        }
    }
    VideoDrawSubtitle(gVideoClock);
    VideoPicture drawn = VideoPictureAt(length);
    int fresh = VideoPictureNew(drawn);
    gVideoShown = drawn;
    if (p->video.slot >= 0) {
        VideoDrawFrame();
        // The menu frame presents what the menus show; the start-up's logo frame has no
        // presentation of its own (there is no overlay here to carry the picture).
        if (gGameState != GS_MENU && fresh) ScreenFlip();
    }
    if (gVideoClock >= length) return VideoFinish();
    return 0;
}

int VideoFinish() {
    int wasPlaying = gVideoPlaying;
    VideoStop();
    if (wasPlaying) {
        gMenuDisplayFlags |= 0x01 | 0x02 | 0x10;
        InputFlush();
        gMenuHover[0] = gMenuHover[1] = 0;
        LayoutGameView();
    }
    VideoEndFn end = gVideoEnd;
    gVideoEnd = nullptr;
    if (end) {
        gMenuCallback = end;
        end();
        return 0;
    }
    return 1;
}

int VideoPlayIntro() {
    gVideoEndCallback = nullptr;
    FadeSet(0, -1, nullptr, nullptr);
    ScreenFadeRun();
    gVideoEndCallback = VideoIntroEnd;
    return VideoPlayFile("intro\\INTRO.AVI", nullptr, 0, 1);
}

int VideoIntroEnd() {
    gMenuCallback = VideoTitleCallback;
    gMenuDisplayFlags &= uint8_t(~0x10);
    return 0;
}

// After the intro the main menu's picture fades in again.
int VideoTitleCallback() {
    FadeSet(-1, 0, nullptr, nullptr);
    ScreenFadeRun();
    return 1;
}
