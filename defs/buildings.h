// Building types: run-time definitions, saved raw with the game.
// Classes: a race-2 side builds classes 1..19, a race-1 side 21..39; class n and n + 20
// are counterparts and are handled alike.
#pragma once
#include <cstdint>

#include "defs/units.h"

enum { MAX_BUILDING_TYPES = 100 };

#pragma pack(push, 1)
struct BuildingPoint {
    int32_t x;
    int32_t y;
};

struct BuildingType {
    int32_t  nameText;
    uint16_t enablingNode;
    uint16_t aiBuilding;
    uint8_t  typeClass;
    uint8_t  sizeB;                  // height in cells (y extent)
    uint8_t  sizeA;                  // width in cells (x extent)
    uint8_t  footprint[10][10];      // [x][y]
    uint8_t  columnLayer[10][10];
    uint8_t  rowLayer[10][10];
    int32_t  explodeSound;
    int32_t  clickSound;
    int32_t  frameSprite;
    int32_t  frame2Sprite;
    int32_t  barOffsetA;
    int32_t  barOffsetB;
    int32_t  anims[12];              // ANIM 0 is the construction animation
    int32_t  trace;
    uint8_t  spriteQuantity;
    int32_t  componentCount;
    int32_t  componentSprites[7];
    int32_t  overlayCount;
    BuildingPoint overlayPoints[4];
    char     infoText[64];
    char     infoVideo[64];
    int32_t  icon;
    double   maxHitPoints;
    int32_t  power;
    int32_t  human;
    int32_t  builder;
    uint8_t  sight;
    int32_t  upgradeNext;
    int32_t  chainCount;
    int32_t  reward;
    int32_t  workA;
    int32_t  defaultActivity;
    int32_t  workB;
    int32_t  labActivity;
    double   productionTimes[100];   // by UnitType index
    int32_t  mineKinds[4];
    int32_t  mineAmounts[4];
    int32_t  mineTotals[10];
    int32_t  labMarker;
    int32_t  capacity[10];
    int32_t  workParam;
    uint8_t  unitBytes[100];
    int32_t  capacityCopy[10];
    int32_t  transitValue;
    int32_t  ability;
    DefCost  cargo[4];
    double   velocity;
    int32_t  weapon;
    double   cycleStep;
    uint8_t  usesPeople;
    DefCost  cost[7];
    double   buildTime;
    DefCost  costB[7];
    double   buildStep;
    double   hitPointsStep;
    int32_t  dockEntryX;
    int32_t  dockExitX;
    int32_t  dockEntryY;
    int32_t  dockExitY;
    int32_t  dockDrawX;
    int32_t  dockDrawY;
    int32_t  slotPoints[4][8];       // x at step 0, y at step 0, x at step 31, y at step 31
    uint8_t  exitPath[10];           // ended by 255
    uint8_t  entryPath[10];
    int32_t  slotBase;
    int32_t  equivalentUnit;
    int32_t  spriteOriginX;
    int32_t  spriteOriginY;
    int32_t  spriteShiftX;
    int32_t  spriteShiftY;
    uint8_t  reserved[24];
};
static_assert(sizeof(BuildingType) == 2114);
#pragma pack(pop)

extern BuildingType gBuildingTypes[MAX_BUILDING_TYPES];
extern int32_t      gBuildingTypeCount;   // BUILDING sections linked + 1 (at most 100)

// Everything DefineBuildingType takes, resolved and with the modifiers applied.
struct BuildingTypeArgs {
    int32_t     nameText;
    int32_t     node;
    int32_t     upgradeNext;
    int32_t     anims[12];
    const char* infoText;
    const char* infoVideo;
    int32_t     componentCount;
    int32_t     componentSprites[7];
    int32_t     spriteQuantity;
    int32_t     area[10][10];          // [k][i] as written: AREA k, number i
    int32_t     weapon;
    int32_t     frame;
    int32_t     frame2;
    int32_t     typeClass;
    int32_t     aiBuilding;
    int32_t     parametr;
    int32_t     hitPoints;
    int32_t     power;
    int32_t     human;
    int32_t     builder;
    int32_t     resourceKinds[7];
    int32_t     resourceAmounts[7];
    double      buildTime;
    int32_t     productionUnits[20];
    double      productionReals[20];
    int32_t     storeKinds[20];
    double      storeReals[20];
    int32_t     sight;
    int32_t     icon;
    int32_t     explodeSound;
    int32_t     clickSound;
    int32_t     trace;
    double      velocity;
    int32_t     ability;
    int32_t     equivalentUnit;
};

// Fills building type `index`. 0 on success; -1 (gDefsError set) when the construction
// animation cannot be scaled to the build time.
int  DefineBuildingType(int32_t index, const BuildingTypeArgs* a);
// Counts the types that lead to each type through upgradeNext; -1 on a cycle.
int  BuildingChainCount();
// Loading step 7: class tables, dock table, overlay points and sprite origins.
void FinishBuildingTypes();
uint8_t BuildingFootprintSizeA(int32_t type);
uint8_t BuildingFootprintSizeB(int32_t type);

// Where a building type's main sprite sits in its footprint, and how far its frame sprite is
// shifted from it (pixels), from the sprite banks.
void BldSpriteOrigin(int buildingType, int32_t* outX, int32_t* outY);
void BldSpriteDelta(int buildingType, int32_t* outDx, int32_t* outDy);
