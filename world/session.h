// Session set-up and side records: the eight PlayerRecords, the session globals, the world
// and session resets, and the two ways a battle starts (campaign, network game).
#pragma once
#include <cstdint>
#include "defs/planets.h"

enum {
    PLAYER_PRESENT  = 1,
    PLAYER_ACTIVE   = 2,
    PLAYER_HUMAN    = 4,
    PLAYER_COMPUTER = 8,
    GAME_CAMPAIGN = 1,
    GAME_NET_SOLO = 2,
    GAME_NET      = 3,
};

#pragma pack(push, 1)
struct PlayerRecord {
    int32_t flags;                  // bit 0 present, 1 active, 2 human, 3 computer
    int32_t race;                   // 1 human, 2 alien
    int32_t colour;
    int32_t colourSprite;           // colour + 17727
    int32_t startX[MAX_PLANETS];
    int32_t startY[MAX_PLANETS];
    int32_t startIndex[MAX_PLANETS];
    int32_t baseLoaded;
    int32_t pendingArrival[MAX_PLANETS];
    int32_t presence[MAX_PLANETS];
    int32_t startUnit[MAX_PLANETS];
    int32_t unitsOnPlanet[MAX_PLANETS];
    int32_t buildingsOnPlanet[MAX_PLANETS];
    int32_t unitsMade[MAX_PLANETS];
    int32_t buildingsMade[MAX_PLANETS];
    int32_t unitsLost[MAX_PLANETS];
    int32_t buildingsLost[MAX_PLANETS];
    int32_t enemyUnitsKilled[MAX_PLANETS];
    int32_t enemyBuildingsKilled[MAX_PLANETS];
    char    name[32];               // ANSI, at most 12 characters shown
    double  transitClock;
    int32_t netId;                  // -1 outside a network game
};
static_assert(sizeof(PlayerRecord) == 1856);
#pragma pack(pop)

extern PlayerRecord gPlayers[8];
extern uint16_t gSideColours[8];
extern uint8_t  gAlliances[8][8];   // 1 allied, 2 enemies (written through AllianceSet, world/rules.h)

// Session globals.
extern int32_t gGameType;           // 1 campaign, 2 network solo, 3 network
extern int32_t gLocalSide;
extern int32_t gLocalRace;
extern int32_t gCurrentPlanet;
extern int32_t gCurrentSystem;
extern int32_t gEnemySide;
extern int32_t gPlanetState[MAX_PLANETS];
extern double  gPlanetLeaveTime[MAX_PLANETS];
extern double  gPlanetConquestTime[MAX_PLANETS];
extern double  gPlanetAttackTime[MAX_PLANETS];
extern int32_t gPlanetReserved[MAX_PLANETS];
extern int32_t gPlanetAttackScore;
extern int32_t gSessionSeed;        // 0..255
extern int32_t gTutorialStep;
extern int32_t gViewMarkX, gViewMarkY;
extern int32_t gSystemFinale;
extern int32_t gOuterPlanetMarker, gNetPlanetMarker;
extern int32_t gDefeatCheck, gNetGameMarker;
extern int32_t gMineEntryCount, gSpeedValue;
extern int32_t gConsoleUses, gConsoleSwitch;
extern int32_t gAiBuildingDone;
extern int32_t gSessionCheats;      // network peers may use the console codes (0 unless the host allows)
// Planet is live (announcements, transits); negative while catch-up steps run, which mutes
// the outbox. The view keeps option slot 10 equal to it.
extern int32_t gPlanetLive;
extern char    gPlanetTileSet[32];  // tile-set name of the loaded map
// Average colours per tile of the loaded tile set at 1x1, 2x2 and 4x4 blocks (minimap).
extern uint16_t* gTileColours1;
extern uint16_t* gTileColours2;
extern uint16_t* gTileColours4;
extern char    gSessionError[256];  // why the last LoadPlanet refused its map


// The set-up a network game starts from, written by the lobby.
// Side set-up written by the lobby, 8 of them inside the session block.
#pragma pack(push, 1)
struct SideSetup {
    uint8_t  race;                    // 1 human, 2 alien
    uint8_t  colour;                  // 0..7
    int32_t  swatch;                  // colour swatch sprite
    uint8_t  flags;                   // 0 unused, else the side's player flags (bit 4 human)
    uint8_t  reserved;
    uint8_t  relations[8];            // 1 ally, 2 enemy
    char     name[32];
    int32_t  netId;                   // -1 for a computer
};
#pragma pack(pop)
static_assert(sizeof(SideSetup) == 52);

struct LobbyMapChoice {
    char folder[128];                 // the map's folder in the banks
    char fileName[128];               // at most 127 characters
};
struct LobbyGameRecord {
    LobbyMapChoice map;
    uint8_t        seed;
};
extern LobbyGameRecord gLobbyGame;
extern uint16_t        gLobbyLocalSlot;
extern int32_t         gLobbyPlayerCount;

// The lobby's per-side set-up of the session (flags 0 = slot unused).
extern SideSetup gSessionSides[8];

void ResetGameSession(int mode);
int  StartCampaignBattle(int race, int mode);   // 0 started; -1 the map did not load (gSessionError)
// The campaign start with the set-up seed given instead of the wall-clock seconds.
int  SessionStartCampaign(int race, int mode, int setupSeed);
// Reads gSessionSides, gLobbyLocalSlot and gLobbyPlayerCount besides the record.
int  StartNetworkGame(const LobbyGameRecord* lobby);
void SetupPlayerSlot(int side, int flags, int race, double time, int colour, const char* name, int netId);
void SetPlayerColour(int side, int colour);
void RecolourPlayers();
int  StartPosCount();
void StartPositionsClamp();
int  PickStartPosition(int side, int planet);
void SetPlayerStart(int side, int planet, int x, int y, int index);
// 1 loaded; 0 map or tile set missing; -1 the map was refused (the world is left reset).
int  LoadPlanet(int planet);
int  LoadPlanetMap(int planet);
void MapBuffersFree();
void PlaceSides(int planet);
void SetupAlliances();
void SetupAlliancesCampaign();
void ApplyLobbyAlliances();
void GrantAllResearch();
void GrantAllResearchDone();
void TextCleanSymbols(char* text);
int  FilterChars(char* text, int mode, char a, char b);   // -1 when longer than 255
void SyncTimesInit();
void ResetResearch();
void SessionSetLive(int live);
// The sides' times of the last hit and the last base warning, "long ago" at time.
void SideWarnTimesReset(double time);
void ResetPlayers();
void ResetWorld();
