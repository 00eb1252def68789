// Full-colour pictures (.GFX): i16 width, i16 height, then width x height RGB565 pixels row by
// row. Used by the menus, the side panel, the tactical panel and the globe tables.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct GfxImage {
    int16_t width;
    int16_t height;
};
#pragma pack(pop)
static_assert(sizeof(GfxImage) == 4);
inline uint16_t* GfxPixels(GfxImage* g) { return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(g) + 4); }
inline const uint16_t* GfxPixels(const GfxImage* g) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(g) + 4);
}

// The image of a loaded block, or null when the block is shorter than its header, a size is 0
// or below, or the pixels reach past the block.
GfxImage* GfxImageFromBlock(void* block, uint32_t size);
const GfxImage* GfxImageFromBlock(const void* block, uint32_t size);
// The image's top-left corner at (x, y) of the back buffer, only the columns whose screen x
// lies in [left, right) and the rows on the screen.
void ImageDrawClippedX(const GfxImage* image, int x, int y, int left, int right);
