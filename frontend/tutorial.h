// The tutorial: a scripted game against one computer side on "Dane\TUTORIAL.MP". The script
// ("info\TUTORIAL.TXT") gives steps, each with its text shown in the box at the bottom right,
// the reactions that must all hold before the next step, and commands (the computer side's
// attack). The game runs under the menu's screen hook.
#pragma once
#include <cstdint>

#include "engine/tutscript.h"

int TutorialLoadScript();           // 0, or -1 when the file is missing
// The conditions of the current step not yet met.
int TutorialPendingCount();
// With nothing pending the next step starts: 1; the end screen, once the next step is the
// script's last: 2; else 0.
int TutorialAdvance();
// A building selected for a select reaction is selected again, its page on the panel, while
// the local side's selection differs (until an exist or build reaction is met).
void TutorialSelectionKeep();

// The side panel's limits of a step: the building class allowed (-1 none), the panel cards
// kept, the right button's limit. Applied when the step starts, after the building and
// right-button limits are cleared.
extern int32_t gTutRightButtonLimit;
void TutorialApplyLimits(const TutorialStep& step);
void TutorialLimitsClear();

int TutorialStart();                // the main menu's tutorial entry
int TutorialFrame();                // the screen hook while the tutorial runs
int TutorialQuit();
