// Films and music files, decoded through FFmpeg: the video stream of an AVI into 16-bit display
// pixels, sound streams into PCM, and the virtual CD whose tracks are music files of the data
// folder. Handles are slot indices; -1 is none. A video slot and an audio slot of the same file
// are independent, so one thread may decode the picture while another decodes the sound.
#pragma once
#include <cstddef>
#include <cstdint>

enum { PLAT_MEDIA_SLOTS = 8 };

struct PlatVideoInfo {
    int32_t  width, height;
    int32_t  frameCount;
    int32_t  rateNum, rateDen;   // frames per second = rateNum / rateDen
    uint32_t lengthMs;           // frameCount frames at that rate
};

// PCM as handed out: 8-bit unsigned or 16-bit signed little-endian, channels interleaved.
struct PlatAudioInfo {
    int32_t  channels;           // 1 or 2
    int32_t  rate;               // samples per second
    int32_t  bits;               // 8 or 16
    int32_t  blockAlign;         // bytes of one sample of all channels
    int64_t  sampleCount;
    uint32_t lengthMs;
};

// Opens a file by its host path (from PlatResolvePath). 0 when opened.
int  PlatVideoOpen(const char* hostPath, int* slot, PlatVideoInfo* info);
void PlatVideoClose(int slot);
int  PlatVideoIsKeyFrame(int slot, int frame);
// Reads and decodes frame `frame`; a frame that is not the one after the last read one is found
// by seeking. With preroll the decoder only advances its state. Otherwise the picture goes to
// pixels (width x height, pitch in bytes) as RGB555 or RGB565. 0 with a picture, 1 when the
// decoder gave none for this frame, negative on a damaged or unreadable frame.
int  PlatVideoDecode(int slot, int frame, int preroll, uint16_t* pixels, int pitch, int is555);

int  PlatAudioOpen(const char* hostPath, int* slot, PlatAudioInfo* info);
void PlatAudioClose(int slot);
// Decodes count samples from sample `first` into out (count x blockAlign bytes). Returns the
// samples produced (fewer at the end of the stream), negative when the stream is damaged.
int  PlatAudioRead(int slot, int64_t first, int count, void* out);

// The virtual CD. Track N is the file "music\trackNN" with any extension FFmpeg decodes
// (".ogg", ".wav", ".flac", ".mp3"), NN = 01..99. A number below the highest one present that
// has no file, or one that does not decode or holds no sound, is a data track. Positions are packed like the CD's: track in the low byte, then
// minutes, seconds and frames (75 a second).
enum {
    PLAT_CD_NOTIFY_SUCCESSFUL = 1,
    PLAT_CD_NOTIFY_SUPERSEDED = 2,
    PLAT_CD_NOTIFY_ABORTED    = 4,
};
enum { PLAT_CD_PAUSED = 1, PLAT_CD_PLAYING = 2, PLAT_CD_STOPPED = 3 };

// 0 and the device id (never 0) when at least one track file exists.
int      PlatCdOpen(uint32_t* deviceId);
void     PlatCdClose();
int      PlatCdTrackCount();                 // tracks of the disc, 0 when not open
int      PlatCdTrackIsAudio(int track);
// Plays from the start of track `from` (0: the current position) to the start of track `to`
// (0: the end of the disc). With notify, the end of that range posts MM_MCINOTIFY (successful)
// to the main window; a play that replaces a pending one posts superseded, a stop or pause
// aborted. 0 when started; -1 with nothing notified when there is no sound output, the start
// lies beyond the disc or at or past `to`, or the track cannot be decoded.
int      PlatCdPlay(int from, int to, int notify);
void     PlatCdStop();
void     PlatCdPause();
uint32_t PlatCdPosition();
int      PlatCdMode();
// Gain of the music source, 0..65535 for silent..full (the CD line's volume).
void     PlatCdSetVolume(uint32_t value);
uint32_t PlatCdGetVolume();
