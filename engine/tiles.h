// Terrain tiles with fog shapes, run-length sprites, image rectangles and the dirty
// screen-tile bookkeeping. The screen is a grid of 32 x 32 tiles: the map view top-left,
// the side panel 160 pixels wide at the right, the status bar on the tile row under the view.
#pragma once
#include <cstdint>

enum { TILE_SIZE = 32, TILE_MAX_COLUMNS = 1024 / 32, TILE_MAX_ROWS = 768 / 32,
       PANEL_WIDTH = 160, STATUS_BAR_HEIGHT = 32 };

// View geometry, set by TilesLayout from the logical screen (DisplayInit runs it).
extern int32_t gTileSize;                 // 32
extern int32_t gViewWidth, gViewHeight;   // screen - 160, screen - 32
extern int32_t gTileColumns, gTileRows;   // tile-map row pitch and row count
// Tile maps, gTileColumns bytes per row.
extern uint8_t* gDirtyTiles;       // 1 = repaint from its source in the next terrain pass
extern uint8_t* gTileDrawnMap;     // bit 0 repainted or covered this frame; bits 1..4 shape
extern uint8_t* gTileShapeCache;   // visibility shape << 4 | explored shape last painted
// The view's images, allocated by the view (null until then): side panel, 160 pixels per
// row, screen height rows; status bar, gViewWidth pixels per row, 32 rows.
extern uint16_t* gPanelBuffer;
extern uint16_t* gStatusBarBuffer;
extern int32_t   gPanelBufferRows;      // rows allocated in gPanelBuffer
extern int32_t   gStatusBarCapacity;    // pixels allocated in gStatusBarBuffer

void TilesLayout(int screenWidth, int screenHeight);

// Clip of a sprite blit: right and bottom edges exclusive, rows drawn band top..bottom.
struct BlitClip {
    int32_t right, bottom, bandTop, bandBottom;
};
extern int32_t gClipTop, gClipBottom;   // the band of the view clip (0 .. screen height)

// Mouse picking: an object is under the mouse when drawing it changed that pixel.
extern int32_t gPickHit;
void MousePickBegin();
void MousePickTest();

// An RleSprite: 14-byte header (frame w, h, box left, top, width, height, first row), then
// run codes. end bounds the walk (a run past it ends the sprite). Tiles are marked only when
// the target is the back buffer.
#pragma pack(push, 1)
struct RleSpriteHeader {
    uint16_t frameWidth, frameHeight, boxLeft, boxTop, boxWidth, boxHeight, firstRow;
};
#pragma pack(pop)
static_assert(sizeof(RleSpriteHeader) == 14);

void SpriteBlit(const uint8_t* sprite, const uint8_t* end, const uint16_t* palette, int x,
                int y, uint16_t* target, int pitch, const BlitClip* clip);
// 0 when the sprite's codes end with 0xFF inside size bytes using only defined codes.
int  RleSpriteCheck(const uint8_t* sprite, uint32_t size, uint32_t* used);

void SpriteDraw(int n, int x, int y);
void SpriteDrawDimmed(int n, int x, int y);
// Tests watch which sprite the view sprites go where (null in the program).
extern void (*gSpriteDrawHook)(int n, int x, int y, int dimmed);
void SpriteDrawFullScreen(int n, int x, int y);
void SpriteDrawPanel(int which, int n, int x, int y, int w);   // 0 side panel, else status bar
void SpriteDrawToImage(void* image, int n, int x, int y);      // {u16 w, u16 h, pixels}
void CursorDraw();
void ImageRectDraw(uint16_t* target, int pitch, int dstX, int dstY, int srcX, int srcY,
                   int w, int h, const void* image);

// Terrain: the loaded tile set (256 colours, then 32 x 32 palette indices per tile).
enum { TILESET_PALETTE_BYTES = 512, TILESET_TILE_BYTES = 1024 };
extern uint8_t* gTileSetData;
extern int32_t  gTileCount;
int  TileSetLoad(const char* name);   // 1 loaded (shade table built), 0 missing or damaged
void TileSetFree();
// The tile set's palette or the pixel format changed (the drawn-tile cache is remade).
void TilesPaletteChanged();

// The terrain pass asks for each view tile (column c, row r) its terrain tile number and
// fog shapes; the view sets the source. Without one only panel and status-bar tiles paint.
typedef void (*TerrainCellFn)(int c, int r, int* tile, int* visShape, int* exploredShape);
extern TerrainCellFn gTerrainCellFn;
void TerrainDrawView();
void TerrainDrawTile(int row, int column, int tile, int visShape, int exploredShape);

// Dashed selection rectangle in view pixels.
extern int32_t  gSelBoxLeft, gSelBoxTop, gSelBoxRight, gSelBoxBottom;
extern uint16_t gSelBoxColour;
void SelectionBoxDraw();

void ScreenInvalidateAll();
void BottomBarInvalidate();
void PanelInvalidate();
void TilesMarkRect(int left, int top, int right, int bottom);   // inclusive pixels
