// The lobby's screens: the name screen and its history, the game list, the address screen,
// the new game's name and map, the setup screen with its eight places and chat, the start's
// countdown, and the error box every failure of the lobby ends in.
#pragma once
#include <cstdint>

#include "frontend/frontend.h"
#include "net/lobby.h"

enum {
    LOBBY_ROWS        = 8,        // list rows shown at once
    LOBBY_MAP_ROWS    = 256,      // rows of one maps folder
    LOBBY_JOIN_WAIT   = 8000,     // ms a join at an address may take
    LOBBY_BROWSE_ROWS = 1024,     // games a browse lists
    LOBBY_SPRITE_BANNER = 88,     // menu sprite of the waiting banner
    LOBBY_CHAT_FIELD  = 31,       // characters of the chat field
    LOBBY_CHAT_ROWS   = 6,        // chat rows shown at once
    LOBBY_START_SCAN  = 60,       // F2: the host's start key
};

struct LobbyMapRow {
    char    name[64];             // folder name, "..", or the map's file name with ".mpm"
    uint8_t folder;               // 1 a folder row
};

extern char        gLobbyMapFolder[128];            // "Maps\" and the folders entered
extern LobbyMapRow gLobbyMapRows[LOBBY_MAP_ROWS];
extern int32_t     gLobbyMapRowCount;
extern int32_t     gLobbyBrowseMode;                // -1 found by browse, 0 at a typed address
extern char        gLobbyAddress[64];
extern int32_t     gLobbyErrorText;                 // the text of the last LobbyError, 0 none

int  LobbyOpen();                 // the main menu's network entry
int  LobbyScanMaps();             // the rows of gLobbyMapFolder; their count
// The details of a map for the map choice and the setup screen, colour codes inside.
void LobbyMapDetails(const LobbyMapInfo* map, int closed, int localSame, char* out, int cap);
// Why the host cannot offer a map of its own: 1 with a text that names the map and what is
// wrong (the whole file is read as a game start would), 0 when it can.
int  LobbyMapProblem(const char* folder, const char* fileName, char* out, int cap);
// Ends the lobby with the text in a box whose button returns to the game list.
int  LobbyError(int text);
// Cuts source to width - 3 characters and "..." when longer (width at most 62).
void TextEllipsis(const char* source, char* destination, int width);
int  LocalAddresses(char* buffer, int cap);
// After a lobby list box is refilled: the shared scroll column (arrows and bar) follows it.
void ListScrollAttach(MenuItem* listItem);

// The network dialogs over the game (view/net_dialogs.h): their screens, installed at start-up.
void LobbyDialogsInstall();
int  WaitDialogFrame();
extern MenuScreen WaitCountdownScreen;
extern MenuScreen WaitBannerScreen;

// The player screen: one row for every other side, its three boxes' values.
enum { PLAYER_ROWS = 7 };
struct PlayerRow {
    int32_t side;
    int32_t alliance, vision, chat;   // 0 or 1
    int32_t visionText;               // game text in the vision column, 0 none
    int32_t visionShown, chatShown;
    int32_t image;                    // 36 for an active human player
};
extern PlayerRow gPlayerRows[PLAYER_ROWS];
extern int32_t   gPlayerRowCount;
int  PlayerInfoBuild();               // the rows from the sides, the relations and the masks
int  PlayerInfoScreen();              // the in-game menu's players item
int  PlayerInfoApply();               // OK: what changed goes out
extern MenuScreen PlayerScreen;

extern MenuScreen LobbyNameScreen;
extern MenuScreen LobbyGameListScreen;
extern MenuScreen LobbySetupScreen;
