// The assault mode: entry with its tables and 640 x 480 screen, one frame per paint with its
// keys and mouse rules, the charge's countdown and explosion, the end of the battle and the
// way out. The rules live in the tac_* files; this file reads input and drives them.
#include "tactical/tactical.h"

#include <cstdio>
#include <cstring>

#include "engine/clock.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/screenshot.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include "tactical/tac_draw.h"
#include "tactical/tac_rules.h"
#include "world/planetswitch.h"
#include "world/session.h"

// Drives a battle from entry to exit and turns input into orders. TacEnter saves the screen size,
// loads the scenario and sets sM.active last; from then on TacFrame reads one key event, checks
// for the end, advances the charge, draws the view and runs the rules. BattleEnd settles the
// result and clears sM.active, while TacLeave restores the screen size and sprite banks that
// TacEnter replaced. The static sM carries the input state between frames, above all the handled
// flag that keeps a held button from repeating a click.
int  (*gTacFinishHook)();
void (*gTacRefusedHook)(const char* message);

// Cleared as a whole on each entry. The arrows stay set until their release event arrives, and
// handled stays set until the buttons are up. The saved screen size is what TacLeave goes back to.
static struct {
    int arrows[4];              // up, down, left, right
    int prompt;
    int buttons;
    int handled;
    int dragging, anchorX, anchorY;
    int screenWidth, screenHeight;
    int refused;
    int active;
} sM;

// First sprite number of each bank during a battle; -1 leaves that bank's base as it was.
static const int32_t kTacBankBase[21] = {0, 30, 100, 190, 1200, 200, 600, 1000, 1400, 2000, 2500, 3000, 3400, 4000, 4500,
                                         -1, -1, -1, -1, -1, 5000};
static const int32_t kGameBankBase[16] = {0, 200, 500, 900, 1200, 1500, 2200, 2400, 2600, 2800, 3100, 3400, 3700, 4100, 4500, 4900};

void TacSetBankBases() {
    for (int i = 0; i < 21; i++)
        if (kTacBankBase[i] >= 0) gBankFirstSprite[i] = kTacBankBase[i];
}

// The range check lets callers pass -1 for "no key".
static bool Held(int scan) { return scan >= 0 && scan < 128 && (gKeyState[scan] & 3); }
// These are PC keyboard scan codes: 0x2A is the left Shift and 0x36 the right one.
static bool ShiftDown() { return Held(0x2A) || Held(0x36); }
static bool CtrlDown() { return Held(0x1D); }
static bool AltDown() { return Held(0x38); }

// The end of the battle: who got out, the charge's damage, then the way back.
static void BattleEnd() {
    gTac.countdown = 0;
    gTac.chargeDeadline = 0;
    sM.prompt = 0;
    TacKillRemaining();
    TacHealthPercents();
    TacChargeDamage();
    int out = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) out += gTacSoldiers[s].character >= TAC_EXIT_MARK;
    PlatTrace("tac_out", out);
    PlatTrace("tac_building", gAssaultBuildingStrength);
    sM.active = 0;
    if (gTacFinishHook) gTacFinishHook();
    else gGameState = GS_GAME;
}

void TacEnter() {
    gTac.chargeDeadline = 0;
    gTac.chargeX = gTac.chargeY = -1000;
    // Over the game's screen, before the mode's banks and resolution.
    TacShowEnterScreen();
    // The clearing must come before the size is saved, and the size must be saved before 640 x 480
    // overwrites it below.
    memset(&sM, 0, sizeof sM);
    sM.screenWidth = gScreenWidth;
    sM.screenHeight = gScreenHeight;
    TacRandSeed(uint32_t(ClockSeconds() * 100) ^ 0x5EED);
    // The level: "o" when the fortress belongs to a human side.
    char name[32];
    int race = TacDefenderRace();
    // The file name joins the system number and the defender's race: system 7 held by race 1 gives
    // poz7o.dat, any other race poz7l.dat.
    snprintf(name, sizeof name, "poz%d%c.dat", gCurrentSystem, race == 1 ? 'o' : 'l');
    TacSetBankBases();
    TacLoadBanks();
    if (gScreenWidth != 640) DisplaySetResolution(640, 480);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gTacViewX = gTacViewY = 0;
    TacTablesInit();
    int bad = TacScenarioStart(name);
    // The drawing data is loaded only after the scenario has started without error; a failure of
    // either takes the same way out.
    if (!bad && TacDrawLoad() != 0) bad = 1;
    if (bad) {
        // A damaged scenario or table refuses the assault: nothing is lost.
        fprintf(stderr, "velmora: assault refused: %s\n", TacErrorText());
        PlatTrace("tac_refused", 1);
        // The transfer slots are emptied on refusal, and sM.active is still 0, so a later TacFrame
        // would only hand control back to the game.
        memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
        sM.refused = 1;
        if (gTacRefusedHook) gTacRefusedHook(TacErrorText());
        if (gTacFinishHook) gTacFinishHook();
        else gGameState = GS_GAME;
        return;
    }
    // The player's soldiers (what the panel's living count shows) apart from the defenders.
    int placed = 0, defenders = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        if (!gTacSoldiers[s].character) continue;
        if (gTacSoldiers[s].side == 0) placed++;
        else defenders++;
    }
    PlatTrace("tac_soldiers", placed);
    PlatTrace("tac_defenders", defenders);
    // The hooks let changes to soldiers reach the panel; TacLeave takes them away again.
    gTacPanelRedrawHook = TacPanelRedraw;
    gTacPanelSoldierHook = TacPanelSoldierUpdate;
    TacPanelCounts();
    TacPanelLoad();
    sM.handled = 0;
    gTac.countdown = 0;
    TacStopSounds();
    TacMarkAllDirty();
    sM.active = 1;
}

// Undoes TacEnter. The hooks go before the panel is freed, so that no late change can call into a
// panel that is gone.
void TacLeave() {
    TacShowLeaveScreen();
    gTacPanelRedrawHook = nullptr;
    gTacPanelSoldierHook = nullptr;
    TacPanelFree();
    TacDrawFree();
    for (int i = 0; i < 16; i++) gBankFirstSprite[i] = kGameBankBase[i];
    // Bank 20 was changed by the battle's table too but lies outside the 16 entries restored
    // above.
    gBankFirstSprite[20] = 6900;
    // Only widths of 800 and 1024 need a mode switch; a game that already ran at 640 stays as it
    // is.
    if (sM.screenWidth == 800) DisplaySetResolution(800, 600);
    else if (sM.screenWidth == 1024) DisplaySetResolution(1024, 768);
    // A saved size of 0 means that none was stored, and the current one is kept.
    gScreenWidth = sM.screenWidth ? sM.screenWidth : gScreenWidth;
    gScreenHeight = sM.screenHeight ? sM.screenHeight : gScreenHeight;
    // The layout callback runs last because it has to see the restored size.
    if (gDisplayLayoutFn) gDisplayLayoutFn();
    sM.active = 0;
}

// Replaces the selection with the living members of squad n on the player's side; soldiers who
// have left the battle keep a character at or above TAC_EXIT_MARK and are passed over.
static void SelectSquad(int n) {
    TacClearSelection();
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        TacSoldier& t = gTacSoldiers[s];
        if (t.character >= 1 && t.character < TAC_EXIT_MARK && t.side == 0 && t.squad == n) t.flags |= TSF_SELECTED;
    }
    TacPanelChanged();
}

// Takes the scan code of a key just pressed. The cases are S, full stop, slash, comma, M, F11 and
// F12, and the digits 1 to 8 select squads 0 to 7.
static void Keys(int scan) {
    switch (scan) {
    case 0x1F: ScreenshotSave(); break;
    case 0x34:
        // The flush goes first so that kneeling does not wait behind earlier orders.
        TacOrderSelected(TC_FLUSH, 0, 0, 0, 0);
        TacOrderSelected(TC_KNEEL, 0, 0, 0, 0);
        break;
    case 0x35:
        for (int s = 1; s < TAC_SOLDIERS; s++)
            if (gTacSoldiers[s].character && (gTacSoldiers[s].flags & TSF_SELECTED)) gTacSoldiers[s].gunNow ^= 1;
        TacPanelChanged();
        break;
    case 0x33: TacSelectNextSoldier(); break;
    case 0x32:
        for (int s = 1; s < TAC_SOLDIERS; s++)
            if (gTacSoldiers[s].character && gTacSoldiers[s].character < TAC_EXIT_MARK && (gTacSoldiers[s].flags & TSF_SELECTED)) {
                TacSoldierCommand(s, TC_CHARGE, 0, 0, 0, 0, 0);
                PlatTrace("tac_charge_order", s);
                // One charge order is enough: the loop stops at the first selected soldier.
                break;
            }
        break;
    case 0x57:
        // Needs Shift, Ctrl and Alt together with the key. The seen counter stops at 255, because
        // a wrap to 0 would make the cell count as unseen.
        if (ShiftDown() && CtrlDown() && AltDown())
            for (int x = 0; x < TAC_MAP_DIM; x++)
                for (int y = 0; y < TAC_MAP_DIM; y++) {
                    uint8_t& n = TacCellByte(x, y, TCB_SEEN);
                    if (n < 255) n++;
                    TacCellTile(x, y) = uint16_t((TacCellTile(x, y) & ~0x4000) | 0x8000);
                }
        break;
    case 0x58:
        if (ShiftDown() && CtrlDown() && AltDown())
            for (int s = 1; s < TAC_SOLDIERS; s++) {
                TacSoldier& t = gTacSoldiers[s];
                if (!t.character || t.character >= TAC_EXIT_MARK || !(t.flags & TSF_SELECTED)) continue;
                TacCharacterDef& c = gTacCharacters[t.character];
                // Computed as int so that the product can be capped before it is stored in 16
                // bits: 500 becomes 5000, while 4000 would give 40000 and ends at 32767.
                int e = c.energy * 10;
                c.energy = int16_t(e > 32767 ? 32767 : e);
                t.energy = c.energy;
            }
        break;
    default:
        if (scan >= 0x02 && scan <= 0x09) SelectSquad(scan - 2);
        break;
    }
}

// Moves the view by at most one cell per axis and frame, by mouse at the screen edge or by arrow
// key.
static void Scroll() {
    int mx = gMouseX, my = gMouseY;
    if ((mx <= 0 || sM.arrows[2]) && gTacViewX > 0) { gTacViewX--; TacScrollView(1, 0); }
    if ((my <= 0 || sM.arrows[0]) && gTacViewY > 0) { gTacViewY--; TacScrollView(0, 1); }
    // The view shows 15 x 20 cells, so a map 40 cells wide scrolls to column 25, and one narrower
    // than the view stays at 0.
    int maxX = gTac.mapWidth - 15 < 0 ? 0 : gTac.mapWidth - 15, maxY = gTac.mapHeight - 20 < 0 ? 0 : gTac.mapHeight - 20;
    if (mx >= gScreenWidth - 1 || sM.arrows[3]) {
        if (gTacViewX < maxX) { gTacViewX++; TacScrollView(-1, 0); }
        else gTacViewX = maxX;
    }
    if (my >= gScreenHeight - 1 || sM.arrows[1]) {
        if (gTacViewY < maxY) { gTacViewY++; TacScrollView(0, -1); }
        else gTacViewY = maxY;
    }
}

static void FireAt(int px, int py, int buttons) {
    // The left button picks 1 and the right alone 0; with both held the left wins.
    int g = (buttons & 1) ? 1 : 0;
    TacOrderSelected(TC_FIRE, g, 0, px, py);
}

// An ordered chain in which the first matching rule returns, so moving a rule changes what a click
// means. Most rules act once per press through sM.handled.
static void MouseRules() {
    int b = sM.buttons;
    // The same point as map pixel and as cell: with the view at 10, 10 and the mouse at 100, 50 it
    // is pixel 420, 290 and cell 13, 12.
    int px = gTacViewX * 32 + gMouseX, py = gTacViewY * 24 + gMouseY;
    int cx = gTacViewX + gMouseX / 32, cy = gTacViewY + gMouseY / 24;
    int hv = gTacHovered;
    const TacSoldier* h = (hv >= 1 && hv < TAC_SOLDIERS && gTacSoldiers[hv].character) ? &gTacSoldiers[hv] : nullptr;
    bool shift = ShiftDown();
    TacPanelCounts();
    if (b == 0) {
        sM.handled = 0;
        for (int s = 1; s < TAC_SOLDIERS; s++) {
            TacSoldier& t = gTacSoldiers[s];
            if (!t.character || t.character >= TAC_EXIT_MARK || !(t.flags & TSF_SELECTED)) continue;
            if (t.x < gTacViewX || t.x >= gTacViewX + 15 || t.y < gTacViewY || t.y >= gTacViewY + 20) continue;
            // Only soldiers with no command running, or those waiting, turn to follow the mouse;
            // others would have their orders disturbed.
            if (t.cmd[t.ring].code == 0 || t.waitCount > 0)
                TacSoldierCommand(s, TC_TURN, 0, TacDirectionTo(t.x * 32 + 16, t.y * 24 + 12, px, py), 0, 0, 0);
        }
        // Letting go of the button completes the selection frame. The corners are put in order
        // first, so it can be drawn in any direction, and they are compared as whole cells.
        if (sM.dragging) {
            int x1 = sM.anchorX, y1 = sM.anchorY, x2 = gMouseX, y2 = gMouseY;
            if (x1 > x2) { int t = x1; x1 = x2; x2 = t; }
            if (y1 > y2) { int t = y1; y1 = y2; y2 = t; }
            TacClearSelection();
            gTacHovered = 0;
            for (int s = 1; s < TAC_SOLDIERS; s++) {
                TacSoldier& t = gTacSoldiers[s];
                if (!t.character || t.character >= TAC_EXIT_MARK || t.side != 0) continue;
                if (t.x >= gTacViewX + x1 / 32 && t.x <= gTacViewX + x2 / 32 && t.y >= gTacViewY + y1 / 24 && t.y <= gTacViewY + y2 / 24)
                    t.flags |= TSF_SELECTED;
            }
            TacPanelChanged();
            sM.dragging = 0;
            sM.handled = 1;
        }
        return;
    }
    // While a frame is being drawn the other rules are shut out, so the drag cannot give orders.
    if (sM.dragging) { TacSetSelectRect(sM.anchorX, sM.anchorY, gMouseX, gMouseY); return; }
    if (b == 1 && !sM.handled && h && h->side == 0 && !shift) {
        TacClearSelection();
        gTacSoldiers[hv].flags |= TSF_SELECTED;
        TacPanelChanged();
        sM.handled = 1;
        return;
    }
    // A right click on an own soldier adds him to the selection; if he is already selected it
    // makes him kneel or stand up.
    if (b == 2 && !sM.handled && h && h->side == 0 && !shift) {
        if (h->flags & TSF_SELECTED) {
            TacSoldierCommand(hv, TC_FLUSH, 0, 0, 0, 0, 0);
            TacSoldierCommand(hv, (h->anim == TAS_KNEEL) ? TC_STAND : TC_KNEEL, 0, 0, 0, 0, 0);
        } else {
            gTacSoldiers[hv].flags |= TSF_SELECTED;
            TacPanelChanged();
        }
        sM.handled = 1;
        return;
    }
    // The two firing rules do not look at sM.handled, so holding the button repeats the order on
    // every frame. Shift allows fire at a spot with nobody on it.
    if (h && h->side == 1 && gTacSelected > 0) { FireAt(px, py, b); return; }
    if (!h && shift) { FireAt(px, py, b); return; }
    if (b == 2 && !h && !sM.handled && !shift) {
        if (gTacSelected > 0) TacOrderSelected(TC_MOVE, cx, cy, 0, 0);
        else TacCenterView(cx, cy);
        sM.handled = 1;
        return;
    }
    // Keeping the right button down after the click lets the mouse set the facing for soldiers at
    // their hold cell. The path byte stores it plus 192, so facing 5 is kept as 197.
    if (b == 2 && sM.handled) {
        for (int s = 1; s < TAC_SOLDIERS; s++) {
            TacSoldier& t = gTacSoldiers[s];
            if (!t.character || (t.flags & (TSF_SELECTED | TSF_HOLDING)) != (TSF_SELECTED | TSF_HOLDING)) continue;
            int f = TacDirectionTo(t.holdX * 32 + 16, t.holdY * 24 + 12, px, py);
            t.holdFacing = uint8_t(f);
            TacCellByte(t.holdX, t.holdY, TCB_PATH) = uint8_t(f + 192);
        }
        return;
    }
    // The first left click on empty ground only clears the selection; a new frame can start with
    // the next press, when nothing is selected.
    if (b == 1 && !sM.handled && !shift && gTacSelected > 0 && !h) {
        for (int s = 1; s < TAC_SOLDIERS; s++) gTacSoldiers[s].flags &= uint8_t(~TSF_SELECTED);
        TacPanelChanged();
        sM.handled = 1;
        return;
    }
    if (b == 1 && !sM.handled && !h && gTacSelected == 0) {
        sM.dragging = 1;
        sM.anchorX = gMouseX;
        sM.anchorY = gMouseY;
        sM.handled = 1;
    }
}

void TacFrame() {
    if (!sM.active) { gGameState = GS_GAME; return; }
    TimerNow();
    TacAmbientSound();
    int scan = -1;
    // Takes one event per frame, so quick presses are spread over the following frames. Only
    // presses set scan, while releases still matter for the arrows.
    if (!KeyEventsEmpty()) {
        InputEvent ev;
        KeyEventPop(&ev);
        int s = ev.w[0] & 0x7F;
        bool down = ev.w[1] & KEV_DOWN;
        const int arrows[4] = {0x48, 0x50, 0x4B, 0x4D};
        for (int a = 0; a < 4; a++)
            if (s == arrows[a]) sM.arrows[a] = down ? 1 : 0;
        if (down) scan = s;
    }
    gTacShiftHeld = ShiftDown();
    gTacCtrlHeld = CtrlDown();
    TacPanelCounts();
    // The battle ends when no soldier of the player is left, or when Enter confirms the prompt
    // that Escape switches on and off.
    if (gTacLiving == 0 || (scan == 0x1C && sM.prompt)) { BattleEnd(); return; }
    if (scan == 0x01) sM.prompt ^= 1;
    else if (scan >= 0) Keys(scan);
    if (gTac.countdown > 0) {
        // The countdown is in frames, not seconds: it starts at 1 and sets off the explosion when
        // it reaches 9, eight frames later.
        if (++gTac.countdown > 8) {
            TacSoldierSound(gTac.detSound);
            gTac.countdown = 0;
            gTac.chargeDeadline = 0;
            sM.prompt = 0;
            PlatTrace("tac_explosion", 1);
            // All 16 flashes are presented inside this one call, so input and rules stand still
            // until they are done.
            for (int i = 0; i < 16; i++) { TacFlashScreen(); TacMarkViewDirty(); TacPresent(); }
            TacMarkViewDirty();
            TacMarkAllDirty();
            BattleEnd();
            return;
        }
    } else if (gTac.chargeDeadline > 0 && ClockSeconds() > gTac.chargeDeadline) {
        gTac.countdown = 1;
        // Cleared so that the expired deadline cannot start a second countdown.
        gTac.chargeDeadline = 0;
        scan = -1;
    }
    MousePoll();
    sM.buttons = MouseButtons() & 3;
    if (sM.buttons == 0) sM.handled = 0;
    CursorSetShape(gTacHovered ? 1 : 2);
    if (sM.buttons == 0 && gTac.countdown == 0) Scroll();
    TacDrawView();
    TacDoorsUpdate();
    TacTeleportsUpdate();
    TacPanelMouse(gMouseX, gMouseY, sM.buttons);
    // The map fills the left 480 pixels, 15 cells of 32; further right the mouse belongs to the
    // panel alone.
    if (gMouseX < 480) MouseRules();
    TacUpdateAll();
    TacSideReact(1);
    TacSideReact(0);
    TacMinimapBuild();
    // Drawn last before presenting, so that the prompt lies on top of the view.
    if (sM.prompt) TacDrawPrompt();
    TacPresent();
}

// The race of the side that owns the assaulted building (1 human).
int TacDefenderRace() {
    int s = gAssaultDefender;
    return s >= 0 && s < 8 ? gPlayers[s].race : 2;
}
