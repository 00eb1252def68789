/*
 * Turns simulation events and the passing of time into what the local player sees and hears:
 * message lines, hints, sounds, view jumps and the end screen. Events enter through
 * DrainOrdersEvent, which hands them to ViewRulesEvent and opens the end screen for a nonzero
 * code. A planet notice event only stores a time in gPlanetNoticeTimes; ViewRulesFrame reads that
 * table on later frames, prints what is due and then runs the advisor. The advisor and the jump
 * functions share the view mark, so a staffing hint leaves a place that ViewCentreOnMark can
 * visit.
 */
#include "view/advisor.h"

#include <cmath>
#include <cstring>

#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/texts.h"
#include "engine/effects.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "net/net.h"
#include "view/sounds.h"
#include "world/fog.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/outcome.h"
#include "world/pathstore.h"
#include "world/save.h"
#include "world/session.h"

// No notice until one is set: a zero would be a notice given at time 0, due on every planet.
double  gPlanetNoticeTimes[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Runs behind the clock: a pass is due once now is more than 60 past it, and a pass adds 30. From
// 0, the passes come just after 60, 90 and 120.
double  gAdvisorTime;
int32_t gAdvisorPhase;

void TimersReset()
{
    for (double& t : gPlanetNoticeTimes) t = -1.0;
    gAdvisorTime = 0.0;
}

void TimerSet(int planet, double time)
{
    if (planet >= 0 && planet < 32) gPlanetNoticeTimes[planet] = time;
}

void TimerClear(int planet)
{
    if (planet >= 0 && planet < 32) gPlanetNoticeTimes[planet] = -1.0;
}

// The timers go with a save game (blocks 17 and 18): a notice or the advisor picks up where
// it was. A time that is not a number, or below the "none" mark, refuses the save.
static bool TimeOk(double t) { return std::isfinite(t) && t >= -1.0; }

static void NoticeTimesPack(uint8_t* out) { memcpy(out, gPlanetNoticeTimes, sizeof gPlanetNoticeTimes); }
// Only reads, so a refused block leaves the live table as it was. Each double is copied out
// because the bytes need not be aligned for one.
static int NoticeTimesCheck(const uint8_t* in, const char** why) {
    for (int p = 0; p < 32; p++) {
        double t;
        memcpy(&t, in + p * 8, 8);
        if (!TimeOk(t)) { *why = "planet notice time out of range"; return 1; }
    }
    return 0;
}
// Copies without a test of its own, so the bytes must have passed NoticeTimesCheck.
static void NoticeTimesCommit(const uint8_t* in) { memcpy(gPlanetNoticeTimes, in, sizeof gPlanetNoticeTimes); }

static void AdvisorTimePack(uint8_t* out) { memcpy(out, &gAdvisorTime, 8); }
static int AdvisorTimeCheck(const uint8_t* in, const char** why) {
    double t;
    memcpy(&t, in, 8);
    if (!TimeOk(t)) { *why = "advisor time out of range"; return 1; }
    return 0;
}
static void AdvisorTimeCommit(const uint8_t* in) { memcpy(&gAdvisorTime, in, 8); }

void AdvisorSaveBlocksInstall()
{
    // The block sizes below are literals; this stops the build if the variables no longer match
    // them (32 doubles of 8 bytes are 256).
    static_assert(sizeof gPlanetNoticeTimes == 256 && sizeof gAdvisorTime == 8, "save blocks 17 and 18");
    SaveHookInstall(SAVE_HOOK_NOTICE_TIMES, {256, NoticeTimesPack, NoticeTimesCheck, NoticeTimesCommit});
    SaveHookInstall(SAVE_HOOK_ADVISOR_TIME, {8, AdvisorTimePack, AdvisorTimeCheck, AdvisorTimeCommit});
}

// Returns the first planet whose notice is more than 25 s old and restarts its time, or -1. A
// notice set at 100 is due after 125, and again 25 s after that, until it is cleared. With several
// due, the lowest index goes first and the others wait for later calls. The stored times and now
// must share one clock.
int PlanetNoticeRepeat(double now)
{
    for (int p = 0; p < 32; p++) {
        double t = gPlanetNoticeTimes[p];
        if (t >= 0.0 && now - t > 25.0) {
            gPlanetNoticeTimes[p] = now;
            return p;
        }
    }
    return -1;
}

static void MessagePair(int text, int second, int format)
{
    char16_t line[256];
    U16Format(line, 256, format ? u"%s - (%s)" : u"%s (%s)", GameText(text), GameText(second));
    MsgBarAddText(line);
}

static void Hint(int text)
{
    gMsgBarMerge = 1;
    MsgBarAddTextId(text);
}

void AdvisorTick(double now)
{
    if (gAdvisorTime + 60.0 >= now) return;
    int side = gLocalSide;
    if (!SideValid(side)) return;
    if (gAdvisorPhase == 0) {
        for (int k = 0; k < 10; k++)
            if (gStorageLimits[side].limits[k] < gResourceStocks[side].amount[k]) {
                Hint(804);
                break;
            }
    } else if (gAdvisorPhase == 1) {
        for (int s = 1; s < SIDE_SLOTS; s++) {
            const Building& b = gBuildings[side][s];
            if (!b.type || b.type >= MAX_BUILDING_TYPES || !(b.hitPoints > 0) || b.flags != 3) continue;
            const BuildingType& t = gBuildingTypes[b.type];
            int need;
            int a = b.activity;
            if (a == 100 || a == 106 || a == 107 || a == 130) {
                // Activity 130 is measured by the builders of the type it upgrades to, if that
                // index is valid; the other three use the building's own type.
                int nt = a == 130 && t.upgradeNext > 0 && t.upgradeNext < MAX_BUILDING_TYPES ? t.upgradeNext : b.type;
                need = gBuildingTypes[nt].builder;
            } else {
                need = BuildingUsesPeople(side, s) ? t.human : 0;
            }
            if (need <= 0) continue;   // nothing to staff: no division by a need of 0
            // The cast keeps the fraction: 6 workers of 10 give 0.6 and a hint, 7 of 10 do not.
            // The first building found ends the search, so a pass gives one hint and one mark.
            if ((double)b.workers / need < 0.7) {
                int px, py;
                BuildingCentrePixel((uint16_t)side, (uint16_t)s, &px, &py);
                gViewMarkX = px / 32;
                gViewMarkY = py / 32;
                Hint(801);
                break;
            }
        }
    }
    // The phase moves on even when nothing was found, so the storage and staffing checks take
    // turns.
    gAdvisorPhase = (gAdvisorPhase + 1) % 2;
    gAdvisorTime += 30.0;
}

void ViewRulesFrame(double now)
{
    int p = PlanetNoticeRepeat(now);
    if (p >= 0) {
        gMsgBarMerge = 1;
        MessagePair(173, gPlanets[p].nameText, 0);
    }
    AdvisorTick(now);
}

// Brings v into 0 to n - 1 for negative values too: Wrap(-3, 128) is 125. A map size of 0 gives 0
// instead of a division by zero.
static int Wrap(int v, int n) { return n > 0 ? ((v % n) + n) % n : 0; }

// Swaps the view centre with the mark, so a second call returns to where the player was. A
// negative mark means there is none.
void ViewCentreOnMark()
{
    if (gViewMarkX < 0) return;
    // The old centre must be read before the view moves. A cell is 32 pixels, so width / 64 is
    // half the view in cells: 10 for a width of 640.
    int oldX = Wrap(gViewWidth / 64 + gViewCellX, gMapWidth), oldY = Wrap(gViewHeight / 64 + gViewCellY, gMapHeight);
    SetViewCellX(Wrap(gViewMarkX - gViewWidth / 64, gMapWidth));
    SetViewCellY(Wrap(gViewMarkY - gViewHeight / 64, gMapHeight));
    ScreenInvalidateAll();
    gViewMarkX = oldX;
    gViewMarkY = oldY;
}

// Puts the mark on the group's first member and jumps there; the previous mark is lost, but the
// old view centre takes its place. An empty group changes nothing.
void ViewCentreOnGroup(int group)
{
    if (group < 0 || group >= GROUPS || gControlGroups[group].count <= 0) return;
    int x, y;
    UnitPixelPosition((uint16_t)gLocalSide, gControlGroups[group].members[0], &x, &y);
    gViewMarkX = x / 32;
    gViewMarkY = y / 32;
    ViewCentreOnMark();
}

void BuildingSelectSound(int side, int building)
{
    if (!SideValid(side) || !SlotValid(building)) return;
    const Building& b = gBuildings[side][building];
    if (!b.type || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    if (b.flags == 3 || side != gLocalSide) {
        if (b.animSet) SndPlayEffect(t.clickSound, 100);
        else SndPlayEffect(gPlayers[side].race == 2 ? 125 : 126, 100);
    } else {
        SndPlayEffect(123, 100);
    }
    // A damaged building adds a second sound, louder the more it has lost: 25 of 100 hit points
    // left play it at volume 75.
    if (b.hitPoints < t.maxHitPoints && t.maxHitPoints > 0)
        SndPlayEffect(124, (int)((t.maxHitPoints - b.hitPoints) * 100 / t.maxHitPoints));
}

void ZoomStep(int mode)
{
    if (mode == 1) { ScreenZoomSubX(0.07); ScreenZoomSubY(0.07); }
    else if (mode == 2) { ScreenZoomAddX(0.07); ScreenZoomAddY(0.07); }
}

// The result tells whether the kind belongs here, not whether anything happened: an event for
// another side still returns 1. The end code is cleared first, so the caller reads 0 unless a case
// sets one.
int ViewRulesEvent(const OutEvent* e, int local, int* endCode)
{
    if (endCode) *endCode = 0;
    if (!e) return 0;
    bool mine = e->side == local || e->side == OUTBOX_ALL_SIDES;
    switch (e->kind) {
    case OUT_MESSAGE_PAIR:
        if (mine) MessagePair(e->id, e->a, e->b);
        return 1;
    case OUT_NOTICE_TIMER:
        if (mine) TimerSet(e->id, gGameTime);
        return 1;
    case OUT_NOTICE_CLEAR:
        if (e->id < 0) TimersReset();
        else TimerClear(e->id);
        return 1;
    case OUT_HOUSING_CUE:
        if (mine) SndCueNoHousing();
        return 1;
    case OUT_BATTLE_WON:
        if (mine && endCode) *endCode = e->id;
        return 1;
    case OUT_SQUAD_SPLIT:
        // The soldier follows its squad into the selection and the control group.
        if (e->side == local && SlotValid(e->id) && SlotValid(e->a)) {
            // The new soldier e->id joins the selection only if e->a is already in it and there is
            // room. The break is needed because the append raises the count the loop runs to.
            for (int i = 0; i < gControlGroups[0].count && i < GROUP_MAX; i++)
                if (gControlGroups[0].members[i] == e->a && gControlGroups[0].count < GROUP_MAX) {
                    gControlGroups[0].members[gControlGroups[0].count++] = (uint16_t)e->id;
                    break;
                }
            int g = gUnits[local][e->a].group;
            if (g > 0 && g < GROUPS) GroupMoveUnit((uint16_t)e->id, g);
        }
        return 1;
    case OUT_DEFEAT_CHECK: {
        NetOutcome r = NetOutcomeFor(e->id, e->a, e->b, local);
        if (r.notice) {
            char16_t name[40], line[160];
            // The mask keeps the player index within 0 to 7.
            AnsiToWide(name, 40, gPlayers[e->id & 7].name);
            U16Format(line, 160, u"%s (%s)", GameText(r.notice), name);
            MsgBarAddNotice(line);
        }
        if (r.toSolo && gGameType == GAME_NET) {
            gGameType = GAME_NET_SOLO;
            WaitDialogClose();
        }
        if (r.endCode) {
            if (r.text) MsgBarAddTextId(r.text);
            // Code 4 has its own sound, code 8 is silent, and the remaining codes share effect
            // 165.
            if (r.endCode == 4) SndPlayEffect(166, 100);
            else if (r.endCode != 8) SndPlayEffect(165, 100);
            if (r.leave) NetSendLeave();
            if (endCode) *endCode = r.endCode;
        }
        return 1;
    }
    default:
        return 0;
    }
}

int DrainOrdersEvent(const OutEvent& e)
{
    int code = 0;
    int handled = ViewRulesEvent(&e, gLocalSide, &code);
    if (code) BattleEndScreen(code);
    return handled;
}
