// The save both assault runs load: side 1's fortress three cells east of side 0's start, two
// marine squads of side 0 west of it, the view on them. Each run builds its own battle around
// these pieces (with or without the computer player) and writes it with FortressSaveWrite.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/session_runner.h"

struct FortressLayout {
    int sx, sy;           // side 0's start cell on the battle's planet
    int marines;          // the squads' unit type
    int fortress;         // side 1's fortress type
};

// Side 0's start on `planet` and the two types; 0 when a type is missing from the data.
int FortressLayoutFind(int planet, FortressLayout* f);

// Order 242 at `step`: side 1's fortress set down three cells east of side 0's start.
SessionRunOrder FortressOrder(const FortressLayout& f, int64_t step);

// Order 235 at `step`, twice: side 0's two marine squads west of the start, two cells apart.
void FortressSquadOrders(const FortressLayout& f, int64_t step, std::vector<SessionRunOrder>* orders);

// Side 1's fortress, powered (no plant of its own stands nearby); its slot, 0 when none stands.
int FortressPowered(const FortressLayout& f);

// Side 0's marine squads on the map.
int FortressSquads(const FortressLayout& f);

// The view on the squads, the tables saved as save/<name>.sav in `dir` (the runner's data
// folder) and read back into `bytes`; 0 when the save failed or came out short.
int FortressSaveWrite(const FortressLayout& f, const std::string& dir, const char* name, std::string* bytes);
