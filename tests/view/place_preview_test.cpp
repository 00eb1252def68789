// The armed building type's preview against the press that places it: the picture, the boxes
// and the small marks sit on the cells the placement order names, a box is green exactly where
// the placing takes the cell, and nothing of the preview is left on the map once placing ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/sprites.h"
#include "engine/input.h"
#include "engine/tiles.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

struct Drawn { int n, x, y; };
std::vector<Drawn> sDrawn;
void Record(int n, int x, int y, int) { sDrawn.push_back({n, x, y}); }

enum {
    BT_TWO = 60, BT_THREE = 61,
    PICTURE = 950,                       // the types' one preview sprite
    MARK_FRAME = 2500, MARK_SPRITE = 960, // the small placement marks' frame and sprite
    ORIGIN_X = -5, ORIGIN_Y = -9,         // the picture's draw offset
};

struct PlacePreview : ::testing::Test {
    BuildingType saved[2];
    AnimFrame savedFrame;
    int32_t savedFrameCount, savedMarkers[2];
    void SetUp() override {
        TablesClear();
        MapClearAll();
        MapSetSize(64, 64);
        OrderQueuesClear();
        memset(gKeyState, 0, sizeof gKeyState);
        gGameType = GAME_CAMPAIGN;
        gLocalSide = 0;
        gScreenWidth = 640;
        gScreenHeight = 480;
        gViewWidth = 480;
        gViewHeight = 448;
        TilesLayout(640, 480);
        SetViewCellX(3);   // the view's corner is not the map's: screen and map cells differ
        SetViewCellY(2);
        gCursorHold = gDragMode = gRightPressMode = 0;
        gHoverCount = 0;
        gControlGroups[0].count = 0;
        gSelectedBuilding = 0;
        memset(&gViewMouseState, 0, sizeof gViewMouseState);
        gOptionSlots[12] = gOptionSlots[13] = gOptionSlots[14] = 0;
        InputFlush();
        memcpy(saved, &gBuildingTypes[BT_TWO], sizeof saved);
        for (int t : {BT_TWO, BT_THREE}) {
            BuildingType& b = gBuildingTypes[t];
            memset(&b, 0, sizeof b);
            b.typeClass = 3;
            b.sizeA = b.sizeB = t == BT_TWO ? 2 : 3;
            for (int i = 0; i < b.sizeA; i++)
                for (int j = 0; j < b.sizeB; j++) b.footprint[i][j] = 1;
            b.componentCount = 1;
            b.componentSprites[0] = PICTURE;
            b.spriteOriginX = ORIGIN_X;
            b.spriteOriginY = ORIGIN_Y;
        }
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                gPassability[MapIndex(x, y)] = 1;
                SightEverSeen(x, y) = 0xFF;
                MapCellAt(x, y).seenBy = 1;
            }
        // The small marks drawn with the map effects get a sprite of their own, to be counted.
        savedFrame = gAnimFrames[MARK_FRAME];
        savedFrameCount = gAnimFrameCount;
        memcpy(savedMarkers, gPlacementMarkers, sizeof savedMarkers);
        if (gAnimFrameCount <= MARK_FRAME) gAnimFrameCount = MARK_FRAME + 1;
        gAnimFrames[MARK_FRAME] = {MARK_SPRITE, 0, 1.0};
        gPlacementMarkers[0] = gPlacementMarkers[1] = MARK_FRAME;
        PlacementMarksClear();
        sDrawn.clear();
        gSpriteDrawHook = Record;
    }
    void TearDown() override {
        gSpriteDrawHook = nullptr;
        PlacementMarksClear();
        memcpy(&gBuildingTypes[BT_TWO], saved, sizeof saved);
        gAnimFrames[MARK_FRAME] = savedFrame;
        gAnimFrameCount = savedFrameCount;
        memcpy(gPlacementMarkers, savedMarkers, sizeof savedMarkers);
        gOptionSlots[12] = gOptionSlots[13] = 0;
        OrderQueuesClear();
        memset(gPassability, 0, sizeof gPassability);
        MapClearAll();
        SetViewCellX(0);
        SetViewCellY(0);
        gScreenWidth = gScreenHeight = gViewWidth = gViewHeight = 0;
    }
    static void Frame(int x, int y, int buttons) {
        gMouseScreenX = x;
        gMouseScreenY = y;
        gMouseButtons = buttons;
        GameInput();
    }
    // One painted frame: the map cells of the boxes by colour, the picture's corner cell, the
    // cells of the small marks.
    struct Paint { Cells green, red, marks; std::vector<std::pair<int, int>> picture; };
    static Paint Draw() {
        sDrawn.clear();
        DrawGameView();
        Paint p;
        for (const Drawn& d : sDrawn) {
            int cx = (d.x / 32 + gViewCellX) & gCellMaskX, cy = (d.y / 32 + gViewCellY) & gCellMaskY;
            if (d.n == 41) p.green.insert({cx, cy});
            if (d.n == 40) p.red.insert({cx, cy});
            if (d.n == MARK_SPRITE)
                p.marks.insert({((d.x + gSpritePoints[MARK_SPRITE][0].x) / 32 + gViewCellX) & gCellMaskX,
                                ((d.y + gSpritePoints[MARK_SPRITE][0].y) / 32 + gViewCellY) & gCellMaskY});
            if (d.n == PICTURE) {
                EXPECT_EQ((d.x - ORIGIN_X) % 32, 0);
                EXPECT_EQ((d.y - ORIGIN_Y) % 32, 0);
                p.picture.push_back({((d.x - ORIGIN_X) / 32 + gViewCellX) & gCellMaskX,
                                     ((d.y - ORIGIN_Y) / 32 + gViewCellY) & gCellMaskY});
            }
        }
        return p;
    }
    static Cells Footprint(int type, int x, int y) {
        Cells c;
        const BuildingType& t = gBuildingTypes[type];
        for (int i = 0; i < 10; i++)
            for (int j = 0; j < 10; j++)
                if (t.footprint[i][j]) c.insert({(x + i) & gCellMaskX, (y + j) & gCellMaskY});
        return c;
    }
};

}  // namespace

// For a 2 x 2 and a 3 x 3 type, at several pointer positions inside a cell: the press places the
// footprint, its corner on the pointer's cell, on exactly the cells the boxes and the marks
// covered, and the picture stands on the same corner.
TEST_F(PlacePreview, BoxesAndPictureSitOnTheCellsThePressPlaces) {
    struct { int type, px, py; } rows[] = {
        {BT_TWO, 7 * 32 + 1, 5 * 32 + 1},     {BT_TWO, 7 * 32 + 31, 5 * 32 + 31},
        {BT_THREE, 4 * 32 + 16, 9 * 32 + 3},  {BT_THREE, 12 * 32 + 30, 1 * 32 + 30},
    };
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " at " << r.px << "," << r.py);
        OrderQueuesClear();
        gOptionSlots[12] = r.type;
        Frame(r.px, r.py, 0);
        Paint p = Draw();
        EXPECT_TRUE(p.red.empty());
        ASSERT_EQ(p.picture.size(), 1u);
        Frame(r.px, r.py, 1);
        ASSERT_EQ(gOrderCount, 1) << "free ground: the press places";
        const OrderRecord& o = gOrderQueue[0];
        EXPECT_EQ(o.params[0], r.type);
        int ox = o.params[4], oy = o.params[5];
        EXPECT_EQ(p.green, Footprint(r.type, ox, oy));
        EXPECT_EQ(p.marks, Footprint(r.type, ox, oy));
        EXPECT_EQ(p.picture[0], std::make_pair(ox, oy));
        // The corner is the pointer's cell, whatever the size.
        EXPECT_EQ(ox, (r.px / 32 + gViewCellX) & gCellMaskX);
        EXPECT_EQ(oy, (r.py / 32 + gViewCellY) & gCellMaskY);
        Frame(r.px, r.py, 0);   // placing ends at the release
        EXPECT_EQ(gOptionSlots[12], 0);
        Paint after = Draw();
        EXPECT_TRUE(after.green.empty() && after.red.empty() && after.picture.empty());
        EXPECT_TRUE(after.marks.empty());
    }
}

// A box is red exactly on the cells the placing refuses and green on the others, so an
// all-green preview is a press that places and a red box one that is refused; it holds for cells
// the old drawing test judged otherwise (another building's cell that is not its anchor, ground
// seen by another side only, explored ground out of sight).
TEST_F(PlacePreview, BoxColoursFollowThePlacingsCellTest) {
    const int px = 8 * 32 + 10, py = 6 * 32 + 10;   // the mouse on map cell (11, 8)
    int ox, oy;
    PlacingOrigin(BT_TWO, 11, 8, &ox, &oy);
    struct Case {
        const char* name;
        int i, j, blocked;   // the footprint cell the case changes
        void (*change)(int x, int y);
    } cases[] = {
        {"free", 0, 0, 0, [](int, int) {}},
        {"another building's cell", 1, 1, 1, [](int x, int y) { MapCellAt(x, y).occupantKind = 0x41; }},
        {"a unit", 0, 0, 1, [](int x, int y) { MapCellAt(x, y).occupantKind = 0x80; MapCellAt(x, y).occupant = 3; }},
        {"rock", 1, 0, 1, [](int x, int y) { gPassability[MapIndex(x, y)] = 0; }},
        {"seen by another side only", 0, 1, 1, [](int x, int y) { SightEverSeen(x, y) = 0; MapCellAt(x, y).seenBy = 2; }},
        {"explored, out of sight", 1, 1, 0, [](int x, int y) { MapCellAt(x, y).seenBy = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int x = (ox + c.i) & gCellMaskX, y = (oy + c.j) & gCellMaskY;
        OrderQueuesClear();
        c.change(x, y);
        gOptionSlots[12] = BT_TWO;
        gOptionSlots[13] = 0;
        Frame(px, py, 0);
        Paint p = Draw();
        const Cells red = c.blocked ? Cells{{x, y}} : Cells{};
        EXPECT_EQ(p.red, red);
        EXPECT_EQ(p.green.size() + p.red.size(), 4u);
        Frame(px, py, 1);
        EXPECT_EQ(gOrderCount, c.blocked ? 0 : 1);
        EXPECT_EQ(gOptionSlots[12], BT_TWO);   // still placing while the button is down
        Frame(px, py, 0);
        EXPECT_EQ(gOptionSlots[12], c.blocked ? BT_TWO : 0);
        // Undo the case for the next one.
        MapCellAt(x, y).occupantKind = 0;
        MapCellAt(x, y).occupant = 0;
        MapCellAt(x, y).seenBy = 1;
        gPassability[MapIndex(x, y)] = 1;
        SightEverSeen(x, y) = 0xFF;
        gOptionSlots[12] = 0;
        Draw();
    }
}

// A right press over the view or over the panel gives placing up: the next frame draws neither
// picture nor boxes nor marks, and a later left press selects instead of placing.
TEST_F(PlacePreview, CancelLeavesNothingOnTheMap) {
    struct { const char* name; int x, y; } rows[] = {{"over the view", 200, 200}, {"over the panel", 560, 300}};
    for (auto r : rows) {
        SCOPED_TRACE(r.name);
        gOptionSlots[12] = BT_THREE;
        Frame(200, 200, 0);
        Paint armed = Draw();
        EXPECT_EQ(armed.green.size(), 9u);
        EXPECT_EQ(armed.marks.size(), 9u);
        Frame(r.x, r.y, 2);
        Frame(r.x, r.y, 0);
        EXPECT_EQ(gOptionSlots[12], 0);
        Frame(200, 200, 0);
        Paint p = Draw();
        EXPECT_TRUE(p.green.empty() && p.red.empty() && p.picture.empty());
        EXPECT_TRUE(p.marks.empty());
        EXPECT_EQ(PlacementMarkCount(), 0);
        Frame(200, 200, 1);
        Frame(200, 200, 0);
        EXPECT_EQ(gOrderCount, 0) << "no placing after the cancel";
    }
}
