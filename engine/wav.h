// RIFF WAVE reading: a "fmt " chunk and a "data" chunk, from a memory image or a file.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct WaveFormatEx {        // the 18-byte wave format of a "fmt " chunk
    uint16_t formatTag;      // 1 = PCM
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;      // 0 for PCM
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18);

enum : int {
    WAVE_OK          = 0,
    WAVE_ERR_MEMORY  = 0xE000,   // no memory for the data block
    WAVE_ERR_OPEN    = 0xE100,   // the file or image cannot be opened
    WAVE_ERR_NOTWAVE = 0xE101,   // not a RIFF WAVE file, or the format chunk is below 16 bytes
    WAVE_ERR_FORMAT  = 0xE102,   // the format cannot be read
    WAVE_ERR_DATA    = 0xE103,   // the data chunk ends early
    WAVE_ERR_NODATA  = 0xE104,   // no data chunk
    WAVE_MAX_FILE    = 64 << 20, // larger files are refused as unopenable
};

// Reads a wave from the memory image (imageSize non-zero) or from the game file whose name
// image points to (imageSize 0). On success *outData is a new block (MemFree) of *outBytes
// bytes and *outFormat the format; on failure *outData is null and *outBytes is untouched.
int WaveLoad(const void* image, uint32_t imageSize, int32_t* outBytes, WaveFormatEx* outFormat,
             uint8_t** outData);
// The same from a memory image only.
int WaveLoadImage(const void* image, uint32_t imageSize, int32_t* outBytes, WaveFormatEx* outFormat,
                  uint8_t** outData);
const char* WaveErrorText(int status);
