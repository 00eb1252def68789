// The assault's frame costs: the rules of one frame with 64 player soldiers, 64 defenders and
// 200 bullets in flight (the soldiers, the bullets and both reaction passes), beside the same
// scene's drawing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/clock.h"
#include "engine/display.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "tactical/tac_draw.h"
#include "tactical/tac_rules.h"
#include "tactical/tactical.h"
#include "world/planetswitch.h"

namespace {

uint32_t gTick = 100000;
uint32_t Tick() { return gTick; }
uint16_t gScreen[480][640];

int Bullets() {
    int n = 0;
    for (int b = 1; b < TAC_BULLETS - 1; b++) n += gTacBulletInUse[b];
    return n;
}

void Scene() {
    static bool open = false;
    if (!open) {
        open = true;
        ResBankOpenIn(VM_DEMO_DIR, "vl");
        LoadCommonBanks();
    }
    ClockSetTickSource(Tick);
    TimerStart(100);
    TimerNow();
    memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
    for (int k = 0; k < TRANSFER_SLOTS; k++) gTransferSlots[k] = TransferSlot{1, 100, k + 1, 0};
    TacScenarioStart("poz0o.dat");
    // Fill both rooms: player soldiers on the left, defenders on the right.
    int side0 = 0, side1 = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) side0 += gTacSoldiers[s].character && gTacSoldiers[s].side == 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) side1 += gTacSoldiers[s].character && gTacSoldiers[s].side == 1;
    for (int y = 1; y < 25 && side0 < 64; y++)
        for (int x = 1; x < 20 && side0 < 64; x++)
            if (TacSpawnSoldier(1, x, y, 19, 3, 100)) side0++;
    for (int y = 1; y < 25 && side1 < 64; y++)
        for (int x = 21; x < 31 && side1 < 64; x++)
            if (TacSpawnSoldier(3, x, y, 7, 3, 100)) side1++;
    for (int k = 0; k < TAC_MAP_DIM; k++) TacCellTile(k % 32, k / 32) |= 0x8000;
}

void KeepBullets() {
    for (int n = Bullets(), k = 0; n < 200; n++, k++)
        TacSpawnBullet(1, k & 1, 40 + (k * 37) % 900, 40 + (k * 53) % 560, 600 - (k * 11) % 500, 300 + (k * 7) % 200, 20);
}

void BM_TacRulesFrame(benchmark::State& state) {
    Scene();
    for (auto _ : state) {
        state.PauseTiming();
        KeepBullets();
        state.ResumeTiming();
        gTick += 2;
        TimerNow();
        TacUpdateAll();
        TacSideReact(1);
        TacSideReact(0);
    }
    ClockSetTickSource(nullptr);
}
BENCHMARK(BM_TacRulesFrame)->Unit(benchmark::kMillisecond);

void BM_TacDrawFrame(benchmark::State& state) {
    Scene();
    int32_t keep[BANK_COUNT];
    memcpy(keep, gBankFirstSprite, sizeof keep);
    TacSetBankBases();
    TacLoadBanks();
    KeepBullets();
    gBackBuffer = &gScreen[0][0];
    gBackBufferPitch = 640 * 2;
    for (auto _ : state) {
        TacMarkAllDirty();
        TacDrawView();
        TacPanelRedraw();
    }
    gBackBuffer = nullptr;
    // The game's numbering and banks back for whatever runs next.
    memcpy(gBankFirstSprite, keep, sizeof keep);
    ReloadCommonBanks();
    ClockSetTickSource(nullptr);
}
BENCHMARK(BM_TacDrawFrame)->Unit(benchmark::kMillisecond);

// A frame while scrolling one column (block copy, the uncovered column, what moves and the
// panel's marked cells drawn) beside a frame that draws every cell and copies the whole panel,
// same scene; the ratio is the dirty cells' gain.
void ViewFrames(benchmark::State& state, bool full) {
    Scene();
    int32_t keep[BANK_COUNT];
    memcpy(keep, gBankFirstSprite, sizeof keep);
    TacSetBankBases();
    TacLoadBanks();
    TacDrawLoad();
    gBackBuffer = &gScreen[0][0];
    gBackBufferPitch = 640 * 2;
    gTacViewX = 0;
    gTacViewY = 0;
    TacMarkAllDirty();
    TacDrawView();
    TacDirtyFrameEnd();
    int dir = 1;
    for (auto _ : state) {
        if (full) {
            TacMarkAllDirty();
        } else {
            // Back and forth over the used width, one column a frame.
            if (gTacViewX + dir < 0 || gTacViewX + dir > 17) dir = -dir;
            gTacViewX += dir;
            TacScrollView(-dir, 0);
        }
        TacDrawView();
        TacMinimapBuild();   // the panel's share: its minimap rows are copied every frame
        TacDirtyFrameEnd();
    }
    gBackBuffer = nullptr;
    memcpy(gBankFirstSprite, keep, sizeof keep);
    ReloadCommonBanks();
    ClockSetTickSource(nullptr);
}
void BM_TacViewScrollFrame(benchmark::State& state) { ViewFrames(state, false); }
void BM_TacViewFullFrame(benchmark::State& state) { ViewFrames(state, true); }
BENCHMARK(BM_TacViewScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TacViewFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace
