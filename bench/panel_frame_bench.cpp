// PanelFrame with nothing to redraw (the common frame) and with a full redraw of the buildings
// list after a tab switch, each against one memcpy of the 160 x 768 panel buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "view/panel.h"
#include "world/session.h"

namespace {

std::vector<uint16_t> sPanel(160 * 768), sBar(864 * 32), sCopy(160 * 768);

void SetUpPanel() {
    static bool done;
    gPanelBuffer = sPanel.data();
    gPanelBufferRows = 768;
    gStatusBarBuffer = sBar.data();
    gStatusBarCapacity = 864 * 32;
    gViewWidth = 864;
    gScreenHeight = 768;
    if (done) return;
    done = true;
    PanelLayout();
    PanelIndexPages();
    PanelResetMouse();
    gLocalSide = 0;
    // Ten buildings of the first type with hit points, for the buildings list.
    for (int s = 1; s <= 10; s++) {
        gBuildings[0][s].type = 1;
        gBuildings[0][s].hitPoints = 10;
    }
    gPanelMouseX = 864 + 80;
    gPanelMouseY = 700;
    gPanelMouseButtons = 0;
}

void BM_PanelFrameIdle(benchmark::State& st) {
    SetUpPanel();
    PanelCommand(4);
    PanelFrame();
    for (auto _ : st) PanelFrame();
}
BENCHMARK(BM_PanelFrameIdle);

void BM_PanelFrameBuildingsRedraw(benchmark::State& st) {
    SetUpPanel();
    PanelCommand(4);
    for (auto _ : st) {
        PanelCommand(2);
        PanelCommand(1);
        PanelFrame();
    }
}
BENCHMARK(BM_PanelFrameBuildingsRedraw);

void BM_PanelBufferMemcpy(benchmark::State& st) {
    for (auto _ : st) {
        memcpy(sCopy.data(), sPanel.data(), sPanel.size() * 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PanelBufferMemcpy);

}  // namespace
