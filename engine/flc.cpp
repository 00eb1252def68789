// FLI/FLC decoder. Every read is bounded by its chunk, every write by the frame; a chunk stops at
// its first violation.
#include "engine/flc.h"

#include <cstring>

#include "engine/reader.h"

namespace {

enum {
    FLC_HEADER_SIZE  = 128,
    FLC_FRAME_HEADER = 16,
    FLC_FRAME_TYPE   = 0xF1FA,
};

// Rows are packed with no padding, so the buffer holds width x height bytes and row y starts at y
// x width.
struct FlcTarget {
    uint8_t* pixels;
    int32_t  width, height;
};

// A handler returns false on bad data, which makes FlcNextFrame fail the whole frame.
typedef bool (*FlcChunkFn)(FlcPlayer* p, FlcTarget* t, ByteReader* r);

bool FlcPalette(FlcPlayer* p, ByteReader* r, int shift) {
    uint32_t packets = RdU16(r);
    int colour = 0;
    for (uint32_t k = 0; k < packets && RdOk(r); k++) {
        // The skip counts from where the previous packet ended: skip 10 with count 2 sets colours
        // 10 and 11, and the next skip starts at 12.
        colour += RdU8(r);
        int n = RdU8(r);
        // The count is one byte, so 0 stands for all 256 colours.
        if (n == 0) n = 256;
        for (int i = 0; i < n; i++) {
            const uint8_t* rgb = RdPtr(r, 3);
            if (!rgb || colour >= 256) return false;
            // Components are stored in six bits; a shift of 2 turns 255 into 63. Colours stored
            // before a failure stay changed.
            for (int c = 0; c < 3; c++) p->palette[colour][c] = uint8_t((rgb[c] >> shift) & 63);
            colour++;
        }
    }
    p->paletteChanged = 1;
    return RdOk(r);
}

bool FlcColor256(FlcPlayer* p, FlcTarget*, ByteReader* r) { return FlcPalette(p, r, 2); }
bool FlcColor64(FlcPlayer* p, FlcTarget*, ByteReader* r) { return FlcPalette(p, r, 0); }

bool FlcBlack(FlcPlayer*, FlcTarget* t, ByteReader*) {
    memset(t->pixels, 0, size_t(t->width) * size_t(t->height));
    return true;
}

bool FlcCopy(FlcPlayer*, FlcTarget* t, ByteReader* r) {
    size_t n = size_t(t->width) * size_t(t->height);
    // The whole picture must be present, otherwise nothing is copied.
    const uint8_t* src = RdPtr(r, n);
    if (!src) return false;
    memcpy(t->pixels, src, n);
    return true;
}

// One packet run of a byte line: copy is true for literal bytes, else a repeated byte.
bool FlcPut(FlcTarget* t, uint8_t* line, int* x, int n, bool copy, ByteReader* r) {
    // Callers keep x within the line, so the room left is never negative. x moves only after a
    // successful write.
    if (n > t->width - *x) return false;
    if (copy) {
        const uint8_t* src = RdPtr(r, size_t(n));
        if (!src) return false;
        memcpy(line + *x, src, size_t(n));
    } else {
        uint8_t v = RdU8(r);
        if (!RdOk(r)) return false;
        memset(line + *x, v, size_t(n));
    }
    *x += n;
    return true;
}

bool FlcByteRun(FlcPlayer*, FlcTarget* t, ByteReader* r) {
    for (int y = 0; y < t->height; y++) {
        uint8_t* line = t->pixels + size_t(y) * size_t(t->width);
        int packets = RdU8(r), x = 0;
        for (int k = 0; k < packets; k++) {
            // The count is signed: 3 repeats one byte three times, while 0xFD is -3 and takes
            // three literal bytes. A count of 0 writes nothing.
            int n = int8_t(RdU8(r));
            if (!RdOk(r)) return false;
            if (n > 0 && !FlcPut(t, line, &x, n, false, r)) return false;
            if (n < 0 && !FlcPut(t, line, &x, -n, true, r)) return false;
        }
        if (!RdOk(r)) return false;
    }
    return true;
}

bool FlcByteDelta(FlcPlayer*, FlcTarget* t, ByteReader* r) {
    int y = RdU16(r), lines = RdU16(r);
    if (!RdOk(r) || y + lines > t->height) return false;
    for (int l = 0; l < lines; l++, y++) {
        uint8_t* line = t->pixels + size_t(y) * size_t(t->width);
        int packets = RdU8(r), x = 0;
        for (int k = 0; k < packets; k++) {
            // Skipped pixels keep their value from the previous picture.
            x += RdU8(r);
            int n = int8_t(RdU8(r));
            if (!RdOk(r) || x > t->width) return false;
            // The signs are the reverse of FlcByteRun's: here a positive count is literal and a
            // negative one repeats.
            if (n > 0 && !FlcPut(t, line, &x, n, true, r)) return false;
            if (n < 0 && !FlcPut(t, line, &x, -n, false, r)) return false;
        }
        if (!RdOk(r)) return false;
    }
    return true;
}

bool FlcWordDelta(FlcPlayer*, FlcTarget* t, ByteReader* r) {
    // The count covers only lines that carry a packet count; lines passed over by a skip word are
    // not included.
    int lines = RdU16(r), y = 0;
    for (int l = 0; l < lines && RdOk(r); l++) {
        int packets = -1;
        // Control words may precede the packet count, so words are read until one has its top two
        // bits clear.
        while (packets < 0) {
            uint16_t w = RdU16(r);
            if (!RdOk(r)) return false;
            if ((w & 0xC000) == 0xC000) {            // skip lines
                // The word is a negative 16-bit number of lines: 0xFFFE skips 65536 - 65534 = 2.
                y += 65536 - w;
                if (y > t->height) return false;
            } else if ((w & 0xC000) == 0x8000) {     // last pixel of an odd-width line
                if (y >= t->height) return false;
                t->pixels[size_t(y) * size_t(t->width) + size_t(t->width) - 1] = uint8_t(w);
            } else if ((w & 0xC000) == 0) {
                packets = w;
            } else {
                return false;
            }
        }
        // A skip may end exactly at the height, which is valid only if no line is then written.
        if (y >= t->height) return false;
        uint8_t* line = t->pixels + size_t(y) * size_t(t->width);
        int x = 0;
        for (int k = 0; k < packets; k++) {
            x += RdU8(r);
            int n = int8_t(RdU8(r));
            if (!RdOk(r)) return false;
            if (n > 0) {
                // Counts are in byte pairs, so 3 means six bytes. If the skips have carried x past
                // the line's end, the room is negative and the packet is refused.
                if (2 * n > t->width - x) return false;
                const uint8_t* src = RdPtr(r, size_t(2 * n));
                if (!src) return false;
                memcpy(line + x, src, size_t(2 * n));
                x += 2 * n;
            } else if (n < 0) {
                if (-2 * n > t->width - x) return false;
                uint8_t a = RdU8(r), b = RdU8(r);
                if (!RdOk(r)) return false;
                // The pair is repeated as a unit: n = -2 writes a, b, a, b.
                for (int i = 0; i < -n; i++) { line[x++] = a; line[x++] = b; }
            }
        }
        y++;
    }
    return RdOk(r);
}

struct FlcChunkRow {
    uint16_t   type;
    FlcChunkFn fn;
};

const FlcChunkRow gFlcChunks[] = {
    {4,  FlcColor256},    // palette, 8-bit components
    {7,  FlcWordDelta},   // word delta
    {11, FlcColor64},     // palette, 6-bit components
    {12, FlcByteDelta},   // byte delta
    {13, FlcBlack},       // black frame
    {15, FlcByteRun},     // byte run
    {16, FlcCopy},        // raw frame
};

}  // namespace

int FlcOpen(const uint8_t* image, uint32_t imageSize, FlcPlayer* p) {
    // Clearing the player first leaves its image null after a failed open, and FlcNextFrame
    // refuses such a player.
    memset(p, 0, sizeof(*p));
    if (!image || imageSize < FLC_HEADER_SIZE) return FLC_BAD_HEADER;
    ByteReader r = RdOpen(image, imageSize);
    RdSeek(&r, 4);
    uint16_t magic = RdU16(&r);
    uint16_t frames = RdU16(&r);
    uint16_t width = RdU16(&r);
    uint16_t height = RdU16(&r);
    uint16_t depth = RdU16(&r);
    if (magic != 0xAF11 && magic != 0xAF12) return FLC_BAD_MAGIC;
    if (depth != 8) return FLC_BAD_DEPTH;
    if (frames == 0 || width == 0 || height == 0) return FLC_BAD_HEADER;
    // Two 16-bit sides can multiply past what the pixel count holds.
    if (int64_t(width) * height > INT32_MAX) return FLC_BAD_HEADER;
    // Only the pointer is kept, so the image must stay in memory and unchanged for as long as the
    // player is used.
    p->image = image;
    p->imageSize = imageSize;
    p->width = width;
    p->height = height;
    p->pixelCount = int32_t(width) * int32_t(height);
    p->frameOffset = FLC_HEADER_SIZE;
    p->frameIndex = 0;
    p->frameCount = frames;
    p->paletteChanged = 0;
    return FLC_OK;
}

// Decodes over the caller's buffer, which needs pixelCount bytes and must still hold the previous
// picture, because delta chunks write only what changed. With advance 0 the position stays and the
// next call decodes the same frame again.
int FlcNextFrame(FlcPlayer* p, uint8_t* frame, int advance) {
    if (!p->image || !frame) return FLC_BAD_FRAME;
    p->paletteChanged = 0;
    ByteReader r = RdOpen(p->image, p->imageSize);
    RdSeek(&r, p->frameOffset);
    uint32_t size = RdU32(&r);
    uint16_t type = RdU16(&r);
    uint16_t chunks = RdU16(&r);
    // The size is compared with the bytes left rather than added to the offset, so a huge value
    // cannot wrap. The offset never passes the image's end, as only checked sizes are added to it.
    bool ok = RdOk(&r) && size >= FLC_FRAME_HEADER && size <= p->imageSize - p->frameOffset;
    // A block of another type draws nothing but still counts as a frame when advancing.
    if (ok && type == FLC_FRAME_TYPE) {
        FlcTarget t = {frame, p->width, p->height};
        uint32_t at = p->frameOffset + FLC_FRAME_HEADER, end = p->frameOffset + size;
        for (uint32_t c = 0; c < chunks && ok; c++) {
            ByteReader h = RdOpen(p->image + at, end - at);
            uint32_t csize = RdU32(&h);
            uint16_t ctype = RdU16(&h);
            // The chunk header takes six bytes; a smaller size would make csize - 6 wrap below.
            if (!RdOk(&h) || csize < 6 || csize > end - at) { ok = false; break; }
            ByteReader body = RdOpen(p->image + at + 6, csize - 6);
            // A type not in the table leaves ok true, so the chunk is skipped.
            for (const FlcChunkRow& row : gFlcChunks) {
                if (row.type == ctype) { ok = row.fn(p, &t, &body); break; }
            }
            // The next chunk is found from the stated size, however many bytes the handler read.
            at += csize;
        }
    }
    // A failure rewinds to the first frame, while pixels already written stay in the buffer.
    if (!ok) {
        p->frameOffset = 128;
        p->frameIndex = 0;
        return FLC_BAD_FRAME;
    }
    if (advance) {
        // After the last frame the position returns to the first, so playback loops: with 10
        // frames, index 9 is followed by 0.
        if (p->frameIndex >= p->frameCount - 1) {
            p->frameOffset = 128;
            p->frameIndex = 0;
        } else {
            p->frameOffset += size;
            p->frameIndex++;
        }
    }
    return FLC_OK;
}
