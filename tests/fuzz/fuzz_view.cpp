// Bytes as the cells of a 32 x 32 map and as unit, building, decoration, effect and
// projectile records, then one frame of the view and one minimap: a damaged table draws less
// and never reads or writes outside an array.
#include "engine/display.h"
#include "engine/tiles.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "view/minimap.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A cursor over the input: each Fill takes the next n bytes and zeroes what the input can't
// supply. With 3 bytes left and n = 8, it copies 3, zeroes 5 and leaves 0, so later fills give
// all-zero records and short inputs still run.
struct Bytes {
    const uint8_t* p;
    size_t left;
    void Fill(void* out, size_t n) {
        size_t k = n < left ? n : left;
        memcpy(out, p, k);
        memset(static_cast<uint8_t*>(out) + k, 0, n - k);
        p += k;
        left -= k;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static uint16_t screen[1024 * 768], panel[PANEL_WIDTH * 768], bar[864 * 32];
    static bool once = false;
    if (!once) {
        gBackBuffer = screen;
        // The pitch is in bytes: 1024 pixels of 2 bytes each.
        gBackBufferPitch = 2048;
        gScreenWidth = 1024;
        gScreenHeight = 768;
        gPanelBuffer = panel;
        gPanelBufferRows = 768;
        gStatusBarBuffer = bar;
        gStatusBarCapacity = 864 * 32;
        LayoutGameView();
        once = true;
    }
    // The tables are globals that outlive a call, so they are emptied first to make a run depend
    // on its input alone.
    TablesClear();
    MapSetSize(32, 32);
    Bytes b{data, size};
    // The order of the fills is the input's layout; changing it, or a record's size, gives saved
    // inputs another meaning.
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++) b.Fill(&MapCellAt(x, y), sizeof(MapCell));
    for (int s = 0; s < 2; s++) {
        b.Fill(&gUnits[s][1], 4 * sizeof(Unit));
        b.Fill(&gBuildings[s][1], 2 * sizeof(Building));
    }
    b.Fill(&gMapDecorations[1], 4 * sizeof(MapDecoration));
    b.Fill(&gMapEffects[0], 4 * sizeof(MapEffect));
    b.Fill(&gProjectiles[0], 4 * sizeof(Projectile));
    b.Fill(&gControlGroups[0], sizeof(ControlGroup));
    b.Fill(&gFocusObject, sizeof gFocusObject);
    b.Fill(&gSelectedBuilding, sizeof gSelectedBuilding);
    b.Fill(&gMinimapZoom, sizeof gMinimapZoom);
    gLocalSide = 0;
    // The mask keeps the view's cell in 0..31, on the map. These bytes are also the start of the
    // first cell.
    SetViewCellX(data[0] & 31);
    SetViewCellY(size > 1 ? data[1] & 31 : 0);
    ScreenInvalidateAll();
    DrawGameView();
    RadarDraw();
    memset(gMapEffects, 0, 4 * sizeof(MapEffect));
    memset(gProjectiles, 0, 4 * sizeof(Projectile));
    // Five records from index 0 cover the four filled at 1 to 4.
    memset(gMapDecorations, 0, 5 * sizeof(MapDecoration));
    gControlGroups[0].count = 0;
    gFocusObject = {0, 0};
    gSelectedBuilding = 0;
    gMinimapZoom = 1;
    TablesClear();
    return 0;
}
