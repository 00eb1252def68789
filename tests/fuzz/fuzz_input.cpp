// Bytes as the player's hands: a hover list (unchecked sides and slots), then a stream of key,
// mouse and button events with modifiers and frame times, fed frame by frame to the main
// mode's input over a small world of own, foreign and allied units and buildings. No read or
// write outside an array, and the simulation's digest stays the same but for the order queue
// (checked every 64th frame and after the last; a change stays in the world until then): the
// input changes the world only through orders.
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/digest.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t sFakeMs;
uint32_t FakeTicks() { return sFakeMs; }

void World() {
    MapClearAll();
    MapSetSize(64, 64);
    TablesClear();
    OrderQueuesClear();
    for (int t = 1; t <= 4; t++) {
        memset(&gUnitTypes[t], 0, sizeof gUnitTypes[t]);
        gUnitTypes[t].moveCodeA = 15;
        gUnitTypes[t].moveCodeB = 10;
    }
    gUnitTypes[1].typeClass = 12;                          // ground
    gUnitTypes[2].typeClass = 3;                           // a squad
    gUnitTypes[2].squadSize = 3;
    gUnitTypes[3].typeClass = 16;                          // air
    gUnitTypes[4].typeClass = 23;                          // a carrier
    for (int t = 1; t <= 4; t++) memset(&gBuildingTypes[t], 0, sizeof gBuildingTypes[t]);
    gBuildingTypes[1].typeClass = 1;
    gBuildingTypes[2].typeClass = 5;                       // a defence tower
    gBuildingTypes[3].typeClass = 34;                      // a fortress
    gBuildingTypes[4].typeClass = 3;
    gBuildingTypes[4].footprint[0][0] = 1;
    struct { int side, slot, type, x, y; } units[] = {
        {0, 1, 1, 10, 10}, {0, 2, 2, 11, 10}, {0, 3, 3, 12, 10}, {0, 4, 4, 13, 10}, {0, 5, 2, 63, 10},
        {1, 1, 1, 20, 20}, {1, 2, 3, 21, 20}, {2, 1, 1, 22, 20},
    };
    for (auto u : units) {
        Unit& r = gUnits[u.side][u.slot];
        r.type = uint16_t(u.type);
        r.hitPoints = 10;
        r.cellX = uint8_t(u.x);
        r.cellY = uint8_t(u.y);
        r.step = 31;
        MapCellAt(u.x, u.y).occupantKind = uint8_t(0x80 | u.side);
    }
    struct { int side, slot, type; } buildings[] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 3}, {1, 2, 1}};
    for (auto b : buildings) {
        gBuildings[b.side][b.slot].type = uint16_t(b.type);
        gBuildings[b.side][b.slot].hitPoints = 100;
    }
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            gPassability[MapIndex(x, y)] = 1;
            SightEverSeen(x, y) = 0xFF;
        }
}

void Check(const WorldDigestParts& before) {
    WorldDigestParts now;
    WorldDigestCompute(&now);
    for (int i = 0; i < DIGEST_PARTS; i++)
        if (i != DIGEST_ORDERS && now.part[i] != before.part[i]) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = false;
    if (!once) {
        ClockSetTickSource(FakeTicks);
        gScreenWidth = 640;
        gScreenHeight = 480;
        gViewWidth = 480;
        gViewHeight = 448;
        once = true;
    }
    World();
    InputFlush();
    memset(gKeyState, 0, sizeof gKeyState);
    gGameState = GS_GAME;
    gLocalSide = 0;
    gCurrentSystem = 0;
    gGameSpeed = 1.0;
    gSelectedBuilding = 0;
    gControlGroups[0].count = 0;
    gOptionSlots[11] = gOptionSlots[12] = gOptionSlots[13] = gOptionSlots[14] = 0;
    gPanelChatOn = 0;
    gCursorHold = 0;
    gMouseButtons = 0;
    gMouseScreenX = gMouseScreenY = 100;
    memset(&gViewMouseState, 0, sizeof gViewMouseState);
    SetViewCellX(0);
    SetViewCellY(0);
    sFakeMs = 1000;
    TimerStart(100);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    gGameType = 1 + next() % 2;   // the campaign or a lobby game alone: no peer to send to
    gHoverCount = next() % (HOVER_MAX + 1);
    for (int i = 0; i < gHoverCount; i++) {
        uint16_t owner = uint16_t(next() | next() << 8);
        int32_t index = int32_t(next()) - 8;
        gHoverList[i] = {owner, index};
    }
    WorldDigestParts before;
    WorldDigestCompute(&before);
    int frames = 0, enters = 0;
    while (at < size && frames < 400) {
        uint8_t kind = next(), a = next(), b = next();
        switch (kind & 3) {
        case 0: {   // a key, the whole byte as its code
            // The console's line would run what was typed, cheats among it: no Enter while
            // it is open, and one Enter a frame at most (it may open it).
            if ((a & 0x7F) == 0x1C && (gOptionSlots[11] == 3 || enters++)) break;
            InputEvent e{};
            e.w[0] = a;
            e.w[1] = (b & 1) ? KEV_DOWN : KEV_UP;
            gKeyEventRing.ev[gKeyEventRing.head] = e;
            gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
            break;
        }
        case 1:     // the pointer, anywhere on and off the screen
            gMouseScreenX = (a | (b & 3) << 8) - 64;
            gMouseScreenY = ((kind >> 2) | (b >> 2) << 6) - 64;
            break;
        case 2:     // the buttons
            gMouseButtons = a & 3;
            break;
        default:    // the frame: its time, then the input step
            sFakeMs += uint32_t(a) * 4;
            TimerNow();
            GameInput();
            enters = 0;
            gGameState = GS_GAME;
            // The digest walks every table: a sample of frames and the last one keep a
            // long stream well inside the run's time limit.
            if (frames % 64 == 0) Check(before);
            OrderQueuesClear();
            frames++;
            break;
        }
    }
    Check(before);
    gGameState = GS_CLOSING;
    gHoverCount = 0;
    gControlGroups[0].count = 0;
    for (int g = 0; g < GROUPS; g++) gControlGroups[g].count = 0;
    return 0;
}
