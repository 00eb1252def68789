// A battle run headless on orders from a file: the real program, with its view, drain and
// drawing, steps a campaign battle with fixed step lengths and writes the state digest to the
// trace. The tests compare it with the same battle run on the simulation alone.
//
// VELMORA_BATTLE names the file (a host path), one setting or order a line, '#' a comment:
//   planet N | race N | sides N | setupseed N | sessionseed N | steplength SECONDS | steps N
//   computer 0|1 (the computer player runs) | duel 0|1 (instead of the campaign battle: the
//   network planet's duel map, side 0 of race 1 and side 1 of race 2, both computer, enemies)
//   order STEP TARGET OWNER CODEA CODEB [P0 .. P12]   queued before step STEP (0 = the first)
// The run ends when its steps are done, or earlier when the battle ends (a side beaten: the
// trace key battle_over, then the end screen and the results as in the program proper, for a
// script to go through and quit). Trace keys at the end: digest_<part> (the low half of each part of the digest), battle_steps,
// digest_lo and digest_hi (the two halves of WorldDigest).
#pragma once
#include <cstdint>

extern int32_t gAppBattle;      // 1 while a battle from the file runs

int  AppBattleWanted();         // 1 when VELMORA_BATTLE names a file
// After the loading: reads the file and starts the battle. 0 started; -1 when the file is
// unreadable or damaged, or the planet's map was refused (the reason goes to stderr).
int  AppBattleStart();
// The game frame while the battle runs: the orders due, one step, the drain, the drawing; at
// the end the digest goes to the trace and the program closes.
void AppBattleFrame();
// The battle ended before its steps did (a side beaten, the end screen open): the same trace,
// and the program's screens go on from there.
void AppBattleOver();
