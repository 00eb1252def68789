// Planets, star systems, stones and trees.
#include <cstdio>
#include <cstring>

#include "defs/defs_local.h"
#include "world/map.h"
#include "world/session.h"

// Slot 0 never becomes a planet through DefinePlanet, which rejects it, but DefineSystem points
// unusable planet numbers at it, so it must stay a valid element.
Planet     gPlanets[MAX_PLANETS];
StarSystem gStarSystems[MAX_STAR_SYSTEMS];
StoneDef   gStones[MAX_STONES];
TreeDef    gTrees[MAX_TREES];
int32_t    gPlanetCount;
int32_t    gStarSystemCount;
int32_t    gStoneCount;
int32_t    gTreeCount;

// Terrain bank and group per tile-set number 1..8; 0 is a name outside the table.
static const struct { int8_t bank; uint8_t group; } kTilesets[9] = {
    {-1, 1},   // 0 unknown
    {51, 2},   // 1 Jungle.tlo
    {-1, 1},   // 2 Kam256.tlo
    {52, 1},   // 3 Ksie256.tlo
    {53, 2},   // 4 Lod256.tlo
    {55, 2},   // 5 Metal256.tlo
    {54, 1},   // 6 Ruins256.tlo
    {56, 1},   // 7 Skaly256.tlo
    {50, 3},   // 8 Diuna256.tlo
};

// Gives -1 both for a number outside 1..8 and for Kam256.tlo, so callers must test the sign before
// using the result as an index.
int PlanetTilesetBank(int tileSet) { return tileSet >= 1 && tileSet <= 8 ? kTilesets[tileSet].bank : -1; }
int PlanetTilesetGroup(int tileSet) { return tileSet >= 1 && tileSet <= 8 ? kTilesets[tileSet].group : 1; }

// The tile-set lookup of the front end answers 1 (Jungle) for any unknown name; a name
// outside the table is kept apart here so that it loads no terrain bank.
static uint8_t PlanetTilesetOf(const char* name) {
    // The order must match kTilesets and the list in TilesetIdByName, which is shifted by one
    // because it has no entry for 0.
    static const char* const kNames[9] = {"", "Jungle.tlo", "Kam256.tlo", "Ksie256.tlo",
                                          "Lod256.tlo", "Metal256.tlo", "Ruins256.tlo",
                                          "Skaly256.tlo", "Diuna256.tlo"};
    // Checking the name first is what separates a real Jungle.tlo from the fallback 1 of
    // TilesetIdByName. For example, "RUINS256.TLO" matches at i = 6 and yields 6, while "foo.tlo"
    // matches nothing and yields 0.
    for (int i = 1; i <= 8; i++)
        if (strcasecmp(name, kNames[i]) == 0) return TilesetIdByName(name);
    return 0;
}

static uint8_t gPlanetMapMissing[MAX_PLANETS];

int DefsPlanetMapMissing(int32_t planet) {
    return planet >= 0 && planet < MAX_PLANETS ? gPlanetMapMissing[planet] : 0;
}

// Needs mapFolder and mapName already stored in the planet, since the map header is looked up from
// them.
static void PlanetReadTileset(Planet* p, int32_t index) {
    MapInfo info;
    memset(&info, 0, sizeof info);
    DefsCopyName(info.folder, sizeof info.folder, p->mapFolder);
    DefsCopyName(info.fileName, sizeof info.fileName, p->mapName);
    p->tileSet = 0;
    // A planet with no map name skips the load and counts as not found, yet it is neither flagged
    // as missing nor warned about.
    int found = p->mapName[0] ? MapLoadInfo(&info) : -1;
    gPlanetMapMissing[index] = p->mapName[0] && found < 0;
    if (found >= 0 && info.width > 0) {
        // The name is compared as a C string below, so it is terminated here in case it fills the
        // whole field.
        info.tileSetName[sizeof info.tileSetName - 1] = 0;
        p->tileSet = PlanetTilesetOf(info.tileSetName);
    } else if (p->mapName[0]) {
        DefsWarn("planet %d: map %s%s cannot be read; no terrain bank is loaded with it", index,
                 p->mapFolder, p->mapName);
    }
    // The group, 1 to 3, goes zero-based into the top two bits: Diuna256.tlo has group 3, so (3 -
    // 1) << 6 = 128. Tile set 0 has group 1 and gives 0.
    p->terrainBits = uint8_t((PlanetTilesetGroup(p->tileSet) - 1) << 6);
}

void DefinePlanet(int32_t nameText, const char* mapName, const char* mapFolder, int32_t node,
                  int32_t icon, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const char* infoText, const char* infoVideo, const int32_t sourceMul[4],
                  const int32_t sourceAdd[4], int32_t coordX, int32_t coordY, int32_t asteroids,
                  int32_t turnSpeed, int32_t enemy, int32_t index) {
    if (index < 1 || index >= MAX_PLANETS) return;
    Planet* p = &gPlanets[index];
    p->node = node;
    p->nameText = nameText;
    p->icon = icon;
    DefsCopyName(p->mapFolder, sizeof p->mapFolder, mapFolder);
    DefsCopyName(p->mapName, sizeof p->mapName, mapName);
    DefsCopyName(p->infoText, sizeof p->infoText, infoText);
    DefsCopyName(p->infoVideo, sizeof p->infoVideo, infoVideo);
    for (int k = 0; k < 4; k++) {
        p->sourceMul[k] = sourceMul[k];
        p->sourceAdd[k] = sourceAdd[k];
    }
    p->coordX = coordX;
    p->coordY = coordY;
    p->asteroids = asteroids;
    p->turnSpeed = turnSpeed;
    p->enemy = enemy;
    (void)x1; (void)y1; (void)x2; (void)y2;
    ResearchNodeMark(node, -1, index);
    PlanetReadTileset(p, index);
    // The network game planet takes whichever map was chosen, so its terrain bank flags follow the
    // tile set just read. Flags 50 to 56 are cleared first, or a bank from an earlier map would
    // stay set. Jungle.tlo then sets flag 51; a tile set without a bank sets flag 0.
    if (index == NETGAME_PLANET) {
        for (int b = 50; b <= 56; b++) p->bankFlags[b] = 0;
        int bank = PlanetTilesetBank(p->tileSet);
        p->bankFlags[bank > 0 ? bank : 0] = 1;
    }
}

// Unlike DefinePlanet, this accepts planet 0.
void SetPlanetBankFlag(uint8_t value, int32_t bank, int32_t planet) {
    if (planet < 0 || planet >= MAX_PLANETS || bank < 0 || bank >= 100) return;
    gPlanets[planet].bankFlags[bank] = value;
}

void DefineSystem(int32_t nameText, const int32_t planets[32], int32_t node, int32_t icon,
                  int32_t index) {
    if (index < 0 || index >= MAX_STAR_SYSTEMS) return;
    StarSystem* s = &gStarSystems[index];
    s->node = node;
    s->nameText = nameText;
    s->icon = icon;
    // All 32 entries are processed, and one outside the planet table becomes 0. Each planet keeps
    // a single back link, so if two systems list the same planet, the one defined last owns it.
    for (int k = 0; k < 32; k++) {
        int32_t p = planets[k] >= 0 && planets[k] < MAX_PLANETS ? planets[k] : 0;
        s->planets[k] = p;
        gPlanets[p].starSystem = index;
    }
    if (node > 0) ResearchNodeMark(node, -1, index);
}

void DefineNetgamePlanet(const char* mapFolder, const char* mapFileName) {
    // Static because gTextTable keeps a pointer to it after the return; each call overwrites the
    // previous name.
    static char16_t nameText[16];
    int32_t mul[4] = {15, 15, 15, 15}, add[4] = {};
    // Text number 168 is the entry repointed below. The icon is borrowed from planet 1, so that
    // planet has to be defined earlier for its icon to carry over.
    DefinePlanet(168, mapFileName, mapFolder, 0, gPlanets[1].icon, 0, 0, 0, 0, "", "", mul, add,
                 0, 0, 0, 0, 0, NETGAME_PLANET);
    // The name is cut on a copy: the lobby's file name still loads the map.
    char name[64];
    DefsCopyName(name, sizeof name, mapFileName ? mapFileName : "");
    // Cuts at the first dot, so "a.b.lnd" is shown as "a".
    char* dot = strchr(name, '.');
    if (dot) *dot = 0;
    // Twelve characters plus the dots make 15, which leaves room for the terminator in nameText. A
    // 20-letter name keeps its first 12 letters.
    if (strlen(name) > 15) strcpy(name + 12, "...");
    size_t i = 0;
    // Going through uint8_t stops sign extension where char is signed: byte 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (; name[i] && i < 15; i++) nameText[i] = char16_t(uint8_t(name[i]));
    nameText[i] = 0;
    gTextTable[168] = nameText;
    gPlanets[NETGAME_PLANET].starSystem = 0;
}

void DefineStone(int32_t index, int32_t sprite, int32_t value) {
    if (index < 1 || index >= MAX_STONES) return;
    gStones[index].value = value;
    gStones[index].sprite = sprite;
}

void DefineTree(int32_t index, int32_t sprite, int32_t value, const int32_t mask[5][5]) {
    if (index < 1 || index >= MAX_TREES) return;
    TreeDef* t = &gTrees[index];
    t->value = value;
    t->sprite = sprite;
    memset(t->mask, 0, sizeof t->mask);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++) t->mask[r][c] = uint8_t(mask[r][c]);
}

// Null and unknown names both return 1, the same as Jungle.tlo, so the result alone can't tell
// whether the name was recognised.
uint8_t TilesetIdByName(const char* name) {
    static const char* const kNames[8] = {
        "Jungle.tlo", "Kam256.tlo", "Ksie256.tlo", "Lod256.tlo",
        "Metal256.tlo", "Ruins256.tlo", "Skaly256.tlo", "Diuna256.tlo",
    };
    if (!name) return 1;
    for (int i = 0; i < 8; i++) {
        const char* a = name;
        const char* b = kNames[i];
        while (*a && *b) {
            // Folds only A to Z, so the comparison does not depend on the locale.
            char ca = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
            char cb = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
            if (ca != cb) break;
            a++, b++;
        }
        // Both strings must end together; "Jungle" alone leaves ".tlo" unread and is no match.
        if (!*a && !*b) return uint8_t(i + 1);
    }
    return 1;
}
