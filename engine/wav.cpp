// A small bounded RIFF WAVE reader: the "fmt " and "data" chunks of a "RIFF"/"WAVE" form.
#include "engine/wav.h"

#include <cstdio>
#include <cstring>

#include "engine/base.h"
#include "engine/reader.h"

namespace {

uint32_t FourCC(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Walks the chunks between the reader's position and end for one with that id. On success
// the reader stands at the chunk's data and *size is its declared size.
bool WaveFindChunk(ByteReader* r, size_t end, uint32_t id, uint32_t* size) {
    while (RdOk(r) && r->pos + 8 <= end) {
        uint32_t ckId = RdU32(r), ckSize = RdU32(r);
        if (ckId == id) { *size = ckSize; return true; }
        uint64_t next = uint64_t(r->pos) + ckSize + (ckSize & 1);   // chunks are word-aligned
        if (next > end) return false;
        RdSeek(r, size_t(next));
    }
    return false;
}

int WaveParse(const uint8_t* image, size_t size, int32_t* outBytes, WaveFormatEx* outFormat,
              uint8_t** outData) {
    ByteReader r = RdOpen(image, size);
    if (size < 12 || RdU32(&r) != FourCC("RIFF")) return WAVE_ERR_NOTWAVE;
    uint32_t riffSize = RdU32(&r);
    if (RdU32(&r) != FourCC("WAVE")) return WAVE_ERR_NOTWAVE;
    // A RIFF size past the image is taken up to the image's end; each chunk is still checked.
    size_t riffEnd = riffSize >= 4 && uint64_t(riffSize) + 8 <= size ? 8 + size_t(riffSize) : size;
    uint32_t fmtSize = 0;
    if (!WaveFindChunk(&r, riffEnd, FourCC("fmt "), &fmtSize) || fmtSize < 16) return WAVE_ERR_NOTWAVE;
    if (fmtSize > riffEnd - r.pos) return WAVE_ERR_FORMAT;
    WaveFormatEx f;
    memset(&f, 0, sizeof(f));
    f.formatTag = RdU16(&r);
    f.channels = RdU16(&r);
    f.samplesPerSec = RdU32(&r);
    f.avgBytesPerSec = RdU32(&r);
    f.blockAlign = RdU16(&r);
    f.bitsPerSample = RdU16(&r);
    // The extra size belongs to the chunk only when it is 18 bytes or more; for PCM it is 0.
    if (fmtSize >= 18 && f.formatTag != 1) f.extraSize = RdU16(&r);
    if (!RdOk(&r)) return WAVE_ERR_FORMAT;

    RdSeek(&r, 12);
    uint32_t dataSize = 0;
    if (!WaveFindChunk(&r, riffEnd, FourCC("data"), &dataSize)) return WAVE_ERR_NODATA;
    if (dataSize > RdLeft(&r) || dataSize > uint32_t(INT32_MAX)) return WAVE_ERR_DATA;
    uint8_t* data = static_cast<uint8_t*>(MemAllocZeroed(dataSize ? dataSize : 1, 1));
    if (!data) return WAVE_ERR_MEMORY;
    RdBytes(&r, data, dataSize);
    *outData = data;
    *outBytes = int32_t(dataSize);
    *outFormat = f;
    return WAVE_OK;
}

}  // namespace

int WaveLoadImage(const void* image, uint32_t imageSize, int32_t* outBytes, WaveFormatEx* outFormat,
                  uint8_t** outData) {
    if (!outData || !outBytes || !outFormat) return WAVE_ERR_OPEN;
    *outData = nullptr;
    memset(outFormat, 0, sizeof(*outFormat));
    if (!image || !imageSize) return WAVE_ERR_OPEN;
    return WaveParse(static_cast<const uint8_t*>(image), imageSize, outBytes, outFormat, outData);
}

const char* WaveErrorText(int status) {
    switch (status) {
    case WAVE_OK:          return "no error";
    case WAVE_ERR_MEMORY:  return "no memory for the sound data";
    case WAVE_ERR_OPEN:    return "cannot be opened";
    case WAVE_ERR_NOTWAVE: return "not a RIFF WAVE file, or its format chunk is too short";
    case WAVE_ERR_FORMAT:  return "its format cannot be read";
    case WAVE_ERR_DATA:    return "its data chunk ends early";
    case WAVE_ERR_NODATA:  return "it has no data chunk";
    default:               return "unknown error";
    }
}
