// Session set-up and side records: resets, the eight side records, the planet load and the
// placing of the sides, alliances, and the two ways a battle starts.
#include "world/session.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/base.h"
#include "engine/fast.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/create.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/issue_building.h"
#include "world/outcome.h"
#include "world/rules.h"
#include "objects/buildings.h"
#include "objects/research.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/pathstore.h"
#include "world/setup.h"
#include "world/steplog.h"
#include "engine/sprites.h"

PlayerRecord gPlayers[8];
uint16_t gSideColours[8];
uint8_t  gAlliances[8][8];
SideSetup gSessionSides[8];
LobbyGameRecord gLobbyGame;
uint16_t gLobbyLocalSlot;
int32_t  gLobbyPlayerCount;

int32_t gGameType = GAME_CAMPAIGN;
int32_t gLocalSide;
int32_t gLocalRace = 1;
int32_t gCurrentPlanet = 1;
int32_t gCurrentSystem = 1;
int32_t gEnemySide = 1;
int32_t gPlanetState[MAX_PLANETS];
double  gPlanetLeaveTime[MAX_PLANETS];
double  gPlanetConquestTime[MAX_PLANETS];
double  gPlanetAttackTime[MAX_PLANETS];
int32_t gPlanetReserved[MAX_PLANETS];
int32_t gPlanetAttackScore;
int32_t gSessionSeed;
int32_t gTutorialStep;
int32_t gViewMarkX = -1, gViewMarkY;
int32_t gSystemFinale;
int32_t gOuterPlanetMarker, gNetPlanetMarker;
int32_t gDefeatCheck, gNetGameMarker;
int32_t gMineEntryCount = 4, gSpeedValue = 1;
int32_t gConsoleUses, gConsoleSwitch;
int32_t gAiBuildingDone;
int32_t gSessionCheats;
int32_t gPlanetLive;
char    gPlanetTileSet[32];
uint16_t* gTileColours1;
uint16_t* gTileColours2;
uint16_t* gTileColours4;
char    gSessionError[256];

// ---- Side records ----

static const uint8_t kColourTable[8][3] = {
    {0, 76, 255}, {250, 0, 0}, {124, 255, 0}, {0, 204, 255},
    {255, 241, 0}, {255, 0, 228}, {255, 128, 0}, {157, 0, 255},
};

void SetPlayerColour(int side, int colour) {
    if (side < 0 || side >= 8) return;
    int r = 255, g = 255, b = 255;
    if (colour >= 0 && colour < 8) { r = kColourTable[colour][0]; g = kColourTable[colour][1]; b = kColourTable[colour][2]; }
    gSideColours[side] = PixFromRgb(r, g, b);
}

void RecolourPlayers() {
    for (int s = 0; s < 8; s++) SetPlayerColour(s, gPlayers[s].colour);
}

void SetupPlayerSlot(int side, int flags, int race, double time, int colour, const char* name, int netId) {
    if (side < 0 || side >= 8) return;
    PlayerRecord& p = gPlayers[side];
    // The name may come from a peer: take at most 31 bytes, never trust a terminator.
    size_t len = name ? strnlen(name, 31) : 0;
    memset(p.name, 0, sizeof p.name);
    if (len > 12) { memcpy(p.name, name, 9); memcpy(p.name + 9, "...", 3); }
    else if (len) memcpy(p.name, name, len);
    p.flags = flags;
    p.race = race;
    p.colour = colour;
    p.colourSprite = colour + 17727;
    SetPlayerColour(side, colour);
    p.transitClock = time;
    p.baseLoaded = 0;
    p.netId = netId;
    for (int pl = 1; pl < MAX_PLANETS; pl++) {
        p.pendingArrival[pl] = p.presence[pl] = p.startUnit[pl] = 0;
        p.unitsOnPlanet[pl] = p.buildingsOnPlanet[pl] = p.unitsMade[pl] = p.buildingsMade[pl] = 0;
        p.unitsLost[pl] = p.buildingsLost[pl] = 0;
        p.enemyUnitsKilled[pl] = p.enemyBuildingsKilled[pl] = 0;
    }
}

void SyncTimesInit() {
    // The network's announced times start with the network reset (net/).
    for (int s = 0; s < 8; s++) gSideSpeeds[s] = 1.0;
}

void ResetResearch() {
    for (int n = 0; n < MAX_RESEARCH_NODES; n++) {
        ResearchNode& r = gResearchNodes[n];
        memset(r.prerequisites, 0, sizeof r.prerequisites);
        r.kind = 0;
        r.enabled = 0;
        r.extra = 0;
        memset(r.label, 0, sizeof r.label);
        memcpy(r.label, " wynalazek ", 11);
    }
    for (int n = 0; n < MAX_PROJECT_DEFS; n++) {
        ProjectDef& p = gProjectDefs[n];
        p.node = 0;
        p.buildingClass = 0;
        p.buildTime = 0;
        memset(p.cost, 0, sizeof p.cost);
    }
    for (int n = 0; n < MAX_UPGRADE_DEFS; n++) {
        UpgradeDef& u = gUpgradeDefs[n];
        int32_t node = u.node;
        memset(&u, 0, sizeof u);
        u.node = node;
    }
}

void ResetPlayers() {
    PanelClearProjectLists();
    PanelBuildListsClear();
    ResearchStatesClear();
    for (int s = 0; s < 8; s++) {
        memset(&gPlayers[s], 0, sizeof gPlayers[s]);
        SetupPlayerSlot(s, 0, 0, 0.0, 0, "", -1);
    }
    // The set-up writes the relations of present sides only: those of absent sides would keep
    // whatever the last game or this peer's lobby left, and peers would not agree on them.
    memset(gAlliances, 0, sizeof gAlliances);
    // Per-side definition values start again from the defined ones (entry 8).
    for (int w = 0; w < MAX_WEAPON_DEFS; w++) {
        WeaponDef& d = gWeaponDefs[w];
        for (int s = 0; s < 8; s++) {
            d.rangeMin[s] = d.rangeMin[8];
            d.rangeMax[s] = d.rangeMax[8];
            d.missing[s] = d.missing[8];
            d.power[s] = d.power[8];
            d.fireRange[s] = d.fireRange[8];
        }
    }
    for (int t = 0; t < MAX_UNIT_TYPES; t++) {
        UnitType& u = gUnitTypes[t];
        for (int s = 0; s < 8; s++) {
            u.stepSpeed[s] = u.stepSpeed[8];
            u.turnSpeed[s] = u.turnSpeed[8];
            u.armourPercent[s] = u.armourPercent[8];
        }
    }
    memset(gSightCounts, 0, sizeof gSightCounts);
}

void ResetWorld() {
    PanelBuildListsClear();
    OutboxPost(OUT_WORLD_RESET, OUTBOX_ALL_SIDES, 0, -1, -1);
    LoopEconomyReset();
    TablesClear();
    BuildingTablesClear();
    ResearchClearPlanetNodes();
    memset(gSightCounts, 0, sizeof gSightCounts);
    MapClearAll();
    OrderQueuesClear();
    PathStoreClear();
    StepLogRestart(STEPLOG_FROM_RESET, nullptr);
}

void SideWarnTimesReset(double time) {
    for (int side = 0; side < 8; side++) {
        UnitHeaderLastHit(side) = time - 60.0;
        BuildingHeaderLastHit(side) = time - 60.0;
        BuildingHeaderBaseWarn(side) = time - 20.0;
    }
}

void SessionSetLive(int live) {
    gPlanetLive = live;
    // Negative while catch-up steps run: what they post is not shown or played.
    gOutboxMute = live < 0;
}

// ---- Session reset ----

static int FirstPlanetOf(int system) {
    if (system < 0 || system >= MAX_STAR_SYSTEMS) return 0;
    int p = gStarSystems[system].planets[0];
    return p >= 0 && p < MAX_PLANETS ? p : 0;
}

void ResetGameSession(int mode) {
    // A new game shows no other side's sight: the shared vision of an earlier game would
    // otherwise open the fog of whichever side was local there.
    gVisionShareMask = 0;
    gVisionOfferMask = 0;
    for (uint8_t& l : gHumanLoser) l = 0;
    gShownSides = 0;
    // The wall clock, the placement mode and the screen shake start again with the view's
    // drain of the session start.
    gNetStepLength = 0.1;
    gStepTime = gTimeAccum = gGameTime = 0.0;
    gViewMarkX = -1;
    TransitResetAll();   // a new game or a new star system: no transit and no arrival claim
    if (mode == 0 || mode == 2) {
        gGameSpeed = 1.0;
        gConsoleUses = 0;
        gCurrentSystem = 1;
        gCurrentPlanet = FirstPlanetOf(1);
        gPlanetAttackScore = 0;
        for (int p = 0; p < MAX_PLANETS; p++) {
            gPlanetState[p] = 0;
            gPlanetLeaveTime[p] = 0.0;
            gPlanetConquestTime[p] = 0.0;
            gPlanetAttackTime[p] = -1.0;
            gPlanetReserved[p] = 0;
        }
        ResetPlayers();
        // Stream 0 is seeded from it at the end of the set-up: a new game must not take the
        // seed of whatever game (network, loaded) ran before it in this process.
        gSessionSeed = 0;
        gAiBuildingDone = 0;
        gBuildingCreatedFlag = 0;   // a computer building of the game before marks nothing here
        gConsoleSwitch = 0;
        gDepositReduction = 0.0;
        gMineEntryCount = 4;
        gSpeedValue = 1;
        gOuterPlanetMarker = gNetPlanetMarker = 0;
        gSystemFinale = 0;
    } else {
        if (gCurrentSystem + 1 < MAX_STAR_SYSTEMS) gCurrentSystem++;
        gCurrentPlanet = FirstPlanetOf(gCurrentSystem);
        for (int s = 0; s < 8; s++) gPlayers[s].baseLoaded = 0;
    }
}

// ---- Start positions ----

int StartPosCount() {
    int n = 0;
    while (n < MAP_STARTS && gStartPositions[n].state != -1) n++;
    return n;
}

void StartPositionsClamp() {
    int n = StartPosCount();
    for (int i = 0; i < n; i++) {
        // A column equal to the width is already off the map.
        StartPosition& s = gStartPositions[i];
        if (s.x < 0 || s.x >= gMapWidth) s.x = RandomGame(gMapWidth);
        if (s.y < 0 || s.y >= gMapHeight) s.y = RandomGame(gMapHeight);
    }
}

void SetPlayerStart(int side, int planet, int x, int y, int index) {
    if (side < 0 || side >= 8 || planet < 0 || planet >= MAX_PLANETS) return;
    gPlayers[side].startX[planet] = x;
    gPlayers[side].startY[planet] = y;
    gPlayers[side].startIndex[planet] = index;
}

int PickStartPosition(int side, int planet) {
    int n = StartPosCount();
    int partner = -1, free = 0;
    for (int i = 0; i < n; i++) {
        if (gStartPositions[i].state == -2) {
            int j = i ^ 1;
            if (j < n && gStartPositions[j].state != -2) partner = j;
        } else {
            free++;
        }
    }
    int choice = 0, result = 1;
    if (partner >= 0) choice = partner;
    else if (free > 0) {
        choice = RandomGame(n);   // below n: the end flag is never chosen
        for (int k = 0; k < 20 && gStartPositions[choice].state == -2; k++) choice = (choice + 1) % n;
    } else {
        result = 0;
    }
    if (n == 0) {   // no start positions at all: the map's corner
        SetPlayerStart(side, planet, 0, 0, 0);
        return 0;
    }
    gStartPositions[choice].state = -2;
    SetPlayerStart(side, planet, gStartPositions[choice].x & gCellMaskX,
                   gStartPositions[choice].y & gCellMaskY, choice);
    return result;
}

// ---- Alliances ----

static bool Present(int s) { return gPlayers[s].flags & PLAYER_PRESENT; }
static bool Computer(int s) { return gPlayers[s].flags & PLAYER_COMPUTER; }

void SetupAlliances() {
    for (int i = 0; i < 8; i++) {
        if (!Present(i)) continue;
        for (int j = 0; j < 8; j++)
            if (Present(j)) AllianceSet(i, j, i == j || (Computer(i) && Computer(j)) ? 1 : 2);
    }
}

void SetupAlliancesCampaign() {
    for (int i = 0; i < 8; i++) {
        if (!Present(i)) continue;
        for (int j = 0; j < 8; j++)
            if (Present(j)) AllianceSet(i, j, i == j || (i != gLocalSide && j != gLocalSide) ? 1 : 2);
    }
}

void ApplyLobbyAlliances() {
    for (int i = 0; i < 8; i++) {
        if (!Present(i)) continue;
        for (int j = 0; j < 8; j++)
            if (Present(j)) AllianceSet(i, j, gSessionSides[i].relations[j]);
    }
}


// ---- Texts ----

void TextCleanSymbols(char* text) {
    char* w = text;
    for (char* r = text; *r; r++) {
        if (*r == '_' || *r == '/') continue;
        *w++ = *r == '#' ? '_' : *r;
    }
    *w = 0;
}

int FilterChars(char* text, int mode, char a, char b) {
    char buf[256];
    size_t len = strnlen(text, 256);
    if (len > 255) return -1;   // longer than the work buffer: left as it is
    size_t n = 0;
    for (size_t i = 0; i < len; i++) {
        char c = text[i];
        if (mode == 1 && (c == a || c == b)) continue;
        if (mode == 2 && c == a) c = b;
        buf[n++] = c;
    }
    buf[n] = 0;
    memcpy(text, buf, n + 1);
    return int(n);
}

// ---- Planet load ----

void MapBuffersFree() {
    MemFree(gTileColours1); gTileColours1 = nullptr;
    MemFree(gTileColours2); gTileColours2 = nullptr;
    MemFree(gTileColours4); gTileColours4 = nullptr;
    TileSetFree();
}

int LoadPlanetMap(int planet) {
    MapBuffersFree();
    if (!TileSetLoad(gPlanetTileSet)) return 0;
    int count = gTileCount > 0 ? gTileCount : 0;
    gTileColours1 = static_cast<uint16_t*>(MemAllocZeroed(size_t(count) + 1, 2));
    gTileColours2 = static_cast<uint16_t*>(MemAllocZeroed(size_t(count) + 1, 8));
    gTileColours4 = static_cast<uint16_t*>(MemAllocZeroed(size_t(count) + 1, 32));
    if (!gTileColours1 || !gTileColours2 || !gTileColours4)
        AppFatal("out of memory for the tile colours of %s", gPlanetTileSet);
    OutboxPost(OUT_PLANET_LOADED, OUTBOX_ALL_SIDES, planet, -1, -1);
    PixPaletteTo555();   // the tile set is stored in 565
    return 1;
}

// The tile set the map names must hold every tile the map uses.
static int TileSetTileCount(const char* name) {
    uint32_t size = ResSize(name);
    if (size < TILESET_PALETTE_BYTES + TILESET_TILE_BYTES) return 0;
    return int((size - TILESET_PALETTE_BYTES) / TILESET_TILE_BYTES);
}

int LoadPlanet(int planet) {
    gSessionError[0] = 0;
    if (planet < 0 || planet >= MAX_PLANETS) {
        snprintf(gSessionError, sizeof gSessionError, "planet %d does not exist", planet);
        return -1;
    }
    const Planet& p = gPlanets[planet];
    char tileSet[32] = {0};
    int maxTile = 0;
    int found = MapCheckFile(p.mapFolder, p.mapName, tileSet, &maxTile);
    if (found < 0) {
        if (strstr(MapLastError(), p.mapName)) snprintf(gSessionError, sizeof gSessionError, "%s", MapLastError());
        else snprintf(gSessionError, sizeof gSessionError, "map %.60s%.60s refused: %.120s", p.mapFolder, p.mapName, MapLastError());
        fprintf(stderr, "velmora: %s\n", gSessionError);
        return -1;
    }
    if (found > 0) {
        int tiles = TileSetTileCount(tileSet);
        if (tiles > 0 && maxTile >= tiles) {
            snprintf(gSessionError, sizeof gSessionError,
                     "map %s refused: it uses tile %d but tile set %s holds %d tiles", p.mapName,
                     maxTile, tileSet, tiles);
            fprintf(stderr, "velmora: %s\n", gSessionError);
            return -1;
        }
    }
    ResetWorld();
    int loaded = 0;
    RegionGraphFree();          // the region graph of the old grid is of no use any more
    if (found > 0) loaded = MapLoad(p.mapFolder, p.mapName, gPlanetTileSet, planet) > 0;
    if (!loaded) {
        snprintf(gSessionError, sizeof gSessionError, "%s", MapLastError());
        fprintf(stderr, "velmora: %s\n", gSessionError);
    }
    int tiles = loaded ? LoadPlanetMap(planet) : 0;
    if (loaded && !tiles)
        snprintf(gSessionError, sizeof gSessionError, "map %.60s refused: its tile set %.31s is missing or damaged",
                 p.mapName, gPlanetTileSet);
    LoadPlanetBanks(p.bankFlags);
    return loaded && tiles ? 1 : 0;
}

// ---- Placing the sides ----

void PlaceSides(int planet) {
    if (planet < 0 || planet >= MAX_PLANETS) return;
    AiInitMap();
    if (planet >= 7 && planet <= 30 && gOuterPlanetMarker == 0) gOuterPlanetMarker = -1;
    StartPositionsClamp();
    bool firstOfSystem = planet == FirstPlanetOf(gCurrentSystem);
    for (int side = 0; side < 8; side++) {
        PlayerRecord& pr = gPlayers[side];
        if (!(pr.flags & PLAYER_PRESENT)) continue;
        int made = 0;
        if (pr.flags & PLAYER_HUMAN) {
            PickStartPosition(side, planet);
            if (!(gGameType == GAME_CAMPAIGN && !firstOfSystem)) {
                int type = FindStartUnitType(pr.race);
                if (type > 0) {
                    made = SpawnAirUnit(pr.startX[planet], pr.startY[planet], type, side, CREATE_LIMIT_SETUP);
                    if (made > 0) OutboxPost(OUT_START_UNIT, uint8_t(side), made, -1, -1);
                }
            }
            AiInitObserver(side, pr.race == 2);
        } else if (!(gGameType == GAME_CAMPAIGN && side >= 2 && gPlanets[planet].enemy < side)) {
            PickStartPosition(side, planet);
            AiInitPlayer(side, pr.race == 2, pr.startX[planet], pr.startY[planet]);
        }
        // Only a side that got a start unit has one to look after.
        if (made > 0) pr.startUnit[planet] = made;
    }
    // The view turns to the local side's start and redraws.
    OutboxPost(OUT_SIDES_PLACED, OUTBOX_ALL_SIDES, planet, -1, -1);
    if (planet == NETGAME_PLANET && gNetPlanetMarker == 0) gNetPlanetMarker = -1;
}

// ---- Starting a battle ----

static void NameFromText(char* out, size_t cap, int text) {
    WideToAnsi(out, cap, GameText(text));
}

int StartCampaignBattle(int race, int mode) {
    // Set-up draws only; stream 0 is seeded again from the session seed at the end.
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    return SessionStartCampaign(race, mode, tmv.tm_sec);
}

int SessionStartCampaign(int race, int mode, int setupSeed) {
    RandomSeed(setupSeed);
    RandomSeedOther(setupSeed);
    ResetGameSession(mode);
    gLocalRace = race;
    gGameType = GAME_CAMPAIGN;
    if (LoadPlanet(gCurrentPlanet) <= 0) {
        // A battle starts only on a map that loaded; nothing of this one stays.
        if (!gSessionError[0]) snprintf(gSessionError, sizeof gSessionError, "the map of planet %d cannot be loaded", gCurrentPlanet);
        ResetGameSession(mode);
        return -1;
    }
    gLocalSide = 0;
    gEnemySide = 1;
    int localRace = race <= 1 ? 1 : 2;
    int computerRace = localRace == 1 ? 2 : 1;
    VisionShareAdd(0);
    char name[32];
    NameFromText(name, sizeof name, 169);
    SetupPlayerSlot(0, PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN, localRace, gGameTime, 0, name, -1);
    NameFromText(name, sizeof name, 170);
    for (int s = 1; s <= 2; s++)
        SetupPlayerSlot(s, PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER, computerRace, gGameTime, 1, name, -1);
    SetupAlliancesCampaign();
    SessionSetLive(0);
    SideWarnTimesReset(0.0);
    for (int s = 0; s < 8; s++)
        if ((gPlayers[s].flags & (PLAYER_PRESENT | PLAYER_HUMAN)) == (PLAYER_PRESENT | PLAYER_HUMAN))
            ResearchUpdateAvailable(s);
    // The view clears its message log and cues, the clock starts again.
    OutboxPost(OUT_SESSION_START, OUTBOX_ALL_SIDES, 0, -1, -1, gGameType, mode);
    SessionSetLive(1);
    PlaceSides(gCurrentPlanet);
    if (gCurrentPlanet > 0 && gCurrentPlanet < MAX_PLANETS) EnemySideRetire();
    OutboxPost(OUT_BATTLE_READY, OUTBOX_ALL_SIDES, gCurrentPlanet, -1, -1);
    RandomSeed(gSessionSeed);
    gNetGameMarker = 0;
    gDefeatCheck = 0;
    return 0;
}

int StartNetworkGame(const LobbyGameRecord* lobby) {
    ResetGameSession(2);
    DefineNetgamePlanet(lobby->map.folder, lobby->map.fileName);
    gLocalSide = gLobbyLocalSlot < 8 ? gLobbyLocalSlot : 0;
    gLocalRace = gSessionSides[gLocalSide].race;
    gGameType = gLobbyPlayerCount > 1 ? GAME_NET : GAME_NET_SOLO;
    gStarSystems[0].planets[0] = NETGAME_PLANET;
    gPlanets[NETGAME_PLANET].starSystem = 0;
    gCurrentPlanet = NETGAME_PLANET;
    gCurrentSystem = 0;
    gSessionSeed = lobby->seed;
    gNetGameMarker = 1;
    gDefeatCheck = 0;
    RandomSeed(gSessionSeed);
    VisionShareAdd(gLocalSide);
    if (LoadPlanet(NETGAME_PLANET) <= 0) {
        if (!gSessionError[0]) snprintf(gSessionError, sizeof gSessionError, "the map of the network game cannot be loaded");
        ResetGameSession(2);
        return -1;
    }
    for (int s = 0; s < 8; s++) {
        const SideSetup& ss = gSessionSides[s];
        if (ss.flags) SetupPlayerSlot(s, ss.flags, ss.race, gGameTime, ss.colour, ss.name, ss.netId);
    }
    SetupAlliances();
    SessionSetLive(0);
    SideWarnTimesReset(0.0);
    // Every present human side, not only the local one: peers must agree.
    for (int s = 0; s < 8; s++)
        if ((gPlayers[s].flags & (PLAYER_PRESENT | PLAYER_HUMAN)) == (PLAYER_PRESENT | PLAYER_HUMAN))
            ResearchUpdateAvailable(s);
    if (gTutorialStep == 0) GrantAllResearchDone();
    OutboxPost(OUT_SESSION_START, OUTBOX_ALL_SIDES, 0, -1, -1, gGameType, 2);
    SessionSetLive(1);
    PlaceSides(NETGAME_PLANET);
    GameSpeedUpdate();
    // The transport's first sync is the network code's (NetGameStart).
    return 0;
}
