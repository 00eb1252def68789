// Map grids and map files: the cell grid and its companion grids, the tables a map file fills,
// and the two readers of the map file.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    MAP_DIM         = 256,             // every grid has the full size; a map uses a corner
    MAP_CELLS       = MAP_DIM * MAP_DIM,
    MAP_HALF_DIM    = 128,
    MAP_OBJECTS     = 10000,
    MAP_DECORATIONS = 10000,
    MAP_DEPOSIT_DIM = 64,
    MAP_STARTS      = 16,
    MAP_HEADER_SIZE = 92,
    MAP_TILE_MASK   = 0x0FFF,          // tile index bits a loaded map may use
    MAP_TILE_FOGGED   = 0x4000,
    MAP_TILE_EXPLORED = 0x8000,
    OCCUPANT_DECORATION = 0x10,
    OCCUPANT_BUILDING   = 0x40,
    OCCUPANT_UNIT       = 0x80,
};

#pragma pack(push, 1)
struct MapCell {
    uint16_t tile;          // bits 0-12 tile index, bit 14 fogged, bit 15 explored (view state)
    uint16_t occupant;      // building slot, unit slot or decoration index; 0 none
    uint16_t unitHead;      // object id of the first unit in the cell, 0 none
    uint8_t  occupantKind;  // high nibble kind (0x10, 0x40, 0x80), low nibble side
    uint8_t  seenBy;        // bit n: shown side n sees the cell (view state)
};
static_assert(sizeof(MapCell) == 8);

struct MapDecoration {
    int32_t kind;           // tree definition number, 0 = empty entry
    int32_t offsetX;
    int32_t offsetY;
    int32_t next;           // next decoration drawn from the same cell, 0 = end
    int32_t cellX;
    int32_t cellY;
};
static_assert(sizeof(MapDecoration) == 24);

struct MapObjectEntry { uint8_t bytes[24]; };   // opaque, kept and saved only
static_assert(sizeof(MapObjectEntry) == 24);
struct MapHalfEntry { uint8_t bytes[4]; };      // opaque, one per 2 x 2 block
static_assert(sizeof(MapHalfEntry) == 4);

struct DepositBlock {
    uint16_t words[8];      // 0: OR of 1..4; k: amount of resource kind k
};
static_assert(sizeof(DepositBlock) == 16);

struct StartPosition {
    int32_t x;
    int32_t y;
    int32_t state;          // -1 end of list, -2 taken, other: free
};
static_assert(sizeof(StartPosition) == 12);

struct MapFileHeader {
    int32_t width;
    int32_t height;
    char    tileSet[32];
    int32_t reserved40;
    int32_t reserved44;
    int32_t objects;
    int32_t decorations;
    int32_t reserved56;
    int32_t starts;
    uint8_t reserved64[28];
};
static_assert(sizeof(MapFileHeader) == MAP_HEADER_SIZE);
#pragma pack(pop)

// Filled for the caller of MapLoadInfo; folder and fileName are set by the caller.
struct MapInfo {
    int32_t  width;
    int32_t  height;
    int32_t  startCount;
    int32_t  fileSize;
    uint32_t mapTag;
    char     folder[228];
    char     fileName[32];
    char     tileSetName[16];
    char     description[256];
};

extern MapCell        gMapCells[MAP_CELLS];
extern uint8_t        gPassability[MAP_CELLS];
extern MapHalfEntry   gMapHalfLayer[MAP_HALF_DIM * MAP_HALF_DIM];
extern MapObjectEntry gMapObjectList[MAP_OBJECTS];
extern MapDecoration  gMapDecorations[MAP_DECORATIONS];
extern DepositBlock   gDepositMap[MAP_DEPOSIT_DIM * MAP_DEPOSIT_DIM];
extern StartPosition  gStartPositions[MAP_STARTS];

extern int32_t gMapWidth, gMapHeight;            // cells
extern int32_t gCellMaskX, gCellMaskY;           // width - 1, height - 1
extern int32_t gMapPixelWidth, gMapPixelHeight;  // cells x 32
extern int32_t gPixelMaskX, gPixelMaskY;         // pixel size - 1
extern int32_t gMapVersion;
extern double  gDepositReduction;

inline int MapIndex(int x, int y) { return x * MAP_DIM + y; }
inline MapCell& MapCellAt(int x, int y) { return gMapCells[(x & 0xFF) * MAP_DIM + (y & 0xFF)]; }
inline int DepositIndex(int cx, int cy) { return (cx >> 2) * MAP_DEPOSIT_DIM + (cy >> 2); }

// Sets the masks and pixel sizes from gMapWidth, gMapHeight.
void MapSizeDerive();
// Sets the size (power of two, 1..256) and derives the rest.
void MapSetSize(int width, int height);

// Deposit scaling of the planet the map is loaded for (sourceMul / sourceAdd of kinds 1..4).
struct MapDepositRule { int32_t mul[4]; int32_t add[4]; };

// Loads a map as the current planet's map: from the banks by file name, else from
// folder + file name on disk. The whole file is checked before anything is changed.
// 1 loaded; 0 not found (nothing changed); -1 refused (nothing changed, MapLastError says why).
// tileSetOut (32 bytes) receives the header's tile-set name.
int MapLoad(const char* folder, const char* fileName, char* tileSetOut, int planet);
// The same from a block in memory, with an explicit deposit rule (null: multiplier 1, addend 0).
int MapLoadFromMemory(const void* data, size_t size, const MapDepositRule* rule, char* tileSetOut);
// Checks a whole map file without changing anything: 0 good, -1 bad (MapLastError says why).
int MapCheck(const void* data, size_t size);
// Header, trailer and description only. -1 when the file is nowhere; 0 otherwise (a bad or
// unknown-version file leaves the record unfilled and sets width 0). Never touches the live
// map size globals.
int MapLoadInfo(MapInfo* info);
// Checks the file a MapLoad would read, changing nothing: 1 good (tile-set name and the
// highest tile index used written out), 0 not found, -1 bad (MapLastError says why).
int MapCheckFile(const char* folder, const char* fileName, char* tileSetOut, int* maxTile);
// The version of the map file MapCheckFile last found good.
int MapCheckedVersion();
int MapLoadInfoFromMemory(MapInfo* info, const void* data, size_t size);
const char* MapLastError();

// Clears every map grid and table (world reset).
void MapClearAll();
