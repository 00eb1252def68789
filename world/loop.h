// Game loop: the simulation step with its fixed order of work, the game speed, and the times
// the frame driver (view/frame.h) keeps beside the simulation's own gGameTime.
#pragma once
#include <cstdint>

struct Unit;
struct Building;
struct Projectile;
struct MapEffect;

// Time (seconds). gGameTime is the simulation's; gTimeAccum is the game time the frame driver
// has handed over so far and gStepTime the length of the step that runs. The wall-clock times
// and the network wait are the frame driver's (view/frame.h).
extern double  gGameTime;
extern double  gTimeAccum;
extern double  gStepTime;
extern double  gNetStepLength;     // 0.1
extern double  gGameSpeed;
extern double  gSideSpeeds[8];
// The furthest a periodic clock of a side may lag behind the game time: one day of game time.
constexpr double CLOCK_LAG_MAX = 86400.0;

// Tick context: the object being stepped and the game time it may still spend.
extern uint16_t    gTickSide;
extern uint16_t    gTickSlot;
extern Unit*       gTickUnit;
extern Building*   gTickBuilding;
extern Projectile* gTickProjectile;
extern MapEffect*  gTickEffect;
extern double      gStepBudget;
extern int32_t     gPanelRedraw;

// Steps run since the session began (test and benchmark bookkeeping, not simulation state).
extern int64_t gStepsRun;

// Per-side economy records that the step takes over and clears each step.
#pragma pack(push, 1)
struct Population {
    int32_t total;
    int32_t inBuildings;
    int32_t inUnits;
    int32_t free;
    int32_t capacity;
    int32_t capacityGathered;
    double  exactTotal;
    double  levelClock;
    int32_t healthGathered;
    int32_t maxHealthGathered;
    int32_t workerCursor;
};
struct PowerBalance {
    int32_t supplied;
    int32_t demanded;
    int32_t lastSupplied;
    int32_t lastDemanded;
    double  ratio;
};
struct StorageLimits {
    int32_t gathered[10];
    int32_t limits[10];
    double  checkTime;
};
struct ResourceStock {
    int32_t amount[10];
};
#pragma pack(pop)
static_assert(sizeof(Population) == 52);
static_assert(sizeof(PowerBalance) == 24);
static_assert(sizeof(StorageLimits) == 88);
static_assert(sizeof(ResourceStock) == 40);

extern Population    gPopulation[8];
extern PowerBalance  gPowerBalance[8];
extern StorageLimits gStorageLimits[8];
extern ResourceStock gResourceStocks[8];

// The frames and the clock (GameFrame, GameClockUpdate, GameRunTicks...) are view/frame.h's.
void GameTick();
void PlayerLevelStep(int side);
void PlayerResourceCheck(int side);
void GameSpeedUpdate();
void GameSpeedUp(int side);
void GameSpeedDown(int side);
// Clears the economy records (world reset): ratio 1.0, clocks at gGameTime.
void LoopEconomyReset();
