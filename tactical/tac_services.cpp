// The battle's services: the map area cleared before the scenario, the view, route marks, the
// selection, the counts the HUD keeps, the sound cues, one frame of rules and the outcome.
#include "tactical/tac_rules.h"

#include <cstring>

#include "engine/clock.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "world/map.h"
#include "world/pathstore.h"
#include "world/planetswitch.h"

// Runs the support work around a battle: clearing the map for a scenario, placing the view,
// drawing route marks, keeping the selection and its counts, playing sounds, stepping a frame and
// working out results. Screen changes are recorded as dirty marks for the drawing code to consume.
// Soldier slots run from 1, so the loops over them skip slot 0. The panel is reached through two
// optional hooks, which may stay null.
uint8_t gTacDirty1[20][20], gTacDirty2[20][20];
int32_t gTacLiving, gTacSelected;
void (*gTacPanelRedrawHook)();
void (*gTacPanelSoldierHook)(int32_t slot, int what);
static double sChannelTime[8];
static double sLastAmbient;

// Mark 2 survives the present that follows, so a cell changed after this frame's drawing is
// drawn in the next one.
void TacMarkCellDirty(int32_t c, int32_t r) {
    // Cells off the 20 by 20 view are ignored, and a mark already at 2 or more is not lowered.
    if (c >= 0 && c < 20 && r >= 0 && r < 20 && gTacDirty1[r][c] < 2) gTacDirty1[r][c] = 2;
}
void TacMarkViewDirty() {
    memset(gTacDirty2, 1, sizeof gTacDirty2);
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 20; c++)
            if (gTacDirty1[r][c] < 2) gTacDirty1[r][c] = 2;
}

// The map is reset before parsing, so cells the scenario doesn't set keep these defaults. The
// result is the parser's own.
int TacScenarioStart(const char* name) {
    memset(gPathSlotUsed[0], 0, sizeof gPathSlotUsed[0]);
    // Slot 0 stays taken because TacMarkPath reads a slot of 0 or less as no path.
    gPathSlotUsed[0][0] = 1;
    for (int x = 0; x < TAC_MAP_DIM; x++)
        for (int y = 0; y < TAC_MAP_DIM; y++) {
            TacCellTile(x, y) = 0x4002;
            TacCellOccupant(x, y) = 0;
            for (int b = 4; b < 8; b++) TacCellByte(x, y, b) = 0;
            TacCellPass(x, y) = 2;
        }
    memset(gTacTileLayers, 0, sizeof gTacTileLayers);
    return TacScenarioParse(name);
}

// Puts the cell 7 columns and 10 rows into the view, then clamps: x = 125 gives 118, cut to 111,
// and y = 120 gives 110, cut to 106.
void TacCenterView(int32_t x, int32_t y) {
    int vx = x - 7, vy = y - 10;
    if (vx < 0) vx = 0;
    if (vy < 0) vy = 0;
    if (vx >= 112) vx = 111;
    if (vy > 106) vy = 106;
    gTacViewX = vx;
    gTacViewY = vy;
    TacMarkViewDirty();
}

void TacClearPathMarks() {
    for (int x = 0; x < TAC_MAP_DIM; x++)
        for (int y = 0; y < TAC_MAP_DIM; y++) TacCellByte(x, y, TCB_PATH) = 0;
}

// Each cell's mark holds the step leaving it in the high four bits and the step entering it in the
// low four. Code 3 gives n = 2, so the cell left gets 0x20 and the next gets 2. ox and oy return
// the last cell reached, or the start when there is no path.
void TacMarkPath(int32_t x, int32_t y, int32_t ps, int32_t* ox, int32_t* oy) {
    *ox = x; *oy = y;
    if (ps <= 0 || ps >= PATH_SLOTS) return;
    TacCellByte(x, y, TCB_PATH) = 0;
    const PathEntry* e = gPathStore[0][ps].entries;
    for (int i = 0; i < PATH_ENTRIES && e[i].code != 0; i++) {
        int n = e[i].code / 3 + 1;
        for (int k = 0; k < e[i].count; k++) {
            uint8_t& b = TacCellByte(x, y, TCB_PATH);
            b = uint8_t((b & 0x0F) | (n << 4));
            int dx, dy;
            TacOctantOffset(e[i].code, &dx, &dy);
            // The mask wraps coordinates into 0 to 127.
            x = (x + dx) & 0x7F;
            y = (y + dy) & 0x7F;
            *ox = x; *oy = y;
            // The walk ends at a tile without this bit; that cell gets no mark but is still
            // returned as the end.
            if (!(TacCellTile(x, y) & 0x8000)) return;
            TacCellByte(x, y, TCB_PATH) |= uint8_t(n);
        }
    }
}

void TacPanelCounts() {
    gTacLiving = gTacSelected = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!t.character || t.character >= TAC_EXIT_MARK || t.side != 0) continue;
        gTacLiving++;
        if (t.flags & TSF_SELECTED) gTacSelected++;
    }
}

void TacPanelChanged() {
    // Counting comes first so the hook sees current totals.
    TacPanelCounts();
    if (gTacPanelRedrawHook) gTacPanelRedrawHook();
}

void TacPanelSoldierChanged(int32_t slot, int what) {
    if (gTacPanelSoldierHook) gTacPanelSoldierHook(slot, what);
}

void TacClearSelection() {
    extern int32_t gTacCtrlHeld;
    // With the key held the old selection stays, so further soldiers can be added to it.
    if (gTacCtrlHeld) return;
    for (int s = 1; s < TAC_SOLDIERS; s++) gTacSoldiers[s].flags &= uint8_t(~TSF_SELECTED);
}

void TacSelectNextSoldier() {
    TacPanelCounts();
    // Covers both nobody living and everybody already selected.
    if (gTacSelected >= gTacLiving) return;
    int start = 1;
    for (int s = 1; s < TAC_SOLDIERS; s++)
        if (gTacSoldiers[s].character && gTacSoldiers[s].side == 0 && (gTacSoldiers[s].flags & TSF_SELECTED)) start = s;
    int pick = 1, s = start;
    for (int passed = 0; passed < 128; passed++) {
        s++;
        // An empty slot counts as the end of the list. With slots 1 to 3 filled and 3 selected,
        // slot 4 is empty and the search resumes at 1.
        if (s >= TAC_SOLDIERS || gTacSoldiers[s].character == 0) s = 1;
        const TacSoldier& t = gTacSoldiers[s];
        if ((t.flags & TSF_SELECTED) || t.side != 0 || t.character >= TAC_EXIT_MARK || !t.character) continue;
        pick = s;
        break;
    }
    for (int k = 1; k < TAC_SOLDIERS; k++) gTacSoldiers[k].flags &= uint8_t(~TSF_SELECTED);
    gTacSoldiers[pick].flags |= TSF_SELECTED;
    TacPanelChanged();
}

// ---- Sounds ----

static void Play(int channel, int effect, int volume, int pan) {
    if (!gSetup.effectsOn || gSetup.effectsVolume == 0) return;
    if (effect < 0 || effect >= gSoundEffectCount || effect >= SND_MAX_EFFECTS) return;
    const SoundEffectDef& e = gSoundEffects[effect];
    if (e.sample < 0) return;
    SndPlaySample(channel, e.name, volume, pan, uint32_t(e.noteOrSpeed));
}

void TacStopSounds() {
    for (int c = 0; c < 8; c++) { SndStopChannel(c); sChannelTime[c] = 0; }
    // Restarts the wait, so no ambient sound comes within the next 20 seconds.
    sLastAmbient = ClockSeconds();
}

void TacAmbientSound() {
    static const int kAmbient[10] = {74, 79, 83, 84, 87, 94, 95, 97, 104, 106};
    double now = ClockSeconds();
    if (now - sLastAmbient <= 20.0) return;
    sLastAmbient = now;
    int e = kAmbient[TacRand() % 10];
    // Integer percentages: effect volume 80 at setting 50 gives 80 * 30 * 50 / 10000 = 12.
    int vol = e < gSoundEffectCount ? gSoundEffects[e].volume * 30 * gSetup.effectsVolume / 10000 : 0;
    Play(0, e, vol, TacRand() / 128);
}

void TacGunSound(int32_t gun, int32_t v, int32_t pan) {
    if (!gSetup.effectsOn || gSetup.effectsVolume == 0) return;
    if (gun < 1 || gun >= TAC_GUNS) return;
    // Guns below 32 share channels 2 and 3, the rest 4 and 5. The channel whose gun sound started
    // longer ago is reused.
    int a = gun < 32 ? 2 : 4, b = a + 1;
    int ch = sChannelTime[a] < sChannelTime[b] ? a : b;
    sChannelTime[ch] = ClockSeconds();
    int e = gTacGuns[gun].sound;
    int ev = e >= 0 && e < gSoundEffectCount ? gSoundEffects[e].volume : 0;
    Play(ch, e, (v * gSetup.effectsVolume / 100) * ev / 100, pan);
}

void TacSoldierSound(int32_t e) {
    int ev = e >= 0 && e < gSoundEffectCount ? gSoundEffects[e].volume : 0;
    // Uses channel 5, also used by guns from 32 up, without updating its time.
    Play(5, e, int(ev * 1.5 * gSetup.effectsVolume / 100), 128);
}

// ---- One frame of rules and the outcome ----

void TacUpdateAll() {
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        uint8_t c = gTacSoldiers[s].character;
        if (c < 1 || c >= TAC_EXIT_MARK) continue;
        // Reset for every soldier, so one soldier's request doesn't carry over to the next.
        gTacPathAsked = 0;
        TacSoldierUpdate(s);
    }
    for (int b = 0; b < TAC_BULLETS; b++)
        if (gTacBulletInUse[b]) TacBulletsUpdate(b);
}

// Only energy is zeroed here; slots at or above the exit mark are left alone.
void TacKillRemaining() {
    for (int s = 1; s < TAC_SOLDIERS; s++)
        if (gTacSoldiers[s].character < TAC_EXIT_MARK) gTacSoldiers[s].energy = 0;
}

void TacHealthPercents() {
    for (int k = 0; k < gTac.playerLines && k < TRANSFER_SLOTS; k++) {
        TransferSlot& e = gTransferSlots[k];
        if (e.strength <= 0) continue;
        // Transfer slot k belongs to soldier k + 1; past the table, slot 0 merely keeps the
        // reference valid.
        const TacSoldier& t = gTacSoldiers[k + 1 < TAC_SOLDIERS ? k + 1 : 0];
        int c = t.character & 0x7F;
        if (k + 1 < TAC_SOLDIERS && t.energy > 0 && t.side == 0 && c >= 1 && c < TAC_CHARACTERS && gTacCharacters[c].energy > 0) {
            int p = t.energy * 100 / gTacCharacters[c].energy;
            // A survivor keeps at least 1, since 0 means lost: energy 1 of 300 rounds down to 0
            // and is raised to 1.
            e.strength = p < 1 ? 1 : p;
        } else {
            e.strength = 0;
        }
    }
}

// Within 5 columns and 7 rows of the target the building drops to 0; within 10 and 12 it loses 50,
// so 80 becomes 30 and 30 becomes 0. Farther away nothing changes.
void TacChargeDamage() {
    int cx = gTac.chargeX, cy = gTac.chargeY, tx = gTac.targetX, ty = gTac.targetY;
    if (cx >= tx - 5 && cx <= tx + 5 && cy >= ty - 7 && cy <= ty + 7) gAssaultBuildingStrength = 0;
    else if (cx >= tx - 10 && cx <= tx + 10 && cy >= ty - 12 && cy <= ty + 12) {
        gAssaultBuildingStrength -= 50;
        if (gAssaultBuildingStrength < 0) gAssaultBuildingStrength = 0;
    }
}
