#include "tests/support/assault_script.h"

#include "tests/support/prog_run.h"

void ScriptLoadAndAssault(ProgRun* run, bool shots) {
    run->Script("@state=3+5 key Escape");            // the intro film
    run->Script("@state=3+40 key G");
    run->Script("@state=3+48 key H");                // the human race
    run->Script("@state=3+60 key Escape");           // the new-game film
    run->Script("@state=2+20 key Escape");           // the in-game menu's load screen
    run->Script("@ingame_menu=1+6 key L");
    run->Script("@ingame_menu=1+12 key Return");     // the only save is the first row
    run->Script("@game_loaded=1+11 move 639 479");
    run->Script("@game_loaded=1+11 move 0 0");
    MoveTo(run, "@game_loaded=1+11", 0, 0, 100, 140);
    run->Script("@game_loaded=1+14 down 100 140 left");
    MoveTo(run, "@game_loaded=1+16", 100, 140, 190, 270);
    run->Script("@game_loaded=1+20 up 190 270 left");
    if (shots) run->Script("@selected=2+4 shot before.ppm");
    MoveTo(run, "@selected=2+4", 190, 270, 350, 250);
    run->Script("@selected=2+7 keydown 225");
    if (shots) run->Script("@selected=2+8 shot enter.ppm");   // the next present: the way in
    run->Script("@selected=2+8 down 350 250 right");
    run->Script("@selected=2+10 up 350 250 right");
    run->Script("@selected=2+11 keyup 225");
}

void ScriptChargeAndOut(ProgRun* run, bool shots) {
    // The soldiers stand in the entry room (cells 4..7, 4 and 6; 32 x 24 cells, the view at the
    // map's corner). A box round them, then a right-press past the door.
    if (shots) run->Script("@state=6+10 shot interior.ppm");
    MoveTo(run, "@state=6+10", 350, 250, 100, 70);
    run->Script("@state=6+12 down 100 70 left");
    MoveTo(run, "@state=6+14", 100, 70, 260, 170);
    run->Script("@state=6+17 up 260 170 left");
    MoveTo(run, "@state=6+19", 260, 170, 304, 372);
    run->Script("@state=6+21 down 304 372 right");
    run->Script("@state=6+23 up 304 372 right");
    // The first soldier at the cell is selected alone; the mouse below turns it south, and M
    // lays the charge there.
    MoveTo(run, "@tac_arrived=1+2", 304, 372, 304, 366);
    run->Script("@tac_arrived=1+4 down 304 366 left");
    run->Script("@tac_arrived=1+6 up 304 366 left");
    MoveTo(run, "@tac_arrived=1+8", 304, 366, 304, 440);
    if (shots) run->Script("@tac_arrived=1+12 shot target.ppm");
    run->Script("@tac_arrived=1+14 key M");
    // Then a press on the floor clears the selection, a box takes everyone in the view, and
    // two right-presses send them running to the exit area in the corner.
    MoveTo(run, "@tac_charge=1+2", 304, 440, 40, 30);
    run->Script("@tac_charge=1+4 down 40 30 left");
    run->Script("@tac_charge=1+6 up 40 30 left");
    run->Script("@tac_charge=1+8 down 40 30 left");
    MoveTo(run, "@tac_charge=1+10", 40, 30, 470, 470);
    run->Script("@tac_charge=1+14 up 470 470 left");
    MoveTo(run, "@tac_charge=1+16", 470, 470, 80, 60);
    run->Script("@tac_charge=1+20 down 80 60 right");
    run->Script("@tac_charge=1+22 up 80 60 right");
    run->Script("@tac_charge=1+24 down 80 60 right");
    run->Script("@tac_charge=1+26 up 80 60 right");
    if (shots) run->Script("@tac_charge=1+40 shot countdown.ppm");
}
