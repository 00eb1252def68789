/*
 * Writes whole-screen effects straight into the back buffer: a faded 640 x 480 image, video rows
 * doubled in width, and an in-place enlargement of the middle of the view. ScreenZoomApply and
 * ScreenZoomMouse both take their source rectangle from ZoomSource, so the pointer maps to the
 * picture that is shown. The fade reads the darkening tables, which must have been built for the
 * current pixel format first.
 */
#include <cstddef>
#include "engine/effects.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include <cstring>

double  gZoomX = 1.0, gZoomY = 1.0;
int32_t gMouseScreenX, gMouseScreenY;

int ScreenCopyFaded(const void* image, uint32_t size, int level)
{
    if (!image || size < 4 || !gBackBuffer) return -1;
    uint16_t wh[2];
    memcpy(wh, image, 4);
    // The block must hold the 4-byte header and 614400 bytes of pixels, 614404 in all; a longer
    // block is accepted.
    if (wh[0] != 640 || wh[1] != 480 || size < 4 + 640u * 480u * 2) return -1;
    if (level < 0) level = 0;
    if (level > 31) level = 31;
    const uint8_t* src = static_cast<const uint8_t*>(image) + 4;
    // A smaller screen crops the image at the right and bottom; a larger one keeps its old pixels
    // outside 640 x 480.
    int rows = gScreenHeight < 480 ? gScreenHeight : 480;
    int cols = gScreenWidth < 640 ? gScreenWidth : 640;
    int stride = gBackBufferPitch / 2;
    for (int r = 0; r < rows; r++) {
        const uint8_t* s = src + size_t(r) * 1280;
        uint16_t* d = gBackBuffer + ptrdiff_t(r) * stride;
        for (int c = 0; c < cols; c++)
            d[c] = uint16_t(gDarkHigh[level][s[2 * c + 1]] + gDarkLow[level][s[2 * c]]);
    }
    return 0;
}

static void Widen(const uint16_t* frame, int rows, int mask)
{
    if (!frame || !gBackBuffer) return;
    int stride = gBackBufferPitch / 2;
    if (rows > gScreenHeight / 2) rows = gScreenHeight / 2;
    if (gScreenWidth < 640) return;
    for (int k = 0; k < rows; k++) {
        const uint16_t* s = frame + size_t(k) * 320;
        // Only even output rows are written, source row k going to row 2k; the odd rows keep what
        // they had.
        uint32_t* d = reinterpret_cast<uint32_t*>(gBackBuffer + ptrdiff_t(2 * k) * stride);
        for (int i = 0; i < 320; i++) {
            uint16_t p = s[i], q = i + 1 < 320 ? s[i + 1] : p;   // the last averages with itself
            // The mask drops the lowest bit of each channel, so the halving shifts nothing into
            // the channel below. Blue values 31 and 10 give 15 + 5 = 20.
            uint16_t m = uint16_t(((p & mask) >> 1) + ((q & mask) >> 1));
            uint32_t pair = uint32_t(p) | uint32_t(m) << 16;
            memcpy(d + i, &pair, 4);
        }
    }
}

void VideoFrameWiden555(const uint16_t* frame, int rows) { Widen(frame, rows, 0x7BDE); }
void VideoFrameWiden565(const uint16_t* frame, int rows) { Widen(frame, rows, 0xF7DE); }

static double Clamp(double v) { return v < 1.0 ? 1.0 : v > 2.0 ? 2.0 : v; }

void ScreenZoomSet(double zx, double zy) { gZoomX = Clamp(zx); gZoomY = Clamp(zy); }
// The Add functions test only the upper limit and the Sub functions only the lower, so d has to be
// non-negative to keep the factor within 1.0 to 2.0.
void ScreenZoomAddX(double d) { gZoomX = gZoomX + d > 2.0 ? 2.0 : gZoomX + d; }
void ScreenZoomAddY(double d) { gZoomY = gZoomY + d > 2.0 ? 2.0 : gZoomY + d; }
void ScreenZoomSubX(double d) { gZoomX = gZoomX - d < 1.0 ? 1.0 : gZoomX - d; }
void ScreenZoomSubY(double d) { gZoomY = gZoomY - d < 1.0 ? 1.0 : gZoomY - d; }
double ScreenZoomGetX() { return gZoomX; }

// Both sizes are rounded down to even numbers, since the stretch works in halves: a width of 800
// at zoom 1.5 gives 533, then 532.
static void ZoomSource(int* w, int* h)
{
    *w = int(gViewWidth / gZoomX) & ~1;
    *h = int(gViewHeight / gZoomY) & ~1;
}

void ScreenZoomApply()
{
    if (gZoomX == 1.0 && gZoomY == 1.0) return;
    if (!gBackBuffer) return;
    int w, h;
    ZoomSource(&w, &h);
    ScreenStretch(gBackBuffer, w, h, gViewWidth, gViewHeight, gBackBufferPitch, gPixBlendMask);
    ScreenInvalidateAll();
}

// The raw position is saved before gMouseX and gMouseY are overwritten, so a second call without
// fresh mouse input would map the mapped position again.
void ScreenZoomMouse()
{
    gMouseScreenX = gMouseX;
    gMouseScreenY = gMouseY;
    if (gMouseX >= gViewWidth || gMouseY >= gViewHeight || (gZoomX == 1.0 && gZoomY == 1.0)) return;
    int w, h;
    ZoomSource(&w, &h);
    int mx = (gViewWidth - w) / 2, my = (gViewHeight - h) / 2;
    // With a view 640 wide at zoom 2 the source is 320 wide and starts at 160, so mouse x 100
    // becomes 50 + 160 = 210.
    int x = int(gMouseX / gZoomX + mx), y = int(gMouseY / gZoomY + my);
    // The first source column or row is reported as 0, so a pointer at the view's left or top edge
    // still reads as being at the edge.
    gMouseX = x == mx ? 0 : x;
    gMouseY = y == my ? 0 : y;
}

static inline uint16_t Avg(uint16_t a, uint16_t b, int half)
{
    return uint16_t(((a & half) >> 1) + ((b & half) >> 1));
}

// One quadrant: from an outer corner toward the centre, so every source pixel is read
// before the output reaches it.
static void StretchRow(uint16_t* out, const uint16_t* src, int outCount, int srcCount, int dir,
                       uint32_t step, int half)
{
    // Every output pixel adds the step; a wrap makes that pixel the average of the next
    // source pixel and the one before it, so the source advances one pixel less.
    uint32_t acc = 0;
    int s = 0;
    uint16_t prev = src[0];
    for (int o = 0; o < outCount; o++) {
        // Never past the half's own source: the other half's first column may already hold
        // stretched output.
        uint16_t cur = src[(s < srcCount ? s : srcCount - 1) * dir];
        // The step is the inserted share of the output in 1/65536. At 0x8000, two source pixels a,
        // b fill four outputs: a, the average of a and b, b, and b again from the clamped index.
        acc += step;
        if (acc > 0xFFFF) {
            acc &= 0xFFFF;
            out[o * dir] = Avg(cur, prev, half);
            continue;
        }
        out[o * dir] = cur;
        prev = cur;
        s++;
    }
}

static void StretchQuadrant(uint16_t* buf, int stride, int sw, int sh, int w, int h, int dx,
                            int dy, int half)
{
    // Equal sizes give a step of 0 and so insert nothing; 320 stretched to 640 gives 0x8000.
    uint32_t stepX = uint32_t(0x10000 - int64_t(sw) * 0x10000 / w);
    uint32_t stepY = uint32_t(0x10000 - int64_t(sh) * 0x10000 / h);
    int mx = (w - sw) / 2, my = (h - sh) / 2;
    int outW = w / 2, outH = h / 2;
    // The right and bottom quadrants mirror the start: for 320 in 640 the left half reads from
    // column 160 rightward, the right half from 479 leftward.
    int ox = dx > 0 ? 0 : w - 1, sx = dx > 0 ? mx : w - 1 - mx;
    int oy = dy > 0 ? 0 : h - 1, sy = dy > 0 ? my : h - 1 - my;
    uint32_t acc = 0;
    int pending = -1, done = 0, read = 0;
    int last = -1;
    auto row = [&](int r) { return buf + ptrdiff_t(r) * stride; };
    while (done < outH) {
        acc += stepY;
        if (acc > 0xFFFF) {
            acc &= 0xFFFF;
            // An inserted row is the average of its two output neighbours, so it has to wait until
            // the next one exists.
            pending = oy;   // filled once the row after it is written
            oy += dy;
            done++;
            continue;
        }
        StretchRow(row(oy) + ox, row(sy) + sx, outW, sw > 1 ? sw / 2 : 1, dx, stepX, half);
        if (pending >= 0) {
            uint16_t* p = row(pending) + ox;
            const uint16_t* a = last >= 0 ? row(last) + ox : row(oy) + ox;
            const uint16_t* b = row(oy) + ox;
            for (int i = 0; i < outW; i++) p[i * dx] = Avg(a[i * dx], b[i * dx], half);
            pending = -1;
        }
        last = oy;
        oy += dy;
        // The source stays on the half's last row once it is reached, so it never crosses into the
        // other half.
        if (++read < sh / 2) sy += dy;
        done++;
    }
    // A row still pending at the centre has no later neighbour and copies the last written row, as
    // happens when the height is exactly doubled.
    if (pending >= 0 && last >= 0)
        for (int i = 0; i < outW; i++) row(pending)[ox + i * dx] = row(last)[ox + i * dx];
}

void ScreenStretch(uint16_t* buf, int sw, int sh, int w, int h, int pitch, int half)
{
    if (!buf || w <= 1 || h <= 1 || sw <= 0 || sh <= 0 || sw > w || sh > h) return;
    int stride = pitch / 2;
    StretchQuadrant(buf, stride, sw, sh, w, h, +1, +1, half);   // top-left
    StretchQuadrant(buf, stride, sw, sh, w, h, +1, -1, half);   // bottom-left
    StretchQuadrant(buf, stride, sw, sh, w, h, -1, +1, half);   // top-right
    StretchQuadrant(buf, stride, sw, sh, w, h, -1, -1, half);   // bottom-right
}
