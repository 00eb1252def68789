// Planets, star systems, stones and trees.
// Planets 1..30 and systems 1..3 come from the definitions; planet 31 in system 0 is the
// map of a network game. Entry 0 of a system's planet list is its start planet.
#pragma once
#include <cstdint>

enum { MAX_PLANETS = 32, NETGAME_PLANET = 31, MAX_STAR_SYSTEMS = 4,
       MAX_STONES = 100, MAX_TREES = 100 };

#pragma pack(push, 1)
struct Planet {
    int32_t node;
    int32_t nameText;
    int32_t starSystem;
    int32_t icon;
    char    mapFolder[260];
    char    mapName[260];
    char    infoText[64];
    char    infoVideo[64];
    uint8_t bankFlags[100];       // 1 = sprite bank n is loaded with the planet
    int32_t sourceMul[4];         // resource kinds 1..4
    int32_t sourceAdd[4];
    int32_t coordX;
    int32_t coordY;
    int32_t asteroids;
    int32_t turnSpeed;
    int32_t enemy;
    uint8_t tileSet;              // 1..8, 0 = unknown tile set or no map header
    uint8_t terrainBits;          // (tile-set group - 1) << 6
    uint8_t reserved[245];
};
static_assert(sizeof(Planet) == 1063);

struct StarSystem {
    int32_t node;
    int32_t nameText;
    int32_t icon;
    int32_t planets[32];          // 0 = none
};
static_assert(sizeof(StarSystem) == 140);

struct StoneDef {
    int32_t value;
    int32_t sprite;
};
static_assert(sizeof(StoneDef) == 8);

struct TreeDef {
    int32_t value;
    int32_t sprite;
    uint8_t mask[5][6];
};
static_assert(sizeof(TreeDef) == 38);
#pragma pack(pop)

extern Planet     gPlanets[MAX_PLANETS];
extern StarSystem gStarSystems[MAX_STAR_SYSTEMS];
extern StoneDef   gStones[MAX_STONES];
extern TreeDef    gTrees[MAX_TREES];
extern int32_t    gPlanetCount;       // PLANET sections linked + 1
extern int32_t    gStarSystemCount;   // SYSTEM sections linked + 1
extern int32_t    gStoneCount;
extern int32_t    gTreeCount;

// Tile-set number of a map's tile-set file, its terrain bank (-1 none) and group.
int  PlanetTilesetBank(int tileSet);
int  PlanetTilesetGroup(int tileSet);

void DefinePlanet(int32_t nameText, const char* mapName, const char* mapFolder, int32_t node,
                  int32_t icon, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const char* infoText, const char* infoVideo, const int32_t sourceMul[4],
                  const int32_t sourceAdd[4], int32_t coordX, int32_t coordY, int32_t asteroids,
                  int32_t turnSpeed, int32_t enemy, int32_t index);
void SetPlanetBankFlag(uint8_t value, int32_t bank, int32_t planet);
void DefineSystem(int32_t nameText, const int32_t planets[32], int32_t node, int32_t icon,
                  int32_t index);
// Planet 31 from the lobby's map choice (folder and file name); the choice is not changed.
void DefineNetgamePlanet(const char* mapFolder, const char* mapFileName);
void DefineStone(int32_t index, int32_t sprite, int32_t value);
void DefineTree(int32_t index, int32_t sprite, int32_t value, const int32_t mask[5][5]);

uint8_t TilesetIdByName(const char* name);   // 1..8, 1 for an unknown name
