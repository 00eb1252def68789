// The console's command words and their effects. The words are stored scrambled, so they do
// not read in the program's file; a typed line is upper-cased and scrambled the same way and
// looked up. Effects on the game go out through the player-level issuers.
#include "view/console.h"
#include "view/view.h"
#include "defs/buildings.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "net/net.h"
#include "net/net_transport.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include <cctype>
#include <cstdio>
#include <cstring>

// Turns a typed line into a word index from 1 to 45 and runs the matching case of one switch. The
// table must be built before the first lookup; until then no line matches. ExecuteConsoleCommand
// passes the index through two gates, first the usage limit and then the network game rule, before
// a case may act. The globals here carry state from one command to the next: the usage count, the
// debug switch that opens some words, the types to create and the place in the text list.
int32_t gConsoleUsage;
int32_t gConsoleUnitType = 26;
int32_t gConsoleBuildingType = 17;
int32_t gConsoleTextIndex;
int32_t gDebugFlag;
int32_t gChatSeeAll;

// The readable words, one per index (README lists them); scrambled into the table at start.
static const char* const kWords[CONSOLE_WORDS] = {
    "",                                                                            // 0 placeholder
    "HELLO",        "RESETCOUNT",   "ARMY",         "DEBUGON",      "MODE640",     // 1..5
    "MODE800",      "MODE1024",     "MUSICON",      "MUSICOFF",     "SOUNDON",     // 6..10
    "SOUNDOFF",     "KILLSELECTED", "NETINFO",      "NETSLOWER",    "NETFASTER",   // 11..15
    "NETSYNC",      "IDLE",         "TEXTS",        "TEXTSNEXT",    "TEXTSBACK",   // 16..20
    "TEXTSHOME",    "HOWDY",        "REVEAL",       "VOID",         "MAKEUNIT",    // 21..25
    "UNITTYPE",     "UNITNEXT",     "UNITPREV",     "MAKEBUILDING", "BUILDINGTYPE",// 26..30
    "BUILDINGNEXT", "BUILDINGPREV", "HEAL",         "HURT",   "FINISHPROJECTS",    // 31..35
    "ALLPROJECTS",  "ALLBUILDINGS", "ALLRESEARCH",  "VICTORY",      "BLANKONE",    // 36..40
    "BLANKTWO",     "BLANKTHREE",   "SEEALLCHAT",   "SHAREALL",     "RICHES",      // 41..45
    "", "",                                                                        // 46, 47 placeholder
};
static char sScrambled[CONSOLE_WORDS][CONSOLE_LINE_MAX + 1];
const char* ConsoleCommandTable[CONSOLE_WORDS];
static const char kPlaceholder[] = {char(0x7F ^ CONSOLE_SCRAMBLE), 0};   // never looked up

// Both the table and the typed line pass through here, so a match needs no unscrambling. For
// example 'h' becomes 'H', 0x48, and is stored as 0x12. Input past CONSOLE_LINE_MAX characters is
// dropped, which leaves room for the terminator in the callers' buffers.
static void Scramble(const char* in, char* out) {
    size_t i = 0;
    for (; in[i] && i < CONSOLE_LINE_MAX; i++) out[i] = char(uint8_t(toupper(uint8_t(in[i]))) ^ CONSOLE_SCRAMBLE);
    out[i] = 0;
}

void BuildConsoleCommandTable() {
    for (int k = 0; k < CONSOLE_WORDS; k++) {
        // Empty words all share one pointer, so the lookup can skip them by address instead of by
        // content.
        if (!kWords[k][0]) { ConsoleCommandTable[k] = kPlaceholder; continue; }
        Scramble(kWords[k], sScrambled[k]);
        ConsoleCommandTable[k] = sScrambled[k];
    }
}

int ConsoleCommandIndex(const char* line) {
    // A null first entry means the table has not been built yet, and comparing against it would
    // crash.
    if (!line || !ConsoleCommandTable[1]) return 0;
    char s[CONSOLE_LINE_MAX + 1];
    Scramble(line, s);
    // Starts at 1 because 0 is the answer for no match. The whole line has to equal the word:
    // nothing trims it, so a trailing space makes it unknown.
    for (int k = 1; k < CONSOLE_WORDS; k++)
        if (ConsoleCommandTable[k] != kPlaceholder && strcmp(ConsoleCommandTable[k], s) == 0) return k;
    return 0;
}

// Called at every session start. The debug switch, the chosen types and the text index are left
// alone and carry over into the next game.
void ConsoleReset() {
    gConsoleUsage = 0;
    gChatSeeAll = 0;
}

// ---- Effects ----

static void Show(const char* text) {
    char16_t w[128];
    AnsiToWide(w, 128, text);
    MsgBarAddText(w);
}

static void ShowType(const char* label, const char16_t* name) {
    char line[96];
    snprintf(line, sizeof line, "%s%s", label, name ? WideToAnsiTemp(name) : "");
    Show(line);
}

static void DisplayMode(int mode) {
    if (mode == gSetup.displayMode) return;
    // The centre cell is taken before the switch, while the view still has its old size. Cells are
    // 32 pixels, so size / 64 is half the view in cells: at cell 20 with a view 640 wide the
    // centre is 30, and a view 1024 wide then starts at 14.
    int cx = (gViewCellX + gViewWidth / 64) & gCellMaskX, cy = (gViewCellY + gViewHeight / 64) & gCellMaskY;
    // The setup keeps the mode the call returns, not the one asked for, and the menus' copy takes
    // the same value.
    gSetup.displayMode = SetDisplayMode(mode);
    // The menus bring the battle back in their copy: a stale one would undo the switch.
    if (gViewMenuModeCopy) gViewMenuModeCopy(gSetup.displayMode);
    PanelCommand(10);
    if (gViewSettingsSave) gViewSettingsSave();
    // Uses the new view size; the mask brings a negative difference back into the map's range.
    SetViewCellX((cx - gViewWidth / 64) & gCellMaskX);
    SetViewCellY((cy - gViewHeight / 64) & gCellMaskY);
    ScreenInvalidateAll();
}

static void NetDelayLine() {
    char line[96];
    snprintf(line, sizeof line, "NetgameDelay=%.2f, Ping (my %d, max %d) \n", gNetDelay, int(gNetPingLocal),
             int(gNetPingLargest));
    Show(line);
}

// The target of 33 and 34, the later choice winning: a selected unit of the local side that
// qualifies, the panel's building, the focus object. Owner word and slot; 0 when none.
static int Target(int alive, uint16_t* owner, uint16_t* slot) {
    int found = 0;
    // The side indexes gUnits below, so without a valid one there is no target at all, not even
    // the focus object.
    if (!SideValid(gLocalSide)) return 0;
    const ControlGroup& g = gControlGroups[0];
    for (int i = 0; i < g.count && i < GROUP_MAX && !found; i++) {
        int s = g.members[i];
        if (!SlotValid(s)) continue;
        const Unit& u = gUnits[gLocalSide][s];
        // Type 0 is an unused slot, and the upper bound protects the gUnitTypes lookup.
        if (u.type == 0 || u.type >= MAX_UNIT_TYPES) continue;
        bool ok = alive ? u.hitPoints > 0 : u.hitPoints < gUnitTypes[u.type].maxHitPoints;
        if (!ok) continue;
        *owner = uint16_t(gLocalSide | OWNER_UNIT);
        *slot = uint16_t(s);
        found = 1;
    }
    // No hit point test is made for the building or the focus object; either replaces a unit found
    // above.
    if (SlotValid(gSelectedBuilding)) {
        *owner = uint16_t(gLocalSide | OWNER_BUILDING);
        *slot = gSelectedBuilding;
        found = 1;
    }
    // The owner word is rebuilt from the side and one kind flag, so any other bits of the focus
    // owner are dropped. Its side may differ from the local one.
    if (SlotValid(gFocusObject.slot) && SideValid(OwnerSide(gFocusObject.owner))) {
        *owner = uint16_t(OwnerSide(gFocusObject.owner) | (gFocusObject.owner & OWNER_UNIT ? OWNER_UNIT : OWNER_BUILDING));
        *slot = gFocusObject.slot;
        found = 1;
    }
    return found;
}

// The cell under the mouse when the command runs: view pixel 640 and mouse 100 give 740 / 32 = 23.
static int MouseCellX() { return ((gViewPixelX + gMouseX) / 32) & gCellMaskX; }
static int MouseCellY() { return ((gViewPixelY + gMouseY) / 32) & gCellMaskY; }

// Only a game with other players on the wire: the tutorial and a lobby game alone play as one.
static bool NetworkGame() { return gGameType == GAME_NET; }

// Refused in a network game: the cheats and the debug commands.
static bool RefusedInNetworkGame(int k) {
    // Any index from 23 up is refused by default, so a new harmless word there needs an exception,
    // and a new debug word below 23 has to be named here.
    return k >= 23 || k == 2 || k == 4 || (k >= 18 && k <= 21) || k == 43 || k == 44;
}

int ExecuteConsoleCommand(const char* line) {
    int k = ConsoleCommandIndex(line);
    if (k == 0) return 0;
    // The test is strict and comes before the cost is added: four reveals at 50 reach 200, a fifth
    // still runs and makes 250, and only then are words past 22 ignored. RESETCOUNT and DEBUGON
    // lie below 23, so they still work.
    if (gConsoleUsage > CONSOLE_USAGE_LIMIT && k > 22) return 0;
    if (NetworkGame() && RefusedInNetworkGame(k)) {
        Show("That command is not available in a network game.");
        return 0;
    }
    char text[128];
    int side = gLocalSide;
    switch (k) {
    // Needs the debug switch; otherwise the count stays until a new session.
    case 2:  if (gDebugFlag) gConsoleUsage = 0; break;
    case 3:  if (gGameType == GAME_CAMPAIGN) SpawnArmy(); break;
    case 4:  gDebugFlag = 1; break;
    // Indexes 5 to 7 map to display modes 0 to 2.
    case 5: case 6: case 7: DisplayMode(k - 5); break;
    case 8:  gSetup.musicOn = 1; MusicPlay(); if (gViewSettingsSave) gViewSettingsSave(); break;
    case 9:  gSetup.musicOn = 0; MusicStop(); if (gViewSettingsSave) gViewSettingsSave(); break;
    case 10: gSetup.effectsOn = 1; if (gViewSettingsSave) gViewSettingsSave(); break;
    // Clearing the switch is not enough for effects already playing, so they are stopped too.
    case 11: gSetup.effectsOn = 0; SndStopAll(); if (gViewSettingsSave) gViewSettingsSave(); break;
    case 12:
        if (!SideValid(side)) break;
        for (int i = 0; i < gControlGroups[0].count && i < GROUP_MAX; i++) {
            int s = gControlGroups[0].members[i];
            if (SlotValid(s) && gUnits[side][s].type != 0 && gUnits[side][s].hitPoints > 0)
                PlayerCmdDestroyObject(side | OWNER_UNIT, s);
        }
        break;
    case 13:
        // The adapt time is set 60 seconds ahead, so this shows how far the current period has
        // run: due at 160 with game time 130 gives 30.
        snprintf(text, sizeof text, "Problem counter %d, time %.2f\n", gNetLateNotices,
                 60.0 - (gNetDelayAdaptTime - gGameTime));
        Show(text);
        NetDelayLine();
        break;
    case 14: case 15:
        // Clearing the count and restarting the 60 second period keeps GameClockUpdate from
        // adjusting the new delay at once on old notices. A delay of 1.00 becomes 1.15 with 14 or
        // 0.91 with 15.
        gNetLateNotices = 0;
        gNetDelayAdaptTime = gGameTime + 60.0;
        gNetDelay = k == 14 ? gNetDelay * 1.15 : gNetDelay / 1.1;
        NetDelayLine();
        break;
    case 16:
        // On a machine that is not the leader nothing happens and nothing is shown.
        if (NetLocalIsLeader(-1)) { NetPauseForResync(); Show("Sync"); }
        break;
    case 18: {
        if (!gDebugFlag) break;
        int listed = 0;
        // Listing does not move the start; 19 to 21 do that. From 780 it shows 26 texts, up to
        // 805, and then the end line.
        for (int n = gConsoleTextIndex; n <= 805 && listed < 30; n++, listed++) {
            const char16_t* t = GameText(n);
            // The 90 character cap keeps the line within the 128 byte buffer.
            snprintf(text, sizeof text, "message %d: %.90s", n, t ? WideToAnsiTemp(t) : "");
            Show(text);
        }
        if (listed < 30) Show("-- end of the list --");
        break;
    }
    case 19: case 20: case 21:
        if (!gDebugFlag) break;
        // The upper stop is 806, one past the last text, where the listing shows just its end
        // line. From 790 a step forward gives 806, and from 20 a step back gives 0.
        gConsoleTextIndex = k == 19 ? (gConsoleTextIndex + 30 > 806 ? 806 : gConsoleTextIndex + 30)
                          : k == 20 ? (gConsoleTextIndex - 30 < 0 ? 0 : gConsoleTextIndex - 30) : 0;
        snprintf(text, sizeof text, "-> message %d", gConsoleTextIndex);
        Show(text);
        break;
    case 22: Show(" jasne !!! ;-) "); break;
    case 23: PlayerCmdRevealMap(side); gConsoleUsage += 50; break;
    case 25:
        PlayerCmdCreateUnit(MouseCellX(), MouseCellY(), gConsoleUnitType, side);
        gConsoleUsage += 10;
        break;
    case 26: case 27: case 28:
        // The break ends the loop after one pass, so each word moves one type at most and stays
        // within 1 to gUnitTypeCount - 1. Word 26 only shows the current choice.
        if (k == 27) while (gConsoleUnitType < gUnitTypeCount - 1) { gConsoleUnitType++; break; }
        if (k == 28) while (gConsoleUnitType > 1) { gConsoleUnitType--; break; }
        ShowType("unit : ", gConsoleUnitType < MAX_UNIT_TYPES ? GameText(gUnitTypes[gConsoleUnitType].nameText) : nullptr);
        break;
    case 29:
        PlayerCmdCreateBuilding(MouseCellX(), MouseCellY(), gConsoleBuildingType, side);
        gConsoleUsage += 10;
        break;
    case 30: case 31: case 32:
        if (k == 31) while (gConsoleBuildingType < gBuildingTypeCount - 1) { gConsoleBuildingType++; break; }
        if (k == 32) while (gConsoleBuildingType > 1) { gConsoleBuildingType--; break; }
        ShowType(k == 30 ? " building : " : "building : ",
                 gConsoleBuildingType < MAX_BUILDING_TYPES ? GameText(gBuildingTypes[gConsoleBuildingType].nameText) : nullptr);
        break;
    case 33: case 34: {
        uint16_t owner = 0, slot = 0;
        // Without a target the command costs no usage.
        if (!Target(k == 34, &owner, &slot)) break;
        if (k == 33) PlayerCmdRestoreFull(owner, slot);
        else PlayerCmdDamageObject(owner, slot);
        gConsoleUsage += 5;
        break;
    }
    case 35: PlayerCmdCompleteProjects(side); gConsoleUsage += 50; break;
    case 36: PlayerCmdEnableProjects(side); gConsoleUsage += 50; break;
    case 37: PlayerCmdEnableBuildings(side); gConsoleUsage += 50; break;
    case 38: PlayerCmdGrantAllResearch(); gConsoleUsage += 50; break;
    case 39: PlayerCmdDestroyOpponent(side); gConsoleUsage += 100; break;
    case 43: if (gDebugFlag) gChatSeeAll = 1; break;
    case 44:
        if (!gDebugFlag) break;
        // Applied directly to the local view's sharing, with no order issued and no usage added.
        for (int s = 0; s < SIDES; s++)
            if (gPlayers[s].flags & PLAYER_PRESENT) VisionShareAdd(s);
        break;
    case 45:
        // Resources 1 to 9 get 500 each, yet the whole gift counts as one use of 20.
        for (int r = 1; r <= 9; r++) PlayerCmdResourceChange(side, r, 500);
        PlayerCmdPopulationAdd(side, 500);
        gConsoleUsage += 20;
        break;
    default: break;                // 1, 17, 24, 40..42, 46, 47: nothing
    }
    // A recognised word returns its index even when its case did nothing, such as TEXTS with the
    // debug switch off.
    return k;
}
