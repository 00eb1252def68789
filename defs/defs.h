// Game definitions: loading of the definition files, the name lookups and the game-data
// initialisation. The run-time tables live in the headers included below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/handlers.h"
#include "defs/planets.h"
#include "defs/research.h"
#include "defs/texts.h"
#include "defs/units.h"

// Loading step 4: resets and fixed tables that precede the definitions.
void InitGameData();

// Loading step 5. load 1 reads "init\INIT.CFG" and "init\INITLANG.CFG" from the banks;
// any other value only resets the section tables. A missing or unusable definition file
// ends the program with a message naming the file and line.
int  DefsLoadAll(int load);
int  DefsLoad(int load);

// The loader without the fatal path: parses and links the two file images (lang may be
// null) as DefsLoad does. 0 on success; -1 with gDefsError set when the definitions are
// unusable (an unresolved name, a table overflow, a bad construction animation).
// The data builder runs it as its check and the tests use it on fixtures.
int  DefsLoadImages(const void* initCfg, size_t initSize, const void* langCfg, size_t langSize);

// 0 when the loaded set can start a battle (a planet, a unit type, a start unit); else -1 with
// gDefsError naming the file and what it lacks.
int  DefsCheckPlayable();

// 1 when the map file of definition planet `planet` could not be read at the last load.
int  DefsPlanetMapMissing(int32_t planet);

// Frees the section tables (shutdown).
void DefsFree();

// Zeroes every run-time definition table, the frame table and the text pool, as at program
// start; the data builder and the tests call it before each load.
void DefsClearTables();

// Lookups by name (exact, case-sensitive, first match wins): 0 for an empty name, -1 when
// nothing matches.
int32_t DefsFindDefine(const char* name);
int32_t DefsFindBank(const char* name);
int32_t DefsFindSprite(const char* name);
int32_t DefsFindIcon(const char* name);
int32_t DefsFindAnim(const char* name);
int32_t DefsFindWeapon(const char* name);
int32_t DefsFindUnit(const char* name);
int32_t DefsFindBuilding(const char* name);
int32_t DefsFindProgress(const char* name);
int32_t DefsFindPlanet(const char* name);

// Diagnostics of the last load. Warnings (data that was bounded or ignored) go to stderr
// unless gDefsQuiet is set; the first fatal problem is kept in gDefsError.
extern char gDefsError[320];
extern char gDefsLastWarning[320];
extern int  gDefsWarningCount;
extern int  gDefsQuiet;

// Global modifiers of the last load (reset to 0 / 1.0 at every load).
struct DefsModifiers {
    int32_t weaponPowerAdd;       double weaponPowerMul;
    double  unitSpeedAdd;         double unitSpeedMul;
    int32_t unitEnergyAdd;        double unitEnergyMul;
    int32_t unitSightAdd;         double unitSightMul;
    int32_t unitBuildTimeAdd;     double unitBuildTimeMul;
    int32_t unitResourceAdd;      double unitResourceMul;
    int32_t buildingEnergyAdd;    double buildingEnergyMul;
    int32_t buildingPowerAdd;     double buildingPowerMul;
    int32_t buildingSightAdd;     double buildingSightMul;
    int32_t buildingBuildTimeAdd; double buildingBuildTimeMul;
    int32_t buildingHumanAdd;     double buildingHumanMul;
    int32_t buildingBuilderAdd;   double buildingBuilderMul;
};
extern DefsModifiers gDefsModifiers;

// Effect animations named by the definitions (first frames; -1 where the ANIM is missing).
extern int32_t gFireAnims[8];         // 4..7: fire levels 1..4 of a damaged building
extern int32_t gSmokeAnims[5];        // 1..4: smoke levels of a damaged unit
extern int32_t gGroundMarkAnims[24];  // 4..23: ground-mark sets 1..5, four each
