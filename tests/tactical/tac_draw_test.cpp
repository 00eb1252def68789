// The view's dirty cells on the demo interior: a one-cell scroll moves the picture with block
// copies and draws only the uncovered column or row, and the result is the picture a full
// redraw gives; a cell changed after the drawing is drawn in the next frame; the panel's
// pixels and cells are left to the panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "defs/texts.h"
#include "engine/clock.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "tactical/tac_draw.h"
#include "tactical/tac_panel.h"
#include "tactical/tac_rules.h"
#include "tactical/tactical.h"
#include "world/planetswitch.h"

namespace {

uint32_t gTick;
uint32_t Tick() { return gTick; }
uint16_t gScreen[480][640];

class TacDirty : public ::testing::Test {
protected:
    int32_t keep_[BANK_COUNT];
    void SetUp() override {
        gTacLoadFile = [](const char* n, uint32_t* s) { return ResLoad(n, s); };
        ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
        gTick = 500000;
        ClockSetTickSource(Tick);
        TimerStart(100);
        TimerNow();
        memcpy(keep_, gBankFirstSprite, sizeof keep_);
        LoadCommonBanks();
        TacSetBankBases();
        TacLoadBanks();
        memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
        for (int k = 0; k < 5; k++) gTransferSlots[k] = TransferSlot{1, 90, k + 1, 0};
        ASSERT_EQ(TacScenarioStart("poz0l.dat"), 0) << TacErrorText();
        ASSERT_EQ(TacDrawLoad(), 0) << TacErrorText();
        // All explored, a band of rows 8..10 explored but not seen: three fog levels in view.
        for (int x = 0; x < TAC_MAP_DIM; x++)
            for (int y = 0; y < TAC_MAP_DIM; y++) {
                uint16_t& t = TacCellTile(x, y);
                t = uint16_t((t & 0x3FFF) | 0x8000 | (y >= 8 && y <= 10 ? 0x4000 : 0));
            }
        memset(gScreen, 0, sizeof gScreen);
        gBackBuffer = &gScreen[0][0];
        gBackBufferPitch = 640 * 2;
        gTacViewX = 5;
        gTacViewY = 3;
        TacTablesInit();
    }
    void TearDown() override {
        gBackBuffer = nullptr;
        memcpy(gBankFirstSprite, keep_, sizeof keep_);
        ReloadCommonBanks();
        ResBankCloseAll();
        ClockSetTickSource(nullptr);
    }
    // Frames until nothing is pending: what is on the screen is current.
    void Settle() {
        for (int i = 0; i < 4; i++) {
            TacDrawView();
            TacDirtyFrameEnd();
        }
    }
    static void NoSoldiers() {
        for (int s = 1; s < TAC_SOLDIERS; s++) gTacSoldiers[s].character = 0;
    }
    static int Redrawn() {
        int n = 0;
        for (int r = 0; r < 20; r++)
            for (int c = 0; c < 15; c++) n += gTacRedrawn[r][c];
        return n;
    }
};

TEST_F(TacDirty, OneColumnScrollDrawsOnlyTheUncoveredColumn) {
    NoSoldiers();
    Settle();
    ASSERT_EQ(Redrawn(), 0) << "a settled screen draws nothing";
    // The new bottom row (map row 23 here: no wall object below reaches up into it).
    gTacViewY++;
    TacScrollView(0, -1);
    TacDrawView();
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 15; c++) EXPECT_EQ(gTacRedrawn[r][c], r == 19 ? 1 : 0) << "cell " << c << "," << r;
    TacDirtyFrameEnd();
    gTacViewX++;
    TacScrollView(-1, 0);
    TacDrawView();
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 15; c++) EXPECT_EQ(gTacRedrawn[r][c], c == 14 ? 1 : 0) << "cell " << c << "," << r;
    TacDirtyFrameEnd();
    TacDrawView();
    EXPECT_EQ(Redrawn(), 0) << "and nothing is left pending";
}

// Each scroll direction, soldiers and fog edges in view: the block copy and the redrawn edge
// give the picture that drawing every cell gives.
TEST_F(TacDirty, ScrolledPictureEqualsAFullRedraw) {
    struct Case { int dvx, dvy, dx, dy; } cases[] = {{1, 0, -1, 0}, {-1, 0, 1, 0}, {0, 1, 0, -1}, {0, -1, 0, 1}};
    static uint16_t scrolled[480][480];
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "view moves " << k.dvx << "," << k.dvy);
        Settle();
        gTacViewX += k.dvx;
        gTacViewY += k.dvy;
        TacScrollView(k.dx, k.dy);
        TacDrawView();
        TacDirtyFrameEnd();
        for (int y = 0; y < 480; y++) memcpy(scrolled[y], gScreen[y], 480 * 2);
        TacMarkAllDirty();
        TacDrawView();
        TacDirtyFrameEnd();
        int differ = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 480; x++) differ += scrolled[y][x] != gScreen[y][x];
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(TacDirty, CellsChangedAfterTheDrawingAreDrawnInTheNextFrame) {
    NoSoldiers();
    Settle();
    // A door's tiles changed after this frame's drawing: the present keeps the mark.
    TacMarkCellDirty(3, 4);
    TacDirtyFrameEnd();
    TacDrawView();
    EXPECT_EQ(gTacRedrawn[4][3], 1);
    EXPECT_EQ(Redrawn(), 1);
    TacDirtyFrameEnd();
    // A block of 3 x 3 cells that becomes unseen: the nine change their shades (the soft edge
    // lies inside the hidden cells), the seen cells around keep theirs and are not drawn.
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) TacCellTile(gTacViewX + 7 + dx, gTacViewY + 14 + dy) |= 0x4000;
    TacDrawView();
    EXPECT_EQ(Redrawn(), 9);
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) EXPECT_EQ(gTacRedrawn[14 + dy][7 + dx], 1) << dx << "," << dy;
    TacDirtyFrameEnd();
    // The whole screen marked after the drawing is drawn whole in the next frame.
    TacMarkAllDirty();
    TacDirtyFrameEnd();
    TacDrawView();
    EXPECT_EQ(Redrawn(), 300);
}

// The ground's shading by the two fog shades of a cell, each case from its own table: the
// neighbours' flags index the edge tables (bit 0 (-1,-1), 1 (-1,0), 2 (-1,+1), 3 (0,-1), 4 (0,+1),
// 5 (+1,-1), 6 (+1,0), 7 (+1,+1)), and the shapes pick masks of the sets the case names.
TEST_F(TacDirty, GroundIsShadedThroughTheFogTablesOfItsCase) {
    NoSoldiers();
    auto Load = [](const char* name, std::vector<uint8_t>* out) {
        uint32_t size = 0;
        uint8_t* d = static_cast<uint8_t*>(ResLoad(name, &size));
        ASSERT_NE(d, nullptr) << name;
        out->assign(d, d + size);
        MemFree(d);
    };
    std::vector<uint8_t> both, vis, hid, edgeE, edgeV;
    Load("polalfa1.dat", &both);
    Load("polalfa2.dat", &vis);
    Load("polalfa3.dat", &hid);
    Load("tabprze1.dat", &edgeE);
    Load("tabprze2.dat", &edgeV);
    enum { SEEN = 0x8000, HIDDEN = 0xC000, DARK = 0x4000 };
    const int kLeft = 0x07;   // the three neighbours at x - 1
    struct Case {
        const char* what;
        uint16_t cell, left, rest;
        int kind;   // 0 plain, 1 halved, 2 visibility mask, 3 exploration mask (hidden), 4 both, 5 black
    } cases[] = {
        {"explored and seen, nothing explored around", SEEN, DARK, DARK, 0},
        {"explored, hidden among hidden", HIDDEN, HIDDEN, HIDDEN, 1},
        {"explored, hidden, the left column seen", HIDDEN, SEEN, HIDDEN, 2},
        {"unexplored, the left column explored but hidden", DARK, HIDDEN, DARK, 3},
        {"unexplored, the left column explored and seen", DARK, SEEN, DARK, 4},
        {"unexplored, nothing explored around", DARK, DARK, DARK, 5},
    };
    int mx = gTacViewX + 7, my = gTacViewY + 14;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int dx = -1; dx <= 1; dx++)
            for (int dy = -1; dy <= 1; dy++) {
                uint16_t& t = TacCellTile(mx + dx, my + dy);
                t = uint16_t((t & 0x3FFF) | (dx == 0 && dy == 0 ? k.cell : dx < 0 ? k.left : k.rest));
            }
        TacMarkAllDirty();
        TacDrawView();
        TacDirtyFrameEnd();
        int e = edgeE[kLeft], v = edgeV[0xFF & ~kLeft];   // the shapes the left column makes
        ASSERT_GT(e, 0);
        ASSERT_LT(e, 15);
        const uint8_t* src = gTacGround + 512 + (TacCellTile(mx, my) & 0x1FFF) * 1024;
        int wrong = 0;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 32; x++) {
                int p = src[y * 32 + x], o = y * 32 + x;
                uint16_t want = 0;
                switch (k.kind) {
                case 0: want = gTacShade[0][p]; break;
                case 1: want = uint16_t((gTacShade[0][p] >> 1) & gPixHalfMask); break;
                case 2: want = gTacShade[vis[v * 1024 + o]][p]; break;
                case 3: want = gTacShade[hid[e * 1024 + o]][p]; break;
                case 4: want = gTacShade[gTacFogLevel[vis[v * 1024 + o]][both[e * 1024 + o]]][p]; break;
                default: break;
                }
                wrong += gScreen[14 * 24 + y][7 * 32 + x] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The soft edge: the exploration edge runs from the left column's shade into black.
    EXPECT_LT(both[edgeE[kLeft] * 1024 + 12 * 32 + 0], 4);
    EXPECT_GT(both[edgeE[kLeft] * 1024 + 12 * 32 + 31], 27);
}

// The HUD edge: the block copies move the view's 480 pixels only, and view drawing marks no
// panel cell (the panel copies its own picture).
TEST_F(TacDirty, ScrollsAndViewDrawingLeaveThePanelAlone) {
    Settle();
    static const int kMoves[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& m : kMoves) {
        for (int y = 0; y < 480; y++)
            for (int x = 480; x < 640; x++) gScreen[y][x] = uint16_t(x * 7 + y);
        for (int r = 0; r < 20; r++) memset(&gTacDirty1[r][15], 0, 5);
        TacScrollView(m[0], m[1]);
        gTacViewX -= m[0];
        gTacViewY -= m[1];
        int touched = 0, marked = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 480; x < 640; x++) touched += gScreen[y][x] != uint16_t(x * 7 + y);
        for (int r = 0; r < 20; r++)
            for (int c = 15; c < 20; c++) marked += gTacDirty1[r][c] != 0;
        EXPECT_EQ(touched, 0) << "move " << m[0] << "," << m[1];
        EXPECT_EQ(marked, 0) << "move " << m[0] << "," << m[1];
        TacDrawView();
        TacDirtyFrameEnd();
    }
    // A soldier at the view's right edge marks view cells only.
    NoSoldiers();
    Settle();
    int s = TacSpawnSoldier(1, gTacViewX + 14, gTacViewY + 10, 7, 0, 100);
    ASSERT_GT(s, 0);
    for (int r = 0; r < 20; r++) memset(&gTacDirty1[r][15], 0, 5);
    TacDrawView();
    for (int r = 0; r < 20; r++)
        for (int c = 15; c < 20; c++) EXPECT_EQ(gTacDirty1[r][c], 0) << "panel cell " << c << "," << r;
    EXPECT_GT(gTacDirty1[10][14], 0) << "the soldier's own cell is drawn again next frame";
}

// The panel reaches the screen through its marked cells only: a mark copies that cell from
// the panel's picture in the next drawing, once; unmarked cells keep what the screen had. The
// minimap, built into the picture every frame, has its six rows of cells copied every frame.
TEST_F(TacDirty, PanelCellsAreCopiedFromThePictureWhenMarked) {
    NoSoldiers();
    Settle();
    uint16_t* pic = gTacPanelPicture + 2;
    auto Fill = [&](uint16_t base) {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 160; x++) pic[y * 160 + x] = uint16_t(base + x * 7 + y);
    };
    auto Same = [&](int c, int r) {
        for (int y = 0; y < 24; y++)
            if (memcmp(&gScreen[r * 24 + y][c * 32], &pic[(r * 24 + y) * 160 + (c - 15) * 32], 64)) return false;
        return true;
    };
    Fill(1000);
    gTacDirty1[9][17] |= 2;   // as the panel marks a cell it drew
    TacDrawView();
    TacDirtyFrameEnd();
    EXPECT_TRUE(Same(17, 9));
    for (int r = 0; r < 20; r++)
        for (int c = 15; c < 20; c++) EXPECT_EQ(gTacRedrawn[r][c], r == 9 && c == 17 ? 1 : 0) << "panel cell " << c << "," << r;
    Fill(3000);
    TacDrawView();
    TacDirtyFrameEnd();
    EXPECT_FALSE(Same(17, 9)) << "copied once per mark";
    TacMinimapBuild();
    TacDrawView();
    TacDirtyFrameEnd();
    for (int r = 0; r < 20; r++)
        for (int c = 15; c < 20; c++) EXPECT_EQ(gTacRedrawn[r][c], r < 6 ? 1 : 0) << "panel cell " << c << "," << r;
    EXPECT_TRUE(Same(18, 3));
    // A frame of the whole screen copies the whole panel.
    TacMarkAllDirty();
    TacDrawView();
    for (int r = 0; r < 20; r++)
        for (int c = 15; c < 20; c++) EXPECT_TRUE(Same(c, r)) << "panel cell " << c << "," << r;
}

// The minimap's pixels, one per map cell at (6, 6) of the panel: explored seen and hidden,
// the unexplored walls shown under explored ground (one or three rows above, not two), the
// soldiers in seen cells by side, and the view's outline.
TEST_F(TacDirty, MinimapShowsExploredGroundWallsSoldiersAndTheView) {
    NoSoldiers();
    enum { SEEN = 0x8000, HIDDEN = 0xC000, DARK = 0x4000, WALL = 0x2000 };
    auto Set = [](int x, int y, int flags) {
        uint16_t& t = TacCellTile(x, y);
        t = uint16_t((t & 0x1FFF) | flags);
    };
    // The soldiers first: a player's soldier explores what it sees when placed.
    int a = TacSpawnSoldier(1, 24, 12, 1, 0, 100), b = TacSpawnSoldier(1, 30, 12, 1, 0, 100), c = TacSpawnSoldier(1, 30, 13, 1, 0, 100);
    ASSERT_GT(a * b * c, 0);
    gTacSoldiers[a].side = 0;
    gTacSoldiers[b].side = 1;
    gTacSoldiers[c].side = 1;
    for (int y = 11; y <= 16; y++)
        for (int x = 24; x <= 30; x++) Set(x, y, DARK);
    for (int x = 24; x <= 30; x++) Set(x, 12, SEEN);
    Set(26, 12, HIDDEN);
    Set(27, 13, DARK | WALL);
    Set(28, 15, DARK | WALL);
    Set(29, 14, DARK | WALL);
    Set(29, 11, DARK);
    Set(25, 13, DARK);
    Set(30, 13, HIDDEN);
    TacMinimapBuild();
    auto At = [](int x, int y) { return gTacPanelPicture[2 + (6 + y) * 160 + 6 + x]; };
    struct { int x, y; uint16_t want; const char* what; } cases[] = {
        {25, 12, 0x0200, "explored and seen"},
        {26, 12, 0x00C0, "explored, not seen now"},
        {27, 13, 0xC618, "an unexplored wall under explored ground"},
        {28, 15, 0xC618, "an unexplored wall three rows under it"},
        {29, 14, 0x0000, "two rows under it"},
        {25, 13, 0x0000, "unexplored floor under it"},
        {24, 12, 0xFBEF, "the player's soldier"},
        {30, 12, 0x7BFF, "a defender in sight"},
        {30, 13, 0x00C0, "a defender out of sight"},
        {gTacViewX, gTacViewY, 0xFFFF, "the view's top-left corner"},
        {gTacViewX + 15, gTacViewY + 19, 0xFFFF, "its right edge"},
        {gTacViewX + 7, gTacViewY + 20, 0xFFFF, "its bottom edge"},
        {gTacViewX + 7, gTacViewY + 10, 0x0200, "inside it"},
    };
    for (const auto& k : cases) EXPECT_EQ(At(k.x, k.y), k.want) << k.what;
}

// Bullets are drawn with the screen cell they are sorted into: their own, the row below
// beside a wall (in front of it), the row above when the cell under them is a wall too (row 0
// at the top of the screen); 16 a cell, a 17th is not drawn; none over unexplored ground.
TEST_F(TacDirty, FlyingObjectsAreSortedIntoTheirCells) {
    memset(gTacBulletInUse, 0, sizeof gTacBulletInUse);
    auto Wall = [](int x, int y) { TacCellTile(x, y) |= 0x2000; };
    int next = 1;
    auto Shot = [&](int mx, int my) {
        int b = next++;
        gTacBulletInUse[b] = 1;
        gTacBullets[b] = TacBullet{};
        gTacBullets[b].x = mx * 32 + 16;
        gTacBullets[b].y = my * 24 + 12;
        return b;
    };
    Wall(12, 14);
    Wall(17, 14);
    Wall(16, 15);
    Wall(19, 3);
    Wall(18, 4);
    struct { int b, column, row; const char* what; } cases[] = {
        {Shot(10, 10), 5, 7, "in the open"},
        {Shot(13, 14), 8, 12, "beside a wall: the row below"},
        {Shot(16, 14), 11, 10, "beside a wall with a wall under it: the row above"},
        {Shot(18, 3), 13, 0, "at the top of the screen: row 0"},
    };
    int crowd[17];
    for (int& b : crowd) b = Shot(8, 18);
    TacSortFlyingObjects();
    auto Listed = [](int b, int c, int r) {
        for (int k = 0; k < 16; k++)
            if (gTacFlyingCells[r][c][k] == b) return true;
        return false;
    };
    for (const auto& k : cases) EXPECT_TRUE(Listed(k.b, k.column, k.row)) << k.what;
    int listed = 0;
    for (int b : crowd) listed += Listed(b, 3, 15);
    EXPECT_EQ(listed, 16) << "a cell takes 16";
    EXPECT_FALSE(Listed(crowd[16], 3, 15));
    // Over unexplored ground a bullet is not drawn (and marks nothing).
    for (int b = 1; b < next; b++) gTacBulletInUse[b] = b == cases[0].b;
    TacCellTile(10, 10) &= uint16_t(~0x8000);
    memset(gTacDirty1, 0, sizeof gTacDirty1);
    TacDrawBullet(cases[0].b);
    int marked = 0;
    for (auto& row : gTacDirty1) for (uint8_t d : row) marked += d != 0;
    EXPECT_EQ(marked, 0);
    memset(gTacBulletInUse, 0, sizeof gTacBulletInUse);
}

// The hovered soldier is picked by its pixels: the pointer on a pixel the soldier drew
// hovers it, a pointer in its cell off the sprite does not, and an enemy out of sight is not
// drawn, so it is never hovered.
TEST_F(TacDirty, HoverIsPixelExact) {
    NoSoldiers();
    int keepW = gScreenWidth, keepH = gScreenHeight;
    gScreenWidth = 640;
    gScreenHeight = 480;
    gMouseX = gMouseY = 2000;
    Settle();
    static uint16_t empty[480][640];
    memcpy(empty, gScreen, sizeof empty);
    int s = TacSpawnSoldier(1, gTacViewX + 7, gTacViewY + 12, 1, 0, 100);
    ASSERT_GT(s, 0);
    gTacSoldiers[s].side = 0;
    Settle();
    int px = -1, py = -1, ox = -1, oy = -1;
    for (int y = 12 * 24; y < 13 * 24; y++)
        for (int x = 7 * 32; x < 8 * 32; x++) {
            if (gScreen[y][x] != empty[y][x]) { if (px < 0) { px = x; py = y; } }
            else if (ox < 0) { ox = x; oy = y; }
        }
    ASSERT_GE(px, 0) << "the soldier drew in its cell";
    ASSERT_GE(ox, 0) << "and left some of it";
    gMouseX = px; gMouseY = py;
    TacMarkAllDirty();
    TacDrawView();
    EXPECT_EQ(gTacHovered, s);
    gMouseX = ox; gMouseY = oy;
    TacMarkAllDirty();
    TacDrawView();
    EXPECT_EQ(gTacHovered, 0);
    gTacSoldiers[s].side = 1;
    TacCellTile(gTacViewX + 7, gTacViewY + 12) |= 0x4000;
    gMouseX = px; gMouseY = py;
    TacMarkAllDirty();
    TacDrawView();
    EXPECT_EQ(gTacHovered, 0) << "an enemy out of sight";
    gMouseX = gMouseY = 0;
    gScreenWidth = keepW;
    gScreenHeight = keepH;
}

// The tactical banks' palettes get their half-brightness copies when they are loaded (the
// shaded draws of the mode read them): a soldier sprite's palette, entry by entry.
TEST_F(TacDirty, TacticalPalettesHaveTheirHalfCopies) {
    memset(gSpriteHalfPalettes, 0, gSpritePaletteBytes);   // no copies left from earlier loads
    TacLoadBanks();
    int n = gBankFirstSprite[6] + 1;   // the soldiers' bank
    const uint16_t* pal = SpritePalette(n);
    const uint16_t* half = SpriteHalfPalette(n);
    ASSERT_NE(pal, nullptr);
    ASSERT_NE(half, nullptr);
    int lit = 0;
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(half[i], uint16_t((pal[i] >> 1) & 0x7BEF)) << "entry " << i;
        lit += pal[i] != 0;
    }
    EXPECT_GT(lit, 0);
    // Bank 0 of the mode starts at sprite 0, which stays the empty sprite at the pool's start.
    EXPECT_EQ(SpriteData(0), gSpritePixels);
}

// Floor marks (a facing mark, a route cell's two marks) are drawn on their cells, and the
// cell is drawn clean again once the mark is gone.
TEST_F(TacDirty, FloorMarksAreDrawnAndCleared) {
    NoSoldiers();
    Settle();
    static uint16_t clean[24][32];
    auto Cell = [](int c, int r, uint16_t out[24][32]) {
        for (int y = 0; y < 24; y++) memcpy(out[y], &gScreen[r * 24 + y][c * 32], 64);
    };
    auto Differs = [&](int c, int r) {
        static uint16_t now[24][32];
        Cell(c, r, now);
        return memcmp(now, clean, sizeof now) != 0;
    };
    for (int v : {192 + 5, 0x23}) {
        SCOPED_TRACE(v);
        Cell(4, 6, clean);
        TacCellByte(gTacViewX + 4, gTacViewY + 6, TCB_PATH) = uint8_t(v);
        TacDrawView();
        TacDirtyFrameEnd();
        EXPECT_TRUE(Differs(4, 6)) << "the mark is drawn";
        TacCellByte(gTacViewX + 4, gTacViewY + 6, TCB_PATH) = 0;
        Settle();
        EXPECT_FALSE(Differs(4, 6)) << "and cleared";
    }
}

}  // namespace

// The fog tables are judged by what the drawing reads from them (the loader refuses the
// assault, the data checker names the entry): sizes, the 32 shade levels of the exploration
// masks, the 16 rows of the fog-level table that the visibility masks index, 16 edge shapes.
TEST(TacFogTables, BoundsOfEachTable) {
    std::vector<uint8_t> masks(16 * 1024, 31), edges(256, 15);
    auto With = [](std::vector<uint8_t> v, size_t at, uint8_t value) { v[at] = value; return v; };
    struct Case { const char* name; std::vector<uint8_t> bytes; bool ok; } cases[] = {
        {"polalfa1.dat", masks, true},
        {"POLALFA3.DAT", masks, true},
        {"polalfa1.dat", With(masks, 16383, 32), false},
        {"polalfa2.dat", masks, false},                      // 31 indexes past the 16 rows
        {"polalfa2.dat", std::vector<uint8_t>(16 * 1024, 15), true},
        {"polalfaX.dat", std::vector<uint8_t>(16 * 1024, 200), true},
        {"polalfaX.dat", std::vector<uint8_t>(16 * 1024 - 1, 1), false},
        {"polalfa3.dat", std::vector<uint8_t>(1024, 0), false},
        {"tabprze1.dat", edges, true},
        {"tabprze2.dat", With(edges, 255, 16), false},
        {"tabprze2.dat", std::vector<uint8_t>(255, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TacFogTableCheck(c.name, c.bytes.data(), uint32_t(c.bytes.size())) == nullptr, c.ok)
            << c.name << " of " << c.bytes.size() << " bytes";
}

// The leave prompt uses the menus' choice texts: their hot-key marks must not be printed.
TEST(TacPrompt, ChoicesLoseTheirHotkeyMarks) {
    const char16_t* keep[2] = {gTextTable[667], gTextTable[733]};
    struct Case {
        const char16_t *leave, *back, *line;
    } cases[] = {
        {u"Leave", u"&Return to the game", u"ENTER - Leave,  ESC - Return to the game"},
        {u"&Leave", u"Back &now", u"ENTER - Leave,  ESC - Back now"},
        {u"Salt && pepper", u"End &", u"ENTER - Salt & pepper,  ESC - End &"},   // "&&" and a trailing mark
    };
    for (const Case& c : cases) {
        gTextTable[667] = c.leave;
        gTextTable[733] = c.back;
        char16_t line[128];
        TacPromptText(line, 128);
        EXPECT_EQ(std::u16string(line), std::u16string(c.line));
    }
    gTextTable[667] = keep[0];
    gTextTable[733] = keep[1];
}
