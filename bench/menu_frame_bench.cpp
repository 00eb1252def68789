// One menu frame of the load screen with 300 saves listed, and one step of the screen fade,
// each against one memcpy of the 640 x 480 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/display.h"
#include "frontend/menu_save.h"
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"

namespace {

// Points the display globals at a static 640 x 480 buffer of 16-bit pixels, so the menu code draws
// into plain memory. Every benchmark calls SetUpScreen before its timed loop, because the globals
// are shared and the panel benchmark sets gScreenHeight as well. The copy gives the yardstick for
// the two drawing runs.
std::vector<uint16_t> sScreen(640 * 480), sCopy(640 * 480), sPicture(2 + 640 * 480);

void SetUpScreen() {
    gBackBuffer = sScreen.data();
    // The pitch is in bytes: 640 pixels of two bytes make 1280.
    gBackBufferPitch = 640 * 2;
    gScreenWidth = 640;
    gScreenHeight = 480;
}

void BM_MemcpyFrame(benchmark::State& st) {
    SetUpScreen();
    for (auto _ : st) {
        memcpy(sCopy.data(), sScreen.data(), sScreen.size() * 2);
        benchmark::DoNotOptimize(sCopy.data());
    }
}
BENCHMARK(BM_MemcpyFrame);

void BM_LoadScreenFrame300Saves(benchmark::State& st) {
    SetUpScreen();
    MenuFramesBuild();
    ListClear(&gSaveListItem);
    for (int i = 0; i < 300; i++) {
        char16_t name[16] = u"save";
        // Three decimal digits keep the names distinct: i = 257 gives "save257". The rest of the
        // array stays zero and ends the string.
        name[4] = char16_t(u'0' + i / 100);
        name[5] = char16_t(u'0' + i / 10 % 10);
        name[6] = char16_t(u'0' + i % 10);
        uint32_t t[2] = {uint32_t(i), 0};
        ListAddItem(&gSaveListItem, name, t);
    }
    gSaveList.selected = 3;
    SaveLoadScreen.background = -1;
    MenuScreenCentre(&SaveLoadScreen);
    for (auto _ : st) MenuScreenDraw(&SaveLoadScreen);
}
BENCHMARK(BM_LoadScreenFrame300Saves);

void BM_FadeStep(benchmark::State& st) {
    SetUpScreen();
    // Width and height come before the pixels, hence the two extra elements of sPicture.
    sPicture[0] = 640;
    sPicture[1] = 480;
    // The image slot is only borrowed; the old pointer goes back after the loop.
    GfxImage* keep = gMenuImages[0];
    gMenuImages[0] = reinterpret_cast<GfxImage*>(sPicture.data());
    FadeSet(0, -1, nullptr, nullptr);
    gFade.duration = 1u << 30;   // stays in its first half
    for (auto _ : st) ScreenCrossFade();
    gFade.phase = 0;
    gMenuImages[0] = keep;
}
BENCHMARK(BM_FadeStep);

}  // namespace
