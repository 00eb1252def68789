// The view's blocks of a save game against the file's own world: a selection, a group, a
// selected building or a focus that names nothing of the file refuses the file whole, and the
// running game and its view stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "view/view.h"
#include "world/digest.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"

namespace {

// A copy of the view's globals together with the raw unit table, which is needed because a unit
// carries its group number itself and one case below changes it.
struct ViewState {
    ControlGroup groups[GROUPS];
    uint16_t selected;
    FocusObject focus;
    std::vector<uint8_t> units;
};
ViewState Keep() {
    ViewState v;
    memcpy(v.groups, gControlGroups, sizeof v.groups);
    v.selected = gSelectedBuilding;
    v.focus = gFocusObject;
    v.units.assign(reinterpret_cast<uint8_t*>(gUnits), reinterpret_cast<uint8_t*>(gUnits) + sizeof gUnits);
    return v;
}
// Takes only a state filled by Keep: the copy reads sizeof gUnits bytes, and a fresh ViewState has
// an empty vector.
void Put(const ViewState& v) {
    memcpy(gControlGroups, v.groups, sizeof v.groups);
    gSelectedBuilding = v.selected;
    gFocusObject = v.focus;
    memcpy(gUnits, v.units.data(), sizeof gUnits);
}

}  // namespace

TEST(ViewSave, ViewBlocksNamingNothingOfTheFileAreRefusedWhole) {
    TestDataDirMake("view-save");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    ViewSaveBlocksInstall();
    // A base for side 0 beside its start unit (order 242 places a building outright).
    int base = DefsFindBuilding("B_H_BASE");
    ASSERT_GT(base, 0);
    SessionRunOrder o = SessionUnitOrder(0, 0, 0, 242, 0);
    o.params[0] = base;
    // The mask wraps a start near the map's edge: on a map 64 cells wide, 62 + 4 becomes cell 2.
    o.params[4] = (gPlayers[0].startX[cfg.planet] + 4) & gCellMaskX;
    o.params[5] = gPlayers[0].startY[cfg.planet] & gCellMaskY;
    SessionRunnerSteps(5, &o, 1);
    int unit = 0, freeUnit = 0, building = 0, freeBuilding = 0;
    // The scan starts at slot 1 because 0 stands for "not found yet" in all four variables.
    for (int i = 1; i < SIDE_SLOTS; i++) {
        if (!unit && gUnits[0][i].type) unit = i;
        else if (!freeUnit && !gUnits[0][i].type) freeUnit = i;
        if (!building && gBuildings[0][i].type) building = i;
        else if (!freeBuilding && !gBuildings[0][i].type) freeBuilding = i;
    }
    ASSERT_GT(unit, 0);
    ASSERT_GT(building, 0);
    // A good view: the unit selected and in group 3, the base selected and in focus.
    memset(gControlGroups, 0, sizeof gControlGroups);
    // Group 0 is the selection and group 3 a numbered group. The unit is in both, but its own
    // group field names only the numbered one, and the two must agree for the file to load.
    gControlGroups[0].count = gControlGroups[3].count = 1;
    gControlGroups[0].members[0] = gControlGroups[3].members[0] = uint16_t(unit);
    gUnits[0][unit].group = 3;
    gSelectedBuilding = uint16_t(building);
    gFocusObject = {uint16_t(building), uint16_t(OWNER_BUILDING)};
    ASSERT_EQ(SaveGame("good"), 1) << gSaveError;
    const ViewState good = Keep();

    // Each case spoils one thing in the good view, and why is a piece of the message that must
    // come back, so a refusal for some other reason fails the test.
    struct Case {
        const char* name;
        void (*change)(int unit, int freeUnit, int freeBuilding);
        const char* why;
    } cases[] = {
        {"selection names a free slot", [](int, int f, int) { gControlGroups[0].members[0] = uint16_t(f); }, "names no unit"},
        {"group lists a unit twice",
         [](int u, int, int) {
             gControlGroups[3].count = 2;
             gControlGroups[3].members[1] = uint16_t(u);
         },
         "twice"},
        {"group member without its number", [](int u, int, int) { gUnits[0][u].group = 5; }, "another group"},
        {"selected building is a free slot", [](int, int, int fb) { gSelectedBuilding = uint16_t(fb); }, "selected building"},
        {"focus on a free slot", [](int, int f, int) { gFocusObject = {uint16_t(f), uint16_t(OWNER_UNIT | 1)}; }, "focus"},
        {"focus of no kind", [](int u, int, int) { gFocusObject = {uint16_t(u), 1}; }, "focus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(good);
        c.change(unit, freeUnit, freeBuilding);
        // Saving accepts the damaged view and returns 1; the refusal is expected from LoadGame.
        ASSERT_EQ(SaveGame("damaged"), 1) << gSaveError;
        // The good state goes back before the digest is taken, so the comparisons after the failed
        // load show whether it touched the running game.
        Put(good);
        const uint64_t before = WorldDigest();
        EXPECT_EQ(LoadGame("damaged"), 0);
        EXPECT_NE(strstr(gSaveError, c.why), nullptr) << gSaveError;
        EXPECT_EQ(WorldDigest(), before);
        // The view's globals are compared directly, beside the world's digest.
        EXPECT_EQ(memcmp(gControlGroups, good.groups, sizeof gControlGroups), 0);
        EXPECT_EQ(gSelectedBuilding, good.selected);
    }
    // The good file loads with its view.
    memset(gControlGroups, 0, sizeof gControlGroups);
    // With the view emptied first, the values checked after the load can only have come from the
    // file.
    gSelectedBuilding = 0;
    gFocusObject = {0, 0};
    ASSERT_EQ(LoadGame("good"), 1) << gSaveError;
    EXPECT_EQ(gControlGroups[3].count, 1);
    EXPECT_EQ(gControlGroups[3].members[0], unit);
    EXPECT_EQ(gSelectedBuilding, building);
    EXPECT_EQ(gFocusObject.slot, building);
    // Clears the global check pointer so that it does not outlast this test.
    gPlanetViewCheck = nullptr;
}
