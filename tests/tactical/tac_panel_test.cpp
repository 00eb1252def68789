// The HUD panel on a small fixture: soldiers placed straight into the table, presses given as
// pointer positions and button words frame by frame. Without the picture files the drawing
// skips the images; the health bar and the states are checked in the panel's own picture.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "defs/texts.h"
#include "engine/fonts.h"
#include "engine/res.h"
#include "tactical/tac_panel.h"
#include "tactical/tac_rules.h"
#include "tools/databuild.h"

namespace {

class TacPanel : public ::testing::Test {
protected:
    void SetUp() override {
        memset(gTacSoldiers, 0, sizeof gTacSoldiers);
        memset(gTacCharacters, 0, sizeof gTacCharacters);
        memset(gTacPanelSize, 0, sizeof gTacPanelSize);
        gTacCharacters[1].number = 1;
        gTacCharacters[1].energy = 100;
        strcpy(gTacCharacters[1].name, "1");
        gTacCharacters[2].number = 2;
        strcpy(gTacCharacters[2].name, "2");
        gTac.mapWidth = 60;
        gTac.mapHeight = 50;
        gTacViewX = gTacViewY = 0;
        gTacPanel.page = 0;
        gTacPanel.pending = 0;
        gTacPanel.soldierFirst = gTacPanel.unassignedFirst = gTacPanel.memberFirst = 0;
        gTacPanel.chosenSquad = 0;
    }
    void TearDown() override { TacPanelFree(); }
    static void Add(int slot, bool selected, int character = 1) {
        TacSoldier& t = gTacSoldiers[slot];
        t.character = uint8_t(character);
        t.side = 0;
        t.x = uint8_t(10 + slot);
        t.y = 10;
        t.squad = 255;
        t.energy = 100;
        t.flags = selected ? TSF_SELECTED : 0;
    }
    // One press held for a frame, then the release frame.
    static void Click(int x, int y, int buttons = 1) {
        TacPanelMouse(480 + x, y, buttons);
        TacPanelMouse(480 + x, y, 0);
    }
    static uint16_t Pixel(int x, int y) { return gTacPanelPicture[2 + y * TAC_PANEL_W + x]; }
};

TEST_F(TacPanel, ScrollButtonsFollowTheSelectedList) {
    TacPanelRedraw();
    for (int i = 0; i < 4; i++) EXPECT_EQ(gTacPanel.soldierButtons[i] & 2, 0) << "nothing selected: button " << i;
    for (int s = 1; s <= 7; s++) Add(s, true);
    TacPanelRedraw();
    EXPECT_EQ(gTacPanel.soldierButtons[0], 0);
    EXPECT_EQ(gTacPanel.soldierButtons[2], 2);
    EXPECT_EQ(gTacPanel.soldierButtons[3], 2);
    Click(130, 220);   // end
    EXPECT_EQ(gTacPanel.soldierFirst, 2);
    EXPECT_EQ(gTacPanelSelectedList[gTacPanel.soldierFirst], 3);
    for (int i = 0; i < 4; i++) EXPECT_EQ(gTacPanel.soldierButtons[i], i < 2 ? 2 : 0) << "button " << i;
    // Deselecting below first row + 5 pulls the first row back.
    gTacSoldiers[6].flags = gTacSoldiers[7].flags = 0;
    TacPanelRedraw();
    EXPECT_EQ(gTacPanel.soldierFirst, 0);
}

TEST_F(TacPanel, HealthBarRows) {
    struct Case { int full, energy, coloured; } cases[] = {{100, 100, 30}, {100, 1, 0}, {100, 50, 15}, {0, 40, -1}};
    for (const Case& c : cases) {
        SetUp();
        gTacCharacters[1].energy = int16_t(c.full);
        Add(1, true);
        gTacSoldiers[1].energy = int16_t(c.energy);
        for (int y = 248; y <= 277; y++) gTacPanelPicture[2 + y * TAC_PANEL_W + 6] = 0x1234;
        TacPanelHealthBar(1, 0);
        int coloured = 0, untouched = 0;
        for (int y = 248; y <= 277; y++) {
            coloured += Pixel(6, y) == 0x72FD;
            untouched += Pixel(6, y) == 0x1234;
        }
        if (c.coloured < 0) EXPECT_EQ(untouched, 30) << "ENERGY 0 draws no bar";
        else {
            EXPECT_EQ(coloured, c.coloured) << c.energy << "/" << c.full;
            EXPECT_EQ(Pixel(6, 277) == 0x72FD, c.coloured > 0) << "the bar grows from the bottom row";
        }
    }
}

TEST_F(TacPanel, StanceBoxCyclesAndGunBoxSwitches) {
    Add(1, true);
    TacPanelRedraw();
    for (int i = 1; i <= 5; i++) {
        Click(140, 255);
        EXPECT_EQ(gTacSoldiers[1].defence, i % 5);
        EXPECT_EQ(gTacPanel.pending, 0);
    }
    // The gun box's pressed look goes to the screen with the press: its cells are marked.
    memset(gTacDirty1, 0, sizeof gTacDirty1);
    TacPanelMouse(480 + 75, 265, 1);
    EXPECT_GE(gTacDirty1[10][17], 2);
    EXPECT_GE(gTacDirty1[11][17], 2);
    TacPanelMouse(480 + 75, 265, 0);
    EXPECT_EQ(gTacSoldiers[1].gunNow, 1);
    // Anywhere else on the entry centres the view on the soldier.
    gTacSoldiers[1].x = 40;
    gTacSoldiers[1].y = 45;
    Click(30, 250);
    EXPECT_EQ(gTacViewX, 33);
    EXPECT_EQ(gTacViewY, 30);
}

// A hit on a shown soldier draws its health bar again, without the whole panel; on the squad
// page, which shows no bars of this kind, the panel is drawn again whole.
int gRedraws;
void CountRedraw() { gRedraws++; TacPanelRedraw(); }

TEST_F(TacPanel, OneSoldiersChangesRedrawItsEntryOnly) {
    Add(1, true);
    Add(2, true);
    TacPanelRedraw();
    gRedraws = 0;
    gTacPanelRedrawHook = CountRedraw;
    gTacPanelSoldierHook = TacPanelSoldierUpdate;
    gTacSoldiers[2].energy = 50;
    TacPanelSoldierChanged(2, TPU_HEALTH);
    int bar = 0;
    for (int y = 277 + 48 - 29; y <= 277 + 48; y++) bar += Pixel(6, y) == 0x72FD;
    EXPECT_EQ(bar, 15) << "row 1's bar at half";
    EXPECT_EQ(gRedraws, 0);
    gTacPanel.page = 1;
    TacPanelSoldierChanged(2, TPU_AMMO);
    EXPECT_EQ(gRedraws, 1);
    gTacPanelRedrawHook = nullptr;
    gTacPanelSoldierHook = nullptr;
}

TEST_F(TacPanel, MinimapStrictEdgesAndClamp) {
    Click(6, 50);
    EXPECT_EQ(gTacViewX, 0);
    Click(50, 6);
    EXPECT_EQ(gTacViewY, 0);
    Click(120, 120);
    EXPECT_EQ(gTacViewX, 60 - 16);
    EXPECT_EQ(gTacViewY, 50 - 21);
    Click(30, 40, 2);   // right alone does not move the view
    EXPECT_EQ(gTacViewX, 60 - 16);
}

TEST_F(TacPanel, OrderButtonsAndHeldPresses) {
    Add(1, true);
    TacPanelRedraw();
    TacPanelMouse(480 + 20, 150, 1);
    EXPECT_EQ(gTacPanel.pending, TPA_RECORD) << "record takes the overlap at x 20";
    TacPanelMouse(480 + 60, 150, 3);   // a right press while the left is held
    EXPECT_EQ(gTacPanel.pending, TPA_RECORD);
    TacPanelMouse(100, 100, 2);        // over the map view, one button still down
    EXPECT_EQ(gTacPanel.pending, TPA_RECORD);
    TacPanelMouse(100, 100, 0);        // released over the view: still released
    EXPECT_EQ(gTacPanel.pending, 0);
}

TEST_F(TacPanel, TabsSelectAndAssignSquads) {
    Add(1, true);
    Add(2, false);
    Add(3, false);
    gTacSoldiers[2].squad = 3;
    gTacSoldiers[3].squad = 3;
    TacPanelRedraw();
    Click(65, 200);   // left on tab 3: the selection becomes squad 3
    EXPECT_EQ(gTacPanel.chosenSquad, 3);
    EXPECT_FALSE(gTacSoldiers[1].flags & TSF_SELECTED);
    EXPECT_TRUE(gTacSoldiers[2].flags & TSF_SELECTED);
    // Right on tab 5 puts the selected soldiers in squad 5.
    Click(105, 200, 2);
    EXPECT_EQ(gTacSoldiers[2].squad, 5);
    EXPECT_EQ(gTacSoldiers[3].squad, 5);
    EXPECT_EQ(gTacSoldiers[1].squad, 255);
    // A right press on a tab with nothing selected changes no squad.
    gTacSoldiers[2].flags = gTacSoldiers[3].flags = 0;
    Click(25, 200, 2);
    EXPECT_EQ(gTacPanel.chosenSquad, 1);
    EXPECT_EQ(gTacSoldiers[2].squad, 5);
}

TEST_F(TacPanel, SquadPageMovesSoldiersOnRelease) {
    Add(1, false);
    Add(2, false);
    TacPanelRedraw();
    Click(120, 180);   // to the squad page
    EXPECT_EQ(gTacPanel.page, 1);
    Click(45, 200);    // tab 2 only chooses the list shown
    EXPECT_EQ(gTacPanel.chosenSquad, 2);
    TacPanelMouse(480 + 30, 250, 1);   // press the first unassigned entry
    EXPECT_EQ(gTacSoldiers[1].squad, 255) << "nothing changes before the release";
    TacPanelMouse(480 + 30, 250, 0);
    EXPECT_EQ(gTacSoldiers[1].squad, 2);
    EXPECT_EQ(gTacPanelSquads[2][0], 1);
    Click(110, 250);   // the member entry leaves the squad again
    EXPECT_EQ(gTacSoldiers[1].squad, 255);
    Click(30, 180);
    EXPECT_EQ(gTacPanel.page, 0);
}

TEST(TacPanelData, DemoPicturesLoadWhole) {
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    TacPanelLoad();
    for (int i = 0; i < TAC_PANEL_IMAGES; i++) EXPECT_NE(gTacPanel.images[i], nullptr) << kTacPanelImageNames[i];
    TacPanelFree();
    ResBankCloseAll();
}

// The HUD's places leave fixed room to each text (the count box is 22 pixels wide, the
// ammunition box starts at 124 and is cleared before the figures, rows are 10 or 12 pixels
// apart): the demo's font and texts must fit them, or labels overlap and figures are cut.
TEST(TacPanelData, DemoTextsFitTheirPlaces) {
    DbBytes init, lang;
    DbDefsText(&init, &lang);
    DefsClearTables();
    ResetGameTexts();
    gDefsQuiet = 1;
    ASSERT_EQ(DefsLoadImages(init.data(), init.size(), lang.data(), lang.size()), 0) << gDefsError;
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    FontsLoadAll();
    FontSelect(1);
    EXPECT_LE(FontHeight(), 10) << "the two count rows are 10 pixels apart";
    // The width a text takes on screen: its last glyph's spacing column may pass the room.
    auto Fits = [](const std::u16string& t, int room) { return FontTextWidth(t.c_str()) - 1 <= room; };
    auto Num = [](const char* fmt, int a, int b) {
        char b8[32];
        snprintf(b8, sizeof b8, fmt, a, b);
        return std::u16string(b8, b8 + strlen(b8));
    };
    struct Case { std::u16string text; int room; const char* where; };
    std::vector<Case> cases = {
        {GameText(580), 138 - 82, "count label 580 before its count"},
        {GameText(581), 138 - 82, "count label 581 before its count"},
        {Num(": %2d", 64, 0), 22, "a count of 64 in its box"},
        {Num("%2d", 64, 0), 17, "a squad count on its tab"},
    };
    for (int n = 575; n <= 579; n++) cases.push_back({GameText(n), 124 - 91, "a defence mode before the ammunition box"});
    for (int sys = 0; sys < 4; sys++)
        for (int h = 0; h < 2; h++) {
            std::string t = DbTacScenario(sys, h == 1);
            ASSERT_EQ(TacScenarioParseText("demo", reinterpret_cast<const uint8_t*>(t.data()), t.size()), 0);
            for (int g = 1; g < 32; g++)   // the guns; 32 on are explosions
                if (gTacGuns[g].bullets > 0) {
                    cases.push_back({GameText(582 + TacNameNumber(gTacGuns[g].name)), 124 - 91, "a gun name before the ammunition box"});
                    cases.push_back({Num("%2d/%2d", gTacGuns[g].magazines, gTacGuns[g].bullets), 160 - 124, "full ammunition"});
                }
            for (int c = 1; c < TAC_CHARACTERS; c++)
                if (gTacCharacters[c].number > 0) {
                    std::u16string name = GameText(591 + TacNameNumber(gTacCharacters[c].name));
                    cases.push_back({Num("%2d.", 64, 0) + name, 160 - 67, "a soldier entry's name"});
                    cases.push_back({name, 80 - 4, "a squad list entry's name"});
                }
        }
    for (const Case& c : cases) {
        std::string t(c.text.begin(), c.text.end());
        EXPECT_FALSE(c.text.empty()) << c.where;
        EXPECT_TRUE(Fits(c.text, c.room)) << c.where << ": \"" << t << "\" is " << FontTextWidth(c.text.c_str()) << " wide, room " << c.room;
    }
    FontsFree();
    ResBankCloseAll();
    DefsClearTables();
    ResetGameTexts();
}

TEST(TacPanelNames, LeadingNumber) {
    struct Case { const char* s; int n; } cases[] = {{"12abc", 12}, {"  7", 7}, {"-3x", -3}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(TacNameNumber(c.s), c.n) << c.s;
}

}  // namespace
