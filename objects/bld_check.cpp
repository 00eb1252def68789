// The reset and the consistency check of the building tables, their sub-slot records and the
// economy records (a save or planet file passes the check before it is taken).
#include <cmath>
#include <cstring>

#include "defs/defs.h"
#include "defs/handlers.h"
#include "objects/buildings.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/loop.h"

// Empties the training, laboratory and mine records, and separately tests loaded tables for values
// the simulation could not index or step with. BuildingTablesCheck reads without changing: for
// eight sides it passes the building slots from 1 up to BuildingOk, which relies on FrameOk for
// animation frames and on SubSlotOk for the link between a building and its record, and then tests
// the records and the economy values. The first bad value ends the walk with 0; if none is found,
// the answer is that of ResearchStatesCheck.
void BuildingTablesClear() {
    memset(gTrainingSlots, 0, sizeof gTrainingSlots);
    memset(gLabSlots, 0, sizeof gLabSlots);
    memset(gMineSlots, 0, sizeof gMineSlots);
}

// 0 and -1 pass because layers that are empty or switched off hold them; the FrameOk of the cycle
// code refuses both.
static bool FrameOk(int32_t f) { return f == 0 || f == -1 || (f > 0 && f < MAX_ANIM_FRAMES); }

// The record that a building of a class with a table of its own names must name it back.
static bool SubSlotOk(int side, int slot, const Building& b) {
    int c = gBuildingTypes[b.type].typeClass;
    // Class 22 is tested as 2 and class 31 as 11, so both variants share one kind of record.
    c = c > 20 ? c - 20 : c;
    int r = b.subSlot;
    if (c == 1) return r >= 1 && r < TRAINING_RECORDS && gTrainingSlots[side][r].building == slot;
    if (c == 2) return r >= 1 && r < MINE_RECORDS && gMineSlots[side][r].building == slot;
    if (c == 11) return r >= 1 && r < LAB_RECORDS && gLabSlots[side][r].building == slot;
    return true;
}

static bool BuildingOk(int side, int slot) {
    const Building& b = gBuildings[side][slot];
    if (b.type == 0) return true;
    // Times and amounts that are not numbers never come from a step.
    const double values[] = {b.stepTime, b.progress, b.hitPoints, b.pendingDamage, b.progressFraction};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < 12; i++)
        if (!std::isfinite(b.cycleTimers[i])) return false;
    for (int i = 0; i < 4; i++)
        if (!std::isfinite(b.damageTimes[i])) return false;
    // The range test comes first because this line and SubSlotOk index gBuildingTypes with the
    // type.
    if (b.type >= MAX_BUILDING_TYPES || gBuildingTypes[b.type].typeClass == 0) return false;
    if (b.activity >= STATE_HANDLER_COUNT) return false;
    // A destroyed building (activity 4) has already given up its record in SubSlotRelease, so its
    // old subSlot would fail the test.
    if (b.activity != 4 && b.activity != 2 && !SubSlotOk(side, slot, b)) return false;
    // In activity 4 the entry for layer 0 holds the type's sight value instead of a frame, hence
    // the wider range for that entry.
    for (int i = 0; i < 12; i++)
        if (!FrameOk(b.cycleFrames[i]) && !(b.activity == 4 && i == 0 && b.cycleFrames[0] >= 0 && b.cycleFrames[0] < 256))
            return false;
    for (int i = 0; i < 4; i++) {
        if (b.damageLevels[i] < 0 || b.damageLevels[i] > 4 || !FrameOk(b.damageFrames[i])) return false;
    }
    // Four spots of up to four levels give the limit of 16.
    return b.damageMarks >= 0 && b.damageMarks <= 16;
}

int BuildingTablesCheck() {
    for (int s = 0; s < 8; s++) {
        for (int slot = 1; slot < SIDE_SLOTS; slot++)
            if (!BuildingOk(s, slot)) return 0;
        // Record 0 is skipped: its building field counts the side's records in use.
        for (int r = 1; r < TRAINING_RECORDS; r++) {
            const TrainingSlot& t = gTrainingSlots[s][r];
            if (t.building < 0 || t.building >= SIDE_SLOTS || t.unitType >= MAX_UNIT_TYPES) return 0;
            int sum = 0;
            for (int u = 1; u < 100; u++) {
                if (t.queued[u] < 0 || t.queued[u] > TRAINING_QUEUE_MAX) return 0;
                sum += t.queued[u];
            }
            // Entry 0 is the total of the others: with queued[3] = 2 and queued[7] = 1 it must be
            // 3.
            if (t.queued[0] != sum || sum > TRAINING_QUEUE_MAX) return 0;
        }
        for (int r = 1; r < LAB_RECORDS; r++) {
            const LabSlot& l = gLabSlots[s][r];
            if (l.building < 0 || l.building >= SIDE_SLOTS || l.project < 0 || l.project >= MAX_PROJECT_DEFS) return 0;
        }
        for (int r = 1; r < MINE_RECORDS; r++) {
            const MineSlot& m = gMineSlots[s][r];
            if (m.building < 0 || m.building >= SIDE_SLOTS) return 0;
            for (const MineEntry& e : m.entries)
                if (e.kind > 7 || e.blockX < 0 || e.blockX >= 64 || e.blockY < 0 || e.blockY >= 64 || e.amountPerStep < 0)
                    return 0;
        }
        for (int k = 0; k < 10; k++)
            if (gResourceStocks[s].amount[k] < 0) return 0;
        const Population& p = gPopulation[s];
        // The negated range also refuses a NaN, which fails both comparisons; levelClock is
        // compared with itself for the same purpose.
        if (p.total < 0 || p.inBuildings < 0 || p.inUnits < 0 || p.capacity < 0 || !(p.exactTotal >= 0 && p.exactTotal <= 2.0e9) ||
            p.workerCursor < 0 || p.workerCursor >= SIDE_SLOTS || !(p.levelClock == p.levelClock))
            return 0;
        if (!(gPowerBalance[s].ratio >= 0 && gPowerBalance[s].ratio <= 1.0)) return 0;
    }
    return ResearchStatesCheck();
}
