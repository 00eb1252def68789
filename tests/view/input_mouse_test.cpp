// The right press, row by row: what lies under the mouse, the modifiers and a quick second
// press choose the orders; each row is checked against the issuers called by hand.
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "net/net.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/tiles.h"
#include "objects/docking.h"
#include "net/net.h"
#include "objects/tables.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include <cstring>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <vector>

namespace {

enum { SHIFT = 1, CTRL = 2, ALT = 4 };

int sAssaults, sAssaultAnswer = 1;
int AssaultStub(int32_t, int32_t, int32_t) { return ++sAssaults, sAssaultAnswer; }

struct Queued {
    uint16_t target, owner, codeA, codeB;
    std::vector<int32_t> params;
    bool operator==(const Queued&) const = default;
};

void PrintTo(const Queued& q, std::ostream* os) {
    *os << "{target " << q.target << " owner " << q.owner << " code " << q.codeA << "/" << q.codeB << " params";
    for (int32_t p : q.params) *os << " " << p;
    *os << "}";
}

std::vector<Queued> TakeQueue() {
    std::vector<Queued> out;
    for (int i = 0; i < gOrderCount; i++) {
        const OrderRecord& o = gOrderQueue[i];
        out.push_back({o.target, o.owner, o.codeA, o.codeB, std::vector<int32_t>(o.params, o.params + ORDER_PARAMS)});
    }
    for (int i = 0; i < gProposalCount; i++) {   // a network game proposes instead
        const OrderRecord& o = gOrderProposals[i];
        out.push_back({o.target, o.owner, o.codeA, o.codeB, std::vector<int32_t>(o.params, o.params + ORDER_PARAMS)});
    }
    OrderQueuesClear();
    return out;
}

struct InputMouseTest : ::testing::Test {
    void SetUp() override {
        MapClearAll();
        MapSetSize(64, 64);
        TablesClear();
        OrderQueuesClear();
        memset(gKeyState, 0, sizeof gKeyState);
        gGameType = GAME_CAMPAIGN;
        gGameSpeed = 1.0;
        gLocalSide = 0;
        gCurrentSystem = 0;   // not the first planet's advice before the base (text 158)
        gOptionSlots[11] = gOptionSlots[12] = 0;
        gHoverCount = 0;
        gSelectedBuilding = 0;
        gControlGroups[0].count = 0;
        gGroupTagCounter[0] = 7;
        gViewAssaultFn = AssaultStub;
        sAssaults = 0;
        memset(&gWeaponDefs[1], 0, sizeof gWeaponDefs[1]);
        gWeaponDefs[1].targetMask = 1;   // ground only
        memset(&gWeaponDefs[2], 0, sizeof gWeaponDefs[2]);
        gWeaponDefs[2].targetMask = 3;   // ground and air
        UnitTypeSet(3, 11, 0);   // ground, no squad
        UnitTypeSet(4, 23, 0);   // carrier
        UnitTypeSet(5, 11, 3);   // squad type
        UnitTypeSet(6, 16, 0);   // air
        BuildingTypeSet(10, 1);
        BuildingTypeSet(11, 34);
        BuildingTypeSet(12, 7);   // dock
        BuildingTypeSet(13, 5);   // defence tower
        Unit3(0, 3, 10, 10, 3, 2);   // own ground, hits air and ground
        Unit3(0, 4, 11, 10, 4, 2);   // own carrier
        Unit3(0, 5, 12, 10, 5, 1);   // own squad, ground only
        Unit3(0, 8, 13, 10, 3, 0);   // own ground, unarmed
        Unit3(1, 6, 20, 20, 3, 0);   // foreign ground
        Unit3(1, 7, 21, 20, 6, 0);   // foreign air
        Unit3(2, 9, 22, 20, 3, 0);   // allied ground
        Bld(1, 2, 30, 30, 10);
        Bld(1, 3, 32, 30, 11);
        Bld(0, 4, 34, 30, 12);
        gBuildings[0][4].subSlot = 2;
        memset(gDockSlots, 0, sizeof gDockSlots);
        gDockSlots[0][2].building = 4;
        gDockSlots[0][2].exitX = 35;
        gDockSlots[0][2].exitY = 31;
        Bld(0, 5, 36, 30, 13);
    }
    void UnitTypeSet(int t, int cls, int squad) {
        memset(&gUnitTypes[t], 0, sizeof gUnitTypes[t]);
        gUnitTypes[t].typeClass = cls;
        gUnitTypes[t].squadSize = squad;
        gUnitTypes[t].moveCodeA = 15;
        gUnitTypes[t].moveCodeB = 10;
    }
    void BuildingTypeSet(int t, int cls) {
        memset(&gBuildingTypes[t], 0, sizeof gBuildingTypes[t]);
        gBuildingTypes[t].typeClass = cls;
    }
    void Unit3(int side, int slot, int x, int y, int type, int weapon) {
        Unit& u = gUnits[side][slot];
        u.type = uint16_t(type);
        u.hitPoints = 10;
        u.cellX = uint8_t(x);
        u.cellY = uint8_t(y);
        u.step = 31;
        u.weapons[0].weaponDef = uint8_t(weapon);
        u.weapons[0].active = weapon != 0;
    }
    void Bld(int side, int slot, int x, int y, int type) {
        gBuildings[side][slot].type = uint16_t(type);
        gBuildings[side][slot].hitPoints = 100;
    }
    void Select(std::initializer_list<int> slots) {
        gControlGroups[0].count = 0;
        for (int s : slots) gControlGroups[0].members[gControlGroups[0].count++] = uint16_t(s);
    }
    void Hover(std::initializer_list<std::pair<uint16_t, int>> entries) {
        gHoverCount = 0;
        for (auto [owner, index] : entries) gHoverList[gHoverCount++] = {owner, index};
    }
    void Mods(int m) {
        memset(gKeyState, 0, sizeof gKeyState);
        if (m & SHIFT) gKeyState[0x2A] = 1;
        if (m & CTRL) gKeyState[0x1D] = 1;
        if (m & ALT) gKeyState[0x38] = 1;
    }
    void Quick(bool q) {
        gRightPressTimePrev = 10.0;
        gRightPressTime = q ? 10.3 : 10.5;
    }
};

struct Row {
    const char* name;
    std::initializer_list<int> selection;
    std::initializer_list<std::pair<uint16_t, int>> hover;
    int mods;
    bool quick;
    int gameType;
    std::function<void()> expect;   // the issuers the row must amount to, called by hand
    int assaults;
};

}  // namespace

TEST_F(InputMouseTest, RightPressOverTheViewFollowsTheOrderTable) {
    const int cx = 40, cy = 41;
    const Row rows[] = {
        {"foreign air first, air weapon only", {3, 5}, {{0x81, 6}, {0x21, 7}}, 0, false, GAME_CAMPAIGN,
         [] { UnitCmdAttack(0, 3, 1, 7, WEAPON_CHOICE_ANY); }, 0},
        {"foreign ground, carrier and unarmed skipped", {3, 4, 5, 8}, {{0x81, 6}}, 0, false, GAME_CAMPAIGN,
         [] { UnitCmdAttack(0, 3, 1, 6, 4); UnitCmdAttack(0, 5, 1, 6, 4); }, 0},
        {"Shift fires on the side", {3}, {{0x81, 6}}, SHIFT, false, GAME_CAMPAIGN,
         [] { UnitCmdSideTarget(0, 3, 1, 6, WEAPON_CHOICE_ANY); }, 0},
        {"Alt attacks and returns", {3}, {{0x81, 6}}, ALT, false, GAME_CAMPAIGN,
         [] { UnitCmdAttackReturn(0, 3, 1, 6, 4); }, 0},
        {"an ally is foreign", {3}, {{0x82, 9}}, 0, false, GAME_CAMPAIGN, [] { UnitCmdAttack(0, 3, 2, 9, 4); }, 0},
        {"building attacked", {3, 5}, {{0x41, 2}}, 0, false, GAME_CAMPAIGN,
         [] { UnitCmdAttackBuilding(0, 3, 1, 2, WEAPON_CHOICE_ANY); UnitCmdAttackBuilding(0, 5, 1, 2, WEAPON_CHOICE_ANY); }, 0},
        {"class 34 quick: assault", {3}, {{0x41, 3}}, 0, true, GAME_CAMPAIGN, [] {}, 1},
        {"class 34 Shift: assault", {3}, {{0x41, 3}}, SHIFT, false, GAME_CAMPAIGN, [] {}, 1},
        {"class 34 in the tutorial or a lobby game alone: assault", {3}, {{0x41, 3}}, 0, true, GAME_NET_SOLO,
         [] {}, 1},
        {"class 34 slow: attacked", {3}, {{0x41, 3}}, 0, false, GAME_CAMPAIGN,
         [] { UnitCmdAttackBuilding(0, 3, 1, 3, WEAPON_CHOICE_ANY); }, 0},
        {"class 34 in a network game: attacked", {3}, {{0x41, 3}}, 0, true, GAME_NET,
         [] { UnitCmdAttackBuilding(0, 3, 1, 3, WEAPON_CHOICE_ANY); }, 0},
        {"Shift+Ctrl on own objects attacks them, not itself", {3, 5}, {{0x80, 3}, {0x40, 4}}, SHIFT | CTRL, false,
         GAME_CAMPAIGN,
         [] {
             UnitCmdAttack(0, 5, 0, 3, 4);
             UnitCmdAttackBuilding(0, 3, 0, 4, WEAPON_CHOICE_ANY);
             UnitCmdAttackBuilding(0, 5, 0, 4, WEAPON_CHOICE_ANY);
         },
         0},
        {"own ground quick: squads join, others move ungrouped", {3, 5}, {{0x80, 8}}, 0, true, GAME_CAMPAIGN,
         [] { UnitCmdMove(0, 3, 40, 41, 0); UnitCmdJoinSquad(0, 5, 40, 41); }, 0},
        {"own ground slow: group move", {3, 5}, {{0x80, 8}}, 0, false, GAME_CAMPAIGN,
         [] { UnitCmdMove(0, 3, 40, 41, 0x8007); UnitCmdMove(0, 5, 40, 41, 0x8007); }, 0},
        {"own dock quick: enter", {3}, {{0x40, 4}}, 0, true, GAME_CAMPAIGN, [] { UnitCmdEnterDock(0, 3, 2); }, 0},
        {"own dock slow: move", {3}, {{0x40, 4}}, 0, false, GAME_CAMPAIGN,
         [] { UnitCmdMove(0, 3, 40, 41, 0x8007); }, 0},
        {"own non-dock quick: move", {3}, {{0x40, 5}}, 0, true, GAME_CAMPAIGN,
         [] { UnitCmdMove(0, 3, 40, 41, 0x8007); }, 0},
        {"open ground quick: go there", {3}, {}, 0, true, GAME_CAMPAIGN,
         [] { UnitCmdMove(0, 3, 40, 41, 0x4007); }, 0},
        {"open ground Ctrl: each on its own", {3, 5}, {}, CTRL, false, GAME_CAMPAIGN,
         [] { UnitCmdMove(0, 3, 40, 41, 0); UnitCmdMove(0, 5, 40, 41, 0); }, 0},
        {"open ground Alt: patrol", {3}, {}, ALT, false, GAME_CAMPAIGN,
         [] { UnitCmdPatrol(0, 3, 40, 41, 0x8007); }, 0},
        {"carriers alone: nothing", {4}, {}, 0, false, GAME_CAMPAIGN, [] {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gGroupTagCounter[0] = 7;
        gOptionSlots[12] = 9;
        Mods(0);
        gGameType = r.gameType;
        r.expect();
        std::vector<Queued> want = TakeQueue();
        bool none = r.assaults > 0 || strncmp(r.name, "carriers", 8) == 0;
        EXPECT_EQ(want.empty(), none);   // the reference itself went out
        gGroupTagCounter[0] = 7;
        Select(r.selection);
        Hover(r.hover);
        Mods(r.mods);
        Quick(r.quick);
        sAssaults = 0;
        RightPressOverView(cx, cy);
        EXPECT_EQ(TakeQueue(), want);
        EXPECT_EQ(sAssaults, r.assaults);
        EXPECT_EQ(gOptionSlots[12], 0);   // the press cancels placing
        gGameType = GAME_CAMPAIGN;
    }
}

// An assault that finds no unit near enough to go in does nothing: no attack order instead.
TEST_F(InputMouseTest, AnAssaultWithNoForceNearGivesNoOrder) {
    sAssaultAnswer = 0;
    Select({3, 5});
    Hover({{0x41, 3}});
    Quick(true);
    RightPressOverView(40, 41);
    EXPECT_EQ(sAssaults, 1);
    EXPECT_TRUE(TakeQueue().empty());
    sAssaultAnswer = 1;
}

TEST_F(InputMouseTest, QuickPressScalesWithGameSpeedAndTagsCount) {
    Select({3});
    gRightPressTimePrev = 10.0;
    gRightPressTime = 10.7;
    gGameSpeed = 2.0;   // 0.8 s window: still quick
    RightPressOverView(5, 5);
    ASSERT_EQ(gOrderCount, 1);
    EXPECT_EQ(gOrderQueue[0].params[12], 0x4007);
    EXPECT_EQ(gGroupTagCounter[0], 8);
    OrderQueuesClear();
    gGameSpeed = 1.0;   // 0.4 s window: a plain move, the counter wraps past 0
    gGroupTagCounter[0] = 255;
    RightPressOverView(5, 5);
    ASSERT_EQ(gOrderCount, 1);
    EXPECT_EQ(gOrderQueue[0].params[12], 0x80FF);
    EXPECT_EQ(gGroupTagCounter[0], 1);
}

TEST_F(InputMouseTest, SelectedTowerFiresWithNoUnitsSelected) {
    gSelectedBuilding = 5;
    Hover({{0x81, 6}, {0x41, 2}});
    RightPressOverView(1, 1);
    BuildingCmdTowerAttackUnit(0, 5, 1, 6);
    std::vector<Queued> both = TakeQueue();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], both[1]);
    Hover({{0x41, 2}});
    RightPressOverView(1, 1);
    BuildingCmdTowerAttackBuilding(0, 5, 1, 2);
    both = TakeQueue();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], both[1]);
    gSelectedBuilding = 4;   // a dock does not fire
    RightPressOverView(1, 1);
    EXPECT_EQ(gOrderCount, 0);
}

TEST_F(InputMouseTest, MinimapCellOrders) {
    MapCell& c = MapCellAt(20, 20);
    c.occupant = 6;
    c.occupantKind = 0x81;
    Select({3});
    Quick(false);
    RightPressOverMinimap(20, 20);   // unseen: a plain move even onto an enemy
    UnitCmdMove(0, 3, 20, 20, 0x8007);
    std::vector<Queued> both = TakeQueue();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], both[1]);
    c.seenBy = 1;
    gGroupTagCounter[0] = 7;
    RightPressOverMinimap(20, 20);
    UnitCmdAttack(0, 3, 1, 6, 4);
    both = TakeQueue();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], both[1]);
    EXPECT_TRUE(CellHasEnemy(20, 20));
    EXPECT_FALSE(CellHasOwn(20, 20));
}

TEST_F(InputMouseTest, ClickOnAForeignBuildingFocusesIt) {
    gViewMouseState.pressX = gViewMouseState.x = 30 * 32 + 5;
    gViewMouseState.pressY = gViewMouseState.y = 30 * 32 + 5;
    Hover({{0x41, 2}});
    EXPECT_EQ(SelectClickOrBox(), 0);
    EXPECT_EQ(FocusForeignBuilding(), 1);
    EXPECT_EQ(gFocusObject.slot, 2);
    EXPECT_EQ(gFocusObject.owner, 0x41);
    Hover({{0x41, 2}, {0x81, 6}});   // a foreign unit on it: nothing shown
    gFocusObject = {0, 0};
    EXPECT_EQ(FocusForeignBuilding(), 0);
    // By box: the sampled cell holding the building.
    MapCell& c = MapCellAt(31, 31);
    c.occupant = 3;
    c.occupantKind = 0x41;
    gHoverCount = 0;
    gViewMouseState.pressX = 30 * 32;
    gViewMouseState.pressY = 30 * 32;
    gViewMouseState.x = 32 * 32;
    gViewMouseState.y = 32 * 32;
    EXPECT_EQ(FocusForeignBuilding(), 1);
    EXPECT_EQ(gFocusObject.slot, 3);
}

// A site under construction draws nothing the pointer can pick, so the hover list stays empty
// over it: the click finds it by its cells and the panel shows it. Another side's site, or
// Ctrl or Shift held, does not change what the click selects.
TEST_F(InputMouseTest, ClickOnAnOwnSiteSelectsIt) {
    gBuildings[0][6].type = 10;   // a site: nothing built yet
    gBuildings[0][6].hitPoints = 0;
    gBuildings[0][6].activity = 100;
    gBuildings[1][7].type = 10;
    for (int dx = 0; dx < 2; dx++)
        for (int dy = 0; dy < 2; dy++) {
            MapCellAt(40 + dx, 40 + dy).occupant = 6;
            MapCellAt(40 + dx, 40 + dy).occupantKind = 0x40;
            MapCellAt(44 + dx, 40 + dy).occupant = 7;
            MapCellAt(44 + dx, 40 + dy).occupantKind = 0x41;
        }
    struct { int x, mods, selected; } rows[] = {
        {41, 0, 6}, {40, SHIFT, 6}, {41, CTRL, 6}, {45, 0, 0}, {47, 0, 0},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.x);
        Select({3, 5});
        gSelectedBuilding = 0;
        gPanelBuildingsView = 0;
        Mods(r.mods);
        gHoverCount = 0;
        gViewMouseState.pressX = gViewMouseState.x = r.x * 32 + 20;
        gViewMouseState.pressY = gViewMouseState.y = 41 * 32 + 3;
        EXPECT_EQ(SelectClickOrBox(), r.selected ? 1 : (r.mods ? 1 : 0));
        EXPECT_EQ(gSelectedBuilding, r.selected);
        if (r.selected) {
            EXPECT_EQ(gControlGroups[0].count, 0) << "a building alone";
            EXPECT_EQ(gPanelBuildingsView, 2) << "the panel shows the site";
        }
    }
    Mods(0);
}

TEST_F(InputMouseTest, HintTextFollowsTheFirstHoveredObject) {
    gBuildingTypes[12].typeClass = 6;   // a class named like a unit in the hint
    memset(gSessionSides, 0, sizeof gSessionSides);
    gSessionSides[0].relations[2] = 1;
    strcpy(gSessionSides[1].name, "ABCDEFGHIJKLMNOP");
    struct { std::pair<uint16_t, int> first; int text; } rows[] = {
        {{0x80, 3}, 132}, {{0x40, 4}, 132}, {{0x40, 5}, 129}, {{0x81, 6}, 133},
        {{0x41, 2}, 130}, {{0x82, 9}, 134},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.text);
        Hover({r.first, {0x81, 6}});
        EXPECT_EQ(ViewHintUpdate(1, 1), r.text);
        EXPECT_NE(std::u16string(gHintText).find(u" - "), std::u16string::npos);
    }
    EXPECT_EQ(ViewHintUpdate(0, 1), 0);   // over the panel
    EXPECT_EQ(ViewHintUpdate(1, 0), 0);   // the cursor held after a click
    gGameType = GAME_NET;                 // the owner's name, cut at 12 bytes
    Hover({{0x81, 6}});
    EXPECT_EQ(ViewHintUpdate(1, 1), 133);
    std::u16string h(gHintText);
    EXPECT_NE(h.find(u"(ABCDEFGHIJKL)"), std::u16string::npos);
    gGameType = GAME_CAMPAIGN;
    gOptionSlots[12] = 12;                // placing wins, even while held
    EXPECT_EQ(ViewHintUpdate(0, 0), 128);
    gOptionSlots[12] = 0;
}

// What the hint line says over everything else: the placed building, then the open chat line's
// prompt with its listeners, then the first planet's advice before the base.
TEST_F(InputMouseTest, HintOverridesChatPromptAndFirstBase) {
    Hover({{0x80, 3}});
    memset(gPlayers, 0, sizeof gPlayers);
    gPlayers[1].flags = gPlayers[3].flags = PLAYER_HUMAN;
    strcpy(gPlayers[1].name, "ANNA");
    strcpy(gPlayers[3].name, "ABCDEFGHIJKLMNOP");
    gChatRecipientMask = 0x0E;   // side 2 is no human: not named
    struct { int slot11, chatMode, typed, text; const char16_t* part; } rows[] = {
        {3, 0, 0, 0, u"> "},     {1, 0, 2, 0, u"> "},     {2, 3, 0, 160, u"): "},  {1, 0, 0, 160, u" ("},
        {1, 1, 0, 161, u"): "},  {1, 3, 0, 163, u"): "},  {1, 2, 0, 162, u": ANNA, ABCDEFGHIJKL): "},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.text);
        gOptionSlots[11] = r.slot11;
        gChatMode = uint8_t(r.chatMode);
        gPanelChatLength = r.typed;
        EXPECT_EQ(ViewHintUpdate(1, 1), r.text);
        std::u16string h(gHintText);
        EXPECT_NE(h.find(r.part), std::u16string::npos);
        if (!r.text) {
            EXPECT_EQ(h, u"> ");
        }
    }
    gPanelChatLength = 0;
    gOptionSlots[12] = 12;   // placing wins over the chat line
    EXPECT_EQ(ViewHintUpdate(1, 1), 128);
    gOptionSlots[12] = gOptionSlots[11] = 0;
    gChatRecipientMask = 0;
    gChatMode = 0;
    // Before the base on the first planet of the first system, over any hover.
    int keepPlanet = gCurrentPlanet, keepSystem = gCurrentSystem, keepFirst = gStarSystems[1].planets[0];
    gCurrentSystem = 1;
    gStarSystems[1].planets[0] = gCurrentPlanet = 3;
    EXPECT_EQ(ViewHintUpdate(1, 1), 158);
    gPlayers[0].baseLoaded = 1;
    EXPECT_EQ(ViewHintUpdate(1, 1), 132);
    gPlayers[0].baseLoaded = 0;
    gCurrentPlanet = 4;
    EXPECT_EQ(ViewHintUpdate(1, 1), 132);
    gCurrentPlanet = keepPlanet;
    gCurrentSystem = keepSystem;
    gStarSystems[1].planets[0] = keepFirst;
}

// Over the minimap the cursor follows the hovered cell: unseen 11, an enemy 2, own 12, else 11;
// the hover mark is used once.
TEST_F(InputMouseTest, MinimapCursorFollowsTheCell) {
    gScreenWidth = 640;
    gScreenHeight = 480;
    gViewWidth = 480;
    gViewHeight = 448;
    gCursorHold = 0;
    InputFlush();
    gMouseScreenX = 560;
    gMouseScreenY = 60;
    MapCellAt(20, 20).occupant = 6;
    MapCellAt(20, 20).occupantKind = 0x81;
    MapCellAt(34, 30).occupant = 4;
    MapCellAt(34, 30).occupantKind = 0x40;
    struct { int x, y, seen, cursor; } rows[] = {
        {20, 20, 0, 11}, {20, 20, 1, 2}, {34, 30, 1, 12}, {40, 40, 1, 11},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.cursor);
        MapCellAt(r.x, r.y).seenBy = uint8_t(r.seen);
        gMinimapCellX = r.x;
        gMinimapCellY = r.y;
        gOptionSlots[14] = 1;
        GameInput();
        EXPECT_EQ(gInputCursorShown, r.cursor);
        EXPECT_EQ(gOptionSlots[14], 0);
    }
    gMinimapCellX = 20;
    gMinimapCellY = 20;
    GameInput();   // no mark: the panel's cursor
    EXPECT_EQ(gInputCursorShown, 11);
    gScreenWidth = gScreenHeight = gViewWidth = gViewHeight = 0;
}

// Placing a type armed from the panel: a left press on a blocked footprint keeps placing and
// issues nothing; on a free one the placement order goes out at the press, and placing ends at
// the left release; a right press over the view cancels placing.
TEST_F(InputMouseTest, PlacementGoesOutAtThePressAndEndsAtTheRelease) {
    gScreenWidth = 640;
    gScreenHeight = 480;
    gViewWidth = 480;
    gViewHeight = 448;
    SetViewCellX(0);
    SetViewCellY(0);
    gCursorHold = 0;
    gDragMode = 0;
    gRightPressMode = 0;
    memset(&gViewMouseState, 0, sizeof gViewMouseState);
    gOptionSlots[13] = gOptionSlots[14] = 0;
    InputFlush();
    BuildingTypeSet(14, 3);
    gBuildingTypes[14].footprint[0][0] = 1;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            gPassability[MapIndex(x, y)] = 1;
            SightEverSeen(x, y) = 0xFF;
        }
    MapCellAt(2, 2).occupantKind = 0x40;   // a building stands on the first place
    auto frame = [](int x, int y, int buttons) {
        gMouseScreenX = x;
        gMouseScreenY = y;
        gMouseButtons = buttons;
        GameInput();
    };
    gOptionSlots[12] = 14;
    frame(2 * 32 + 8, 2 * 32 + 8, 0);
    frame(2 * 32 + 8, 2 * 32 + 8, 1);      // blocked: refused, still placing
    EXPECT_EQ(gOrderCount, 0);
    EXPECT_EQ(gOptionSlots[12], 14);
    EXPECT_EQ(gOptionSlots[13], 0);
    frame(2 * 32 + 8, 2 * 32 + 8, 0);
    EXPECT_EQ(gOptionSlots[12], 14);
    frame(6 * 32 + 8, 6 * 32 + 8, 0);
    frame(6 * 32 + 8, 6 * 32 + 8, 1);      // free: the order goes out at the press
    EXPECT_EQ(gOrderCount, 1);
    EXPECT_EQ(gOptionSlots[13], 1);
    EXPECT_EQ(gOptionSlots[12], 14);       // still placing while the button is down
    frame(6 * 32 + 8, 6 * 32 + 8, 0);      // and no more after the release
    EXPECT_EQ(gOptionSlots[12], 0);
    EXPECT_EQ(gOptionSlots[13], 0);
    EXPECT_EQ(gOrderCount, 1);
    gOptionSlots[12] = 14;                 // armed again: a right press over the view cancels it
    frame(6 * 32 + 8, 6 * 32 + 8, 2);
    frame(6 * 32 + 8, 6 * 32 + 8, 0);
    EXPECT_EQ(gOptionSlots[12], 0);
    EXPECT_EQ(gOrderCount, 1);
    memset(gPassability, 0, sizeof gPassability);
    gScreenWidth = gScreenHeight = gViewWidth = gViewHeight = 0;
}
