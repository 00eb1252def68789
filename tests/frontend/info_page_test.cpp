// The encyclopaedia's text: the section index against damaged files, the rich-text layout's
// marks on a small screen fixture, the pages, and the statistics of demo objects.
#include "frontend/info_page.h"
#include "defs/defs.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/infotext.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include "defs/research.h"
#include "objects/research.h"
#include "tests/support/session_runner.h"
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Utf16(const std::string& s, bool bom = true) {
    std::vector<uint8_t> b;
    if (bom) b.insert(b.end(), {0xFF, 0xFE});
    for (char c : s) b.insert(b.end(), {uint8_t(c), 0});
    return b;
}

TEST(InfoText, IndexFindsSectionsAndRefusesDamagedFiles) {
    char16_t* text = nullptr;
    static InfoTextIndex index;
    const char* why = nullptr;
    std::vector<uint8_t> good = Utf16("<FILE a>\r\nfirst body\r\n<FILE info\\b.txt>\r\nsecond<not a marker");
    ASSERT_EQ(InfoTextLoad(good.data(), good.size(), &text, &index, &why), 0) << why;
    ASSERT_EQ(index.count, 2);
    EXPECT_EQ(InfoTextFind(&index, "a"), 0);
    EXPECT_EQ(InfoTextFind(&index, "info\\b.txt"), 1);
    EXPECT_EQ(InfoTextFind(&index, "A"), -1);   // names match exactly
    EXPECT_EQ(index.sections[1].bodyLength, 19u);   // "second" and the lone '<' text
    EXPECT_EQ(text[index.sections[1].bodyAt], u's');
    MemFree(text);
    struct Case { std::vector<uint8_t> bytes; bool ok; };
    std::vector<uint8_t> odd = good;
    odd.push_back('x');   // an odd last byte is left out
    const Case kCases[] = {
        {Utf16("<FILE a>\r\nbody", false), false},                    // no byte-order mark
        {Utf16("<FILE a\r\nbody"), false},                            // a marker without '>'
        {Utf16("<FILE " + std::string(200, 'n') + ">\r\nx"), false},  // a name past the field
        {Utf16("<FILE " + std::string(64, 'n') + ">\r\nx"), true},   // the longest name
        {Utf16("<FILE " + std::string(65, 'n') + ">\r\nx"), false},  // one past it
        {Utf16("<FILE a>"), true},                                    // a marker at the very end
        {odd, true},
        {{0xFF}, false},
    };
    for (const Case& c : kCases) {
        int r = InfoTextLoad(c.bytes.data(), c.bytes.size(), &text, &index, &why);
        EXPECT_EQ(r == 0, c.ok) << c.bytes.size();
        if (r == 0) EXPECT_GE(index.count, 1);
        MemFree(text);
        text = nullptr;
    }
}

class RichTextFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SessionRunnerInit(), 0);
        FontsLoadAll();
        uint32_t size = 0;
        void* lay = ResLoad("fnt\\FontLay.txt", &size);
        GlyphIndexMapBuild(static_cast<const uint8_t*>(lay), lay ? size : 0);
        MemFree(lay);
        static const int kSlots[MENU_FONTS] = {2, 3, 4, 5, 6, 1};
        for (int r = 0; r < MENU_FONTS; r++) MenuFontBind(r, kSlots[r]);
    }
    void SetUp() override {
        screen_.assign(640 * 480, 0);
        gBackBuffer = screen_.data();
        gBackBufferPitch = 640 * 2;
        gScreenWidth = 640;
        gScreenHeight = 480;
        TilesLayout(640, 480);
        gClipTop = 0;
        gClipBottom = 480;
        PixSetFormat(565);
    }
    void TearDown() override { gBackBuffer = nullptr; }
    // The box round every lit pixel; false when nothing was drawn.
    bool Lit(int* x0, int* y0, int* x1, int* y1, uint16_t* colour = nullptr) const {
        *x0 = *y0 = 1 << 20;
        *x1 = *y1 = -1;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                if (uint16_t p = screen_[size_t(y) * 640 + x]) {
                    *x0 = std::min(*x0, x); *y0 = std::min(*y0, y);
                    *x1 = std::max(*x1, x); *y1 = std::max(*y1, y);
                    if (colour) *colour = p;
                }
        return *x1 >= 0;
    }
    uint32_t Run(const std::u16string& t, uint32_t from = 0) { return RichTextPage(t.data(), uint32_t(t.size()), from, 100, 100, true); }
    std::vector<uint16_t> screen_;
};

// The text's font 1 is the menu's small font record 5.
TEST_F(RichTextFixture, PositionedTextStartsAtItsPoint) {
    ASSERT_GT(GlyphWidthOf(5, u'A'), 0) << "the demo font has no A";
    Run(u"~10,20~AB");
    int x0, y0, x1, y1;
    ASSERT_TRUE(Lit(&x0, &y0, &x1, &y1));
    EXPECT_GE(x0, 110);
    EXPECT_LT(x0, 110 + GlyphWidthOf(5, u'A'));
    EXPECT_GE(y0, 120);
    EXPECT_LE(x1, 110 + GlyphWidthOf(5, u'A') + GlyphWidthOf(5, u'B'));
    EXPECT_GT(x1, 110 + GlyphWidthOf(5, u'A'));   // B right after A
}

TEST_F(RichTextFixture, AColourMarkMidLineColoursTheWholeLine) {
    Run(u"one two #FF0000 three");
    uint16_t red = PixFromRgb(255, 0, 0);
    int lit = 0, other = 0;
    for (uint16_t p : screen_) {
        if (!p) continue;
        (p == red ? lit : other)++;
    }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(other, 0);
}

TEST_F(RichTextFixture, LongTextGoesOnOverPagesAndTheButtonsStopAtTheEnds) {
    std::u16string t;
    for (int i = 0; i < 160; i++) t += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
    t += u"^$1~0,0~last";
    uint32_t starts[INFO_PAGES_MAX];
    int pages = RichTextLayout(t.data(), uint32_t(t.size()), starts, INFO_PAGES_MAX);
    EXPECT_GE(pages, 3);   // more than one page of words, then the page after the break
    for (int p = 1; p < pages; p++) EXPECT_GT(starts[p], starts[p - 1]);
    // The last page is the positioned one after '^'.
    EXPECT_EQ(t.substr(starts[pages - 1], 3), u"$1~");
    // Every page's drawing stays inside its 428 x 86.
    for (int p = 0; p < pages; p++) {
        std::fill(screen_.begin(), screen_.end(), 0);
        RichTextPage(t.data(), uint32_t(t.size()), starts[p], 100, 100, true);
        int x0, y0, x1, y1;
        ASSERT_TRUE(Lit(&x0, &y0, &x1, &y1)) << p;
        EXPECT_GE(x0, 100);
        EXPECT_LT(x1, 100 + RICH_PAGE_W);
        EXPECT_LT(y1, 100 + RICH_PAGE_H + 4) << p;
    }
    gInfoPageCount = pages;
    gInfoPage = 0;
    InfoPagePrevious();
    EXPECT_EQ(gInfoPage, 0);
    for (int i = 0; i < pages + 3; i++) InfoPageNext();
    EXPECT_EQ(gInfoPage, pages - 1);
}

TEST_F(RichTextFixture, HugeNumbersAndUnclosedMarksStayInsideThePage) {
    for (const std::u16string& t : {std::u16string(u"~99999999999,99999999~X"), std::u16string(u"~10,"), std::u16string(u"#12"),
                                    std::u16string(u"$"), std::u16string(u"$S"), std::u16string(u"~10,20~"), std::u16string(u"^^^")}) {
        std::fill(screen_.begin(), screen_.end(), 0);
        uint32_t end = Run(t);
        EXPECT_LE(end, t.size());
        int x0, y0, x1, y1;
        if (Lit(&x0, &y0, &x1, &y1)) {
            EXPECT_LT(x1, 100 + RICH_PAGE_W);
            EXPECT_LT(y1, 100 + RICH_PAGE_H + 4);
        }
    }
}

TEST_F(RichTextFixture, StatisticsOfADemoUnitBuildingAndProject) {
    struct Case { int kind; int index; int label; };
    const Case kCases[] = {
        {0, DefsFindUnit("U_H_TANK"), 750},          // hit points
        {1, DefsFindBuilding("B_H_FACTORY"), 759},   // build time
        {1, DefsFindBuilding("B_H_FACTORY"), 748},   // its dock, in the class's column
        {1, DefsFindBuilding("B_H_MINE"), 744},      // what it digs
        {1, DefsFindBuilding("B_H_TOWER"), 740},     // its weapon
        {1, DefsFindBuilding("B_H_PAD"), 746},       // what a flight costs
        {2, 1, 736},                                 // the project's cost
    };
    for (const Case& c : kCases) {
        ASSERT_GT(c.index, 0);
        uint32_t n = 0;
        char16_t* t = RichTextStatsPage(c.index, c.kind, u"BODY", 4, &n);
        ASSERT_NE(t, nullptr);
        std::u16string s(t, n);
        MemFree(t);
        EXPECT_NE(s.find(GameText(c.label)), std::u16string::npos) << c.kind;
        // The statistics end with a page break; the body follows.
        EXPECT_NE(s.find(u"^$1BODY"), std::u16string::npos) << c.kind;
        EXPECT_EQ(s.rfind(u"#80FF00$1", 0), 0u);
    }
    uint32_t n = 0;
    char16_t* t = RichTextStatsPage(DefsFindUnit("U_H_TANK"), 0, nullptr, 0, &n);
    std::u16string s(t, n);
    MemFree(t);
    // The hit points' value stands in its column, right of 110.
    size_t at = s.find(GameText(750));
    ASSERT_NE(at, std::u16string::npos);
    size_t value = s.find(u"~", at);
    ASSERT_NE(value, std::u16string::npos);
    int x = 0;
    for (size_t i = value + 1; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; i++) x = x * 10 + (s[i] - u'0');
    EXPECT_GE(x, 110);
}

// A mine's column: each resource's name with what the type digs of it, 48 pixels further.
TEST_F(RichTextFixture, AMinesColumnListsWhatItDigs) {
    int mine = DefsFindBuilding("B_H_MINE");
    ASSERT_GT(mine, 0);
    const BuildingType& t = gBuildingTypes[mine];
    uint32_t n = 0;
    char16_t* p = RichTextStatsPage(mine, 1, nullptr, 0, &n);
    std::u16string s(p, n);
    MemFree(p);
    int h = gMenuFonts[5].height ? gMenuFonts[5].height : 1;
    bool any = false;
    for (int k = 1; k <= 4; k++) {
        char16_t row[96];
        U16Format(row, 96, u"~224,%d~%s~272,%d~%d", k * h, GameText(72 + k), k * h, t.mineTotals[k]);
        EXPECT_NE(s.find(row), std::u16string::npos) << k;
        any |= t.mineTotals[k] > 0;
    }
    EXPECT_TRUE(any) << "the demo mine digs nothing";
}

// A base, port or pad that flies shows its rate, 1000 over its flight period; a pad also heads
// the three columns of what a flight takes. No period or no flying gives neither.
TEST_F(RichTextFixture, TheFlyingTypesShowTheirRateAndThePadItsFlightHeadings) {
    struct Case { const char* id; double period; int ability; int rate; bool headings; };
    const Case kCases[] = {
        {"B_H_BASE", -1, -1, 8333, false},    // the demo's 0.12
        {"B_H_DOCK", -1, -1, 8333, false},
        {"B_H_PAD", -1, -1, 6667, true},      // 0.15
        {"B_H_PAD", 0.0, -1, -1, true},       // no period: no rate, never a division by 0
        {"B_H_PAD", 1e-9, -1, 99999, true},   // capped to the figures
        {"B_H_PAD", -1, 0, -1, false},        // a pad that does not fly
        {"B_H_FACTORY", 0.5, 1, -1, false},   // not a class that flies
    };
    for (const Case& c : kCases) {
        int type = DefsFindBuilding(c.id);
        ASSERT_GT(type, 0) << c.id;
        BuildingType keep = gBuildingTypes[type];
        if (c.period >= 0) gBuildingTypes[type].velocity = c.period;
        if (c.ability >= 0) gBuildingTypes[type].ability = c.ability;
        uint32_t n = 0;
        char16_t* p = RichTextStatsPage(type, 1, nullptr, 0, &n);
        gBuildingTypes[type] = keep;
        std::u16string s(p, n);
        MemFree(p);
        size_t at = s.find(GameText(747));
        EXPECT_EQ(at != std::u16string::npos, c.rate >= 0) << c.id << " " << c.period;
        if (c.rate >= 0 && at != std::u16string::npos) {
            char16_t v[32];
            U16Format(v, 32, u"~%d~%s", c.rate, u"");
            size_t value = s.find(v, at);
            EXPECT_NE(value, std::u16string::npos) << c.id << " rate " << c.rate;
            EXPECT_NE(s.find(GameText(798), value), std::u16string::npos) << "its unit";
        }
        // Each heading is an item of its own, whole (the 718 row's label may begin the same).
        for (int k = 737; k <= 739; k++) {
            std::u16string item = std::u16string(u"~") + GameText(k);
            size_t found = std::u16string::npos;
            for (size_t i = s.find(item); i != std::u16string::npos; i = s.find(item, i + 1))
                if (i + item.size() == s.size() || s[i + item.size()] == u'~') found = i;
            EXPECT_EQ(found != std::u16string::npos, c.headings) << c.id << " " << k;
        }
    }
}

// A type with an upgrade gets a page of its own: the next type's name, whether research still
// stands in its way, and what it costs by resource, one row each.
TEST_F(RichTextFixture, TheUpgradePageNamesTheNextTypeItsResearchAndItsCost) {
    int housing = DefsFindBuilding("B_H_HOUSING"), large = DefsFindBuilding("B_H_HOUSING2");
    ASSERT_GT(housing, 0);
    ASSERT_EQ(gBuildingTypes[housing].upgradeNext, large);
    int node = 0;
    for (int r = 1; r < MAX_RESEARCH_NODES && !node; r++)
        if (gResearchNodes[r].kind == 1 && gResearchNodes[r].enabled == large) node = r;
    ASSERT_GT(node, 0);
    gLocalSide = 0;
    int h = gMenuFonts[5].height ? gMenuFonts[5].height : 1;
    for (int researched = 0; researched < 2; researched++) {
        gResearchStates[0][node].available = uint8_t(researched);
        uint32_t n = 0;
        char16_t* p = RichTextStatsPage(housing, 1, nullptr, 0, &n);
        std::u16string s(p, n);
        MemFree(p);
        std::u16string head = std::u16string(u"^$1~0,0~") + GameText(764) + u"~90,0~" + GameText(gBuildingTypes[large].nameText);
        size_t at = s.find(head);
        ASSERT_NE(at, std::u16string::npos) << researched;
        char16_t line[64];
        U16Format(line, 64, u"~0,%d~%s", h, researched ? u" " : GameText(765));
        EXPECT_NE(s.find(line, at), std::u16string::npos) << researched;
        int32_t ore = 0;
        for (const DefCost& c : gBuildingTypes[large].cost)
            if (c.kind == 1) ore += c.amount;
        ASSERT_GT(ore, 0);
        U16Format(line, 64, u"~4,%d~%s~48,%d~%d", 3 * h, GameText(73), 3 * h, ore);
        EXPECT_NE(s.find(line, at), std::u16string::npos) << "the upgrade's ore row";
    }
}

// A project that leads to an upgrade lists its percent changes (a zero change writes nothing,
// the speed carries its sign) and the unit types it changes, single units only.
TEST_F(RichTextFixture, AProjectsUpgradeShowsItsSignedChangesAndItsTargets) {
    struct Case { const char* node; bool speed; const char* shownUnit; };
    const Case kCases[] = {
        {"P_J_H_ARMOUR", true, "U_H_MECH"},         // energy 20, speed 10
        {"P_J_A_CARAPACE", false, "U_A_STRIDER"},   // energy 20 only
    };
    for (const Case& c : kCases) {
        int node = DefsFindProgress(c.node), project = 0;
        for (int i = 1; i < MAX_PROJECT_DEFS && !project; i++)
            if (gProjectDefs[i].node == node) project = i;
        ASSERT_GT(project, 0) << c.node;
        uint32_t n = 0;
        char16_t* p = RichTextStatsPage(project, 2, nullptr, 0, &n);
        std::u16string s(p, n);
        MemFree(p);
        size_t strength = s.find(GameText(752));
        ASSERT_NE(strength, std::u16string::npos) << c.node;
        EXPECT_NE(s.find(u"~20~", strength), std::u16string::npos) << "the strength's value, without a sign";
        EXPECT_EQ(s.find(GameText(749)) != std::u16string::npos, c.speed) << c.node;
        size_t speed = s.find(u"~+10~");
        if (c.speed) EXPECT_NE(speed, std::u16string::npos) << "the speed's signed value";
        if (c.speed) EXPECT_NE(s.find(u"~ %", speed), std::u16string::npos) << "and its percent";
        EXPECT_EQ(s.find(GameText(753)), std::u16string::npos) << "a weapon row on a unit upgrade";
        EXPECT_NE(s.find(GameText(gUnitTypes[DefsFindUnit(c.shownUnit)].nameText)), std::u16string::npos) << c.shownUnit;
    }
    // A squad is left out of the targets.
    int marines = DefsFindUnit("U_H_MARINES");
    ASSERT_GT(gUnitTypes[marines].squadSize, 1);
    int project = 0;
    for (int i = 1; i < MAX_PROJECT_DEFS && !project; i++)
        if (gProjectDefs[i].node == DefsFindProgress("P_J_H_ARMOUR")) project = i;
    uint32_t n = 0;
    char16_t* p = RichTextStatsPage(project, 2, nullptr, 0, &n);
    std::u16string s(p, n);
    MemFree(p);
    EXPECT_EQ(s.find(GameText(gUnitTypes[marines].nameText)), std::u16string::npos);
}

// A project that enables a unit type shows that unit's rows, with the project's cost line only.
TEST_F(RichTextFixture, AProjectsUnitShowsTheUnitsRowsWithoutItsCost) {
    int tankNode = DefsFindProgress("P_H_TANK"), projectNode = DefsFindProgress("P_J_H_ARMOUR"), project = 0;
    ASSERT_GT(tankNode, 0);
    for (int i = 1; i < MAX_PROJECT_DEFS && !project; i++)
        if (gProjectDefs[i].node == projectNode) project = i;
    ASSERT_GT(project, 0);
    ResearchNode keep = gResearchNodes[tankNode];
    gResearchNodes[tankNode].prerequisites[15] = uint16_t(projectNode);
    uint32_t n = 0;
    char16_t* p = RichTextStatsPage(project, 2, nullptr, 0, &n);
    gResearchNodes[tankNode] = keep;
    std::u16string s(p, n);
    MemFree(p);
    EXPECT_NE(s.find(GameText(750)), std::u16string::npos) << "the tank's hit points";
    size_t cost = s.find(GameText(736));
    ASSERT_NE(cost, std::u16string::npos);
    EXPECT_EQ(s.find(GameText(736), cost + 1), std::u16string::npos) << "a second cost line";
}

}  // namespace
