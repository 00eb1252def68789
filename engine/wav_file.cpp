// Wave files read by name from the data folder.
#include <cstdio>
#include <cstring>

#include "engine/base.h"
#include "engine/wav.h"
#include "platform/plat_files.h"

// Takes a wave from memory when imageSize is non-zero, else reads the file named by image whole
// into a temporary block for the same parser.
int WaveLoad(const void* image, uint32_t imageSize, int32_t* outBytes, WaveFormatEx* outFormat,
             uint8_t** outData) {
    if (!outData || !outBytes || !outFormat) return WAVE_ERR_OPEN;
    *outData = nullptr;
    memset(outFormat, 0, sizeof(*outFormat));
    if (!image) return WAVE_ERR_OPEN;
    if (imageSize) return WaveLoadImage(image, imageSize, outBytes, outFormat, outData);
    FILE* f = PlatFileOpen(static_cast<const char*>(image), "rb");
    if (!f) return WAVE_ERR_OPEN;
    int64_t size = PlatFileSize(f);
    // The upper bound also keeps the later narrowing to uint32_t lossless.
    if (size <= 0 || size > WAVE_MAX_FILE) { fclose(f); return WAVE_ERR_OPEN; }
    uint8_t* file = static_cast<uint8_t*>(MemAllocZeroed(size_t(size), 1));
    if (!file) { fclose(f); return WAVE_ERR_MEMORY; }
    size_t got = fread(file, 1, size_t(size), f);
    fclose(f);
    // A short read is parsed as far as it got; a data chunk cut off gives WAVE_ERR_DATA.
    int status = got ? WaveLoadImage(file, uint32_t(got), outBytes, outFormat, outData) : WAVE_ERR_OPEN;
    // The parser copied the samples into their own block, so this one goes on success too.
    MemFree(file);
    return status;
}

