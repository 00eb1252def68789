// The save game: version tag, the definitions, the side, transit and session tables, the
// interface lists, then copies of the star system's planet state files. A load is read whole,
// every table is checked, and only then does anything of the running game change.
#include "world/save.h"
#include "world/outbox.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/handlers.h"
#include "defs/planets.h"
#include "defs/research.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/fast.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "objects/panel_lists.h"
#include "objects/projectiles.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "engine/files.h"
#include "world/block.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"
#include "world/setup.h"
#include "world/steplog.h"


SaveBlockHook gSaveHooks[SAVE_HOOKS];
char gSaveError[256];

// A hook number outside the table is ignored. Installing a second time replaces the whole earlier
// hook, its size included.
void SaveHookInstall(int hook, const SaveBlockHook& h) {
    if (hook >= 0 && hook < SAVE_HOOKS) gSaveHooks[hook] = h;
}

// ---- Names ----

int SaveNameCheck(const char* name, const char** why) {
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "COM", "LPT", "CLOCK$"};
    const char* dummy;
    // Callers that want no reason pass null; the dummy lets every test below write through why.
    if (!why) why = &dummy;
    if (!name || !name[0]) { *why = "the name is empty"; return 0; }
    size_t n = strlen(name);
    if (n > SAVE_NAME_MAX) { *why = "the name is longer than 31 characters"; return 0; }
    // The name is placed into a path under the save folder, so dots in front and double dots are
    // refused before they can act as folder steps.
    if (name[0] == '.') { *why = "the name starts with a dot"; return 0; }
    if (strstr(name, "..")) { *why = "the name holds \"..\""; return 0; }
    for (size_t i = 0; i < n; i++) {
        // Read as unsigned, bytes from 128 up stay above 32, so accented letters are not taken for
        // control characters.
        unsigned char c = uint8_t(name[i]);
        if (c < 32 || c == 127) { *why = "the name holds a control character"; return 0; }
        if (c == '/' || c == '\\' || c == ':') { *why = "the name holds a separator or a drive"; return 0; }
    }
    // A device name, alone or with an extension, names no file.
    for (const char* d : kDevices) {
        size_t k = strlen(d);
        // The comparison ignores case and covers just the length of the device name; what follows
        // it decides below. CONSOLE matches CON but goes on with S, so it is accepted.
        if (strncasecmp(name, d, k) != 0) continue;
        const char* rest = name + k;
        // COM and LPT are devices only with a digit behind them: COM1 and COM1.old are refused,
        // while COM and COMET pass.
        if ((k == 3 && (d[0] == 'C' && d[1] == 'O' && d[2] == 'M')) || (k == 3 && d[0] == 'L' && d[1] == 'P')) {
            if (isdigit(uint8_t(*rest))) rest++;
            else continue;
        }
        if (*rest == 0 || *rest == '.') { *why = "the name is a device name"; return 0; }
    }
    return 1;
}

// ---- Files ----

int SaveFileWrite(const char* name, const void* data, size_t size) {
    // Any failure code is folded to 1, so callers can test for non-zero.
    return GameFileWrite(name, data, size) == 0 ? 0 : 1;
}

// Reads a whole file into a buffer that the caller must release with MemFree. On any failure the
// result is 1, with the pointer null and the size 0, so there is nothing to release.
int SaveFileRead(const char* name, uint8_t** data, size_t* size) {
    enum : int64_t { SAVE_FILE_MAX = int64_t(256) << 20 };
    *data = nullptr;
    *size = 0;
    FILE* f = GameFileOpen(name, "rb");
    if (!f) return 1;
    int64_t n = GameFileSize(f);
    // The bound of 256 MB is tested before the allocation, so a wrong size cannot ask for huge
    // memory.
    if (n < 0 || n > SAVE_FILE_MAX) { fclose(f); return 1; }
    // The extra byte keeps the request above zero for an empty file and leaves a zero behind the
    // data.
    uint8_t* buf = static_cast<uint8_t*>(MemAllocZeroed(size_t(n) + 1, 1));
    int bad = !buf || fread(buf, 1, size_t(n), f) != size_t(n);
    fclose(f);
    if (bad) { MemFree(buf); return 1; }
    *data = buf;
    *size = size_t(n);
    return 0;
}

// ---- Session block ----

static void PutBytes(uint8_t* out, size_t at, const void* v, size_t n) { memcpy(out + at, v, n); }
// Values are copied bytewise because many fields of the session block sit at offsets that are not
// aligned, such as the double at 18 and the int32 at 29.
template <class T> static void Put(uint8_t* out, size_t at, T v) { memcpy(out + at, &v, sizeof v); }
template <class T> static T Get(const uint8_t* in, size_t at) { T v; memcpy(&v, in + at, sizeof v); return v; }

enum { RANDOM_SAVED = 0x10000 };   // marks the simulation's random stream in the reserved word

// Writes the session globals at the fixed offsets of the save format. SessionBlockCommit reads the
// same offsets and SessionBlockCheck tests some of them, so a field moved here must move in all
// three.
void SessionBlockPack(uint8_t out[SESSION_BLOCK_SIZE]) {
    // The gaps between fields are saved too; clearing first makes them zero instead of leftovers
    // from the last use of the buffer.
    memset(out, 0, SESSION_BLOCK_SIZE);
    Put<int32_t>(out, 0, gGameType);
    Put<int32_t>(out, 4, gConsoleSwitch);
    Put<int32_t>(out, 8, gTutorialStep);
    Put<int32_t>(out, 12, gAiBuildingDone);
    Put<uint16_t>(out, 16, uint16_t(gLocalSide));
    Put<double>(out, 18, gDepositReduction);
    Put<uint16_t>(out, 26, uint16_t(gEnemySide));
    Put<int32_t>(out, 29, gLocalRace);
    Put<int32_t>(out, 34, gCurrentPlanet);
    PutBytes(out, 39, gPlanetState, sizeof gPlanetState);
    PutBytes(out, 171, gPlanetLeaveTime, sizeof gPlanetLeaveTime);
    Put<uint8_t>(out, 427, uint8_t(gSpeedValue));
    Put<int32_t>(out, 428, gNetPlanetMarker);
    PutBytes(out, 432, gPlanetConquestTime, sizeof gPlanetConquestTime);
    Put<int32_t>(out, 688, gConsoleUses);
    PutBytes(out, 692, gPlanetAttackTime, sizeof gPlanetAttackTime);
    Put<int32_t>(out, 948, gOuterPlanetMarker);
    PutBytes(out, 952, gPlanetReserved, sizeof gPlanetReserved);
    Put<uint8_t>(out, 1080, uint8_t(gMineEntryCount));
    Put<int32_t>(out, 1081, gPlanetAttackScore);
    Put<int32_t>(out, 1085, gCurrentSystem);
    // The reserved word carries the simulation's random stream, so a loaded game goes on as
    // the saved one would have.
    Put<int32_t>(out, 1089, int32_t(RANDOM_SAVED | gRandomSeeds[0]));
    Put<double>(out, 1149, gTimeAccum);
    Put<double>(out, 1157, gNetStepLength);
    Put<double>(out, 1165, gStepTime);
    Put<double>(out, 1173, gGameSpeed);
    Put<int32_t>(out, 1181, gViewMarkX);
    Put<int32_t>(out, 1185, gViewMarkY);
    // Eight sides of 52 bytes each. SessionBlockCheck finds the relation bytes by that stride, so
    // a change in the record must stop the build.
    static_assert(sizeof gSessionSides == 416);
    PutBytes(out, 1189, gSessionSides, sizeof gSessionSides);
    Put<uint8_t>(out, 1606, uint8_t(gSessionSeed));
    Put<uint8_t>(out, 1608, gVisionShareMask);
    Put<int32_t>(out, 1611, gNetGameMarker);
    Put<int32_t>(out, 1619, gSystemFinale);
    // The hook packs last, so it can fill bytes of its own in the finished block.
    if (gSaveHooks[SAVE_HOOK_SESSION].pack) gSaveHooks[SAVE_HOOK_SESSION].pack(out);
}

// Tests the raw block without touching any global: 0 good, 1 bad with why set. It has to run
// before SessionBlockCommit, which takes the values as they are.
static int SessionBlockCheck(const uint8_t* in, const char** why) {
    int32_t type = Get<int32_t>(in, 0);
    if (type < GAME_CAMPAIGN || type > GAME_NET) { *why = "game type out of range"; return 1; }
    if (Get<uint16_t>(in, 16) >= 8 || Get<uint16_t>(in, 26) >= 8) { *why = "side out of range"; return 1; }
    int32_t planet = Get<int32_t>(in, 34), system = Get<int32_t>(in, 1085);
    if (planet < 0 || planet >= MAX_PLANETS) { *why = "current planet out of range"; return 1; }
    if (system < 0 || system >= MAX_STAR_SYSTEMS) { *why = "star system out of range"; return 1; }
    // Offsets of the per-planet time tables: leave, conquest and attack time, MAX_PLANETS doubles
    // each.
    const size_t times[] = {171, 432, 692};
    for (size_t base : times)
        for (int p = 0; p < MAX_PLANETS; p++)
            if (!std::isfinite(Get<double>(in, base + 8 * size_t(p)))) { *why = "planet time not finite"; return 1; }
    const size_t clocks[] = {18, 1149, 1157, 1165, 1173};
    for (size_t at : clocks)
        if (!std::isfinite(Get<double>(in, at))) { *why = "session time not finite"; return 1; }
    // Written as not greater than zero, so zero and negative values both fail.
    if (!(Get<double>(in, 1157) > 0) || !(Get<double>(in, 1173) > 0)) { *why = "step length or speed not positive"; return 1; }
    // Relations are the eight bytes at offset 8 of each 52-byte side record; side 3 towards side 5
    // is at 1189 + 156 + 8 + 5 = 1358.
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++)
            if (in[1189 + 52 * i + 8 + j] > 2) { *why = "side relation out of range"; return 1; }
    if (gSaveHooks[SAVE_HOOK_SESSION].check && gSaveHooks[SAVE_HOOK_SESSION].check(in, why)) return 1;
    return 0;
}

// Puts a checked block into the globals, with no way to fail or go back. LoadGame calls it once
// all its refusals lie behind it.
static void SessionBlockCommit(const uint8_t* in) {
    gGameType = Get<int32_t>(in, 0);
    gConsoleSwitch = Get<int32_t>(in, 4);
    gTutorialStep = Get<int32_t>(in, 8);
    gAiBuildingDone = Get<int32_t>(in, 12);
    gLocalSide = Get<uint16_t>(in, 16);
    gDepositReduction = Get<double>(in, 18);
    gEnemySide = Get<uint16_t>(in, 26);
    gLocalRace = Get<int32_t>(in, 29);
    gCurrentPlanet = Get<int32_t>(in, 34);
    memcpy(gPlanetState, in + 39, sizeof gPlanetState);
    memcpy(gPlanetLeaveTime, in + 171, sizeof gPlanetLeaveTime);
    gSpeedValue = Get<uint8_t>(in, 427);
    gNetPlanetMarker = Get<int32_t>(in, 428);
    memcpy(gPlanetConquestTime, in + 432, sizeof gPlanetConquestTime);
    gConsoleUses = Get<int32_t>(in, 688);
    memcpy(gPlanetAttackTime, in + 692, sizeof gPlanetAttackTime);
    gOuterPlanetMarker = Get<int32_t>(in, 948);
    memcpy(gPlanetReserved, in + 952, sizeof gPlanetReserved);
    gMineEntryCount = Get<uint8_t>(in, 1080);
    gPlanetAttackScore = Get<int32_t>(in, 1081);
    gCurrentSystem = Get<int32_t>(in, 1085);
    int32_t random = Get<int32_t>(in, 1089);
    // The seed uses the low 16 bits and the flag lies above them, so a saved seed of 0 still
    // differs from a blank word. Without the flag the running seed stays.
    if (random & RANDOM_SAVED) gRandomSeeds[0] = uint16_t(random);
    gTimeAccum = Get<double>(in, 1149);
    gNetStepLength = Get<double>(in, 1157);
    gStepTime = Get<double>(in, 1165);
    gGameSpeed = Get<double>(in, 1173);
    gViewMarkX = Get<int32_t>(in, 1181);
    gViewMarkY = Get<int32_t>(in, 1185);
    memcpy(gSessionSides, in + 1189, sizeof gSessionSides);
    // The names come raw from the file; a forced end keeps later string reads inside the record.
    for (SideSetup& s : gSessionSides) s.name[sizeof s.name - 1] = 0;
    // The relations come back with the sides; an older save of ours left them blank, and then
    // the relations in force stay.
    bool relations = false;
    for (const SideSetup& s : gSessionSides)
        for (uint8_t r : s.relations) relations |= r != 0;
    // Saved relations replace the whole table at once. If all 64 bytes are zero, gAlliances is
    // left as it was, even for a save in which every relation really was 0.
    if (relations)
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 8; j++) gAlliances[i][j] = gSessionSides[i].relations[j];
    gSessionSeed = Get<uint8_t>(in, 1606);
    gVisionShareMask = Get<uint8_t>(in, 1608);
    gNetGameMarker = Get<int32_t>(in, 1611);
    gSystemFinale = Get<int32_t>(in, 1619);
    if (gSaveHooks[SAVE_HOOK_SESSION].commit) gSaveHooks[SAVE_HOOK_SESSION].commit(in);
}

// ---- The save game's blocks ----

enum { SAVE_BLOCKS = 18, OLD_RESEARCH_SIZE = 30900, OLD_LOG_SIZE = 3600 };

// One block of the save file. A row with a live table is copied straight from and to it; a row
// without one is packed and committed by the session functions or by a hook.
struct SaveRow {
    uint32_t size;
    void*    live;
    // Index into gSaveHooks, or -1 for none.
    int      hook;
};

// Has no user but the save file: a load fills it and the next save writes the same bytes back.
static uint8_t sReserved9[16];

// Fills the table that saving, staging, checking and committing all walk. The index is the block's
// place in the file, so reordering rows changes the format. Row 0 stays empty because blocks count
// from 1.
static void SaveRows(SaveRow rows[SAVE_BLOCKS + 1]) {
    memset(rows, 0, sizeof(SaveRow) * (SAVE_BLOCKS + 1));
    auto set = [&](int n, uint32_t size, void* live, int hook = -1) { rows[n] = SaveRow{size, live, hook}; };
    set(1, sizeof gUnitTypes, gUnitTypes);
    set(2, sizeof gBuildingTypes, gBuildingTypes);
    set(3, sizeof gWeaponDefs, gWeaponDefs);
    set(4, sizeof gStarSystems, gStarSystems);
    set(5, sizeof gPlanets, gPlanets);
    set(6, sizeof gProjectDefs, gProjectDefs);
    set(7, sizeof gUpgradeDefs, gUpgradeDefs);
    set(8, sizeof gPlayers, gPlayers);
    set(9, sizeof sReserved9, sReserved9);
    set(10, sizeof gTransits, gTransits);
    set(11, sizeof gResearchStates, gResearchStates);
    set(12, SESSION_BLOCK_SIZE, nullptr);
    set(13, 7200, nullptr, SAVE_HOOK_LOG_TEXT);
    set(14, 240, nullptr, SAVE_HOOK_LOG_TIMES);
    set(15, 60, nullptr, SAVE_HOOK_LOG_COLOURS);
    set(16, sizeof gPlacementMarkers, gPlacementMarkers);
    set(17, 256, nullptr, SAVE_HOOK_NOTICE_TIMES);
    set(18, 8, nullptr, SAVE_HOOK_ADVISOR_TIME);
}
// The tables go to the file as raw memory, so their sizes are part of the format. A changed record
// must fail here instead of producing saves that no longer match.
static_assert(sizeof(UnitType) * MAX_UNIT_TYPES == 57500 && sizeof(BuildingType) * MAX_BUILDING_TYPES == 211400 &&
              sizeof(WeaponDef) * MAX_WEAPON_DEFS == 11648 && sizeof(StarSystem) * MAX_STAR_SYSTEMS == 560 &&
              sizeof(Planet) * MAX_PLANETS == 34016 && sizeof(ProjectDef) * MAX_PROJECT_DEFS == 20800 &&
              sizeof(UpgradeDef) * MAX_UPGRADE_DEFS == 10400 && sizeof(PlayerRecord) * 8 == 14848 &&
              sizeof(TransitRecord) * 80 == 63680);

// Packs a hook's block, or a default when no hook of exactly this size is installed. The default
// is all zeros except for the notice times.
static void HookPack(int hook, uint32_t size, uint8_t* out) {
    memset(out, 0, size);
    if (hook >= 0 && gSaveHooks[hook].pack && gSaveHooks[hook].size == size) {
        gSaveHooks[hook].pack(out);
        return;
    }
    // Written with no view (a tool or a test saving the tables alone): the notice times say
    // "none", since a zero would be a notice given at time 0 and repeat on every planet.
    if (hook == SAVE_HOOK_NOTICE_TIMES) {
        const double none = -1.0;
        for (uint32_t i = 0; i + 8 <= size; i += 8) memcpy(out + i, &none, 8);
    }
}

static int WriteBytes(const void* data, size_t n, FILE* f) { return fwrite(data, 1, n, f) == n ? 0 : 1; }

// The planets a save game embeds: those of the current system that were left once, and the
// current one.
static int SavedPlanetList(const Planet* planets, const int32_t* state, int32_t system, int32_t current, int out[MAX_PLANETS]) {
    // The file stores no planet numbers, just sizes and bytes in ascending planet order. Saving
    // and loading must therefore both build the list here, or a file would be taken for the wrong
    // planet. Planet 0 is never listed.
    int n = 0;
    for (int p = 1; p < MAX_PLANETS; p++)
        if (planets[p].starSystem == system && (state[p] != 0 || p == current)) out[n++] = p;
    return n;
}

// Returns 1 when saved and 0 on failure with gSaveError set, the reverse of the helpers it calls.
// The game is packed in memory first and reaches the disc in a single write at the end.
int SaveGame(const char* name) {
    gSaveError[0] = 0;
    const char* why = nullptr;
    if (!SaveNameCheck(name, &why)) {
        snprintf(gSaveError, sizeof gSaveError, "the game cannot be saved under that name: %s", why);
        return 0;
    }
    // The current planet's state goes to its own file first, since the loop below embeds the
    // planets from their files and would otherwise pick up an older state.
    if (!SavePlanetState(gCurrentPlanet)) return 0;
    char path[64];
    snprintf(path, sizeof path, "save\\%s.sav", name);
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (!f) { snprintf(gSaveError, sizeof gSaveError, "no memory to save the game"); return 0; }
    uint8_t tag[VERSION_TAG_SIZE];
    VersionTagMake(SAVE_VERSION, tag);
    int bad = WriteBytes(tag, sizeof tag, f);
    SaveRow rows[SAVE_BLOCKS + 1];
    SaveRows(rows);
    static uint8_t tmp[211400];
    for (int n = 1; n <= SAVE_BLOCKS; n++) {
        if (rows[n].live) bad |= WriteBlock(rows[n].live, rows[n].size, f);
        else {
            // Block 12 is the one row with neither a live table nor a hook, so it is packed by
            // name.
            if (n == 12) SessionBlockPack(tmp);
            else HookPack(rows[n].hook, rows[n].size, tmp);
            bad |= WriteBlock(tmp, rows[n].size, f);
        }
    }
    // This is block 19, which stands outside the row table; StageSave reads it on its own after
    // the rows.
    bad |= WriteBlock(gPanelProjectLists, sizeof gPanelProjectLists, f);
    int list[MAX_PLANETS];
    int count = SavedPlanetList(gPlanets, gPlanetState, gCurrentSystem, gCurrentPlanet, list);
    for (int k = 0; k < count && !bad; k++) {
        char pname[64];
        PlanetFileName(list[k], pname, sizeof pname);
        uint8_t* data = nullptr;
        size_t size = 0;
        if (SaveFileRead(pname, &data, &size) != 0) {
            snprintf(gSaveError, sizeof gSaveError, "the state file of planet %d is missing", list[k]);
            // The value 2 marks that gSaveError already holds the reason, so the general packing
            // message below, given for 1, does not overwrite it.
            bad = 2;
            break;
        }
        // The length goes out low byte first whatever the machine: 70000 is written as 0x70, 0x11,
        // 0x01, 0x00.
        uint8_t word[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        bad |= WriteBytes(word, 4, f) | WriteBytes(data, size, f);
        MemFree(data);
    }
    // Closing the memory stream brings buf and len up to date, so neither may be used before this
    // line.
    bad |= fclose(f) != 0;
    if (bad == 1) snprintf(gSaveError, sizeof gSaveError, "the game could not be packed: %s", gBlockError);
    if (!bad && SaveFileWrite(path, buf, len) != 0) {
        snprintf(gSaveError, sizeof gSaveError, "the save file %s could not be written; the old one is kept", path);
        bad = 1;
    }
    // The stream's buffer comes from the C library, so it goes back through free and not MemFree.
    free(buf);
    return bad ? 0 : 1;
}

// ---- Loading ----

struct SaveStage {
    // Owned copies of the file's blocks, indexed from 1 like the rows and released by StageFree.
    uint8_t* block[SAVE_BLOCKS + 1];
    uint8_t  projects[sizeof gPanelProjectLists];
    int      version;
    // Points into the caller's file buffer and owns nothing, so that buffer must outlive the
    // stage. Entry k belongs to planet planets[k], not to planet k.
    const uint8_t* planetData[MAX_PLANETS];
    uint32_t planetSize[MAX_PLANETS];
    int      planets[MAX_PLANETS];
    int      planetCount;
};

// Formats the reason into gSaveError and returns 1, so a caller can return or assign the result
// directly. The format must take an int and then a string; where no number belongs in the text,
// %.0d with a 0 prints nothing.
static int LoadFail(const char* fmt, int a, const char* b) {
    snprintf(gSaveError, sizeof gSaveError, fmt, a, b);
    return 1;
}

// Builds the tag of each known version and compares it whole. A result of 0 means no match, which
// also covers saves from a later version.
static int VersionOf(const uint8_t* tag) {
    for (int v = 1; v <= SAVE_VERSION; v++) {
        uint8_t t[VERSION_TAG_SIZE];
        VersionTagMake(v, t);
        if (memcmp(t, tag, VERSION_TAG_SIZE) == 0) return v;
    }
    return 0;
}

// Numbers a saved definition holds must name entries of the tables the running data loaded.
static bool AnimOk(int32_t a) { return a >= -1 && (a <= 0 || a < gAnimFrameCount); }
// Tested against the capacity of the sprite table, not against the number loaded; -1 is accepted
// as well.
static bool SpriteOk(int32_t s) { return s >= -1 && s < SPRITE_CAPACITY; }
// Node 0 is accepted even when no research nodes are loaded; other numbers must lie below the
// loaded count.
static bool NodeOk(int32_t n) { return n >= 0 && n < MAX_RESEARCH_NODES && (n == 0 || n < gResearchNodeCount); }

// Goes through the staged unit types, building types, star systems and planets and refuses any
// number that would later index outside a table. Records are copied out one by one, as the block
// is plain bytes. Returns 0 when good, or 1 with why set at the first bad value.
static int CheckDefinitions(const SaveStage* st, const char** why) {
    for (int i = 0; i < MAX_UNIT_TYPES; i++) {
        UnitType u;
        memcpy(&u, st->block[1] + size_t(i) * sizeof u, sizeof u);
        if (!AnimOk(u.exploAnim)) { *why = "unit type animation out of range"; return 1; }
        if (!SpriteOk(u.sprite) || !SpriteOk(u.shadowSprite) || !SpriteOk(u.frameSprite) || !SpriteOk(u.frame2Sprite) || !SpriteOk(u.icon)) {
            *why = "unit type sprite out of range";
            return 1;
        }
        if (!NodeOk(u.enablingNode)) { *why = "unit type research node out of range"; return 1; }
        for (const UnitWeaponSlot& w : u.weapons)
            if (w.weapon >= MAX_WEAPON_DEFS) { *why = "unit type names a weapon out of range"; return 1; }
        if (u.squadSize < 0 || u.squadSize > 5) { *why = "unit type squad size out of range"; return 1; }
        if (u.equivalentBuilding < 0 || u.equivalentBuilding >= MAX_BUILDING_TYPES) { *why = "unit type building out of range"; return 1; }
        if (u.nameText < 0 || u.nameText >= GAME_TEXT_COUNT) { *why = "unit type text out of range"; return 1; }
        if (!std::isfinite(u.maxHitPoints) || !std::isfinite(u.buildTime)) { *why = "unit type values not finite"; return 1; }
        if (u.typeClass < 0 || u.typeClass >= 100) { *why = "unit type class out of range"; return 1; }
    }
    for (int i = 0; i < MAX_BUILDING_TYPES; i++) {
        BuildingType b;
        memcpy(&b, st->block[2] + size_t(i) * sizeof b, sizeof b);
        if (b.upgradeNext < 0 || b.upgradeNext >= MAX_BUILDING_TYPES) { *why = "building type upgrade out of range"; return 1; }
        if (b.equivalentUnit < 0 || b.equivalentUnit >= MAX_UNIT_TYPES) { *why = "building type carrier out of range"; return 1; }
        if (b.nameText < 0 || b.nameText >= GAME_TEXT_COUNT) { *why = "building type text out of range"; return 1; }
        // A footprint is a grid of 10 x 10 bytes, so a larger size would reach past it.
        if (b.sizeA > 10 || b.sizeB > 10) { *why = "building type footprint out of range"; return 1; }
        // Packed records: their arrays are walked by index, never bound as a whole.
        for (size_t k = 0; k < sizeof b.anims / sizeof b.anims[0]; k++)
            if (!AnimOk(b.anims[k])) { *why = "building type animation out of range"; return 1; }
        if (!SpriteOk(b.frameSprite) || !SpriteOk(b.frame2Sprite) || !SpriteOk(b.icon)) { *why = "building type sprite out of range"; return 1; }
        if (b.componentCount < 0 || b.componentCount > 7) { *why = "building type components out of range"; return 1; }
        for (size_t k = 0; k < sizeof b.componentSprites / sizeof b.componentSprites[0]; k++)
            if (!SpriteOk(b.componentSprites[k])) { *why = "building type sprite out of range"; return 1; }
        if (!NodeOk(b.enablingNode)) { *why = "building type research node out of range"; return 1; }
        if (b.defaultActivity < 0 || b.defaultActivity >= STATE_HANDLER_COUNT) { *why = "building type activity out of range"; return 1; }
        if (!std::isfinite(b.maxHitPoints) || !std::isfinite(b.velocity) || !std::isfinite(b.buildTime)) { *why = "building type values not finite"; return 1; }
    }
    for (int i = 0; i < MAX_STAR_SYSTEMS; i++) {
        StarSystem s;
        memcpy(&s, st->block[4] + size_t(i) * sizeof s, sizeof s);
        for (size_t k = 0; k < sizeof s.planets / sizeof s.planets[0]; k++)
            if (s.planets[k] < 0 || s.planets[k] >= MAX_PLANETS) { *why = "star system names a planet out of range"; return 1; }
    }
    for (int i = 0; i < MAX_PLANETS; i++) {
        Planet p;
        memcpy(&p, st->block[5] + size_t(i) * sizeof p, sizeof p);
        if (p.starSystem < 0 || p.starSystem >= MAX_STAR_SYSTEMS) { *why = "planet of a star system out of range"; return 1; }
        // LoadGame hands these names to the map check as strings, so each must end inside its own
        // array.
        if (!memchr(p.mapName, 0, sizeof p.mapName) || !memchr(p.mapFolder, 0, sizeof p.mapFolder)) { *why = "planet map name not terminated"; return 1; }
        if (p.nameText < 0 || p.nameText >= GAME_TEXT_COUNT) { *why = "planet text out of range"; return 1; }
        if (!NodeOk(p.node) || !SpriteOk(p.icon)) { *why = "planet node or icon out of range"; return 1; }
    }
    return 0;
}

// Block 16 starts with two animation numbers. StageSave has already replaced a blank pair with the
// running game's.
static int CheckMarkers(const SaveStage* st, const char** why) {
    int32_t m[2];
    memcpy(m, st->block[16], sizeof m);
    if (!AnimOk(m[0]) || !AnimOk(m[1])) { *why = "placement marker animation out of range"; return 1; }
    return 0;
}

// Tests the side records for values later used as an index: race, transit record, start unit,
// start cell and start position.
static int CheckPlayers(const SaveStage* st, const char** why) {
    for (int s = 0; s < 8; s++) {
        PlayerRecord p;
        memcpy(&p, st->block[8] + size_t(s) * sizeof p, sizeof p);
        if (p.race < 0 || p.race > 2) { *why = "side race out of range"; return 1; }
        if (!std::isfinite(p.transitClock)) { *why = "side transit clock not finite"; return 1; }
        for (int k = 0; k < MAX_PLANETS; k++) {
            if (p.pendingArrival[k] < 0 || p.pendingArrival[k] >= TRANSIT_RECORDS) { *why = "side pending arrival out of range"; return 1; }
            if (p.startUnit[k] < 0 || p.startUnit[k] >= SIDE_SLOTS) { *why = "side start unit out of range"; return 1; }
            // Start cells may be -1 as well as a map coordinate, so the lower bound is -1 and not
            // 0.
            if (p.startX[k] < -1 || p.startX[k] >= MAP_DIM || p.startY[k] < -1 || p.startY[k] >= MAP_DIM) { *why = "side start cell out of range"; return 1; }
            if (p.startIndex[k] < -1 || p.startIndex[k] >= MAP_STARTS) { *why = "side start position out of range"; return 1; }
        }
    }
    return 0;
}

// A block passes unchecked when its row has no hook, or when the hook has no check or another
// size. A save can thus be tested with no view installed.
static int HookCheck(int hook, const uint8_t* data, uint32_t size, const char** why) {
    if (hook < 0 || !gSaveHooks[hook].check || gSaveHooks[hook].size != size) return 0;
    return gSaveHooks[hook].check(data, why);
}

// Releases the block copies and clears their pointers. The planet data is left alone, as it
// belongs to the file buffer.
static void StageFree(SaveStage* st) {
    for (uint8_t*& b : st->block) MemFree(b);
    memset(st->block, 0, sizeof st->block);
}

// Splits a save file into the stage without changing the running game: tag, 18 blocks, project
// lists, then the embedded planet files. Differences of older versions are evened out here, so
// later steps see the current layout. Returns 0 when good; after either result the caller must
// call StageFree.
static int StageSave(SaveStage* st, const uint8_t* data, size_t size) {
    // Cleared before the first return, so StageFree finds null pointers for blocks that were never
    // read.
    memset(st, 0, sizeof *st);
    if (size < VERSION_TAG_SIZE) return LoadFail("not a save game%.0d%s", 0, " (shorter than its tag)");
    st->version = VersionOf(data);
    if (!st->version) return LoadFail("not a save game of a known version%.0d%s", 0, "");
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return LoadFail("save game cannot be opened%.0d%s", 0, "");
    fseek(f, VERSION_TAG_SIZE, SEEK_SET);
    SaveRow rows[SAVE_BLOCKS + 1];
    SaveRows(rows);
    int bad = 0;
    for (int n = 1; n <= SAVE_BLOCKS && !bad; n++) {
        st->block[n] = static_cast<uint8_t*>(MemAllocZeroed(rows[n].size, 1));
        if (!st->block[n]) { bad = LoadFail("no memory for save block %d%s", n, ""); break; }
        // Version 1 files hold one more block ahead of block 4. It is read to move the stream past
        // it, and its content is dropped.
        if (n == 4 && st->version < 2) {
            uint8_t* old = static_cast<uint8_t*>(MemAllocZeroed(OLD_RESEARCH_SIZE, 1));
            int r = old ? ReadBlock(old, OLD_RESEARCH_SIZE, f) : 1;
            MemFree(old);
            if (r) { bad = LoadFail("save block %d (the old research table): %s", 3, gBlockError); break; }
        }
        // Tag 4 still has the ANSI log (its own edge case and the issue agree on it).
        if (n == 13 && st->version < 5) {
            // The old log is 30 lines of 120 single bytes, 3600 in all. As char16_t the same lines
            // take 7200 bytes, the size of row 13.
            char old[OLD_LOG_SIZE];
            if (ReadBlock(old, OLD_LOG_SIZE, f)) { bad = LoadFail("save block %d: %s", n, gBlockError); break; }
            char16_t* text = reinterpret_cast<char16_t*>(st->block[13]);
            for (int line = 0; line < 30; line++) {
                char l[121];
                memcpy(l, old + line * 120, 120);
                // An old line may fill all 120 bytes without an end, so one is added before the
                // conversion.
                l[120] = 0;
                char16_t w[121];
                AnsiToWide(w, 121, l);
                // A row in the block has 120 places; this keeps the last one for the end and cuts
                // a full line to 119 characters.
                w[119] = 0;
                memcpy(text + line * 120, w, 120 * sizeof(char16_t));
            }
            continue;
        }
        // These blocks are not in files before version 5. They stay zero in the stage, and both
        // the check and the commit skip them for such files.
        if ((n == 17 || n == 18) && st->version < 5) continue;
        if (ReadBlock(st->block[n], rows[n].size, f)) bad = LoadFail("save block %d: %s", n, gBlockError);
    }
    if (!bad && ReadBlock(st->projects, sizeof st->projects, f)) bad = LoadFail("save block %d (project lists): %s", 19, gBlockError);
    // Older saves of ours left the placement markers blank: the looked-up ones stay.
    static const uint8_t kBlank[8] = {};
    if (!bad && !memcmp(st->block[16], kBlank, 8)) memcpy(st->block[16], gPlacementMarkers, 8);
    if (!bad) {
        const uint8_t* session = st->block[12];
        int32_t planet, system;
        memcpy(&planet, session + 34, 4);
        memcpy(&system, session + 1085, 4);
        int32_t state[MAX_PLANETS];
        memcpy(state, session + 39, sizeof state);
        const char* why = "";
        if (SessionBlockCheck(session, &why)) bad = LoadFail("save block %d refused: %s", 12, why);
        else {
            // The list comes from the file's own planet table and session, not from the running
            // game, so it matches the one used when saving.
            st->planetCount = SavedPlanetList(reinterpret_cast<const Planet*>(st->block[5]), state, system, planet, st->planets);
            // The stream runs over the same buffer, so its position is also the index into data
            // where the embedded files begin.
            long at = ftell(f);
            for (int k = 0; k < st->planetCount && !bad; k++) {
                // The position never passes size, because every advance is tested first; the
                // unsigned difference therefore cannot wrap. With 3 bytes left there is no room
                // for a length.
                if (size - size_t(at) < 4) { bad = LoadFail("the embedded state file of planet %d%s", st->planets[k], " is missing"); break; }
                uint32_t n = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
                at += 4;
                // The length is compared with what is left instead of being added to the position,
                // so a huge value cannot overflow the sum.
                if (n > size - size_t(at)) { bad = LoadFail("the embedded state file of planet %d%s", st->planets[k], " ends early"); break; }
                st->planetData[k] = data + at;
                st->planetSize[k] = n;
                at += long(n);
            }
            // The last planet file must end exactly at the end of the data; extra bytes mean that
            // lengths and list do not fit together.
            if (!bad && size_t(at) != size) bad = LoadFail("save game: bytes after the last planet file%.0d%s", 0, "");
        }
    }
    fclose(f);
    return bad;
}

// Checks a staged save in two steps: first the tables by themselves, then each embedded planet
// against them. The second step borrows the live tables for a while and puts them back. Returns 0
// when good, or 1 with gSaveError set.
static int StageCheckSave(const SaveStage* st, int32_t current) {
    const char* why = nullptr;
    int bad = CheckDefinitions(st, &why) || CheckPlayers(st, &why) || CheckMarkers(st, &why);
    if (!bad) {
        const TransitRecord (*table)[TRANSIT_RECORDS] = reinterpret_cast<const TransitRecord (*)[TRANSIT_RECORDS]>(st->block[10]);
        bad = TransitTableCheck(table, &why);
    }
    SaveRow rows[SAVE_BLOCKS + 1];
    SaveRows(rows);
    // Block 12 was checked in StageSave, so the hooks start at 13. Row 16 has no hook and passes
    // here, its check being CheckMarkers.
    for (int n = 13; n <= SAVE_BLOCKS && !bad; n++)
        if (!((n == 17 || n == 18) && st->version < 5)) bad = HookCheck(rows[n].hook, st->block[n], rows[n].size, &why);
    // The project block holds 16 lists of PANEL_LIST_ENTRIES numbers, each of which must name a
    // project definition.
    for (int l = 0; l < 16 && !bad; l++) {
        int32_t list[PANEL_LIST_ENTRIES];
        memcpy(list, st->projects + size_t(l) * sizeof list, sizeof list);
        bad = PanelIdListCheck(list, PANEL_LIST_ENTRIES, MAX_PROJECT_DEFS, &why);
    }
    if (bad) return LoadFail("save game refused: %.0d%s", 0, why ? why : "a table failed its check");
    // The planets are checked with the saved definitions and side tables in place, as they will
    // be read; the running game's are put back afterwards.
    std::vector<std::vector<uint8_t>> keep(SAVE_BLOCKS + 1);
    // From here until the tables are copied back there must be no return, or the running game
    // would go on with the file's tables.
    for (int n = 1; n <= SAVE_BLOCKS; n++)
        if (rows[n].live) {
            keep[n].assign(static_cast<uint8_t*>(rows[n].live), static_cast<uint8_t*>(rows[n].live) + rows[n].size);
            memcpy(rows[n].live, st->block[n], rows[n].size);
        }
    int failed = 0;
    char inner[200] = "";
    // ... and the file's local side, whose selection and groups the planets hold.
    int32_t local = gLocalSide;
    gLocalSide = Get<uint16_t>(st->block[12], 16);
    for (int k = 0; k < st->planetCount && !failed; k++) {
        // An empty file is tolerated for a planet that is not entered now. For the current planet
        // it goes on to the check, as LoadGame enters that planet at once.
        if (st->planetSize[k] == 0 && st->planets[k] != current) continue;   // refused when entered
        if (PlanetFileCheck(st->planetData[k], st->planetSize[k])) {
            // The reason is copied out because LoadFail below writes into gSaveError and must not
            // read its text from the same buffer.
            snprintf(inner, sizeof inner, "%.199s", gSaveError);
            // Planet numbers in the list start at 1, so the number also serves as the failure flag
            // that ends the loop.
            failed = st->planets[k];
        }
    }
    // Restored on success and failure alike, and before the failure is reported.
    gLocalSide = local;
    for (int n = 1; n <= SAVE_BLOCKS; n++)
        if (rows[n].live) memcpy(rows[n].live, keep[n].data(), rows[n].size);
    if (failed) return LoadFail("save game refused: embedded planet %d: %s", failed, inner);
    return 0;
}

// Runs the same staging and checks as LoadGame but commits nothing and writes no file. Returns 0
// when the save is good, otherwise 1 with the reason in gSaveError; the data stays with the
// caller.
int SaveGameCheck(const uint8_t* data, size_t size) {
    SaveStage st;
    int32_t current = 0;
    int bad = StageSave(&st, data, size);
    if (!bad) {
        memcpy(&current, st.block[12] + 34, 4);
        bad = StageCheckSave(&st, current);
    }
    StageFree(&st);
    return bad;
}

// Returns 1 when the game is loaded and 0 on failure. The order matters: read, stage, check, test
// the map, write the planet files, and then replace the tables and enter the planet. Each step
// that can refuse the file stands before the tables change.
int LoadGame(const char* name) {
    gSaveError[0] = 0;
    const char* why = nullptr;
    if (!SaveNameCheck(name, &why)) {
        snprintf(gSaveError, sizeof gSaveError, "no save game of that name: %s", why);
        return 0;
    }
    char path[64];
    snprintf(path, sizeof path, "save\\%s.sav", name);
    uint8_t* data = nullptr;
    size_t size = 0;
    if (SaveFileRead(path, &data, &size) != 0) {
        snprintf(gSaveError, sizeof gSaveError, "the save game %s cannot be read", path);
        return 0;
    }
    SaveStage st;
    int32_t current = 0;
    int bad = StageSave(&st, data, size);
    if (!bad) {
        // The current planet is read from the staged session, which has passed its range check, so
        // it can index the planet table below.
        memcpy(&current, st.block[12] + 34, 4);
        bad = StageCheckSave(&st, current);
    }
    // The current planet's map must be there before anything is replaced.
    if (!bad) {
        // The staged planet record is used, since gPlanets still holds the running game's
        // definitions and may name another map.
        Planet p;
        memcpy(&p, st.block[5] + size_t(current) * sizeof p, sizeof p);
        char tileSet[32];
        int maxTile = 0;
        if (MapCheckFile(p.mapFolder, p.mapName, tileSet, &maxTile) <= 0)
            bad = LoadFail("the map of planet %d cannot be read: %s", current, MapLastError());
    }
    // The planet files first: a failed write leaves the tables of the running game untouched.
    for (int k = 0; k < st.planetCount && !bad; k++) {
        // LoadPlanetState reads a planet from its state file, so the embedded copies have to be on
        // disc before the planet is entered.
        char pname[64];
        PlanetFileName(st.planets[k], pname, sizeof pname);
        SaveFoldersCreate();
        if (SaveFileWrite(pname, st.planetData[k], st.planetSize[k]) != 0)
            bad = LoadFail("the state file of planet %d could not be written%s", st.planets[k], "");
    }
    // The last exit that leaves the running tables as they were; stage and file buffer are both
    // released here.
    if (bad) {
        StageFree(&st);
        MemFree(data);
        return 0;
    }
    SaveRow rows[SAVE_BLOCKS + 1];
    SaveRows(rows);
    // Commits in file order, so the definitions and side tables are in place before the session
    // block and the hooks that follow.
    for (int n = 1; n <= SAVE_BLOCKS; n++) {
        if (rows[n].live) memcpy(rows[n].live, st.block[n], rows[n].size);
        else if (n == 12) SessionBlockCommit(st.block[12]);
        else if (rows[n].hook >= 0 && gSaveHooks[rows[n].hook].commit && !((n == 17 || n == 18) && st.version < 5))
            gSaveHooks[rows[n].hook].commit(st.block[n]);
    }
    // Like the session's side names, these come raw from the file and get a forced end.
    for (PlayerRecord& p : gPlayers) p.name[sizeof p.name - 1] = 0;
    memcpy(gPanelProjectLists, st.projects, sizeof gPanelProjectLists);
    // Files before version 5 carry no notice times, so nothing was committed for them; the event
    // tells all sides to clear theirs.
    if (st.version < 5) OutboxPost(OUT_NOTICE_CLEAR, OUTBOX_ALL_SIDES, -1, -1, -1);
    // Stage and buffer are released together, because the stage's planet pointers lead into the
    // buffer.
    StageFree(&st);
    MemFree(data);
    // Both calls come after the commit, so they work with the loaded building types and side
    // records, and before the planet that uses them is entered.
    RegisterBuildingKindHandlers();
    RecolourPlayers();
    // The clocks are brought up to the wall clock by the caller above the simulation.
    if (!LoadPlanetState(gCurrentPlanet)) return 0;
    StepLogRestart(STEPLOG_FROM_LOAD, name);
    return 1;
}
