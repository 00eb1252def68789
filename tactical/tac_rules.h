// The assault's rules: its fixed tables, the scenario reader and the soldiers' command rings.
// Nothing here draws or reads the wall clock; time comes from ClockSeconds and numbers from
// the mode's own generator, so the rules run in tests on a stepped clock without a screen.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    TAC_MAP_DIM        = 128,           // the interior uses this corner of the world's grid
    TAC_LAYERS         = 8,
    TAC_CHARACTERS     = 16,            // records 0..15
    TAC_GUNS           = 64,            // 0..31 guns, 32..63 explosions (EXPLOSION n = 32 + n)
    TAC_DOORS          = 16,
    TAC_DOOR_TILES     = 16,
    TAC_TELEPORTS      = 66,            // 1..63 pads, 65 a work record
    TAC_TELE_SLOTS     = 8,
    TAC_SOLDIERS       = 129,           // slot 0 unused
    TAC_RING           = 128,
    TAC_BULLETS        = 1025,
    TAC_LINE_MAX       = 127,
    TAC_MAP_FILE_BYTES = 296960,
    TAC_MAP_LAYER_BYTES = 262144,
    TAC_MAP_BLOCK_BYTES = 2048,
    TAC_GROUND_MAX_TILES = 256,
    TAC_MAP_SPRITES    = 4000,          // map-object sprite numbers a layer may name
    TAC_PLAYER_LINES   = 64,            // transfer entries the player's soldier lines take
    TAC_EXIT_MARK      = 128,           // character + 128: left through the exit area
};

#pragma pack(push, 1)
struct TacSequence { int16_t first; uint8_t frames; };
struct TacCharacterDef {
    char     name[21];
    uint8_t  number;            // 0 = undefined
    uint8_t  who;               // 0 the player, 1 the defenders
    int16_t  angleSee;
    uint8_t  distanceSee;
    int16_t  firstSprite;
    uint8_t  gun[2];
    uint8_t  heightGun[2];
    uint8_t  kneelGun[2];
    int16_t  energy;
    double   speed, rotate, kneel, death, mine, run;
    TacSequence seq[6];
};
struct TacGunDef {
    char     name[21];
    uint8_t  number;            // 0 = undefined
    double   speedFire;
    double   speed;             // seconds per pixel (bullet) or per frame (explosion)
    uint8_t  bullets, magazines;
    double   reload;
    uint8_t  precise, preciseKneel;
    int16_t  firstSprite;
    uint8_t  direct;
    int16_t  frames;
    uint8_t  power;
    uint8_t  colision1, colision2;
    int32_t  rangeMax, rangeMin;
    int32_t  sound;
    int32_t  rangeKill;
};
struct TacDoorRun { int16_t frames, run, tiles[TAC_DOOR_TILES]; };
struct TacDoor {
    uint8_t  number;
    uint8_t  direction;         // 0 LeftRight, 1 RightLeft, 2 Normal
    TacDoorRun left, right;
    double   speed;
    int16_t  x, y;
    uint8_t  state, frame;
    double   stepTimer, openTime;
};
struct TacTeleport {
    uint8_t  number;
    uint8_t  mode;              // 0 first target, 1 RANDOM, 2 SEQUENCE
    uint8_t  noEnemy;
    uint8_t  seqPos;
    int16_t  startX, startY;
    int16_t  whereX[TAC_TELE_SLOTS], whereY[TAC_TELE_SLOTS];   // x = 0: free slot
    uint8_t  busy;
    uint8_t  association[TAC_TELE_SLOTS];
    uint8_t  death;
};
struct TacCommand {
    uint8_t  source;            // 1 scripted, 0 a player order
    int16_t  code;              // 0 empty
    int16_t  p1, p2, p3, p4;
};
struct TacSoldier {
    uint8_t  character;         // 0 free; + 128 left through the exit
    uint8_t  side;
    uint8_t  flags;
    uint8_t  x, y;
    uint8_t  anim;
    uint8_t  defence;
    int16_t  angleSee;
    uint8_t  distanceSee;
    uint8_t  facing;            // 1..24
    double   nextAction;
    double   lastShot;
    double   idleSince;
    double   waitUntil;
    double   idleClock;
    uint8_t  idleStep;
    double   idleStart, idleInterval;
    uint8_t  step;
    int16_t  frame;
    int16_t  pathSlot, pathPos;
    int16_t  energy;
    int16_t  waitCount, retryCount, replanCount;
    uint8_t  ring;
    TacCommand cmd[TAC_RING];
    TacCommand fire;
    TacCommand turn;
    uint8_t  gunNow;
    uint8_t  shots[2];
    uint8_t  mags[2];
    uint8_t  squad;
    uint8_t  holdX, holdY;
    uint8_t  holdFacing;
};
#pragma pack(pop)
static_assert(sizeof(TacSequence) == 3);
static_assert(sizeof(TacCharacterDef) == 102);
static_assert(sizeof(TacCommand) == 11);

enum {                          // soldier flags
    TSF_SELECTED = 0x01, TSF_FLUSH = 0x02, TSF_RUNNING = 0x04, TSF_FIRED = 0x08,
    TSF_HOLD_REQ = 0x20, TSF_HOLDING = 0x40,
};
enum {                          // animation states
    TAS_STAND = 0, TAS_WALK = 1, TAS_KNEEL_DOWN = 2, TAS_KNEEL = 3, TAS_CHARGE = 4, TAS_DYING = 31,
};
enum {                          // ring codes
    TC_EMPTY = 0, TC_MOVE = 1, TC_FIRE = 2, TC_KNEEL = 4, TC_STAND = 5, TC_TURN = 6, TC_DIRECT = 7,
    TC_WAIT = 8, TC_CHARGE = 9, TC_TELE = 10, TC_DEFENSE = 11, TC_WALK = 28, TC_WALK_NOW = 29,
    TC_RUN = 30, TC_RUN_NOW = 31, TC_REPEAT = 64, TC_HOLD = 70, TC_RESUME = 71, TC_FLUSH = 127,
};

struct TacState {
    double   chargeDeadline;    // 0 = no charge ticking
    int32_t  chargeX, chargeY;  // -1000 = none
    int32_t  countdown;
    int32_t  quitX, quitY;
    int32_t  targetX, targetY;
    int32_t  detFirst, detFrames;
    double   detTimer;
    int32_t  detSound;
    int32_t  detOpened;
    int32_t  seeEnemy;
    int32_t  playerLines;
    int32_t  defenders;
    int32_t  mapWidth, mapHeight;   // used extents
    int32_t  bankBase;          // current BANK base added to FIRST FRAME values
};

extern TacCharacterDef gTacCharacters[TAC_CHARACTERS];
extern int32_t         gTacCharacterLine[TAC_CHARACTERS];   // header line, for the checks
extern TacGunDef       gTacGuns[TAC_GUNS];
extern int32_t         gTacGunLine[TAC_GUNS];
extern TacDoor         gTacDoors[TAC_DOORS];
extern TacTeleport     gTacTeleports[TAC_TELEPORTS];
extern TacSoldier      gTacSoldiers[TAC_SOLDIERS];
extern TacState        gTac;
extern int32_t         gTacViewX, gTacViewY;     // top-left visible cell
extern uint8_t         gTacBulletInUse[TAC_BULLETS];
extern uint16_t        gTacTileLayers[TAC_MAP_DIM * TAC_MAP_DIM][TAC_LAYERS];   // x * 128 + y
// The GROUND tile set (the main game's format: palette, then 32 x 32 tiles; 24 rows drawn),
// its 32 shade levels of the palette and the fog level table.
extern uint8_t         gTacGround[512 + TAC_GROUND_MAX_TILES * 1024];
extern int32_t         gTacGroundTiles;
extern uint16_t        gTacShade[32][256];
extern uint8_t         gTacFogLevel[16][32];
// The panel image of each character: offset and size in gTacPanelImages (0 size: none).
enum { TAC_PANEL_POOL = 16 * 40000 };
extern uint8_t         gTacPanelImages[TAC_PANEL_POOL];
extern uint32_t        gTacPanelOffset[TAC_CHARACTERS], gTacPanelSize[TAC_CHARACTERS];

// The map cell fields the mode keeps in bytes 4..7 of the world's cells.
enum { TCB_SIGHT = 4, TCB_PATH = 5, TCB_DOOR = 6, TCB_SEEN = 7 };
uint8_t& TacCellByte(int x, int y, int which);
uint16_t& TacCellTile(int x, int y);
uint16_t& TacCellOccupant(int x, int y);
uint8_t& TacCellPass(int x, int y);        // 2 free, 0 blocked or occupied

// The mode's own generator, 0..32767; seeded at each battle start.
void    TacRandSeed(uint32_t seed);
int32_t TacRand();

// Where the reader gets MAP, GROUND and PANEL files (ResLoad unless a test or fuzzer sets
// another); the block is freed with TacFreeFile.
typedef void* (*TacLoadFn)(const char* name, uint32_t* size);
typedef void  (*TacFreeFn)(void* block);
extern TacLoadFn gTacLoadFile;
extern TacFreeFn gTacFreeFile;

// The refusal of the last parse: file, line (1 up, 0 = the file itself) and reason.
struct TacParseError { char file[64]; int32_t line; char reason[96]; };
extern TacParseError gTacError;
const char* TacErrorText();   // "file, line N: reason"

// Clears every table a scenario fills (the start of a parse).
void TacScenarioClear();
// Parses a scenario held in memory; 0 read, 1 refused (gTacError). name names the file in the
// message. The interior map, tile set and panel images come through gTacLoadFile.
int  TacScenarioParseText(const char* name, const uint8_t* text, size_t size);
// Loads the named scenario with ResLoad and parses it; 0 read, 1 refused.
int  TacScenarioParse(const char* name);
// The interior map's checks alone (size, layer values, ground tiles); 0 good, else why.
const char* TacMapCheck(const uint8_t* data, size_t size);
// Copies a checked interior map into the tables and the world's grid.
void TacMapApply(const uint8_t* data);
void TacMapExtents();
void TacBuildShadeTable();
// Writes the closed doors into the layers; 0, or 1 refused (a run past the area or layer 7).
int  TacDoorsPlaceAll();
// Every record, cell and slot inside its table, ring entries in range (fuzzers, tests).
int  TacTablesSane();

// Soldiers and their rings.
int  TacSpawnSoldier(int32_t character, int32_t x, int32_t y, int32_t facing, int32_t defence, int32_t percent);
int  TacSoldierCommand(int32_t slot, int32_t code, int32_t source, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
void TacNextCommand(int32_t slot, TacCommand* entry);
// Why a character cannot be placed (a field that would divide by zero), or null.
const char* TacCharacterProblem(int32_t character);

// Vision hooks the soldiers call whenever a cell or facing changes.
void TacVisionAdd(int32_t slot);
void TacVisionRemove(int32_t slot);
int32_t TacDirectionTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void    TacVisionSetup(int32_t x, int32_t y, int32_t facingAngle, int32_t sightAngle, int32_t distance);
void    TacVisionCone();
extern uint8_t gTacConeMask[64][64];        // (i, j): map cell (x + j - 31, y + i - 31)
extern int32_t gTacConeEnemyX, gTacConeEnemyY, gTacConeNoiseX, gTacConeNoiseY;

#pragma pack(push, 1)
struct TacBullet {
    uint8_t  gun;               // record; 32..63 an explosion
    uint8_t  side;
    double   x, y;
    double   travelX, travelY;
    uint8_t  cellX, cellY;
    uint8_t  direction;
    uint8_t  height;
    double   lastMove;
    int16_t  counter;
    int16_t  frame;
    double   targetX, targetY;
    double   stepX, stepY;
};
#pragma pack(pop)
extern TacBullet gTacBullets[TAC_BULLETS];

extern int32_t gTacPathAsked;          // cleared before each soldier's update
extern int32_t gTacHovered;            // soldier under the pointer, 0 none
extern int32_t gTacShiftHeld;
extern int32_t gTacCtrlHeld;

// The soldiers' interpreter and its steps.
void TacSoldierUpdate(int32_t slot);
void TacOrderSelected(int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
void TacSoldierAnimate(int32_t slot);
void TacOctantOffset(int32_t facing, int32_t* dx, int32_t* dy);
void TacSetAnimState(int32_t slot, int32_t state);
void TacSoldierTurn(int32_t slot, int32_t wanted);
void TacCmdKneel(int32_t slot);
void TacCmdStand(int32_t slot);
void TacSoldierRemove(int32_t slot);
void TacSoldierRemoveExited(int32_t slot);
void TacCmdMove(int32_t slot, TacCommand* entry, double step);
void TacSoldierStep(int32_t slot, int32_t x, int32_t y, int32_t dx, int32_t dy);
void TacStepTarget(int32_t slot, int32_t* x, int32_t* y);   // -1 when not between cells
void TacSoldierFire(int32_t slot, int32_t g);
void TacBulletSpread(int32_t slot, int32_t x0, int32_t y0, int32_t tx, int32_t ty, int32_t* dx, int32_t* dy, int32_t g);
void TacMuzzlePoint(int32_t slot, int32_t* x, int32_t* y, int32_t g);

// Bullets, doors, teleports.
int  TacSpawnBullet(int32_t gun, int32_t side, int32_t x0, int32_t y0, int32_t tx, int32_t ty, int32_t height);
void TacBulletsUpdate(int32_t slot);
void TacExplosionDamage(int32_t x, int32_t y, int32_t w, int32_t power);
void TacDoorTrigger(int32_t door);
void TacDoorsUpdate();
void TacDoorSetTiles(int32_t door);
int  TacDoorClear(int32_t door);
void TacTeleportsUpdate();
void TacTeleportSoldier(int32_t pad, int32_t slot);
int  TacTeleportTo(int32_t slot, int32_t x, int32_t y);
void TacCmdTeleport(int32_t slot, TacCommand* entry);
int  TacMapSpriteLayer(int n);

// Reactions.
void TacFogRefresh(int32_t side);
void TacSideReact(int32_t side);
int  TacTargetInRange(int32_t slot, int32_t x, int32_t y);
int  TacFacingToNoise(int32_t slot, int32_t x, int32_t y);
void TacSoldierVision(int32_t slot, int32_t* ex, int32_t* ey, int32_t* nx, int32_t* ny, int32_t* kneeling);

// Services of the battle: the map area cleared and the scenario read, the view, route marks,
// the selection, sounds; the outcome.
int  TacScenarioStart(const char* name);
void TacCenterView(int32_t x, int32_t y);
void TacClearPathMarks();
void TacMarkPath(int32_t x, int32_t y, int32_t pathSlot, int32_t* ox, int32_t* oy);
void TacSelectNextSoldier();
void TacStopSounds();
void TacAmbientSound();
void TacGunSound(int32_t gun, int32_t volume, int32_t pan);
void TacSoldierSound(int32_t effect);
void TacUpdateAll();
void TacKillRemaining();
void TacHealthPercents();
void TacChargeDamage();
void TacClearSelection();
// The HUD's counts (living and selected player soldiers), recounted when a soldier changes.
extern int32_t gTacLiving, gTacSelected;
void TacPanelCounts();
// A soldier's HUD values changed: counts now, the panel redraw when the HUD is up.
void TacPanelChanged();
extern void (*gTacPanelRedrawHook)();
// One soldier's gun, health or ammunition changed: only its HUD entry is drawn again.
enum { TPU_ENTRY, TPU_HEALTH, TPU_AMMO };
void TacPanelSoldierChanged(int32_t slot, int what);
extern void (*gTacPanelSoldierHook)(int32_t slot, int what);

// Dirty cells of the 20 x 20 screen. The first map counts down: a cell above 0 is drawn and
// lowered by one, and each present clears bit 0 (a 2 given after the drawing means the next
// frame, a 4 the next two). The second map is this frame's alone, zeroed by the present.
extern uint8_t gTacDirty1[20][20], gTacDirty2[20][20];
void TacMarkCellDirty(int32_t column, int32_t row);
void TacMarkViewDirty();
// The sounds go through this hook (effect, channel, volume percent, pan); null plays nothing.
extern void (*gTacSoundHook)(int32_t effect, int32_t channel, int32_t volume, int32_t pan);
