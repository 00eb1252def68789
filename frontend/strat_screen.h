// The strategic screen: the star system's planets, the side's transits, travel between the
// planets and the pick mode that sets a launch's target.
#pragma once
#include <cstdint>

int  StratScreenIsOpen();
int  StratScreenClose();
