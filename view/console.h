// The game's console: a line typed in the chat line's console mode runs one of 45 command
// words. Cheat and debug commands go out through the player-level issuers; in a network game
// they are refused here, as the datagram reader refuses their orders.
#pragma once
#include <cstdint>

enum {
    CONSOLE_WORDS       = 48,     // entries 0, 46 and 47 hold the placeholder
    CONSOLE_LINE_MAX    = 40,
    CONSOLE_USAGE_LIMIT = 200,    // above it the commands past 22 are ignored
    CONSOLE_SCRAMBLE    = 0x5A,   // the byte the stored words are combined with
};

extern const char* ConsoleCommandTable[CONSOLE_WORDS];
extern int32_t gConsoleUsage;     // cheat commands add to it; reset with every new game
extern int32_t gConsoleUnitType;
extern int32_t gConsoleBuildingType;
extern int32_t gConsoleTextIndex; // first game text the listing shows, 0..806
extern int32_t gDebugFlag;
extern int32_t gChatSeeAll;       // chat lines meant for others are shown too

void BuildConsoleCommandTable();
// The command index a line names (1..47, 0 none), whatever its letter case.
int  ConsoleCommandIndex(const char* line);
// Runs one line. The index run, 0 when nothing ran (unknown, over the usage limit, refused).
int  ExecuteConsoleCommand(const char* line);
void ConsoleReset();              // a new game: the usage counter and the see-all switch
