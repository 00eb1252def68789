// The tutorial's script ("info\\TUTORIAL.TXT"): line-oriented keywords giving the steps, their
// texts, the panel limits, the reactions that end a step and the commands. Read here, below the
// front end, so the data check reads it as the game does.
#pragma once
#include <cstddef>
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
// The file's bytes through the bounded reader: the step count, -1 without memory.
int TutorialParseFile(const uint8_t* bytes, size_t size);
