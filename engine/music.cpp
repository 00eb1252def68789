// CD music on the virtual CD of the platform layer.
#include "engine/music.h"

#include <cstdio>

#include "engine/gamestate.h"
#include "platform/plat_media.h"
#include "engine/settings.h"

// Plays ranges of CD audio tracks and keeps them going when the device reports back. MusicOpen
// opens the device, finds the audio tracks and replaces the CD line's volume with the game's;
// MusicSetRange stores a range and MusicPlay starts it. Notifications enter at CdNotify, and
// MusicOnNotify checks gMusicPlaying and the device state before it restarts anything. MusicClose
// puts the volume back and releases the device.
int32_t  gMusicFrom, gMusicTo;
int32_t  gMusicRangeFirst;
int32_t  gMusicPlaying;
int32_t  gMusicMenuMusic;
uint32_t gMusicVolumeValue = 0xFFFF;
uint32_t gMusicSavedVolume = 0xFFFF;
uint32_t gCdDeviceId;
int32_t  gCdFirstTrack, gCdTrackCount;
uint32_t gCdPosition;
int32_t  gCdPositionValue;

namespace {

int  gMixerOpen;
int  gMixerSaved;      // the volume before the game's was read once
int  gCdWindow;

struct MmErrorRow {
    int         code;
    const char* name;
};
const MmErrorRow gMmErrors[] = {
    {2,    "MMSYSERR_BADDEVICEID"},
    {4,    "MMSYSERR_ALLOCATED"},
    {5,    "MMSYSERR_INVALHANDLE"},
    {6,    "MMSYSERR_NODRIVER"},
    {7,    "MMSYSERR_NOMEM"},
    {10,   "MMSYSERR_INVALFLAG"},
    {11,   "MMSYSERR_INVALPARAM"},
    {1024, "MIXERR_INVALLINE"},
    {1025, "MIXERR_INVALCONTROL"},
};

// The clamp comes before the unsigned conversion, which would turn a negative setting into a huge
// value. The division truncates: 50 gives 50 * 65535 / 100 = 32767.
uint32_t MusicVolumeSetting() {
    int v = gSetup.musicVolume;
    if (v < 0) v = 0;
    if (v > 100) v = 100;
    return uint32_t(v) * 0xFFFF / 100;
}

}  // namespace

int MmErrorText(int code) {
    for (const MmErrorRow& row : gMmErrors)
        if (row.code == code) { fprintf(stderr, "music: %s\n", row.name); return 1; }
    return 0;
}

int MixerOpen() {
    // The mixer is the music source of our own output; it never fails and never touches the
    // system's volumes.
    gMixerOpen = 1;
    return 0;
}

void MixerClose() { gMixerOpen = 0; }

void MixerSetVolume(uint32_t value) {
    if (!gMixerOpen) { MmErrorText(5); return; }
    PlatCdSetVolume(value > 0xFFFF ? 0xFFFF : value);
}

uint32_t MixerGetVolume() {
    if (!gMixerOpen) { MmErrorText(5); return 0xFFFF; }
    return PlatCdGetVolume();
}

int CdAudioOpen(uint32_t mediaId, int window) {
    (void)mediaId;
    gCdWindow = window;
    if (gCdDeviceId) return 0;
    uint32_t id = 0;
    if (PlatCdOpen(&id) != 0) return 1;
    gCdDeviceId = id;
    return 0;
}

void CdAudioClose() {
    if (!gCdDeviceId) return;
    PlatCdClose();
    gCdDeviceId = 0;
}

void CdAudioStop() { if (gCdDeviceId) PlatCdStop(); }
void CdAudioPause() { if (gCdDeviceId) PlatCdPause(); }

void CdAudioPlay(int from, int to) {
    if (!gCdDeviceId) return;
    // A bound of -1 is passed on as 0, and other indices become disc tracks. With gCdFirstTrack 2,
    // the range 0 to 1 is passed as 2 and 3.
    int first = from >= 0 ? (gCdFirstTrack + from) & 0xFF : 0;
    int last = to >= 0 ? (gCdFirstTrack + to) & 0xFF : 0;
    if (from >= 0 && first == 0) first = 1;
    PlatCdPlay(first, last, 1);
}

void CdAudioReadTracks() {
    gCdFirstTrack = gCdTrackCount = 0;
    gCdPosition = 0;
    gCdPositionValue = 0;
    if (!gCdDeviceId) return;
    int tracks = PlatCdTrackCount();
    if (tracks <= 0) return;
    // Walks back from the last track, so only the unbroken run of audio tracks at the disc's end
    // counts. Five tracks with data on track 1 give first track 2 and count 4; a data track at the
    // end gives count 0, which MusicOpen refuses.
    int t = tracks, count = 0;
    while (t >= 1 && PlatCdTrackIsAudio(t)) { t--; count++; }
    gCdFirstTrack = t + 1;
    gCdTrackCount = count;
}

int CdAudioStatus() {
    if (!gCdDeviceId) return 0;
    gCdPosition = PlatCdPosition();
    gCdPositionValue = int32_t(gCdPosition - uint32_t(gCdFirstTrack));
    switch (PlatCdMode()) {
    case PLAT_CD_STOPPED: return 3;
    case PLAT_CD_PLAYING: return 2;
    case PLAT_CD_PAUSED:  return 1;
    default:              return 0;
    }
}

int MusicOpen() {
    if (CdAudioOpen(0, 1) != 0) return -1;
    CdAudioReadTracks();
    if (gCdTrackCount == 0) return -1;
    MixerOpen();
    // A second open (the menus after the start-up) must not take the game's own volume for
    // the user's.
    if (!gMixerSaved) { gMusicSavedVolume = MixerGetVolume(); gMixerSaved = 1; }
    gMusicVolumeValue = MusicVolumeSetting();
    MixerSetVolume(gMusicVolumeValue);
    return 0;
}

void MusicClose() {
    // Must come before MixerClose, because MixerSetVolume changes nothing once the mixer is
    // closed.
    if (gMixerOpen && gMixerSaved) MixerSetVolume(gMusicSavedVolume);
    MixerClose();
    gMixerSaved = 0;
    CdAudioStop();
    CdAudioClose();
    gMusicPlaying = 0;
}

void MusicPlay() {
    CdAudioPlay(gMusicFrom, gMusicTo);
    if (gMixerOpen) MixerSetVolume(gMusicVolumeValue);
    gMusicPlaying = 1;
}

void MusicStop() {
    // Cleared before the stop, so a notification raised by stopping finds the flag off and
    // MusicOnNotify does not restart the music.
    gMusicPlaying = 0;
    CdAudioStop();
}

void MusicPause() {
    CdAudioPause();
    gMusicPlaying = 0;
}

void MusicResume() {
    if (!gSetup.musicOn) return;
    // Sends no bounds, so play goes on from the current position instead of the start of
    // gMusicFrom.
    CdAudioPlay(-1, -1);
    gMusicPlaying = 1;
}

void MusicSetRange(int from, int to, int menuMusic) {
    gMusicFrom = from;
    gMusicTo = to;
    gMusicRangeFirst = from;
    gMusicMenuMusic = menuMusic;
}

intptr_t CdNotify(uintptr_t wParam, intptr_t lParam) {
    if (!gCdDeviceId || uint32_t(lParam) != gCdDeviceId) return 0;
    if (!(wParam & (PLAT_CD_NOTIFY_SUCCESSFUL | PLAT_CD_NOTIFY_SUPERSEDED | PLAT_CD_NOTIFY_ABORTED))) return 0;
    return MusicOnNotify(wParam, lParam);
}

intptr_t MusicOnNotify(uintptr_t wParam, intptr_t lParam) {
    if (!gCdDeviceId || uint32_t(lParam) != gCdDeviceId) return 0;
    if (!(wParam & (PLAT_CD_NOTIFY_SUCCESSFUL | PLAT_CD_NOTIFY_SUPERSEDED | PLAT_CD_NOTIFY_ABORTED))) return 0;
    if (!gSetup.musicOn || !gMusicPlaying) return 0;
    int mode = CdAudioStatus();
    // The track relative to the first audio track; negative on a data track before it.
    int track = int(gCdPosition & 0xFF) - gCdFirstTrack;
    // A later MusicPlay then starts at the track last seen playing; gMusicRangeFirst stays
    // unchanged for restarting a finished range.
    if (mode == 2) gMusicFrom = track;
    if (gGameState == GS_MENU) {
        if (track != 0 && gMusicMenuMusic) {
            MusicSetRange(0, 1, 1);
            MusicPlay();
            return 0;
        }
    } else if (track < 0) {
        // Restarts at relative track 1 with no end bound. With gCdFirstTrack 2, disc track 1 gives
        // track -1 and play moves to disc track 3.
        MusicSetRange(1, -1, gMusicMenuMusic);
        MusicPlay();
        return 0;
    }
    if (mode != 2) {
        // A finished range starts again from its own first track.
        gMusicFrom = gMusicRangeFirst;
        MusicPlay();
    }
    return 0;
}
