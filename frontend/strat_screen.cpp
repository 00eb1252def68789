// The strategic screen over the battle.
#include "frontend/strat_screen.h"
#include "frontend/frontend.h"

static int32_t sStratOpen;

int StratScreenIsOpen() { return sStratOpen; }

int StratScreenClose() {
    sStratOpen = 0;
    return 1;
}
