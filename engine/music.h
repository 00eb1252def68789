// CD music: a range of tracks played from the virtual CD, paused and resumed around films and
// screens, restarted by the track-end rules; the CD line's volume is the music source's gain.
#pragma once
#include <cstdint>

// Track range as track indices relative to the first audio track; -1 = no bound (from: the
// current position; to: the end of the disc). The front end sets it with MusicSetRange.
extern int32_t  gMusicFrom, gMusicTo;
extern int32_t  gMusicRangeFirst;     // from as last set by MusicSetRange
extern int32_t  gMusicPlaying;
extern int32_t  gMusicMenuMusic;      // set while the menus' own track plays
extern uint32_t gMusicVolumeValue;    // the settings' music volume x 0xFFFF / 100
extern uint32_t gMusicSavedVolume;    // the CD line's volume before the first open
extern uint32_t gCdDeviceId;          // 0 = not open
extern int32_t  gCdFirstTrack, gCdTrackCount;
extern uint32_t gCdPosition;          // last packed position read
extern int32_t  gCdPositionValue;     // that position less the first audio track

int  MusicOpen();                     // -1 when there is no CD (no track file), else 0
void MusicClose();
void MusicPlay();
void MusicStop();
void MusicPause();
void MusicResume();
void MusicSetRange(int from, int to, int menuMusic);
// The main window's MM_MCINOTIFY: wParam the notification flags, lParam the device. Hands
// the CD device's successful, superseded and aborted notifications to MusicOnNotify.
intptr_t CdNotify(uintptr_t wParam, intptr_t lParam);
// The track-end rules, for a notification of the CD device (others are ignored).
intptr_t MusicOnNotify(uintptr_t wParam, intptr_t lParam);

int  CdAudioOpen(uint32_t mediaId, int window);   // 0, or 1 when no device can be opened
void CdAudioClose();
void CdAudioStop();
void CdAudioPause();
void CdAudioPlay(int from, int to);
void CdAudioReadTracks();
int  CdAudioStatus();                 // 3 stopped, 2 playing, 1 paused, 0 other

int      MixerOpen();
void     MixerClose();
void     MixerSetVolume(uint32_t value);   // 0..0xFFFF
uint32_t MixerGetVolume();
int      MmErrorText(int code);       // 1 when a name was written
