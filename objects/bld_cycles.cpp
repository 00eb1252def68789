// Building animation layers and the cycles of each kind (doors, landing and launch), and the
// training and laboratory records that production works on.
#include <cstring>

#include "ai/ai.h"
#include "defs/defs.h"
#include "defs/handlers.h"
#include "objects/buildings.h"
#include "objects/docking.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/pathstore.h"

// Advances the animation layers of buildings by game time and runs the phases of doors, landing
// and launch, which are kept in animSet. BuildingCycleStart fills frames, timers and phase from
// the row of the building's class; BuildingCycleStep later calls the handler listed for the type,
// and the shown handlers pass their layers to StepLayer with a rule that picks what follows the
// end of a sequence. Handlers and rules take their building from gTickBuilding, gTickSide and
// gTickSlot, so these must be set before a step. The training and laboratory records are reached
// through lookups that return null unless building and record name each other.
TrainingSlot gTrainingSlots[8][TRAINING_RECORDS];
LabSlot      gLabSlots[8][LAB_RECORDS];

static inline Building& B() { return *gTickBuilding; }
// A type out of range reads entry 0, so the handlers can use the result without a test.
static inline const BuildingType& T(const Building& b) { return gBuildingTypes[b.type < MAX_BUILDING_TYPES ? b.type : 0]; }
static inline bool FrameOk(int32_t f) { return f > 0 && f < MAX_ANIM_FRAMES; }

// Null covers a bad side or slot, a subSlot outside the table and a record that now belongs to
// another building. Record 0 is refused because it holds the side's count.
TrainingSlot* BuildingTraining(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return nullptr;
    int r = gBuildings[side][slot].subSlot;
    if (r < 1 || r >= TRAINING_RECORDS || gTrainingSlots[side][r].building != slot) return nullptr;
    return &gTrainingSlots[side][r];
}

LabSlot* BuildingLab(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return nullptr;
    int r = gBuildings[side][slot].subSlot;
    if (r < 1 || r >= LAB_RECORDS || gLabSlots[side][r].building != slot) return nullptr;
    return &gLabSlots[side][r];
}

// ---- Stepping one layer ----

// What the end of a layer's sequence does: a new frame, or LAYER_HOLD to keep the last one.
enum { LAYER_HOLD = -2 };
// A rule may also change the building's phase or a unit's state, as DoorEnd does, so it is called
// just when a sequence has really run out.
typedef int32_t (*LayerEndRule)(int layer);

// Layer i loops the sequence at anims[i + 1], since anims[0] is the construction picture. Layer 2
// restarts at anims[3]; layers 10 and 11 both use anims[11].
static int32_t EndRestart(int layer) {
    int32_t f = T(B()).anims[layer + 1 < 12 ? layer + 1 : 11];
    return FrameOk(f) ? f : LAYER_HOLD;
}

// Steps one layer by the time since its timer, scaled by `rate`.
static void StepLayerAligned(int32_t* frame, double* timer, double rate, LayerEndRule rule, int layer) {
    // With the timer at 10.0, the time now 10.5, rate 1 and frames of 0.2, e runs 0.5, 0.3, 0.1.
    // The last 0.1 does not fill a frame, so the timer is set back to 10.4 and the next call
    // counts it again. Dividing the rest by the rate turns it back into game time.
    double e = (gGameTime - *timer) * rate;
    *timer = gGameTime;
    // A frame left without spending time: coming back to it in this call holds the layer, so a
    // loop of zero-length frames cannot hold the step.
    int32_t zeroStart = -1;
    int zeroRun = 0;
    while (e > 0) {
        int32_t f = *frame;
        if (!FrameOk(f)) return;
        double d = gAnimFrames[f].duration;
        if (e > d) {
            int32_t link = gAnimFrames[f].next;
            // The link is an offset: frame 40 with next 1 goes to 41, with next -3 to 37. A link
            // of 0 ends the sequence and asks the rule.
            int32_t nf = link != 0 ? f + link : rule(layer);
            // The timer already stands at the present, so a held frame must last its full duration
            // again before the rule is asked once more.
            if (nf == LAYER_HOLD) return;
            if (!FrameOk(nf)) return;
            e -= d;
            if (d > 0) { zeroStart = -1; zeroRun = 0; }
            else {
                if (zeroStart < 0) zeroStart = f;
                // The count catches a loop that does not include the first zero-length frame: 5,
                // 6, 7, 6, 7 and so on would not come back to 5.
                if (nf == zeroStart || ++zeroRun > MAX_ANIM_FRAMES) return;
            }
            *frame = nf;
            if (!FrameOk(*frame)) return;
        } else {
            *timer -= e / rate;
            e = 0;
        }
    }
}

// The frame and timer sit in packed records at any address: stepped through aligned copies.
static void StepLayer(int32_t* frameAt, double* timerAt, double rate, LayerEndRule rule, int layer) {
    int32_t frame;
    double timer;
    memcpy(&frame, frameAt, sizeof frame);
    memcpy(&timer, timerAt, sizeof timer);
    StepLayerAligned(&frame, &timer, rate, rule, layer);
    memcpy(frameAt, &frame, sizeof frame);
    memcpy(timerAt, &timer, sizeof timer);
}

// progressFraction is the rate: at 0.5 a frame of duration 0.2 lasts 0.4 of game time, and at 0
// the frame stands still while its timer moves on.
static void StepTickLayer(int i, LayerEndRule rule) {
    Building& b = B();
    StepLayer(&b.cycleFrames[i], &b.cycleTimers[i], b.progressFraction, rule, i);
}

// Damage fire spots step by game time, not by the work rate.
void BuildingFireStep(int32_t* frame, double* timer, int32_t restart) {
    // LayerEndRule is a plain function pointer and its lambda cannot capture, so the restart frame
    // travels in a static that must be set before the step.
    static int32_t sRestart;
    sRestart = restart;
    StepLayer(frame, timer, 1.0, [](int) { return FrameOk(sRestart) ? sRestart : int32_t(LAYER_HOLD); }, 0);
}

// ---- Cycle step ----

void BuildingCycleStep() {
    Building& b = B();
    const BuildingType& t = T(b);
    int n = t.spriteQuantity < 12 ? t.spriteQuantity : 12;
    // Activity 4 is kept out because cycleFrames[0] then holds a sight value, which must not be
    // stepped as a frame.
    if ((b.flags == 3 || b.hitPoints <= 0) && b.progressFraction != 0 && b.activity != 4) {
        // A nonzero animSet means a running cycle; with 0 the building shows the construction
        // picture that fits its progress.
        if (b.animSet != 0) {
            StateHandler h = b.type < 100 ? gBuildingCycleHandlers[b.type] : nullptr;
            if (h) h();
        } else if (FrameOk(t.anims[0])) {
            // Progress 30 of a build time of 120 picks the frame at 0.25 of the sequence. Values
            // outside 0 to 1 are clamped, and a type without build time shows the finished end.
            double fr = t.buildTime > 0 ? b.progress / t.buildTime : 1.0;
            b.cycleFrames[0] = AnimFrameIndexAt(t.anims[0], fr < 0 ? 0 : fr > 1 ? 1 : fr);
        }
    } else {
        // Timers follow the clock while the building stands still, so the cycle goes on from its
        // frame instead of jumping over the time of the halt.
        for (int i = 0; i < n; i++) b.cycleTimers[i] = gGameTime;
    }
}

// Layers at -1 are passed on too: their frame stays, but their timer is brought up to the present.
// LayersPositive leaves such timers alone.
void BuildingLayersAnimate() {
    int n = T(B()).spriteQuantity;
    for (int i = 0; i < n && i < 12; i++)
        if (B().cycleFrames[i] != 0) StepTickLayer(i, EndRestart);
}

static void LayersPositive() {
    int n = T(B()).spriteQuantity;
    for (int i = 0; i < n && i < 12; i++)
        if (B().cycleFrames[i] > 0) StepTickLayer(i, EndRestart);
}

void LayersCycle10() { LayersPositive(); }
void LayersCycle29() { LayersPositive(); }
void LayersCycle32() {
    StepTickLayer(1, [](int) { int32_t f = T(B()).anims[2]; return FrameOk(f) ? f : int32_t(LAYER_HOLD); });
}
void BuildingCycleNone() {}

// ---- Doors ----

struct DoorRow {
    // layer and extraLayer choose entries of cycleFrames; the four phase fields and extraAnim are
    // indexes into the type's anims.
    uint8_t cls, layer, closed, opening, open, closing, extraLayer, extraAnim;   // extraLayer 0xFF none
};

// Rows are found by the full class, not the class less 20, so 7 and 27 have doors on different
// layers. For class 12, layer 3 plays anims 2, 4, 3 and 5 as closed, opening, open and closing,
// while layer 1 loops anims[6].
static const DoorRow kDoors[] = {
    // class layer closed opening open closing extra-layer extra-anim
    {7,  0, 2, 3, 5, 4, 0xFF, 0},
    {8,  0, 2, 3, 5, 4, 0xFF, 0},
    {27, 1, 4, 5, 2, 3, 4,    8},
    {28, 1, 4, 5, 3, 6, 0xFF, 0},
    {9,  3, 3, 4, 6, 5, 0xFF, 0},
    {13, 3, 3, 4, 6, 5, 0xFF, 0},
    {33, 2, 3, 4, 6, 5, 0xFF, 0},
    {12, 3, 2, 4, 3, 5, 1,    6},
    {30, 1, 3, 5, 4, 6, 0xFF, 0},
};

// DoorCycleOf sets this before stepping, because an end rule is given nothing but the layer
// number.
static const DoorRow* sDoor;

// The dock record of the building being stepped, when its sub-slot names one that names it.
static DockSlot* DoorDock() {
    int d = B().subSlot;
    if (d < 1 || d >= DOCK_RECORDS || gDockSlots[gTickSide][d].building != gTickSlot) return nullptr;
    return &gDockSlots[gTickSide][d];
}

// The unit passing the door and its state, or 0 and -1.
static int ReservedUnit(const DockSlot* k, int* state) {
    *state = -1;
    if (!k || !SlotValid(k->reservedUnit)) return 0;
    const Unit& u = gUnits[gTickSide][k->reservedUnit];
    // A reservation whose unit no longer exists counts as no unit.
    if (u.type == 0) return 0;
    *state = u.state;
    return k->reservedUnit;
}

// A unit passing the door or waiting to come out or to go in.
static bool DoorRequested() {
    const DockSlot* k = DoorDock();
    return k && (k->reservedUnit != 0 || k->waitingCount != 0);
}

static int32_t DoorAnim(int k) {
    int32_t f = T(B()).anims[k];
    return FrameOk(f) ? f : int32_t(LAYER_HOLD);
}

// Runs when the door layer's sequence ends, so a request made halfway waits for that end. The
// phases go 1 closed, 3 opening, 2 open, 4 closing and back to 1. For class 7 a waiting unit takes
// the door from anims[2] to anims[3] and then to the open loop anims[5]; once nobody asks,
// anims[4] plays and anims[2] follows.
static int32_t DoorEnd(int) {
    Building& b = B();
    int cls = sDoor->cls;
    DockSlot* k = DoorDock();
    int state;
    int unit = ReservedUnit(k, &state);
    // open lets a closed door start to open, stay keeps an open one from closing. They differ for
    // class 12, where a reserved unit in another state than 39, 22 or 42 holds the door open but
    // does not open it.
    bool open, stay;
    if (cls == 12) {
        // The hangar opens for a unit taxiing out or descending, and closes behind one taxiing in.
        open = unit && (state == 39 || state == 22);
        stay = unit && state != 42;
    } else if (cls == 30) {
        open = true;   // at the end of every pass of the closed loop
        // The lid closes just for a unit in state 40 or 43. Without a reserved unit it opens and
        // stays open.
        stay = !(unit && (state == 40 || state == 43));
    } else {
        open = stay = DoorRequested();
    }
    switch (b.animSet) {
    case 0:
        BuildingCycleStart(gTickSide, gTickSlot, gGameTime);
        return LAYER_HOLD;
    case 1:
        if (open) { b.animSet = 3; return DoorAnim(sDoor->opening); }
        return DoorAnim(sDoor->closed);
    case 2:
        if (stay) return DoorAnim(sDoor->open);
        b.animSet = 4;
        return DoorAnim(sDoor->closing);
    case 3:
        // A unit in state 40 has the lid close first and is let go at the end of the next opening.
        if (cls == 30 && unit && state == 40) {
            DockAirLeave(gTickSide, unit);
            gUnits[gTickSide][unit].state = 21;   // climb
        }
        b.animSet = 2;
        return DoorAnim(sDoor->open);
    case 4:
        // A unit in state 43 counts as inside once the lid has closed over it. A nonzero unit also
        // proves that k is not null, since ReservedUnit returns 0 without a dock record.
        if (cls == 30 && unit && state == 43) {
            Unit& u = gUnits[gTickSide][unit];
            u.state = 31;   // parked inside
            if (u.followOwner) AiNoteTargetFirepower(gTickSide, unit, 3);
            u.followOwner = 0;
            u.followSlot = 0;
            k->reservedUnit = 0;
            PathSlotFree(gTickSide, unit);
        }
        b.animSet = 1;
        return DoorAnim(sDoor->closed);
    // Phase 0 gives the building back to the progress picture of BuildingCycleStep.
    case 10: b.animSet = 0; return LAYER_HOLD;
    case 11: b.animSet = 12; return LAYER_HOLD;
    default: return LAYER_HOLD;
    }
}

static void DoorCycleOf(int cls) {
    for (const DoorRow& r : kDoors) {
        if (r.cls != cls) continue;
        sDoor = &r;
        if (B().animSet == 12) return;   // launch finished: the pad waits for take-off
        StepTickLayer(r.layer, DoorEnd);
        if (r.extraLayer != 0xFF) {
            static int32_t sExtra;
            // The extra layer has no phases: it repeats one sequence whatever the door does.
            sExtra = r.extraAnim;
            StepTickLayer(r.extraLayer, [](int) { return DoorAnim(sExtra); });
        }
        return;
    }
}

// Classes 7 and 8 share this handler, and the class picks the row.
void DoorCycle7() { DoorCycleOf(T(B()).typeClass == 7 ? 7 : 8); }
void DoorCycle9() { DoorCycleOf(9); }
void DoorCycle12() { DoorCycleOf(12); }
void DoorCycle27() { DoorCycleOf(27); }
void DoorCycle28() { DoorCycleOf(28); }
void DoorCycle30() { DoorCycleOf(30); }
void PadCycle13() { DoorCycleOf(13); }
void PadCycle33() { DoorCycleOf(33); }

// Steps layer 0 alone: the landing phase 10 ends in 0, the launch phase 11 in 12, where the layer
// then rests, and the other nonzero phases loop anims[1].
void BaseCycle() {
    if (B().animSet == 12) return;
    StepTickLayer(0, [](int) -> int32_t {
        Building& b = B();
        if (b.animSet == 10) { b.animSet = 0; return LAYER_HOLD; }
        if (b.animSet == 11) { b.animSet = 12; return LAYER_HOLD; }
        if (b.animSet == 0) { BuildingCycleStart(gTickSide, gTickSlot, gGameTime); return LAYER_HOLD; }
        int32_t f = T(b).anims[1];
        return FrameOk(f) ? f : int32_t(LAYER_HOLD);
    });
}

// ---- Starts ----

struct StartRow {
    uint8_t cls;
    int8_t  anims[6];   // anims index per layer 0..5, -1 off, -2 not listed
    uint8_t phase;
};

// -1 switches a layer off, while -2 leaves its frame and timer as they are. The phase must agree
// with the sequence given to the door layer: class 30 starts layer 1 at anims[4], the open loop of
// its kDoors row, and so starts in phase 2.
static const StartRow kStarts[] = {
    // class  layers 0..5                 phase
    {7,  { 2, -1,  1, -2, -2, -2}, 1},
    {8,  { 2, -1,  1, -2, -2, -2}, 1},
    {10, { 1, -1,  3, -2, -2, -2}, 2},
    {9,  { 1, -1,  2,  3, -2, -2}, 1},
    {27, { 1,  4, -1,  6,  8, -2}, 1},
    {28, { 2,  4, -1,  1, -2, -2}, 1},
    {29, { 1,  2, -1,  4,  5,  6}, 2},
    {30, { 1,  4, -1,  2, -2, -2}, 2},
    {12, { 1,  6, -1,  2, -2, -2}, 1},
    {32, { 1,  2, -1,  3, -2, -2}, 2},
    {13, {11, -1,  1,  3, -2, -2}, 1},
    {33, {11, -1,  3,  1, -2, -2}, 1},
};

static int32_t AnimOrOff(const BuildingType& t, int k) {
    int32_t f = k >= 0 && k < 12 ? t.anims[k] : -1;
    return FrameOk(f) ? f : -1;
}

// t0 may lie before the present; the first step then catches up the time since.
void BuildingCycleStart(int side, int slot, double t0) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    for (const StartRow& r : kStarts) {
        if (r.cls != t.typeClass) continue;
        for (int i = 0; i < 6; i++) {
            if (r.anims[i] == -2) continue;
            b.cycleFrames[i] = r.anims[i] < 0 ? -1 : AnimOrOff(t, r.anims[i]);
            b.cycleTimers[i] = t0;
        }
        b.animSet = r.phase;
        return;
    }
    // A class without a row starts layer i at anims[i + 1], the sequence that EndRestart returns
    // to, in phase 1.
    int n = t.spriteQuantity < 12 ? t.spriteQuantity : 12;
    for (int i = 0; i < n; i++) {
        b.cycleFrames[i] = AnimOrOff(t, i + 1);
        b.cycleTimers[i] = t0;
    }
    b.animSet = 1;
}

// Side, slot and type are used unchecked, so the caller must pass a building that exists. Other
// layers keep what they had; BaseCycle ends the phase.
void LandingCycleStart(int side, int slot, double t0) {
    Building& b = gBuildings[side][slot];
    b.cycleFrames[0] = AnimOrOff(gBuildingTypes[b.type], 4);
    b.cycleTimers[0] = t0;
    b.animSet = 10;
}

// Launch counterpart of LandingCycleStart: anims[5] plays once in phase 11 and BaseCycle turns
// that into 12.
void LaunchCycleStart(int side, int slot, double t0) {
    Building& b = gBuildings[side][slot];
    b.cycleFrames[0] = AnimOrOff(gBuildingTypes[b.type], 5);
    b.cycleTimers[0] = t0;
    b.animSet = 11;
}

// Layers 0 to 2 are emptied so that the sequence plays alone on layer 3, the layer that the kDoors
// row of class 13 steps. DoorEnd then turns phase 10 into 0 or 11 into 12.
static void PadCycle(int side, int slot, double t0, int anim, int phase) {
    Building& b = gBuildings[side][slot];
    for (int i = 0; i < 3; i++) { b.cycleFrames[i] = 0; b.cycleTimers[i] = t0; }
    b.cycleFrames[3] = AnimOrOff(gBuildingTypes[b.type], anim);
    b.cycleTimers[3] = t0;
    b.animSet = uint16_t(phase);
}

void PadLandingCycleStart(int side, int slot, double t0) { PadCycle(side, slot, t0, 2, 10); }
void PadLaunchCycleStart(int side, int slot, double t0) { PadCycle(side, slot, t0, 10, 11); }

// Drops a running cycle and shows the picture that fits the progress, as BuildingCycleStep does in
// phase 0. The timers are not touched.
void BuildingSyncAnimFrame(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    for (int i = 0; i < 12; i++) b.cycleFrames[i] = 0;
    if (FrameOk(t.anims[0])) {
        double fr = t.buildTime > 0 ? b.progress / t.buildTime : 1.0;
        b.cycleFrames[0] = AnimFrameIndexAt(t.anims[0], fr < 0 ? 0 : fr > 1 ? 1 : fr);
    }
    b.animSet = 0;
}
