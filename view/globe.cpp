// The globe tables: the disc mask, the sky picture and the shade table built from the
// shade picture's distinct values along its lower centre column.
#include "view/globe.h"
#include "engine/base.h"
#include "engine/gfximage.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "platform/plat_files.h"
#include <cstdio>
#include <cstring>

uint16_t gGlobeDiscMask[GLOBE_SIZE][GLOBE_SIZE];
uint16_t gGlobeSky[GLOBE_SIZE][GLOBE_SIZE];
uint16_t gGlobeShade[GLOBE_SIZE][GLOBE_SIZE];

enum { GLOBE_FILE_MAX = 4 << 20 };

// A picture's pixels into a table from the start, at most the table's pixels; centred by its
// own size (the loose shade file) when smaller than the table.
static int PictureInto(const void* block, uint32_t size, bool centre, uint16_t* table) {
    const GfxImage* g = GfxImageFromBlock(block, size);
    if (!g) return 0;
    int w = g->width, h = g->height;
    const uint16_t* src = GfxPixels(g);
    int ox = (GLOBE_SIZE - w) / 2, oy = (GLOBE_SIZE - h) / 2;
    if (centre && ox > 0 && oy >= 0) {
        for (int r = 0; r < h; r++) memcpy(table + (oy + r) * GLOBE_SIZE + ox, src + r * w, size_t(w) * 2);
        return 1;
    }
    int64_t n = int64_t(w) * h;
    if (n > GLOBE_PIXELS) n = GLOBE_PIXELS;
    memcpy(table, src, size_t(n) * 2);
    return 1;
}

void GlobeBuild(const void* sky, uint32_t skySize, bool skyFromFile, const void* globe, uint32_t globeSize,
                bool globeFromFile) {
    for (int r = 0; r < GLOBE_SIZE; r++)
        for (int c = 0; c < GLOBE_SIZE; c++) {
            int d = (r - 64) * (r - 64) + (c - 64) * (c - 64);
            gGlobeDiscMask[r][c] = d >= 2500 ? 0x80 : d > 100 ? 0x40 : 0;
        }
    for (auto& row : gGlobeSky)
        for (uint16_t& p : row) p = 0x0077;
    memset(gGlobeShade, 0, sizeof gGlobeShade);
    // Without a sky the shades stay 0: the disc is drawn four times halved.
    (void)skyFromFile;
    if (!PictureInto(sky, skySize, false, &gGlobeSky[0][0])) return;
    const GfxImage* sg = GfxImageFromBlock(sky, skySize);
    int64_t skyPixels = int64_t(sg->width) * sg->height;
    PixBufferTo555(&gGlobeSky[0][0], int(skyPixels < GLOBE_PIXELS ? skyPixels : GLOBE_PIXELS));
    for (auto& row : gGlobeShade)
        for (uint16_t& p : row) p = 0xFFFF;
    PictureInto(globe, globeSize, globeFromFile, &gGlobeShade[0][0]);
    for (auto& row : gGlobeShade)
        for (uint16_t& p : row)
            if (p < 10) p = uint16_t(p + 20);
    uint16_t levels[GLOBE_SIZE];
    int count = 0;
    for (int r = 64; r < GLOBE_SIZE; r++) {
        uint16_t v = gGlobeShade[r][64];
        int k = 0;
        while (k < count && levels[k] != v) k++;
        if (k == count) levels[count++] = v;
    }
    static const uint16_t kCodes[5] = {0x0101, 0x0202, 0x0404, 0x0808, 0x1010};
    for (auto& row : gGlobeShade)
        for (uint16_t& p : row) {
            int k = 0;
            while (k < count && levels[k] != p) k++;
            if (k < count) p = kCodes[k < 4 ? k : 4];
        }
}

// "menu\<name>" from the banks, else the loose file in the data folder.
static void* GlobeFileLoad(const char* name, uint32_t* size, bool* fromFile) {
    char path[64];
    snprintf(path, sizeof path, "menu\\%s", name);
    *fromFile = false;
    *size = 0;
    if (ResSize(path) > 0) return ResLoad(path, size);
    FILE* f = PlatFileOpen(name, "rb");
    if (!f) return nullptr;
    int64_t n = PlatFileSize(f);
    void* block = nullptr;
    if (n > 0 && n <= GLOBE_FILE_MAX) {
        block = MemAllocZeroed(size_t(n), 1);
        if (block && fread(block, 1, size_t(n), f) != size_t(n)) {
            MemFree(block);
            block = nullptr;
        }
    }
    fclose(f);
    if (block) {
        *size = uint32_t(n);
        *fromFile = true;
    }
    return block;
}

void GlobeLoad() {
    uint32_t skySize = 0, globeSize = 0;
    bool skyFile = false, globeFile = false;
    void* sky = GlobeFileLoad("sky.gfx", &skySize, &skyFile);
    void* globe = sky ? GlobeFileLoad("globe.gfx", &globeSize, &globeFile) : nullptr;
    GlobeBuild(sky, skySize, skyFile, globe, globeSize, globeFile);
    if (sky) MemFree(sky);
    if (globe) MemFree(globe);
}
