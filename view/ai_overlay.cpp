// The computer player's debug picture. Reads the records and the sight counters only.
#include "view/ai_overlay.h"
#include "ai/ai.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "world/fog.h"
#include "world/map.h"

// Levels 0 to 4 go from black to full green, 5 is white, 6 and 7 are reds and 8 is blue; a level
// outside the table gives black.
static uint16_t LevelColour(int level) {
    static const uint8_t rgb[9][3] = {{0, 0, 0},     {0, 32, 0},    {0, 64, 0},
                                      {0, 128, 0},   {0, 255, 0},   {255, 255, 255},
                                      {128, 0, 0},   {255, 0, 0},   {0, 0, 255}};
    if (level < 0 || level > 8) return 0;
    return PixFromRgb(rgb[level][0], rgb[level][1], rgb[level][2]);
}

int AiOverlayDraw(int s, uint16_t* px, int pitch, int width, int height) {
    if (s < 0 || s >= AI_SIDES || !px || !gAiPlayers[s].nActive) return 0;
    const AiPlayer& p = gAiPlayers[s];
    // The grid has a fixed stride of 256 cells, so larger maps are cut to that.
    int W = gMapWidth > 256 ? 256 : gMapWidth, H = gMapHeight > 256 ? 256 : gMapHeight;
    uint16_t threat = PixFromRgb(128, 0, 0), white = PixFromRgb(255, 255, 255);
    int written = 0;
    for (int y = 0; y < H && y < height; y++) {
        uint16_t* row = px + y * pitch;
        for (int x = 0; x < W && x < width; x++) {
            // Stored column by column: cell (3, 2) is at 770.
            uint8_t b = p.grid[x * 256 + y];
            // Bit 7 wins over the rest. Bit 6 adds dark red to the level in the low six bits, so
            // 0x43 mixes green 128 with red 128.
            uint16_t c = (b & 0x80) ? white : (b & 0x40) ? uint16_t(LevelColour(b & 0x3F) | threat) : LevelColour(b & 0x3F);
            row[x] = c;
            written++;
        }
        // The sight picture starts right of the grid, at column W.
        for (int x = 0; x < W && W + x < width; x++) {
            row[W + x] = SightCount(x, y, s) ? 0xFFFF : 0;
            written++;
        }
    }
    // Two pictures side by side need twice the tile columns: 16 for W = 256.
    if (gDirtyTiles && gTileColumns > 0)
        for (int r = 0; r < H / 32 && r < gTileRows; r++)
            for (int c = 0; c < (W / 32) * 2 && c < gTileColumns; c++) gDirtyTiles[r * gTileColumns + c] = 1;
    return written;
}
