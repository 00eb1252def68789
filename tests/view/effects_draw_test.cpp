// The view draws what a battle puts on the map: shots, muzzle flashes, impacts and
// explosions come out of the simulation's tables onto the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "defs/defs.h"
#include "engine/display.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/create.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

// Points the global display state at a private 640 by 480 buffer for as long as the object lives.
// The member initializers copy the old globals before the constructor body overwrites them, and
// the destructor puts them back even when a failed ASSERT returns early from the test.
struct Screen {
    std::vector<uint16_t> px = std::vector<uint16_t>(640 * 480, 0);
    uint16_t* saved = gBackBuffer;
    int32_t pitch = gBackBufferPitch, sw = gScreenWidth, sh = gScreenHeight, vw = gViewWidth, vh = gViewHeight;
    int32_t ct = gClipTop, cb = gClipBottom;
    Screen() {
        gBackBuffer = px.data();
        // The pitch counts bytes: 640 pixels of 2 bytes each.
        gBackBufferPitch = 1280;
        gScreenWidth = 640;
        gScreenHeight = 480;
        gViewWidth = 480;
        gViewHeight = 448;
        gClipTop = 0;
        gClipBottom = 448;
        TilesLayout(640, 480);   // the on-screen window, whatever an earlier test left
    }
    ~Screen() {
        gBackBuffer = saved;
        gBackBufferPitch = pitch;
        gScreenWidth = sw;
        gScreenHeight = sh;
        gViewWidth = vw;
        gViewHeight = vh;
        gClipTop = ct;
        gClipBottom = cb;
    }
    // Counts nonzero pixels, so the buffer has to be zeroed before each draw that is measured.
    int Lit() const {
        int n = 0;
        for (uint16_t p : px) n += p != 0;
        return n;
    }
};

TEST(EffectsDraw, ABattleShowsItsShotsAndExplosions) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    LoadCommonBanks();
    for (int x = 4; x < 30; x++)
        for (int y = 4; y < 30; y++) {
            int i = MapIndex(x, y);
            // Decorations go first, so that their cells pass the next test and become passable;
            // cells with other occupants stay as they are.
            if ((gMapCells[i].occupantKind & 0xF0) == OCCUPANT_DECORATION) gMapCells[i].occupant = gMapCells[i].occupantKind = 0;
            if (gMapCells[i].occupantKind == 0) gPassability[i] = 1;
        }
    int a = SpawnUnitAtCell(10, 10, DefsFindUnit("U_H_TANK"), 0);
    int b = SpawnUnitAtCell(14, 10, DefsFindUnit("U_A_SKIMMER"), 1);
    // A spawn result of 0 means no unit was created.
    ASSERT_TRUE(a && b);
    gShownSides |= 1 << gLocalSide;
    VisionRecompute();
    // With 32-pixel cells the 480 by 448 view covers columns 4 to 18 and rows 4 to 17, which takes
    // in both units.
    SetViewCellX(4);
    SetViewCellY(4);
    ASSERT_TRUE(UnitCmdAttackDirect(0, a, 1, b, WEAPON_CHOICE_ANY));
    int32_t projectiles = 0, effects = 0;
    Screen s;
    int shots = 0, flashes = 0;
    // Stops as soon as both kinds have been drawn, or after 600 steps.
    for (int i = 0; i < 600 && !(shots && flashes); i++) {
        SessionRunnerSteps(1);
        // Four bytes are read from record 0 of each table; nonzero counts as something in play.
        memcpy(&projectiles, &gProjectiles[0].inUse, 4);
        memcpy(&effects, &gMapEffects[0].inUse, 4);
        std::fill(s.px.begin(), s.px.end(), 0);
        // One drawer runs per step on a cleared buffer, so a drawer that draws nothing can't hide
        // behind the other's pixels.
        if (projectiles && !shots) {
            DrawProjectiles();
            shots = s.Lit();
            ASSERT_GT(shots, 0) << "a shot in flight is not drawn";
        } else if (effects && !flashes) {
            for (int layer = 0; layer < 3; layer++) DrawMapEffects(layer);
            flashes = s.Lit();
            ASSERT_GT(flashes, 0) << "an effect in play is not drawn";
        }
    }
    EXPECT_GT(shots, 0);
    EXPECT_GT(flashes, 0);
    // Off screen nothing is drawn.
    std::fill(s.px.begin(), s.px.end(), 0);
    // Columns 40 to 54 are now in view, well away from the fight around columns 10 to 14.
    SetViewCellX(40);
    DrawProjectiles();
    for (int layer = 0; layer < 3; layer++) DrawMapEffects(layer);
    EXPECT_EQ(s.Lit(), 0);
    BankFreeAll();
}

}  // namespace

TEST(EffectsDraw, ARemovedUnitLeavesTheSelectionAndAWarningMarksTheView) {
    TablesClear();
    gLocalSide = 0;
    gControlGroups[0].count = 2;
    gControlGroups[0].members[0] = 5;
    gControlGroups[0].members[1] = 6;
    gUnits[0][5].type = gUnits[0][6].type = 1;
    OutboxClear();
    OutboxPost(OUT_DESELECT, 0, 5, -1, -1, 0);
    // Unit number 6 is also in the local selection, so applying this event by mistake would leave
    // the group empty instead of holding one member.
    OutboxPost(OUT_DESELECT, 1, 6, -1, -1, 0);   // another side's unit 6: not ours
    OutboxPost(OUT_VIEW_MARK, 1, 0, 9, 9);        // another side's warning
    OutboxPost(OUT_VIEW_MARK, 0, 0, 12, 34);
    ViewDrainOutbox();
    ASSERT_EQ(gControlGroups[0].count, 1);
    // Unit 6 has moved up from index 1 into the place unit 5 left.
    EXPECT_EQ(gControlGroups[0].members[0], 6);
    EXPECT_EQ(gViewMarkX, 12);
    EXPECT_EQ(gViewMarkY, 34);
    TablesClear();
}
