// The AVI player's stream operations: films opened from the data folder or the source folder,
// their frames decoded into the display's pixel format and their sound read in 250 ms blocks.
// The player that shows a film as the menu step is the front end's (frontend/film.cpp).
#include "engine/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base.h"
#include "engine/display.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "platform/plat.h"

// Opens a film and delivers its pictures and sound on request. AviOpen finds the path,
// AviOpenStream opens the picture or sound stream, and AviAudioDecompress, despite its name,
// prepares the buffers for both; frames and sound blocks are read after that. Pictures follow the
// clock given to AviVideoDecompress, while sound goes on from samplesRead. The playing state is in
// the caller's AviPlayer, where a slot below 0 means not open, and AviClose releases it.
int AviNameIsSafe(const char* name) {

    if (!name || !*name || name[0] == '\\' || name[0] == '/' || strchr(name, ':')) return 0;
    const char* p = name;
    while (*p) {
        const char* e = p;
        while (*e && *e != '\\' && *e != '/') e++;
        // Only a whole part of two dots is refused: intro\..\x fails at its second part, while
        // a..b passes.
        if (e - p == 2 && p[0] == '.' && p[1] == '.') return 0;
        p = *e ? e + 1 : e;
    }
    return 1;
}

namespace {

// "res\" + name in the data folder, else in the source folder.
int VideoResolve(const char* name, char* out, size_t cap) {
    if (!AviNameIsSafe(name)) return -1;
    std::string game = std::string("res\\") + name;
    if (PlatResolvePath(game.c_str(), out, cap) == 0) return 0;
    if (!gSourceFolder[0]) return -1;
    // Joined as it stands, so gSourceFolder has to end with its own separator.
    std::string host = std::string(gSourceFolder) + game;
    for (char& c : host) if (c == '\\') c = '/';
    FILE* f = PlatHostFileOpen(host.c_str());
    if (!f || host.size() + 1 > cap) { if (f) fclose(f); return -1; }
    fclose(f);
    memcpy(out, host.c_str(), host.size() + 1);
    return 0;
}

}  // namespace

uint32_t AviAudioBlockBytes(int channels, int rate, int bits) {
    uint32_t align = uint32_t(channels * bits / 8);
    if (align == 0) return 0;
    // Half a second halved again gives 250 ms, then cut to whole sample frames: 2 channels, 22050
    // Hz and 16 bits give 22050 bytes, and with align 4 that becomes 22048.
    uint32_t bytes = uint32_t(channels) * uint32_t(rate) * uint32_t(bits) / 8 * 500 / 1000 / 2;
    return bytes / align * align;
}

int AviLibInit() { return 0; }

int AviOpen(AviPlayer* p, const char* name) {
    // Wipes the record without releasing anything, so a player still in use has to go through
    // AviClose first. The slots then need -1, because 0 counts as open.
    memset(p, 0, sizeof(*p));
    p->video.slot = p->audio.slot = -1;
    p->current = -1;
    if (!AviNameIsSafe(name)) return AVIERR_BADNAME;
    if (VideoResolve(name, p->path, sizeof(p->path)) != 0) return AVIERR_FILEOPEN;
    p->opened = 1;
    return AVIERR_OK;
}

int AviOpenStream(AviPlayer* p, const char* type, int index) {
    if (!p->opened || index != 0) return AVIERR_NODATA;
    if (strcmp(type, "vids") == 0) {
        if (p->video.slot >= 0) return AVIERR_OK;
        // An empty stream counts as a failed open, which also keeps frameCount from being a zero
        // divisor below.
        if (PlatVideoOpen(p->path, &p->video.slot, &p->videoInfo) != 0 || p->videoInfo.frameCount <= 0) {
            PlatVideoClose(p->video.slot);
            p->video.slot = -1;
            return p->lastError = AVIERR_NODATA;
        }
        p->video.lengthMs = p->videoInfo.lengthMs;
        p->video.samples = p->videoInfo.frameCount;
        p->video.msPerSample = double(p->video.lengthMs) / p->video.samples;
        return AVIERR_OK;
    }
    if (strcmp(type, "auds") == 0) {
        if (p->audio.slot >= 0) return AVIERR_OK;
        if (PlatAudioOpen(p->path, &p->audio.slot, &p->audioInfo) != 0 || p->audioInfo.sampleCount <= 0) {
            PlatAudioClose(p->audio.slot);
            p->audio.slot = -1;
            return p->lastError = AVIERR_NODATA;
        }
        p->audio.lengthMs = p->audioInfo.lengthMs;
        p->audio.samples = int32_t(p->audioInfo.sampleCount);
        p->audio.msPerSample = double(p->audio.lengthMs) / double(p->audioInfo.sampleCount);
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

int AviAudioDecompress(AviPlayer* p) {
    p->current = -1;
    // A picture buffer the caller has already put in p->out is kept; otherwise one is made with
    // rows of 16-bit pixels and no padding, so the pitch is width * 2 bytes.
    if (p->video.slot >= 0 && !p->out) {
        p->frameBuffer = static_cast<uint16_t*>(
            MemAllocZeroed(size_t(p->videoInfo.width) * size_t(p->videoInfo.height), 2));
        if (!p->frameBuffer) return AVIERR_MEMORY;
        p->out = p->frameBuffer;
        p->outPitch = p->videoInfo.width * 2;
    }
    if (p->audio.slot >= 0) {
        p->blockBytes = AviAudioBlockBytes(p->audioInfo.channels, p->audioInfo.rate, p->audioInfo.bits);
        p->stage = static_cast<uint8_t*>(MemAllocZeroed(p->blockBytes ? p->blockBytes : 1, 1));
        if (!p->stage || !p->blockBytes) return AVIERR_MEMORY;
        p->samplesRead = 0;
    }
    return AVIERR_OK;
}

int AviFrameAt(const AviPlayer* p, uint32_t clockMs, int wrap) {
    int n = p->videoInfo.frameCount;
    if (n <= 0 || p->video.lengthMs == 0) return 0;
    if (wrap) clockMs %= p->video.lengthMs;
    else if (clockMs >= p->video.lengthMs) return n - 1;
    // 64 bits keep the product from overflowing. At 25 frames a second (25 / 1), 1230 ms gives
    // 30.75, so frame 30.
    int64_t f = int64_t(clockMs) * p->videoInfo.rateNum / (int64_t(1000) * p->videoInfo.rateDen);
    return f >= n ? n - 1 : int(f);
}

int AviVideoDecompress(AviPlayer* p, uint32_t clockMs) {
    if (p->video.slot < 0 || !p->out) return AVIERR_NODATA;
    int target = AviFrameAt(p, clockMs, 1);
    if (target == p->current) return AVIERR_OK;
    int key = target;
    while (key > 0 && !PlatVideoIsKeyFrame(p->video.slot, key)) key--;
    // Behind the target, or a key frame lies between: start again from that key frame.
    if (target < p->current || key > p->current) p->current = key - 1;
    int is555 = gPixelFormat == 555;
    // With frame 10 shown, 50 wanted and a key frame at 40, current is now 39 and frames 40 to 50
    // are decoded in turn; f < target marks those passed on the way.
    while (p->current < target) {
        int f = p->current + 1;
        int r = PlatVideoDecode(p->video.slot, f, f < target, p->out, p->outPitch, is555);
        if (r < 0) {
            // Makes the next call start from a key frame, since key is then above current.
            p->current = -1;
            return p->lastError = AVIERR_DECODE;
        }
        p->current = f;
    }
    return AVIERR_OK;
}

int AviVideoReadFrames(AviPlayer* p, int n) {
    if (p->video.slot < 0 || !p->out) return 0;
    int is555 = gPixelFormat == 555, done = 0;
    for (int f = 0; f < n && f < p->videoInfo.frameCount; f++) {
        // Counts from frame 0 and not from current, with each frame decoded into the same p->out.
        if (PlatVideoDecode(p->video.slot, f, 0, p->out, p->outPitch, is555) < 0) break;
        p->current = f;
        done++;
    }
    return done;
}

int AviAudioRead(AviPlayer* p, uint32_t timeMs) {
    (void)timeMs;
    if (p->audio.slot < 0 || !p->stage) return -1;
    int align = p->audioInfo.blockAlign;
    int want = int(p->blockBytes / uint32_t(align));
    int got = 0;
    // Past the end got stays 0, so the whole block becomes silence and samplesRead stays put.
    if (p->samplesRead < p->audioInfo.sampleCount) {
        got = PlatAudioRead(p->audio.slot, p->samplesRead, want, p->stage);
        if (got < 0) { p->produced = 0; return -1; }
    }
    p->samplesRead += got;
    p->produced = uint32_t(got * align);
    // Silence for the rest of the block: the middle value for unsigned 8-bit sound.
    memset(p->stage + p->produced, p->audioInfo.bits == 8 ? 0x80 : 0, p->blockBytes - p->produced);
    return got;
}

void AviDecodersClose(AviPlayer* p) {
    MemFree(p->frameBuffer);
    // A buffer supplied by the caller stays in p->out; this test has to come before frameBuffer is
    // cleared. The streams stay open, so AviAudioDecompress can set up again.
    if (p->out == p->frameBuffer) p->out = nullptr;
    p->frameBuffer = nullptr;
    MemFree(p->stage);
    p->stage = nullptr;
    p->current = -1;
}

void AviClose(AviPlayer* p) {
    PlatVideoClose(p->video.slot);
    PlatAudioClose(p->audio.slot);
    MemFree(p->frameBuffer);
    MemFree(p->stage);
    memset(p, 0, sizeof(*p));
    p->video.slot = p->audio.slot = -1;
    p->current = -1;
}
