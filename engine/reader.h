// The one bounded reader for files and messages. A read past the end, or a failed check,
// makes the reader fail once and for all; every later read gives zeros. The first reason
// is kept for the error message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    const char* error;   // null while all reads fitted
};

inline ByteReader RdOpen(const void* data, size_t size) {
    return ByteReader{static_cast<const uint8_t*>(data), size, 0, nullptr};
}
inline bool   RdOk(const ByteReader* r) { return r->error == nullptr; }
inline size_t RdLeft(const ByteReader* r) { return r->error ? 0 : r->size - r->pos; }
inline void   RdFail(ByteReader* r, const char* why) { if (!r->error) r->error = why; }

inline bool RdBytes(ByteReader* r, void* out, size_t n) {
    if (r->error || n > r->size - r->pos) {
        RdFail(r, "data ends early");
        if (out && n) memset(out, 0, n);
        return false;
    }
    if (out && n) memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return true;
}
inline bool RdSkip(ByteReader* r, size_t n) { return RdBytes(r, nullptr, n); }
inline const uint8_t* RdPtr(ByteReader* r, size_t n) {   // n bytes in place, or null
    if (r->error || n > r->size - r->pos) { RdFail(r, "data ends early"); return nullptr; }
    const uint8_t* p = r->data + r->pos;
    r->pos += n;
    return p;
}
inline bool RdSeek(ByteReader* r, size_t pos) {
    if (r->error || pos > r->size) { RdFail(r, "offset past the end"); return false; }
    r->pos = pos;
    return true;
}
inline uint8_t  RdU8(ByteReader* r)  { uint8_t v = 0;  RdBytes(r, &v, 1); return v; }
inline uint16_t RdU16(ByteReader* r) { uint8_t b[2]; RdBytes(r, b, 2); return uint16_t(b[0] | b[1] << 8); }
inline uint32_t RdU32(ByteReader* r) {
    uint8_t b[4]; RdBytes(r, b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline int16_t  RdI16(ByteReader* r) { return int16_t(RdU16(r)); }
inline int32_t  RdI32(ByteReader* r) { return int32_t(RdU32(r)); }
inline double   RdF64(ByteReader* r) { double d = 0; uint8_t b[8]; RdBytes(r, b, 8); memcpy(&d, b, 8); return d; }
inline float    RdF32(ByteReader* r) { float f = 0; uint8_t b[4]; RdBytes(r, b, 4); memcpy(&f, b, 4); return f; }
// A count that must be at most max and must fit the bytes left at elemSize bytes each.
inline uint32_t RdCount(ByteReader* r, uint32_t count, uint32_t max, size_t elemSize) {
    if (count > max || (elemSize && count > RdLeft(r) / elemSize)) { RdFail(r, "count out of range"); return 0; }
    return count;
}
