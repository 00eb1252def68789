// Checking and drawing .GFX pictures.
#include "engine/gfximage.h"
#include "engine/display.h"
#include <cstring>

const GfxImage* GfxImageFromBlock(const void* block, uint32_t size) {
    if (!block || size < sizeof(GfxImage)) return nullptr;
    // The header is copied out, so reading the sizes does not depend on how the block is aligned.
    GfxImage h;
    memcpy(&h, block, sizeof h);
    if (h.width <= 0 || h.height <= 0) return nullptr;
    // A 2 x 3 picture needs 12 + 4 = 16 bytes; a longer block is accepted.
    if (uint64_t(h.width) * uint64_t(h.height) * 2 + sizeof h > size) return nullptr;
    return static_cast<const GfxImage*>(block);
}

GfxImage* GfxImageFromBlock(void* block, uint32_t size) {
    return const_cast<GfxImage*>(GfxImageFromBlock(static_cast<const void*>(block), size));
}

void ImageDrawClippedX(const GfxImage* image, int x, int y, int left, int right) {
    if (!image || !gBackBuffer || right <= x || image->width <= 0 || image->height <= 0) return;
    int w = image->width, h = image->height;
    if (right > gScreenWidth) right = gScreenWidth;
    if (left < 0) left = 0;
    // c0 and c1 bound the image columns to copy: x = -10, left = 0, right = 50 and a width of 100
    // give columns 10 to 59, landing at screen x 0 to 49.
    int c0 = left - x > 0 ? left - x : 0;
    int c1 = right - x < w ? right - x : w;
    if (c0 >= c1) return;
    int pitch = gBackBufferPitch / 2;
    const uint16_t* src = GfxPixels(image);
    for (int r = 0; r < h; r++) {
        int sy = y + r;
        if (sy < 0 || sy >= gScreenHeight) continue;
        memcpy(gBackBuffer + size_t(sy) * pitch + x + c0, src + size_t(r) * w + c0, size_t(c1 - c0) * 2);
    }
}
