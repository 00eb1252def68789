// Prepared base layouts: the reader's checks and how a layout changes a side's records.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "ai/ai.h"
#include "ai/ai_layout.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/orders.h"

namespace {

enum { REAL = 0x12345678 };   // the entries' own count

std::vector<uint8_t> File(std::vector<AiLayoutEntry> b, std::vector<AiLayoutEntry> u, int bn = REAL, int un = REAL) {
    std::vector<uint8_t> f;
    auto i32 = [&](int v) { for (int k = 0; k < 4; k++) f.push_back(uint8_t(uint32_t(v) >> (8 * k))); };
    auto ent = [&](const AiLayoutEntry& e) { f.push_back(uint8_t(e.type)); f.push_back(uint8_t(e.type >> 8)); f.push_back(e.x); f.push_back(e.y); };
    i32(bn == REAL ? int(b.size()) : bn);
    for (auto& e : b) ent(e);
    i32(un == REAL ? int(u.size()) : un);
    for (auto& e : u) ent(e);
    return f;
}

class AiLayout : public ::testing::Test {
protected:
    void SetUp() override {
        DefsClearTables();
        TablesClear();
        OrderQueuesClear();
        gMapWidth = gMapHeight = 64;
        MapSizeDerive();
        gBuildingTypeCount = 6;
        const int cls[6] = {0, 26, 24, 22, 4, 23};   // base, housing, mine (race 1); 4 is race 2's
        for (int t = 1; t < 6; t++) gBuildingTypes[t].typeClass = uint8_t(cls[t]);
        gUnitTypeCount = 3;
        AiInitMap();
        AiPlayer& p = gAiPlayers[0];
        p.nActive = 1;
        p.typeIds[0] = 1;
        p.typeIds[1] = 2;
        p.typeIds[6] = 3;
        p.typeIds[7] = -1;
        p.nOpeningCount = 3;
        p.nOpeningNext = 2;
        p.openingTypes[0] = 3;
        p.openingTypes[1] = 2;
        p.openingTypes[2] = 5;
    }
    AiBaseLayout l{};
};

// Counts that do not fit the size refuse the file whole; bad types and cells are skipped.
TEST_F(AiLayout, ReaderChecks) {
    struct Case { std::vector<uint8_t> f; int ok, buildings, units, skipped; } cases[] = {
        {File({}, {}), 1, 0, 0, 0},
        {File({{2, 5, 5}, {3, 9, 9}}, {{1, 6, 6}}), 1, 2, 1, 0},
        {File({{2, 5, 5}}, {}, 2), 0, 0, 0, 0},            // building count past the end
        {File({{2, 5, 5}}, {}, -1 - 0x7FFFFFFF), 0, 0, 0, 0},
        {File({}, {{1, 6, 6}}, REAL, 0), 0, 0, 0, 0},        // bytes left over
        {File({}, {{1, 6, 6}}, REAL, 2), 0, 0, 0, 0},
        {File({}, {}, REAL, -3), 0, 0, 0, 0},
        {{1, 0, 0}, 0, 0, 0, 0},                           // shorter than a count
        {File({{4, 5, 5}, {0, 5, 5}, {99, 5, 5}, {2, 64, 5}, {2, 5, 70}}, {{3, 1, 1}, {1, 80, 1}}), 1, 0, 0, 7},
    };
    int i = 0;
    for (const Case& c : cases) {
        const char* why = nullptr;
        EXPECT_EQ(AiParseBaseLayout(c.f.data(), c.f.size(), 1, &l, &why), c.ok) << i;
        if (!c.ok) EXPECT_NE(why, nullptr) << i;
        if (c.ok) {
            EXPECT_EQ(l.nBuildings, c.buildings) << i;
            EXPECT_EQ(l.nUnits, c.units) << i;
            EXPECT_EQ(l.skipped, c.skipped) << i;
        }
        i++;
    }
}

TEST_F(AiLayout, BaseOnlyQueuesNothingAndMarksTheLayout) {
    auto f = File({{1, 20, 20}}, {});
    ASSERT_EQ(AiParseBaseLayout(f.data(), f.size(), 1, &l, nullptr), 1);
    AiApplyBaseLayout(0, &l);
    const AiPlayer& p = gAiPlayers[0];
    EXPECT_EQ(p.nBuildQueue, 0);
    EXPECT_EQ(p.nOpeningCount, int32_t(0x80000000u | 3));
    EXPECT_EQ(p.nOpeningNext, 0);
    EXPECT_EQ(p.reserved65600, 1);
    EXPECT_EQ(gOrderCount, 0) << "no unit entries, no unit";
}

// Two housings take the opening's one housing entry once; two mines near one free site leave
// the later corner in it; the units are created through orders.
TEST_F(AiLayout, OpeningEntriesSitesAndUnits) {
    AiPlayer& p = gAiPlayers[0];
    p.nSites = 2;
    p.sites[0] = AiSite{2, 2, 0, 0, 0};
    p.sites[1] = AiSite{12, 12, 0, 0, 0};
    auto f = File({{2, 10, 10}, {2, 14, 10}, {3, 7, 9}, {3, 9, 7}}, {{1, 20, 21}, {2, 22, 23}});
    ASSERT_EQ(AiParseBaseLayout(f.data(), f.size(), 1, &l, nullptr), 1);
    AiApplyBaseLayout(0, &l);
    EXPECT_EQ(p.nBuildQueue, 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p.buildQueue[i].nKind, 0x21) << i;
    EXPECT_EQ(p.nOpeningCount & 0x7FFFFFFF, 1);
    EXPECT_EQ(p.openingTypes[0], 5);
    EXPECT_EQ(p.sites[0].planX, 9);
    EXPECT_EQ(p.sites[0].planY, 7);
    EXPECT_EQ(p.sites[0].owner, 0);
    EXPECT_EQ(p.sites[1].planX, 0);
    int units = 0;
    for (int i = 0; i < gOrderCount; i++) units += gOrderQueue[i].codeA == 235;
    EXPECT_EQ(units, 2);
}

}  // namespace

namespace {

// A layout is laid out only at the start it was made for: its base entry at the side's
// standing base (the start cell against the building's corner), not on another map that
// shares the network planet's layout names, nor when the base entry fell off the map.
TEST_F(AiLayout, FitsOnlyTheSidesOwnBase) {
    gBuildings[0][1].type = 1;
    gBuildings[0][1].hitPoints = 100;
    gBuildings[0][1].cellX = 19;
    gBuildings[0][1].cellY = 19;
    struct { std::vector<AiLayoutEntry> b; int fits; } rows[] = {
        {{{1, 20, 20}, {2, 25, 20}}, 1},     // the base one cell off its corner
        {{{1, 19, 19}}, 1},
        {{{1, 50, 40}, {2, 45, 40}}, 0},     // another map's start
        {{{2, 25, 20}}, 1},                  // names no base: taken as it is
        {{{1, 200, 20}, {2, 25, 20}}, 0},    // its base off this 64 x 64 map
    };
    for (auto& r : rows) {
        auto f = File(r.b, {});
        ASSERT_EQ(AiParseBaseLayout(f.data(), f.size(), 1, &l, nullptr), 1);
        EXPECT_EQ(AiLayoutFitsBase(0, &l), r.fits) << r.b[0].x << "," << r.b[0].y;
    }
    gBuildings[0][1].hitPoints = 0;                        // a ruin is no standing base
    auto f = File({{1, 20, 20}}, {});
    ASSERT_EQ(AiParseBaseLayout(f.data(), f.size(), 1, &l, nullptr), 1);
    EXPECT_EQ(AiLayoutFitsBase(0, &l), 0);
}

}  // namespace
