// Headless session runner for tests: a campaign session on a demo planet without the menus.
//
//   SessionRunnerInit();                     // once per test program: demo banks from
//                                            // VM_DEMO_DIR, definitions, game-data init
//   SessionRunConfig cfg;                    // planet 1, race 1, 3 sides, seeds 0
//   SessionRunnerStart(cfg);                 // reset, planet + map loaded, sides placed
//   SessionRunOrder o = SessionUnitOrder(0, 1, 0x80, codeA, codeB); o.params[0] = x; ...
//   SessionRunnerSteps(50, &o, 1);           // 50 steps of cfg.stepLength, orders queued
//                                            // before the step whose index they name
//   uint64_t d = WorldDigest();              // or SessionRunnerDigest()
//
// The tables (gUnits, gBuildings, gMapCells, gPlayers, gOrderQueue...) are the live ones and
// can be read or prepared between calls. Steps call GameTick directly with a fixed step
// length, so runs do not depend on the wall clock. Orders go through OrderQueueAdd, as the
// direct issuers do. Nothing is drawn; sounds go to the silent driver.
#pragma once
#include <cstdint>

#include "world/digest.h"
#include "world/orders.h"

struct SessionRunConfig {
    int      planet = 1;          // a planet of the demo definitions; Demo01.map when it names no map
    int      race = 1;            // local race, as StartCampaignBattle takes it
    int      sides = 3;           // 1..8: side 0 human, the others computer
    int      setupSeed = 0;       // stands in for the wall-clock seconds of the set-up
    int      sessionSeed = 0;     // gSessionSeed: stream 0 of the simulation
    double   stepLength = 0.1;    // game seconds per step
    bool     computerPlayers = false;   // gAiEnabled during the run
};

struct SessionRunOrder {
    int64_t  step;                // index of the step before which it is queued (0 = first)
    uint16_t target, owner, codeA, codeB;
    int32_t  params[ORDER_PARAMS];
};

// 0 when the demo data and definitions are loaded; the first call opens the banks, later
// calls load the definitions and handler rows again, undoing what earlier tests changed.
int  SessionRunnerInit();
// Starts a session; 0 on success, -1 when the planet's map was refused.
int  SessionRunnerStart(const SessionRunConfig& cfg);
// A network game started as the lobby starts it, headless: the sides of `flags` (lobby flags:
// 7 present human, 11 present computer, 0 absent) with their races, `localSide` the peer's
// own. Steps then run as in the campaign (fixed 0.1 s, no transport).
struct SessionNetConfig {
    int         localSide = 0;
    int         flags[8] = {7, 7, 0, 0, 0, 0, 0, 0};
    int         races[8] = {1, 2, 1, 2, 1, 2, 1, 2};
    int         seed = 0;
    const char* mapFile = "Wide256.map";   // in the "Maps\" folder
    bool        computerPlayers = false;   // gAiEnabled during the run (flag 8 marks a computer side)
    int         alliances[8][8] = {};      // non-zero: set after the start (1 allied, 2 enemies)
};
int  SessionRunnerStartNetwork(const SessionNetConfig& cfg);
// Eight computer sides, the races taking turns, every side the enemy of every other.
SessionNetConfig SessionNetEightComputerEnemies();
// Runs n steps; orders whose step falls in the run are queued before their step.
void SessionRunnerSteps(int64_t n, const SessionRunOrder* orders = nullptr, int count = 0);
// One step as SessionRunnerSteps takes it (no orders), with the computer player's update,
// which the game step runs first, run apart: `outside` is called just before and just after
// it, its results in *before and *after.
void SessionRunnerStepAiApart(uint64_t (*outside)(), uint64_t* before, uint64_t* after);
uint64_t SessionRunnerDigest();
int64_t  SessionRunnerStep();     // steps run since the start
// An order with every parameter unset.
// Runs steps until done() holds or `limit` steps have run; the steps run.
int64_t SessionRunnerUntil(bool (*done)(), int64_t limit);
SessionRunOrder SessionUnitOrder(int64_t step, uint16_t target, uint16_t owner, uint16_t codeA,
                                 uint16_t codeB);

// A run of the program replayed: the save "save\<saveName>.sav" of the data folder loaded as
// the main menu's load does, then each step the program's step log (VELMORA_STEPLOG) recorded
// after its own load of that save, fed with the logged length, time and orders, the log's
// digests compared at their steps. The last begin of that save in the log is the one replayed.
struct SessionReplayResult {
    int64_t  steps = 0;         // steps fed
    int      marks = 0;         // logged digests met and equal
    uint64_t digest = 0;        // the digest after the last step fed
    uint64_t logged = 0;        // the log's last digest
    char     error[256] = "";   // why the replay failed: the log, the save, or the first digest apart
};
// 0 when every logged digest was met; 1 when one differs (error names its step and parts);
// -1 when the log cannot be read or is damaged, names no load of the save, or the save is refused.
int SessionRunnerReplay(const char* saveName, const char* logPath, SessionReplayResult* out);
