// The virtual CD: tracks are music files of the data folder, decoded by one feeder thread into
// the audio layer's music stream. Positions follow the decoded sound less what is still queued.
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat.h"
#include "platform/plat_audio.h"
#include "platform/plat_media.h"

namespace {

enum { CD_MAX_TRACKS = 99, CD_DEVICE_ID = 0x4344, CD_FEED_FRAMES = 2048 };

struct CdTrack {
    std::string path;        // host path, empty for a data track
    uint32_t    lengthMs;
};

struct CdState {
    int      open;
    int      count;
    CdTrack  tracks[CD_MAX_TRACKS + 1];   // 1-based
    int      mode;                         // PLAT_CD_PAUSED / PLAYING / STOPPED
    int      track;                        // of the position
    int64_t  trackSample;                  // decoded samples of that track
    int      rate, channels, bits;         // of the track being fed
    uint32_t posMs;                        // position inside the track when not playing
    int      endTrack;                     // play stops at the start of this track; 0 the end
    int      notify;                       // a notification is pending for this play
    int      slot;                         // audio slot of the track, -1 none
};

CdState                 gCd;
std::mutex              gCdLock;
std::condition_variable gCdWake;
std::thread             gCdThread;
std::atomic<int>        gCdQuit;
uint32_t                gCdVolume = 65535;   // the CD line's volume, kept while closed

void CdPost(uint32_t flag) {
    PlatPostMessage(MM_MCINOTIFY, flag, intptr_t(CD_DEVICE_ID));
}

// Ends a pending notification of an earlier command (superseded or aborted).
void CdEndNotify(uint32_t flag) {
    if (gCd.notify) { gCd.notify = 0; CdPost(flag); }
}

void CdCloseSlot() {
    if (gCd.slot >= 0) PlatAudioClose(gCd.slot);
    gCd.slot = -1;
}

bool CdIsAudio(int t) { return t >= 1 && t <= gCd.count && !gCd.tracks[t].path.empty(); }

// Opens track t at ms; false when it is not an audio track or cannot be decoded.
bool CdOpenTrack(int t, uint32_t ms) {
    CdCloseSlot();
    if (!CdIsAudio(t)) return false;
    PlatAudioInfo info;
    if (PlatAudioOpen(gCd.tracks[t].path.c_str(), &gCd.slot, &info) != 0) { gCd.slot = -1; return false; }
    gCd.track = t;
    gCd.rate = info.rate;
    gCd.channels = info.channels;
    gCd.bits = info.bits;
    gCd.trackSample = int64_t(ms) * info.rate / 1000;
    if (PlatAudioMusicStart(info.rate, info.channels) != 0) { CdCloseSlot(); return false; }
    PlatAudioMusicSetGain(gCdVolume);
    return true;
}

uint32_t CdPlayedMs() {
    if (gCd.mode != PLAT_CD_PLAYING || gCd.rate <= 0) return gCd.posMs;
    int64_t played = gCd.trackSample - PlatAudioMusicQueued();
    if (played < 0) played = 0;
    return uint32_t(played * 1000 / gCd.rate);
}

// The range has played out: the position stays at the end, the pending notification succeeds.
void CdRangeDone() {
    CdCloseSlot();
    PlatAudioMusicStop();
    gCd.mode = PLAT_CD_STOPPED;
    if (gCd.endTrack && CdIsAudio(gCd.endTrack)) { gCd.track = gCd.endTrack; gCd.posMs = 0; }
    else gCd.posMs = gCd.tracks[gCd.track].lengthMs;
    CdEndNotify(PLAT_CD_NOTIFY_SUCCESSFUL);
}

void CdFeeder() {
    std::vector<uint8_t> raw(size_t(CD_FEED_FRAMES) * 4);
    std::vector<int16_t> pcm(size_t(CD_FEED_FRAMES) * 2);
    std::unique_lock<std::mutex> lock(gCdLock);
    while (!gCdQuit.load()) {
        if (gCd.mode != PLAT_CD_PLAYING) {
            gCdWake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        // Keep about one second queued.
        if (gCd.slot >= 0 && PlatAudioMusicQueued() > gCd.rate) {
            gCdWake.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        if (gCd.slot < 0) {
            // Between tracks: the queue plays out first, so the position stays with one track.
            if (PlatAudioMusicQueued() > 0) { gCdWake.wait_for(lock, std::chrono::milliseconds(10)); continue; }
            int next = gCd.track + 1;
            if (next > gCd.count || (gCd.endTrack && next >= gCd.endTrack) || !CdOpenTrack(next, 0)) CdRangeDone();
            continue;
        }
        int got = PlatAudioRead(gCd.slot, gCd.trackSample, CD_FEED_FRAMES, raw.data());
        if (got <= 0) {
            CdCloseSlot();   // the track ended (or is damaged): on to the next one
            continue;
        }
        int n = got * gCd.channels;
        // 8-bit tracks come unsigned; the music stream takes 16-bit.
        if (gCd.bits == 8) {
            for (int i = 0; i < n; i++) pcm[size_t(i)] = int16_t((int(raw[size_t(i)]) - 128) * 256);
        } else {
            memcpy(pcm.data(), raw.data(), size_t(n) * 2);
        }
        gCd.trackSample += got;
        int at = 0;
        while (at < got && !gCdQuit.load() && gCd.mode == PLAT_CD_PLAYING) {
            int taken = PlatAudioMusicFeed(pcm.data() + size_t(at) * gCd.channels, got - at);
            at += taken;
            if (at < got) gCdWake.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
}

}  // namespace

namespace {

struct CdScan {
    std::string names[CD_MAX_TRACKS + 1];
};

// "trackNN.ext", any case.
void CdScanName(const char* name, void* ctx) {
    CdScan* scan = static_cast<CdScan*>(ctx);
    char low[16] = {};
    for (int i = 0; i < 8 && name[i]; i++) low[i] = char(tolower(uint8_t(name[i])));
    if (strncmp(low, "track", 5) != 0 || !isdigit(uint8_t(low[5])) || !isdigit(uint8_t(low[6])) || low[7] != '.') return;
    int t = (low[5] - '0') * 10 + (low[6] - '0');
    if (t >= 1 && t <= CD_MAX_TRACKS && scan->names[t].empty()) scan->names[t] = name;
}

}  // namespace

int PlatCdOpen(uint32_t* deviceId) {
    // A program that ends without closing the CD must not leave the feeder running into the
    // destruction of the statics it reads.
    static bool atExit = false;
    if (!atExit) { atExit = true; atexit(PlatCdClose); }
    std::unique_lock<std::mutex> lock(gCdLock);
    if (gCd.open) { *deviceId = CD_DEVICE_ID; return 0; }
    CdScan scan;
    PlatListDir("music", CdScanName, &scan);
    int count = 0;
    for (int t = 1; t <= CD_MAX_TRACKS; t++) {
        gCd.tracks[t] = CdTrack{};
        if (scan.names[t].empty()) continue;
        char host[1024];
        std::string game = "music\\" + scan.names[t];
        if (PlatResolvePath(game.c_str(), host, sizeof(host)) != 0) continue;
        int slot = -1;
        PlatAudioInfo info;
        if (PlatAudioOpen(host, &slot, &info) != 0) continue;   // not decodable: a data track
        PlatAudioClose(slot);
        // A track with no sound would end as soon as it starts, again and again.
        if (info.lengthMs == 0) continue;
        gCd.tracks[t].path = host;
        gCd.tracks[t].lengthMs = info.lengthMs;
        count = t;
    }
    if (count == 0) return -1;
    gCd.open = 1;
    gCd.count = count;
    gCd.mode = PLAT_CD_STOPPED;
    gCd.track = 1;
    while (gCd.track < count && !CdIsAudio(gCd.track)) gCd.track++;
    gCd.posMs = 0;
    gCd.slot = -1;
    gCd.notify = 0;
    gCdQuit.store(0);
    gCdThread = std::thread(CdFeeder);
    *deviceId = CD_DEVICE_ID;
    return 0;
}

void PlatCdClose() {
    {
        std::lock_guard<std::mutex> lock(gCdLock);
        if (!gCd.open) return;
        gCdQuit.store(1);
    }
    gCdWake.notify_all();
    if (gCdThread.joinable()) gCdThread.join();
    std::lock_guard<std::mutex> lock(gCdLock);
    CdCloseSlot();
    PlatAudioMusicStop();
    gCd.notify = 0;
    gCd.open = 0;
    gCd.count = 0;
    gCd.mode = PLAT_CD_STOPPED;
}

int PlatCdTrackCount() {
    std::lock_guard<std::mutex> lock(gCdLock);
    return gCd.open ? gCd.count : 0;
}

int PlatCdTrackIsAudio(int track) {
    std::lock_guard<std::mutex> lock(gCdLock);
    return gCd.open && CdIsAudio(track);
}

int PlatCdPlay(int from, int to, int notify) {
    std::unique_lock<std::mutex> lock(gCdLock);
    // Without sound output nothing can play; a refused command notifies nothing, so the
    // track-end rules cannot keep restarting it.
    if (!gCd.open || !PlatAudioIsStarted()) return -1;
    CdEndNotify(PLAT_CD_NOTIFY_SUPERSEDED);
    uint32_t at = 0;
    int track = from;
    if (from == 0) {
        // Go on from the position: a paused track keeps its queue.
        if (gCd.mode == PLAT_CD_PAUSED && gCd.slot >= 0) {
            gCd.endTrack = to;
            gCd.notify = notify;
            gCd.mode = PLAT_CD_PLAYING;
            PlatAudioMusicPause(0);
            lock.unlock();
            gCdWake.notify_all();
            return 0;
        }
        track = gCd.track;
        at = gCd.posMs;
    }
    while (track >= 1 && track <= gCd.count && !CdIsAudio(track)) { track++; at = 0; }
    // A start beyond the disc or past the range's end is refused, as the drive would.
    if (track < 1 || track > gCd.count || (to && track >= to)) return -1;
    CdCloseSlot();
    PlatAudioMusicStop();
    gCd.endTrack = to;
    gCd.notify = notify;
    gCd.track = track;
    if (at >= gCd.tracks[track].lengthMs) {
        // Resumed at the very end of a track: the range is over at once.
        CdRangeDone();
        return 0;
    }
    if (!CdOpenTrack(track, at)) {
        gCd.notify = 0;
        gCd.mode = PLAT_CD_STOPPED;
        gCd.posMs = 0;
        return -1;
    }
    gCd.mode = PLAT_CD_PLAYING;
    lock.unlock();
    gCdWake.notify_all();
    return 0;
}

void PlatCdStop() {
    std::lock_guard<std::mutex> lock(gCdLock);
    if (!gCd.open) return;
    gCd.posMs = CdPlayedMs();
    CdCloseSlot();
    PlatAudioMusicStop();
    gCd.mode = PLAT_CD_STOPPED;
    CdEndNotify(PLAT_CD_NOTIFY_ABORTED);
}

void PlatCdPause() {
    std::lock_guard<std::mutex> lock(gCdLock);
    if (!gCd.open || gCd.mode != PLAT_CD_PLAYING) return;
    gCd.posMs = CdPlayedMs();
    PlatAudioMusicPause(1);
    gCd.mode = PLAT_CD_PAUSED;
    CdEndNotify(PLAT_CD_NOTIFY_ABORTED);
}

uint32_t PlatCdPosition() {
    std::lock_guard<std::mutex> lock(gCdLock);
    if (!gCd.open) return 0;
    uint32_t ms = CdPlayedMs();
    uint32_t frames = ms % 1000 * 75 / 1000, sec = ms / 1000 % 60, min = ms / 60000;
    if (min > 255) min = 255;
    return uint32_t(gCd.track & 0xFF) | min << 8 | sec << 16 | frames << 24;
}

int PlatCdMode() {
    std::lock_guard<std::mutex> lock(gCdLock);
    return gCd.open ? gCd.mode : PLAT_CD_STOPPED;
}

void PlatCdSetVolume(uint32_t value) {
    std::lock_guard<std::mutex> lock(gCdLock);
    gCdVolume = value > 65535 ? 65535 : value;
    PlatAudioMusicSetGain(gCdVolume);
}

uint32_t PlatCdGetVolume() {
    std::lock_guard<std::mutex> lock(gCdLock);
    return gCdVolume;
}
