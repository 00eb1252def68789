// Map objects on a small fixture (a 64 x 64 map, types of the test's own), drawn through the
// view's passes with a hook on the sprite primitive that records which sprite went where.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>
#include <vector>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "engine/display.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/docking.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/session.h"

namespace {

struct Drawn { int n, x, y, dimmed; };
std::vector<Drawn> gDrawn;
void Record(int n, int x, int y, int dimmed) { gDrawn.push_back({n, x, y, dimmed}); }
int CountOf(int n) {
    int k = 0;
    for (const Drawn& d : gDrawn) k += d.n == n;
    return k;
}

enum { UT_GROUND = 60, UT_AIR = 61, BT_HOUSE = 60, BT_MINE = 61, FRAME_HOUSE = 2400 };

struct MapObjects : ::testing::Test {
    UnitType savedUnits[2];
    BuildingType savedBuildings[2];
    AnimFrame savedFrame;
    int32_t savedFrameCount;
    TreeDef savedTree;
    void SetUp() override {
        TablesClear();
        MapSetSize(64, 64);
        memset(gMapCells, 0, sizeof gMapCells);
        memset(gDepositMap, 0, sizeof gDepositMap);
        memset(gSightCounts, 0, sizeof gSightCounts);
        TilesLayout(640, 480);
        SetViewCellX(0);
        SetViewCellY(0);
        gLocalSide = 0;
        memcpy(savedUnits, &gUnitTypes[UT_GROUND], sizeof savedUnits);
        memcpy(savedBuildings, &gBuildingTypes[BT_HOUSE], sizeof savedBuildings);
        savedFrame = gAnimFrames[FRAME_HOUSE];
        savedFrameCount = gAnimFrameCount;
        savedTree = gTrees[5];
        UnitType& g = gUnitTypes[UT_GROUND];
        memset(&g, 0, sizeof g);
        g.typeClass = 3;
        g.sprite = 400;
        g.independent = 1;
        g.maxHitPoints = 100;
        g.frameSprite = 7001;
        g.frame2Sprite = 7002;
        UnitType& a = gUnitTypes[UT_AIR];
        memset(&a, 0, sizeof a);
        a.typeClass = 16;
        a.sprite = 500;
        a.shadowSprite = 600;
        a.spriteType = 1;
        a.maxHitPoints = 100;
        for (int t : {BT_HOUSE, BT_MINE}) {
            BuildingType& b = gBuildingTypes[t];
            memset(&b, 0, sizeof b);
            b.typeClass = t == BT_MINE ? 2 : 4;
            b.sizeA = b.sizeB = 2;
            b.spriteQuantity = 1;
            b.maxHitPoints = 100;
            for (int i = 0; i < 10; i++)
                for (int j = 0; j < 10; j++) b.columnLayer[i][j] = b.rowLayer[i][j] = 120;
        }
        gBuildingTypes[BT_HOUSE].footprint[0][0] = 1;
        gBuildingTypes[BT_HOUSE].footprint[6][6] = 1;
        // The layers choose the corner cell alone to draw the house from.
        gBuildingTypes[BT_HOUSE].columnLayer[6][6] = gBuildingTypes[BT_HOUSE].rowLayer[6][6] = 0;
        gBuildingTypes[BT_MINE].footprint[0][0] = gBuildingTypes[BT_MINE].footprint[1][0] = 1;
        if (gAnimFrameCount <= FRAME_HOUSE) gAnimFrameCount = FRAME_HOUSE + 1;
        gAnimFrames[FRAME_HOUSE] = {800, 0, 1.0};
        gTrees[5].sprite = 900;
        gDrawn.clear();
        gSpriteDrawHook = Record;
    }
    void TearDown() override {
        gSpriteDrawHook = nullptr;
        memcpy(&gUnitTypes[UT_GROUND], savedUnits, sizeof savedUnits);
        memcpy(&gBuildingTypes[BT_HOUSE], savedBuildings, sizeof savedBuildings);
        gAnimFrames[FRAME_HOUSE] = savedFrame;
        gAnimFrameCount = savedFrameCount;
        gTrees[5] = savedTree;
        gFocusObject = {0, 0};
        gSelectedBuilding = 0;
        memset(gMapCells, 0, sizeof gMapCells);
        TablesClear();
    }
    void See(int x, int y) {
        MapCellAt(x, y).seenBy = 1;
        MapCellAt(x, y).tile |= MAP_TILE_EXPLORED;
        SightEverSeen(x, y) = 1;
    }
    void Building(int side, int slot, int type, int x, int y) {
        Building_& b = gBuildings[side][slot];
        b.type = uint16_t(type);
        b.cellX = uint8_t(x);
        b.cellY = uint8_t(y);
        b.hitPoints = 50;
        b.cycleFrames[0] = FRAME_HOUSE;
        const BuildingType& t = gBuildingTypes[type];
        for (int i = 0; i < 10; i++)
            for (int j = 0; j < 10; j++)
                if (t.footprint[i][j]) {
                    MapCellAt(x + i, y + j).occupant = uint16_t(slot);
                    MapCellAt(x + i, y + j).occupantKind = uint8_t(OCCUPANT_BUILDING | side);
                }
    }
    using Building_ = ::Building;
    void Unit(int side, int slot, int type, int x, int y, int facing) {
        ::Unit& u = gUnits[side][slot];
        u.type = uint16_t(type);
        u.cellX = uint8_t(x);
        u.cellY = uint8_t(y);
        u.facing = u.wantedFacing = uint8_t(facing);
        u.step = 31;
        u.hitPoints = 40;
    }
    void Ground(int side, int slot, int x, int y) {
        Unit(side, slot, UT_GROUND, x, y, 5);
        gUnits[side][slot].wantedFacing = 9;
        MapCellAt(x, y).occupant = uint16_t(slot);
        MapCellAt(x, y).occupantKind = uint8_t(OCCUPANT_UNIT | side);
    }
    void DrawCells() {
        for (int dy = -1; dy <= 14; dy++)
            for (int dx = 16; dx >= -1; dx--) DrawCellObjects(dx, dy);
    }
};

}  // namespace

TEST_F(MapObjects, BuildingDrawnOnlyWhenAFirstFootprintCellIsSeen) {
    Building(1, 4, BT_HOUSE, 3, 3);
    See(9, 9);                          // footprint (6, 6): outside the first 5 x 5
    DrawCells();
    EXPECT_EQ(CountOf(800), 0);
    See(3, 3);
    gDrawn.clear();
    DrawCells();
    EXPECT_EQ(CountOf(800), 1);         // one cell of the footprint draws it
    // A damaged layer index draws nothing and reads nothing outside the frame table.
    gBuildings[1][4].cycleFrames[0] = 1 << 30;
    gDrawn.clear();
    DrawCells();
    EXPECT_EQ(CountOf(800), 0);
}

TEST_F(MapObjects, GroundUnitWithTurretOnlyInSight) {
    Ground(2, 7, 5, 6);
    DrawCells();
    EXPECT_TRUE(gDrawn.empty());        // not visible
    See(5, 6);
    DrawCells();
    EXPECT_EQ(CountOf(400 + 4), 1);     // body: facing - 1
    EXPECT_EQ(CountOf(400 + 9 + 23), 1);   // turret: wanted facing + 23
    gShowSideColours = 1;
    gPlayers[2].colourSprite = 17727 + 3;
    gDrawn.clear();
    DrawCells();
    EXPECT_EQ(CountOf(17730), 1);
    gShowSideColours = 0;
}

TEST_F(MapObjects, DecorationsDimmedOutOfSightAndHiddenUnexplored) {
    gMapDecorations[3] = {5, 4, 6, 0, 2, 2};
    MapCellAt(2, 2).occupant = 3;
    MapCellAt(2, 2).occupantKind = OCCUPANT_DECORATION;
    DrawCells();
    EXPECT_TRUE(gDrawn.empty());        // unexplored
    MapCellAt(2, 2).tile |= MAP_TILE_EXPLORED;
    DrawCells();
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].dimmed, 1);
    EXPECT_EQ(gDrawn[0].x, 2 * 32 + 4);
    MapCellAt(2, 2).seenBy = 4;
    gDrawn.clear();
    DrawCells();
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].dimmed, 0);
    gMapDecorations[3].next = 3;        // a cycle ends after the table's size
    gDrawn.clear();
    DrawCells();
    EXPECT_EQ(int(gDrawn.size()), MAP_DECORATIONS);
    gMapDecorations[3] = {};
}

TEST_F(MapObjects, AlternatingAirUnitsTakeBothSpriteSets) {
    Unit(0, 1, UT_AIR, 4, 4, 3);
    Unit(0, 2, UT_AIR, 4, 4, 3);
    See(4, 4);
    gAltFrameNext = 0;
    EXPECT_EQ(DrawUnit(0, 1, 1), 1);
    EXPECT_EQ(DrawUnit(0, 2, 1), 1);
    EXPECT_EQ(CountOf(500 + 2), 1);
    EXPECT_EQ(CountOf(500 + 2 + 24), 1);
}

TEST_F(MapObjects, FocusUnitInFogShowsNoMark) {
    Ground(3, 9, 8, 8);
    gFocusObject = {9, uint16_t(3 | 0x80)};
    DrawUnitOverlays(1);
    EXPECT_EQ(CountOf(7002), 0);
    See(8, 8);
    DrawUnitOverlays(1);
    EXPECT_EQ(CountOf(7002), 1);
}

TEST_F(MapObjects, PlacementMarksABlockedCellAndAMineShowsItsDeposits) {
    for (int x = 0; x < 20; x++)
        for (int y = 0; y < 20; y++) {
            See(x, y);
            gPassability[MapIndex(x, y)] = 1;
        }
    gPassability[MapIndex(11, 10)] = 0;           // the mine's second cell is blocked
    DrawPlacementPreview(10, 10, BT_MINE);
    EXPECT_EQ(CountOf(41), 1);
    EXPECT_EQ(CountOf(40), 1);
    gDepositMap[DepositIndex(4, 4)].words[0] = 1;
    gDrawn.clear();
    DrawDepositOverlay();
    EXPECT_EQ(CountOf(43), 16);                   // the block's 16 cells
    // A mine selected shows them with the frame; another building does not.
    Building(0, 5, BT_MINE, 12, 12);
    gSelectedBuilding = 5;
    gDrawn.clear();
    DrawGameView();
    EXPECT_EQ(CountOf(43), 16);
    gBuildings[0][5].type = BT_HOUSE;
    gDrawn.clear();
    DrawGameView();
    EXPECT_EQ(CountOf(43), 0);
}

// An armed type's preview stands on the cells the left press places it at (the footprint's
// corner on the mouse cell), judged by the placing's own test; the footprint marks go when
// placing ends.
TEST_F(MapObjects, ThePlacementPreviewStandsWhereTheClickPlaces) {
    for (int x = 0; x < 30; x++)
        for (int y = 0; y < 30; y++) {
            See(x, y);
            gPassability[MapIndex(x, y)] = 1;
        }
    BuildingType& t = gBuildingTypes[BT_HOUSE];
    t.sizeA = t.sizeB = 2;
    memset(t.footprint, 0, sizeof t.footprint);
    t.footprint[0][0] = t.footprint[1][0] = t.footprint[0][1] = t.footprint[1][1] = 1;
    MapCellAt(21, 20).occupantKind = 0x40;        // a cell the placing refuses
    gViewMouseState.x = 20 * 32 + 7;
    gViewMouseState.y = 20 * 32 + 7;
    int ox, oy;
    PlacingOrigin(BT_HOUSE, gViewMouseState.x / 32, gViewMouseState.y / 32, &ox, &oy);
    EXPECT_EQ(ox, 20);
    EXPECT_EQ(oy, 20);
    gOptionSlots[12] = BT_HOUSE;
    gOptionSlots[13] = 0;
    MarkBuildingPlacement(ox, oy, BT_HOUSE);
    gDrawn.clear();
    DrawGameView();
    std::vector<std::pair<int, int>> free, blocked;
    for (const Drawn& d : gDrawn) {
        if (d.n == 41) free.push_back({d.x / 32, d.y / 32});
        if (d.n == 40) blocked.push_back({d.x / 32, d.y / 32});
    }
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, (std::vector<std::pair<int, int>>{{20, 20}, {20, 21}, {21, 21}}));
    EXPECT_EQ(blocked, (std::vector<std::pair<int, int>>{{21, 20}}));
    EXPECT_EQ(PlacementMarkCount(), 4);
    gOptionSlots[12] = 0;                         // cancelled by a right press
    DrawGameView();
    EXPECT_EQ(PlacementMarkCount(), 0);
}

TEST_F(MapObjects, SquadMembersDrawnOneByOneAndOnlyWalkersAdvance) {
    UnitType& g = gUnitTypes[UT_GROUND];
    g.squadSize = 3;
    Ground(1, 3, 6, 6);
    See(6, 6);
    SquadMember saved[3];
    memcpy(saved, &gSquadMembers[1][10], sizeof saved);
    gUnits[1][3].link = 10;
    gSquadMembers[1][10] = {};
    gSquadMembers[1][10].owner = 3;
    gSquadMembers[1][10].next = 11;
    gSquadMembers[1][10].facing = 7;          // (7 / 3) x 8 = 16
    gSquadMembers[1][10].walkLength = 2.0;    // walking
    gSquadMembers[1][11] = {};
    gSquadMembers[1][11].owner = 3;
    gSquadMembers[1][11].facing = 1;
    gSquadMembers[1][11].posX = 4;
    std::vector<int> first, second;
    DrawCells();
    for (const Drawn& d : gDrawn) first.push_back(d.n);
    gDrawn.clear();
    DrawCells();
    for (const Drawn& d : gDrawn) second.push_back(d.n);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first[0], second[0]);             // the walker's frame moved on
    EXPECT_GE(first[0], 400 + 16);
    EXPECT_LT(first[0], 400 + 24);
    EXPECT_EQ(first[1], second[1]);             // the one standing keeps its frame
    gSquadMembers[1][11].next = 10;             // a cycle ends after the table's size
    gDrawn.clear();
    DrawCells();
    EXPECT_LE(int(gDrawn.size()), SQUAD_RECORDS);
    memcpy(&gSquadMembers[1][10], saved, sizeof saved);
}

TEST_F(MapObjects, DockedAirUnitDrawnAtTheDockWithItsShadow) {
    Building(0, 6, BT_HOUSE, 8, 8);
    DockSlot saved = gDockSlots[0][2];
    gDockSlots[0][2] = {};
    gDockSlots[0][2].building = 6;
    gBuildings[0][6].subSlot = 2;
    gBuildingTypes[BT_HOUSE].dockDrawX = 10;
    gBuildingTypes[BT_HOUSE].dockDrawY = 4;
    gUnitTypes[UT_AIR].airHeight = 96;
    Unit(0, 3, UT_AIR, 8, 8, 5);
    gUnits[0][3].state = 21;
    gUnits[0][3].dock = 2;
    gUnits[0][3].altitude = 0;                 // landed: the whole landing offset
    gAltFrameNext = 0;
    EXPECT_EQ(DrawUnit(0, 3, 1), 0);           // in fog: nothing of the body
    for (int x = 7; x < 11; x++)
        for (int y = 7; y < 11; y++) See(x, y);
    gDrawn.clear();
    gAltFrameNext = 0;
    EXPECT_EQ(DrawUnit(0, 3, 1), 1);
    EXPECT_EQ(CountOf(600 + 4), 1);            // the shadow
    EXPECT_EQ(CountOf(500 + 4), 1);            // the body, first set
    DrawAirShadow(0, 3);                       // states 21 and 22 leave the shadow to the dock
    EXPECT_EQ(CountOf(600 + 4), 1);
    gDockSlots[0][2] = saved;
}

// A builder coming down onto its site (state 23) drifts toward its building type's place for
// its row, the whole way at the ground; a unit climbing from its building (124) starts at the
// other place and leaves it as it rises. Body and shadow move alike.
TEST_F(MapObjects, AirUnitDriftsToItsBuildingPlaceByAltitude) {
    UnitType& a = gUnitTypes[UT_AIR];
    a.airHeight = 96;
    a.equivalentBuilding = BT_HOUSE;
    BuildingType& b = gBuildingTypes[BT_HOUSE];
    b.slotPoints[0][2] = 20;   // the descent's place for row 2
    b.slotPoints[1][2] = -8;
    b.slotPoints[2][2] = -30;  // the climb's
    b.slotPoints[3][2] = 12;
    for (int x = 0; x < 20; x++)
        for (int y = 0; y < 20; y++) See(x, y);
    SetViewCellX(0);
    SetViewCellY(0);
    struct Case { int state, altitude, dx, dy; };
    const Case cases[] = {
        {23, 0, 20, -8},     // on the ground: the whole offset
        {23, 48, 10, -4},    // half way down
        {23, 96, 0, 0},      // at the top: none yet
        {124, 0, -30, 12},   // leaving the building
        {124, 72, -7, 3},    // a quarter of the climb left
        {1, 0, 0, 0},        // flying: no drift
        {23, -100, 20, -8},  // an altitude out of range (a damaged save) drifts no further
        {124, 150, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " altitude " << c.altitude);
        Unit(0, 1, UT_AIR, 6, 6, 3);
        gUnits[0][1].stepRow = 2;
        gUnits[0][1].altitude = c.altitude;
        gUnits[0][1].state = 1;
        gDrawn.clear();
        DrawUnit(0, 1, 0);
        DrawAirShadow(0, 1);
        ASSERT_EQ(gDrawn.size(), 2u);
        std::vector<Drawn> plain = gDrawn;
        gUnits[0][1].state = uint16_t(c.state);
        gDrawn.clear();
        DrawUnit(0, 1, 0);
        DrawAirShadow(0, 1);
        ASSERT_EQ(gDrawn.size(), 2u);
        for (int k = 0; k < 2; k++) {
            EXPECT_EQ(gDrawn[k].x - plain[k].x, c.dx);
            EXPECT_EQ(gDrawn[k].y - plain[k].y, c.dy);
        }
    }
    // A row outside the type's eight places drifts nowhere.
    gUnits[0][1].altitude = 0;
    gUnits[0][1].stepRow = 9;
    gUnits[0][1].state = 1;
    gDrawn.clear();
    DrawUnit(0, 1, 0);
    gUnits[0][1].state = 23;
    DrawUnit(0, 1, 0);
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[1].x, gDrawn[0].x);
    EXPECT_EQ(gDrawn[1].y, gDrawn[0].y);
}

// A platform (class 30) shows its unit only in the door phases that let it be seen, on the
// point of the platform's second layer and lifted by the unit's altitude.
TEST_F(MapObjects, PlatformShowsItsUnitOnlyInItsPhases) {
    BuildingType& t = gBuildingTypes[BT_HOUSE];
    t.typeClass = 30;
    t.spriteQuantity = 3;
    Building(0, 6, BT_HOUSE, 8, 8);
    gBuildings[0][6].cycleFrames[1] = FRAME_HOUSE;
    gBuildings[0][6].cycleFrames[2] = -1;        // the unit shows above the second layer
    DockSlot saved = gDockSlots[0][2];
    gDockSlots[0][2] = {};
    gDockSlots[0][2].building = 6;
    gDockSlots[0][2].unitCount = 1;
    gDockSlots[0][2].units[0] = 3;
    gBuildings[0][6].subSlot = 2;
    Unit(0, 3, UT_AIR, 9, 9, 5);
    gUnits[0][3].dock = 2;
    gUnits[0][3].altitude = 10;
    for (int x = 7; x < 11; x++)
        for (int y = 7; y < 11; y++) See(x, y);
    struct Case { int state, phase; bool shown; };
    const Case cases[] = {
        {40, 3, true}, {40, 1, false}, {40, 2, false},
        {43, 2, true}, {43, 4, true},  {43, 3, false}, {42, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " phase " << c.phase);
        gUnits[0][3].state = uint16_t(c.state);
        gBuildings[0][6].animSet = uint16_t(c.phase);
        gDrawn.clear();
        DrawCells();
        EXPECT_EQ(CountOf(800), 2);              // both layers, whatever the unit does
        ASSERT_EQ(CountOf(500 + 4), c.shown ? 1 : 0);
        // Corner + 1 + the layer's anchor, less 0.9 x altitude + 1 (less altitude + 1 in y),
        // placed by the body's own anchor.
        const SpritePoint* layer = gSpritePoints[800];
        const SpritePoint* body = gSpritePoints[500 + 4];
        for (const Drawn& d : gDrawn)
            if (d.n == 500 + 4) {
                EXPECT_EQ(d.x, 8 * 32 + 1 + layer[0].x - (9 + 1) - body[0].x);
                EXPECT_EQ(d.y, 8 * 32 + 1 + layer[0].y - (10 + 1) - body[0].y);
            }
    }
    gDockSlots[0][2] = saved;
}
