// The script of a player's assault on a foreign fortress through the real program, shared by
// the runs that load a save with two marine squads beside it and the view on them.
#pragma once

class ProgRun;

// Past the films into a new game, the only save loaded from the in-game menu, then a box round
// both squads and a Shift right-press on the fortress (the quick second press) that takes them
// inside. With `shots`, screenshots before.ppm (the selection) and enter.ppm (the way in).
void ScriptLoadAndAssault(ProgRun* run, bool shots);

// Inside: a box round the soldiers in the entry room, a right-press past the door, the first
// soldier there alone lays the charge (M), then a press on the floor clears the selection, a box
// takes everyone and two right-presses send them to the exit area in the corner. With `shots`,
// screenshots interior.ppm, target.ppm and countdown.ppm.
void ScriptChargeAndOut(ProgRun* run, bool shots);
