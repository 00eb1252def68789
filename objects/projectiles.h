// Projectiles and map effects: two fixed tables of what flies or flashes on the map, stepped
// after all sides' objects in every simulation step. Record 0 of each table is its header,
// whose inUse field counts the live records.
#pragma once
#include <cstdint>

enum {
    PROJECTILES = 1500,
    MAP_EFFECTS = 10000,
};

#pragma pack(push, 1)
struct Projectile {
    int32_t  inUse;
    int32_t  weapon;
    uint16_t x, y;                // y raised by the altitude, as drawn
    uint16_t startX, startY, startYRaised;
    uint16_t targetX, targetY, targetYRaised;
    uint8_t  targetKind;          // 1 ground, 2 air
    double   pathDx, pathDy;
    double   launchTime;
    double   flightTime;
    double   frameTime;
    double   trailTime;
    double   nextPathDamage;
    int32_t  aimX, aimY;
    int32_t  direction;
    int32_t  frame;
    int32_t  trailAnim;
    int32_t  pathDamage;
    int32_t  firstFrame;
    uint16_t homingSide;
    int32_t  homingSlot;          // 0 = not homing
    uint16_t ownerWord;
    int32_t  ownerSlot;
};
static_assert(sizeof(Projectile) == 121);

struct MapEffect {
    uint16_t x, y;
    uint8_t  layer;               // 0, 1 or 2
    int32_t  inUse;
    double   time;                // start of the current frame
    int32_t  frame;
};
static_assert(sizeof(MapEffect) == 21);
#pragma pack(pop)

extern Projectile gProjectiles[PROJECTILES];
extern MapEffect  gMapEffects[MAP_EFFECTS];
extern int32_t    gPlacementMarkers[2];   // [0] cannot place, [1] can place

// First frame of run `run` (0-based) of a sequence made of equal runs, one per direction;
// the first run when the sequence is shorter than that (damaged or short data).
int  AnimRunFrame(int first, int run);
void ProjectilesClear();          // both tables (session set-up)
int  LaunchProjectile(int sx, int sy, int sAlt, int tx, int ty, int tAlt, int weapon, int targetKind,
                      uint16_t targetOwner, int targetSlot, uint16_t ownerWord, int ownerSlot);
void ProjectileUpdate();
int  AddMapEffect(int x, int y, int firstFrame, double startTime, int layer);
void EffectAnimate();
void RemoveEffectsOfAnim(int first);
void LoadPlacementMarkers();
// The step's walks over both tables in fixed order (after all sides' units and buildings).
void ProjectilesStep();
void EffectsStep();
// Checks records read from a save or planet file before they are taken over: 0 when sound,
// else -1 with a reason.
int  ProjectilesCheck(const Projectile* p, int count, const char** why);
int  EffectsCheck(const MapEffect* e, int count, const char** why);
// The combat tables as they stand (a planet file's staged blocks put in place): 1 when the
// projectiles, effects, tower records and the units' weapon slots hold together, else 0.
int  CombatTablesCheck();
