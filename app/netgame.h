// A network game run headless from a file, for the end-to-end tests: the session opened or
// joined without the lobby screens, the sides taken from the session's player list, then the
// program's own game frame in lockstep. Each consistency check writes the state digest to the
// trace (net/); after the checks asked for the peer leaves the game and the program closes.
//
// VELMORA_NETGAME names the file (a host path), one setting a line, '#' a comment:
//   host N | join ADDRESS          create the game for N players, or join it at "host[:port]"
//   players N                      (joining) the players to wait for before the start
//   name NAME | seed N | speed N   the local name, the session seed, the game speed (1..16)
//   map FILE                       a map of the "Maps\" folder (default Duel.map)
//   moves SECONDS                  the start unit is sent somewhere every SECONDS game seconds
//   checks N                       leave and close after N consistency checks
//   until SECONDS                  leave and close at that game time instead
//   lobby 1                        no session of its own: the menus run, a script takes them
//                                  through the lobby's screens, and once that game runs the
//                                  orders and the end above apply (host, join, players, name,
//                                  seed, speed and map are the lobby's then)
// Trace keys: netgame_start (the local side), netcheck / netcheck_lo / netcheck_hi (in net/),
// netgame_end (checks done), netgame_closed (the session ended first; a peer left alone ends), netnotice (in net/),
// netgame_moves (orders given), netgame_ms (game time at the end), netgame_mismatches,
// netgame_bad, net_wait_banner / net_countdown (the dialogs), net_payload_* / net_wire_* (bytes) and net_datagrams_*
// (the transport's counters, as the session closes).
#pragma once
#include <cstdint>

extern int32_t gAppNet;         // 1 while a network game from the file runs

int  AppNetWanted();            // 1 when VELMORA_NETGAME names a file
// After the loading: the session, the start, the wait to the common start instant. 0, or -1
// (the reason on stderr).
int  AppNetStart();
// The frame while it runs: the orders of the file, the state's own frame, the end of the run.
void AppNetFrame(void (*frame)());
