// Prepared base layouts of the demo: race 1's two start positions on the network planet's
// duel map, and their check. Cells are those the duel map keeps open around its starts, the
// mine on the block of all four kinds the map puts 8 cells off each start.
#include "tools/databuild.h"
#include "ai/ai_layout.h"
#include "defs/planets.h"
#include "world/map.h"
#include <cstdio>
#include <string>
#include <vector>

// Type indices in the demo's definition order: buildings alien then human (15 each), units
// with every infantry type written as five squad sizes.
enum { H_BASE = 16, H_POWER = 17, H_HOUSING = 18, H_MINE = 20, H_TRAINING = 21, H_BARRACKS = 23 };
enum { H_MARINES = 17, H_TANK = 21 };

struct DbLayoutCell { int type, dx, dy; };

static DbBytes DbLayoutBytes(int sx, int sy, int w, int h) {
    static const DbLayoutCell kBuildings[] = {
        {H_BASE, 0, 0},      {H_HOUSING, -6, 4}, {H_POWER, 4, 5},
        {H_MINE, 8, 8},      {H_TRAINING, -5, -4}, {H_BARRACKS, 4, -4},
    };
    static const DbLayoutCell kUnits[] = {{H_MARINES, 2, 3}, {H_MARINES, 3, 3}, {H_TANK, -2, 3}};
    DbBytes b;
    auto put = [&](const DbLayoutCell& c) {
        DbPutU16(b, uint16_t(c.type));
        b.push_back(uint8_t(((sx + c.dx) % w + w) % w));
        b.push_back(uint8_t(((sy + c.dy) % h + h) % h));
    };
    DbPutU32(b, uint32_t(sizeof kBuildings / sizeof kBuildings[0]));
    for (const DbLayoutCell& c : kBuildings) put(c);
    DbPutU32(b, uint32_t(sizeof kUnits / sizeof kUnits[0]));
    for (const DbLayoutCell& c : kUnits) put(c);
    return b;
}

static int DbCheckLayout(const char*, const uint8_t*, size_t, std::string*);
static int sDbLayoutReg = DbCheckAddReader(".dmp", DbCheckLayout);

int DbBuildLayouts() {
    (void)sDbLayoutReg;
    // The duel map's two starts (128 x 64): (16, 8) and (80, 40).
    const int starts[2][2] = {{16, 8}, {80, 40}};
    for (int i = 0; i < 2; i++) {
        char name[32];
        snprintf(name, sizeof name, "init\\H_%02d%02d.DMP", NETGAME_PLANET, i);
        DbBytes b = DbLayoutBytes(starts[i][0], starts[i][1], 128, 64);
        DbBankAdd(name, b, true);
        DbSeed("fuzz_base_layout", i ? "h_start1" : "h_start0", b.data(), b.size());
    }
    return 0;
}

static int DbCheckLayout(const char* name, const uint8_t* data, size_t size, std::string* why) {
    static AiBaseLayout layout;
    const char* base = name;
    for (const char* c = name; *c; c++)
        if (*c == '\\' || *c == '/') base = c + 1;
    int race = base[0] == 'A' || base[0] == 'a' ? 2 : 1;
    const char* fault = nullptr;
    if (!AiParseBaseLayout(data, size, race, &layout, &fault)) {
        *why = std::string(name) + ": base layout refused: " + (fault ? fault : "damaged");
        return 1;
    }
    if (layout.skipped) {
        *why = std::string(name) + ": " + std::to_string(layout.skipped) + " entries with a bad type or cell";
        return 1;
    }
    return 0;
}
