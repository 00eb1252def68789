// The tutorial: a scripted game against one computer side on "Dane\TUTORIAL.MP". The script
// ("info\TUTORIAL.TXT") gives steps, each with its text shown in the box at the bottom right,
// the reactions that must all hold before the next step, and commands (the computer side's
// attack). The game runs under the menu's screen hook.
#pragma once
#include <cstdint>

enum {
    TUT_STEPS = 16, TUT_TITLE = 64, TUT_TEXT = 512, TUT_WELCOME = 256,
    TUT_ENTRIES = 4, TUT_OBJECTS = 8, TUT_COLOURS = 5,
};

struct TutorialEntry {
    uint8_t kind;                    // 0 ends the list
    int32_t objects[TUT_OBJECTS];    // 0 ends the list; -1 NONE
};
struct TutorialStep {
    char16_t      title[TUT_TITLE];
    char16_t      text[TUT_TEXT];
    TutorialEntry reactions[TUT_ENTRIES];
    TutorialEntry limits[TUT_ENTRIES];
    TutorialEntry commands[TUT_ENTRIES];
};
extern TutorialStep gTutorialSteps[TUT_STEPS];
extern int32_t      gTutorialStepCount;
extern char16_t     gTutorialWelcome[TUT_WELCOME];
extern int32_t      gTutorialColours[TUT_COLOURS][3];
extern int32_t      gTutorialCuts;   // values cut at their record's size by the last parse

// Reads a script's text (after its byte-order mark). Values beyond a record's size are cut
// and counted. Returns the step count.
int TutorialParse(const char16_t* text, uint32_t length);
int TutorialLoadScript();           // 0, or -1 when the file is missing
// The conditions of the current step not yet met.
int TutorialPendingCount();

int TutorialStart();                // the main menu's tutorial entry
int TutorialFrame();                // the screen hook while the tutorial runs
int TutorialQuit();
