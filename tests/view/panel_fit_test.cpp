// What the panel's pages draw and read: texts kept to their places with the demo fonts (a
// long name falls back to the small font or stops, a label stops before its value, a long
// hint stays inside the status bar), and the training and laboratory records the building
// pages show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base.h"
#include "defs/texts.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/buildings.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "tools/databuild.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/session.h"

DbBytes DbFontSmall();
DbBytes DbFontMenu(double scale, int height);
DbBytes DbFontLayout();
DbBytes DbFontNarrow();
int PanelDrawLabelValue(int text, int value, int y);
void PanelDrawHint(const char16_t* text);

namespace {

uint8_t* Copy(const DbBytes& b) {
    uint8_t* p = static_cast<uint8_t*>(MemAllocZeroed(b.size() ? b.size() : 1, 1));
    if (b.size()) memcpy(p, b.data(), b.size());
    return p;
}

// The panel and status-bar buffers of a 640 x 480 screen, with the demo's fonts in slots 0
// and 1 as the game loads them.
struct PanelText : ::testing::Test {
    std::vector<uint16_t> panel = std::vector<uint16_t>(160 * 480);
    std::vector<uint16_t> bar = std::vector<uint16_t>(480 * 32);
    void SetUp() override {
        PixSetFormat(565);
        BlendBuildTables(565);
        gPanelBuffer = panel.data();
        gPanelBufferRows = 480;
        gStatusBarBuffer = bar.data();
        gStatusBarCapacity = 480 * 32;
        gViewWidth = 480;
        gScreenHeight = 480;
        gClipTop = 0;
        gClipBottom = 480;
        for (int i = 0; i < FONT_IDENTITY; i++) gFontIdentityMap[i] = i;
        DbBytes small = DbFontSmall(), menu = DbFontMenu(1.75, 14), lay = DbFontLayout();
        ASSERT_EQ(FontParse(Copy(small), uint32_t(small.size()), 0), 0);
        ASSERT_EQ(FontParse(Copy(menu), uint32_t(menu.size()), 1), 0);
        std::vector<char16_t> text;
        for (size_t i = 0; i + 1 < lay.size(); i += 2) text.push_back(char16_t(lay[i] | lay[i + 1] << 8));
        FontLayoutBuild(text.data(), int(text.size()));
        PanelLayout();
    }
    void TearDown() override {
        FontsFree();
        gPanelBuffer = nullptr;
        gStatusBarBuffer = nullptr;
        gPanelBufferRows = 0;
        gStatusBarCapacity = 0;
    }
    void Clear() {
        std::fill(panel.begin(), panel.end(), 0);
        std::fill(bar.begin(), bar.end(), 0);
    }
    // The columns [first, last] holding ink of a buffer, -1 when none.
    static void Ink(const std::vector<uint16_t>& b, int w, int* first, int* last) {
        *first = *last = -1;
        for (size_t i = 0; i < b.size(); i++) {
            if (!b[i]) continue;
            int x = int(i % size_t(w));
            if (*first < 0 || x < *first) *first = x;
            if (x > *last) *last = x;
        }
    }
};

TEST_F(PanelText, FitKeepsLeftOfItsEdge) {
    FontSelect(1);
    const int wide = FontTextWidth(u"Power plant");
    FontSelect(0);
    const int narrow = FontTextWidth(u"Power plant");
    ASSERT_GT(wide, 78);         // the demo's slot font: too wide for a row's name place
    ASSERT_LE(narrow, 78);
    struct { const char16_t* text; int right, width; } cases[] = {
        {u"Base", 158, -1},                                    // fits: the slot's own font
        {u"Power plant", 158, narrow},                          // the small font
        {u"Construction of a very long name", 158, -2},        // cut, inside the edge
    };
    for (const auto& c : cases) {
        Clear();
        int w = PanelDrawTextFit(0, 80, 10, c.text, 0, c.right);
        int first, last;
        Ink(panel, 160, &first, &last);
        EXPECT_GE(first, 80);
        EXPECT_LT(last, c.right);
        EXPECT_LE(80 + w, c.right);
        if (c.width == -1) { FontSelect(1); EXPECT_EQ(w, FontTextWidth(c.text)); }
        if (c.width >= 0) EXPECT_EQ(w, c.width);
        if (c.width == -2) EXPECT_GT(w, 60);
    }
}

// The small font is taken only where it is the narrower one: with the demo's narrow panel
// font in the slot, a text too long for its place stays in that font and is cut.
TEST_F(PanelText, FitTakesTheNarrowerFont) {
    const char16_t* text = u"Enemy buildings destroyed";
    struct { bool narrowSlot; int room; int font; bool fits; } cases[] = {
        {false, 400, 1, true},    // fits in the slot's own font
        {false, 120, 0, false},   // the wide menu font: the small one is narrower
        {true, 400, 1, true},
        {true, 80, 1, false},     // the narrow font: the small one would cut more
    };
    for (const auto& c : cases) {
        if (c.narrowSlot) {
            DbBytes narrow = DbFontNarrow();
            ASSERT_EQ(FontParse(Copy(narrow), uint32_t(narrow.size()), 1), 0);
        }
        EXPECT_EQ(PanelFitFont(text, 0, c.room), c.font) << c.narrowSlot << " " << c.room;
        Clear();
        int w = PanelDrawTextFit(0, 4, 10, text, 0, 4 + c.room);
        FontSelect(c.font);
        int whole = FontTextWidth(text), kept = 0;
        for (const char16_t* t = text; *t && kept + FontCharWidth(*t) <= c.room; t++) kept += FontCharWidth(*t);
        EXPECT_EQ(whole <= c.room, c.fits) << c.narrowSlot << " " << c.room;
        EXPECT_EQ(w, whole <= c.room ? whole : kept) << c.narrowSlot << " " << c.room;
        int first, last;
        Ink(panel, 160, &first, &last);
        EXPECT_LT(last, 4 + c.room);
    }
}

// A name too long for its place keeps its whole words; one long word is still cut to fit.
TEST_F(PanelText, LongNameKeepsWholeWords) {
    auto width = [](const char16_t* t) {
        FontSelect(PanelFitFont(t, 0, 79));
        return FontTextWidth(t);
    };
    ASSERT_GT(width(u"Composite armour"), 79);
    ASSERT_LE(width(u"Composite"), 79);
    struct { const char16_t* text; const char16_t* kept; } cases[] = {
        {u"Base", u"Base"},
        {u"Composite armour", u"Composite"},
        {u"Composite  armour plating", u"Composite"},   // doubled blank
    };
    for (const auto& c : cases) {
        Clear();
        int w = PanelDrawWordsFit(0, 80, 10, c.text, 0, 159);
        EXPECT_EQ(w, width(c.kept)) << int(c.text[0]);
        int first, last;
        Ink(panel, 160, &first, &last);
        EXPECT_GE(first, 80);
        EXPECT_LT(last, 159);
    }
    Clear();
    const char16_t* one = u"Hyperconductivityresearch";
    int w = PanelDrawWordsFit(0, 80, 10, one, 0, 159);
    EXPECT_GT(w, 40);
    EXPECT_LE(80 + w, 159);
}

// The label never runs into its value, which keeps its place at the right.
TEST_F(PanelText, LabelStopsBeforeItsValue) {
    const int text = 47;
    const char16_t* keep = gTextTable[text];
    static char16_t none[] = u"";
    for (const char16_t* label : {u"Buildings", u"Enemy buildings destroyed"}) {
        std::vector<char16_t> words(label, label + std::char_traits<char16_t>::length(label) + 1);
        gTextTable[text] = none;
        Clear();
        PanelDrawLabelValue(text, 1234, 20);   // the value alone
        std::vector<uint16_t> alone = panel;
        int valueFirst, valueLast;
        Ink(alone, 160, &valueFirst, &valueLast);
        ASSERT_GT(valueFirst, 80);
        gTextTable[text] = words.data();
        Clear();
        EXPECT_EQ(PanelDrawLabelValue(text, 1234, 20), 20 + 14);   // the slot font's line
        // From 3 pixels before the digits on, only the value; before them, the label.
        for (int y = 0; y < 480; y++)
            for (int x = valueFirst - 3; x < 160; x++)
                ASSERT_EQ(panel[size_t(y) * 160 + x], alone[size_t(y) * 160 + x]) << x << "," << y;
        int first, last;
        Ink(panel, 160, &first, &last);
        EXPECT_LT(first, 10) << "no label drawn";
    }
    gTextTable[text] = keep;
}

// A figure pair of the mine page: the left figure ends at the "/", the right one starts after
// it, and neither runs into the slash, whatever their widths.
TEST_F(PanelText, FractionSitsOnItsSlash) {
    Clear();
    PanelDrawFraction(u"", u"", 40, 20, 152);
    std::vector<uint16_t> slash = panel;
    int first, last;
    Ink(slash, 160, &first, &last);
    ASSERT_GE(first, 0);
    EXPECT_LE(first, 40 + 76);      // half the slash left of the middle
    EXPECT_GE(first, 40 + 76 - 8);
    for (const char16_t* pair : {u"7", u"1234"}) {
        Clear();
        PanelDrawFraction(pair, pair, 40, 20, 152);
        int l = 160, r = -1;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 160; x++) {
                uint16_t px = panel[size_t(y) * 160 + x];
                if (x >= first && x <= last) ASSERT_EQ(px, slash[size_t(y) * 160 + x]) << x << "," << y;
                else if (px && x < first) l = std::min(l, x);
                else if (px && x > last) r = std::max(r, x);
            }
        EXPECT_LT(l, first) << "no left figure";
        EXPECT_GT(r, last) << "no right figure";
    }
}

TEST_F(PanelText, LongHintStaysInsideTheBar) {
    Clear();
    PanelDrawHint(u"Build this: click, then place it on the map");
    int first, last;
    Ink(bar, 480, &first, &last);   // the bar's own picture is not loaded: only the text
    EXPECT_GE(first, 100);
    EXPECT_LT(last, 480 - 4);
    Clear();
    PanelDrawHint(u"Menu");
    Ink(bar, 480, &first, &last);
    FontSelect(1);
    int w = FontTextWidth(u"Menu");
    EXPECT_EQ(first, 100 + (380 - w) / 2 + 0) << "a short hint stays centred in its span";
}

// The open chat line with a full 40-character line stays inside the bar too.
TEST_F(PanelText, LongChatLineStaysInsideTheBar) {
    Clear();
    int keepSide = gLocalSide;
    gLocalSide = -1;   // no side: the bar's figures stay out of the picture
    gPanelRedrawBase = gPanelTabSwitch = 0;
    gPanelChatOn = 1;
    U16Copy(gPanelHint, PANEL_HINT_CHARS + 1, u"> ");
    for (int i = 0; i < 40; i++) gPanelChatLine[i] = u'W';
    gPanelChatLine[40] = 0;
    gPanelChatLength = gPanelChatCursor = 40;
    for (int frame : {0, 1}) {   // the cursor blinks on even frames
        gPanelFrameCount = frame;
        Clear();
        PanelDrawStatusBar(0);
        int first, last;
        Ink(bar, 480, &first, &last);
        EXPECT_GE(first, 100);
        EXPECT_GT(last, 300) << "the line was not drawn";
        EXPECT_LT(last, 480 - 4) << "frame " << frame;
    }
    gPanelChatOn = 0;
    gPanelChatLength = gPanelChatCursor = 0;
    gPanelHint[0] = 0;
    gLocalSide = keepSide;
}

// The power figure keeps left of the people icon at x 92, also with three digits and its mark.
TEST_F(PanelText, PowerFigureStaysLeftOfThePeopleIcon) {
    int keepSide = gLocalSide;
    PowerBalance keepPower = gPowerBalance[0];
    Population keepPeople = gPopulation[0];
    gLocalSide = 0;
    gPanelRedrawBase = gPanelTabSwitch = 0;
    gPanelChatOn = 0;
    gPopulation[0] = {};
    struct { int supplied, demanded; } rows[] = {{868, 100}, {1999, 2}, {50, 100}};
    for (auto& r : rows) {
        gPowerBalance[0].lastSupplied = r.supplied;
        gPowerBalance[0].lastDemanded = r.demanded;
        gPanelFrameCount = 0;
        Clear();
        PanelDrawStatusBar(0);
        // The people icon is not loaded here: ink from 91 to 107 can only be the power figure.
        int spill = 0, power = 0;
        for (size_t i = 0; i < bar.size(); i++) {
            int x = int(i % 480);
            if (!bar[i]) continue;
            spill += x >= 91 && x < 108;
            power += x >= 40 && x < 91;
        }
        EXPECT_EQ(spill, 0) << r.supplied << "/" << r.demanded;
        EXPECT_GT(power, 0) << "the figure was not drawn";
    }
    gPowerBalance[0] = keepPower;
    gPopulation[0] = keepPeople;
    gLocalSide = keepSide;
}

// ---- What the building pages read ----

struct PagesRead : ::testing::Test {
    void SetUp() override {
        memset(gBuildings, 0, sizeof gBuildings);
        memset(gTrainingSlots, 0, sizeof gTrainingSlots);
        memset(gLabSlots, 0, sizeof gLabSlots);
        memset(gResearchStates, 0, sizeof gResearchStates);
        keep = gBuildingTypes[5];
        memset(&gBuildingTypes[5], 0, sizeof gBuildingTypes[5]);
        keepUnit = gUnitTypes[7];
        keepUnit9 = gUnitTypes[9];
        gLocalSide = 0;
    }
    void TearDown() override {
        gBuildingTypes[5] = keep;
        gUnitTypes[7] = keepUnit;
        gUnitTypes[9] = keepUnit9;
        memset(gBuildings, 0, sizeof gBuildings);
        memset(gTrainingSlots, 0, sizeof gTrainingSlots);
        memset(gLabSlots, 0, sizeof gLabSlots);
        memset(gResearchStates, 0, sizeof gResearchStates);
    }
    BuildingType keep;
    UnitType keepUnit, keepUnit9;
};

// A training building lists the types it has a training time for, once their research is
// available; the building's other unit table (the pads' cargo) lists nothing.
TEST_F(PagesRead, TrainableTypesAreTheTrainingTimes) {
    gBuildingTypes[5].typeClass = 21;
    gBuildingTypes[5].productionTimes[7] = 8.0;
    gBuildingTypes[5].unitBytes[9] = 4;
    gUnitTypes[7].enablingNode = 3;
    gUnitTypes[9].enablingNode = 0;
    EXPECT_EQ(PanelNthTrainable(0, 5), 0) << "research not available yet";
    gResearchStates[0][3].available = 1;
    EXPECT_EQ(PanelNthTrainable(0, 5), 7);
    EXPECT_EQ(PanelNthTrainable(1, 5), 0);
}

TEST_F(PagesRead, TrainingAndResearchFromTheirRecords) {
    Building& camp = gBuildings[0][4];
    camp.type = 5;
    camp.subSlot = 1;
    gTrainingSlots[0][1].building = 4;
    gTrainingSlots[0][1].unitType = 7;
    gTrainingSlots[0][1].queued[7] = 2;
    Building& lab = gBuildings[0][6];
    lab.type = 5;
    lab.subSlot = 2;
    gLabSlots[0][2] = {6, 1};
    struct { int activity, queued, training, project; } cases[] = {
        {109, 2, 7, 0},     // training: the type in training shows
        {108, 2, 0, 0},     // picking the next: none in training
        {137, 2, 0, 1},     // researching project 1
        {136, 2, 0, 0},     // idle: no project
    };
    for (const auto& c : cases) {
        camp.activity = lab.activity = uint16_t(c.activity);
        EXPECT_EQ(BuildingTrainingQueued(0, 4, 7), c.queued) << c.activity;
        EXPECT_EQ(BuildingTrainingUnitType(0, 4), c.activity == 109 ? 7 : 0) << c.activity;
        EXPECT_EQ(BuildingResearchProject(0, 6), c.project) << c.activity;
    }
    // A record that names another building is not this building's.
    gTrainingSlots[0][1].building = 5;
    camp.activity = 109;
    EXPECT_EQ(BuildingTrainingQueued(0, 4, 7), 0);
    EXPECT_EQ(BuildingTrainingUnitType(0, 4), 0);
}

// The bar under a building's activity: training against the type's training time, research
// against the project's time; nothing to measure against gives no bar.
TEST_F(PagesRead, TrainingAndResearchShowTheirProgress) {
    ProjectDef keepProject = gProjectDefs[1];
    gBuildingTypes[5].maxHitPoints = 100;
    Building& camp = gBuildings[0][4];
    camp.type = 5;
    camp.subSlot = 1;
    gTrainingSlots[0][1].building = 4;
    gTrainingSlots[0][1].unitType = 7;
    gUnitTypes[7].buildTime = 8.0;
    Building& lab = gBuildings[0][6];
    lab.type = 5;
    lab.subSlot = 2;
    gLabSlots[0][2] = {6, 1};
    gProjectDefs[1].buildTime = 40.0;
    struct { int slot, activity; double progress, trainTime, researchTime; int percent; } cases[] = {
        {4, 109, 0.0, 8.0, 40.0, 0},
        {4, 109, 2.0, 8.0, 40.0, 25},
        {4, 109, 7.99, 8.0, 40.0, 99},     // truncated
        {4, 109, 2.0, 0.0, 40.0, -1},      // no training time
        {6, 137, 10.0, 8.0, 40.0, 25},
        {6, 137, 39.9, 8.0, 40.0, 99},
        {6, 137, 10.0, 8.0, 0.0, -1},      // no research time
        {6, 136, 10.0, 8.0, 40.0, -1},     // idle laboratory
    };
    for (const auto& c : cases) {
        Building& b = gBuildings[0][c.slot];
        b.activity = uint16_t(c.activity);
        b.progress = c.progress;
        gUnitTypes[7].buildTime = c.trainTime;
        gProjectDefs[1].buildTime = c.researchTime;
        int percent = 7;
        BuildingActivityProgress(0, uint16_t(c.slot), &percent);
        EXPECT_EQ(percent, c.percent) << c.activity << " " << c.progress;
    }
    gProjectDefs[1] = keepProject;
}

}  // namespace
