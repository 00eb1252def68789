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

int TutorialStart();                // the main menu's tutorial entry
int TutorialFrame();                // the screen hook while the tutorial runs
int TutorialQuit();
