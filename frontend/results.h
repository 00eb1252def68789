// The results screen after a battle: six statistics per player counting up, a colour swatch
// per row outside the campaign, and one continue button whose action the battle end pop-up
// chose.
#pragma once
#include <cstdint>
#include "frontend/frontend.h"

enum { RESULTS_ROWS = 8, RESULTS_COLUMNS = 6, RESULTS_STEPS_MAX = 100, RESULTS_ROW_CHARS = 160 };

// Columns in the order the screen shows them.
enum {
    RES_BUILDINGS_MADE, RES_ENEMY_BUILDINGS, RES_BUILDINGS_LOST,
    RES_UNITS_MADE, RES_ENEMY_UNITS, RES_UNITS_LOST,
};

struct ResultsTable {
    int32_t rows;                              // rows filled
    int32_t value[RESULTS_ROWS][RESULTS_COLUMNS];
    int32_t side[RESULTS_ROWS];                // the player slot the row names
    int32_t steps;                             // the largest value, at most 100
    int32_t counter;                           // steps run
    int32_t localRow;                          // the local side's row, -1 none
};
extern ResultsTable gResults;
extern char16_t     gResultsRowText[RESULTS_ROWS][RESULTS_ROW_CHARS];

extern MenuScreen ResultsScreen;           // its background is the picture the pop-up chose
extern MenuStepFn gResultsContinue;        // the continue button's action
extern MenuStepFn gResultsSkip;            // the skip button's action

// Sums the counters of the planets shown (the current one, or every played planet of the
// current system when gResultsWholeSystem) into gResults.
void ResultsTableBuild(int gameType);
// One animation step: the rows refilled at counter / steps. 1 when the animation has ended
// (continue enabled, skip disabled).
int  ResultsTableStep();
void ResultsAnimationReset();

int ResultsOpen();              // the battle end pop-up's results button
int ResultsScreenOpen();
int ResultsSkip();
int ResultsLeave();
int ResultsContinue();          // back to the game
int ResultsNextBattle();        // the next campaign battle
int ResultsToMainMenu();
