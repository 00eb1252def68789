// The assault's demo data: one scenario pair per star system ("poz%dl.dat" the human side's
// assault on an alien fortress, "poz%do.dat" the alien side's on a human one), their interior
// maps, the interior tile set and the portraits the scenarios name.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "defs/planets.h"
#include "tools/databuild.h"

DbBytes DbTileSet(int variant);   // db_gfx.cpp
DbBytes DbFogMasks(bool explored);
DbBytes DbFogEdgeTable();

namespace {

enum { W = 32, H = 26, FLOOR = 56, WALL = 24, DOORTILE = 40 };

struct Interior {
    uint16_t layer[128][128][8];
    uint8_t  blocked[2048];
    uint16_t ground[128][128];     // [y][x]
};

void Wall(Interior& m, int x, int y) {
    m.ground[y][x] = uint16_t(WALL | 0x2000);
    m.layer[x][y][0] = 100 + 1;   // a wall picture of the map-object bank
    int bit = y * 128 + x;
    m.blocked[bit / 8] |= uint8_t(1 << (bit % 8));
}

void Open(Interior& m, int x, int y) {
    m.ground[y][x] = FLOOR + (x + y) % 4;
    m.layer[x][y][0] = 0;
    int bit = y * 128 + x;
    m.blocked[bit / 8] &= uint8_t(~(1 << (bit % 8)));
}

// A 32 x 26 interior: the entry room above a wall with one door, the target room below it,
// and a third room on the right behind a wall of its own with its own door.
void BuildInterior(Interior& m) {
    memset(&m, 0, sizeof m);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) Open(m, x, y);
    for (int x = 0; x < W; x++) { Wall(m, x, 0); Wall(m, x, H - 1); }
    for (int y = 0; y < H; y++) { Wall(m, 0, y); Wall(m, W - 1, y); Wall(m, 20, y); }
    for (int x = 0; x < 20; x++) Wall(m, x, 12);
    for (int x = 21; x < W - 1; x++) Wall(m, x, 14);
    // Doorways: their cells stay open; the door records draw and close them.
    Open(m, 8, 12); Open(m, 9, 12);
    Open(m, 25, 14); Open(m, 26, 14);
    m.ground[12][8] = m.ground[12][9] = m.ground[14][25] = m.ground[14][26] = DOORTILE;
}

DbBytes InteriorBytes(const Interior& m) {
    DbBytes b;
    b.reserve(296960);
    for (int x = 0; x < 128; x++)
        for (int y = 0; y < 128; y++)
            for (int l = 0; l < 8; l++) DbPutU16(b, m.layer[x][y][l]);
    DbPutBytes(b, m.blocked, sizeof m.blocked);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) DbPutU16(b, m.ground[y][x]);
    return b;
}

struct Text {
    std::string s;
    void L(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
void Text::L(const char* fmt, ...) {
    char b[160];
    va_list a;
    va_start(a, fmt);
    vsnprintf(b, sizeof b, fmt, a);
    va_end(a);
    s += b;
    s += "\r\n";
}

void Common(Text& t, const char* map, bool human) {
    t.L("/* Demo assault: %s */", human ? "marines storm an alien fortress" : "claws storm a human fortress");
    t.L("*/");
    t.L("TIME 600");
    t.L("MAP \"%s\"", map);
    t.L("GROUND \"Interior.tlo\"");
    t.L("BANK 6");
    const char* names[4][2] = {{"1 MARINE", "1 DRONE"}, {"2 SERGEANT", "2 WARRIOR"}, {"3 GUARD", "3 SENTRY"}, {"7 CLAW", "7 CLAW"}};
    const int nums[4] = {1, 2, 3, 7};
    for (int k = 0; k < 4; k++) {
        t.L("CHARACTER %d", nums[k]);
        t.L("  NAME \"%s\"", names[k][human ? 0 : 1]);
        t.L("  PANEL \"%s\"", k == 0 ? "panelb\\ilp_kom.gfx" : k == 1 ? "panelb\\ilp_srg.gfx" : k == 2 ? "panelb\\ilp_grd.gfx" : "panelb\\ilp_claw.gfx");
        t.L("  WHO %d", k == 2 ? 1 : 0);
        t.L("  ANGLE SEE 90");
        t.L("  DISTANCE SEE %d", k == 2 ? 8 : 10);
        t.L("  FIRST FRAME %d", k * 80);
        t.L("  NUMBER GUN1 1");
        t.L("  NUMBER GUN2 2");
        t.L("  HEIGHT GUN1 40");
        t.L("  HEIGHT GUN2 38");
        t.L("  KNEEL GUN1 22");
        t.L("  KNEEL GUN2 20");
        t.L("  ENERGY %d", k == 2 ? 60 : 100);
        t.L("  SPEED 0.02");
        t.L("  ROTATE 0.03");
        t.L("  KNEEL   0.02");
        t.L("  DEATH 0.01");
        t.L("  MINE 0.02");
        t.L("  RUN 2");
        t.L("  FRAMES { 1, 1, 2, 1, 2, 2 }");
    }
    t.L("BANK 7");
    t.L("GUN 1");
    t.L("  NAME \"1 RIFLE\"");
    t.L("  SPEED  0.002");
    t.L("  SPEED FIRE 0.3");
    t.L("  BULLETS 20");
    t.L("  REPEAT 1.5");
    t.L("  MAGAZINES 4");
    t.L("  PRECISE  12");
    t.L("  PRECISE KNEEL 6");
    t.L("  FIRST FRAME 0");
    t.L("  FRAMES 1");
    t.L("  DIRECT 0");
    t.L("  POWER 12");
    t.L("  COLISION1 1");
    t.L("  COLISION2 2");
    t.L("  RANGE_MAX 400");
    t.L("  RANGE_MIN 0");
    t.L("  SOUND 40");
    t.L("GUN 2");
    t.L("  NAME \"2 PISTOL\"");
    t.L("  SPEED  0.003");
    t.L("  SPEED FIRE 0.6");
    t.L("  BULLETS 8");
    t.L("  REPEAT 1");
    t.L("  MAGAZINES 6");
    t.L("  PRECISE  20");
    t.L("  PRECISE KNEEL 10");
    t.L("  FIRST FRAME 0");
    t.L("  FRAMES 1");
    t.L("  POWER 6");
    t.L("  COLISION1 1");
    t.L("  COLISION2 2");
    t.L("  RANGE_MAX 250");
    t.L("  SOUND 41");
    t.L("EXPLOSION 1");
    t.L("  SPEED 0.05");
    t.L("  FIRST FRAME 10");
    t.L("  FRAMES 6");
    t.L("  SOUND 42");
    t.L("EXPLOSION 2");
    t.L("  SPEED 0.05");
    t.L("  FIRST FRAME 20");
    t.L("  FRAMES 6");
    t.L("DOOR 1");
    t.L("  DIRECT Normal");
    t.L("  SPEED 0.1");
    t.L("  RIGHT {2, 2-5, 0, 0}");
    t.L("  X,Y {8,12}");
    t.L("DOOR 2");
    t.L("  DIRECT Normal");
    t.L("  SPEED 0.1");
    t.L("  RIGHT {2, 2-5, 0, 0}");
    t.L("  X,Y {25,14}");
    t.L("DETONATION");
    t.L("  FIRST FRAME 30");
    t.L("  FRAMES 12");
    t.L("  TIMER 10");
    t.L("  SOUND 43");
    t.L("QUIT {2,2}");
    t.L("TARGET {10,19}");
}

void PlayerLines(Text& t) {
    t.L("DISPOSITION");
    // Up to eight of the squad, two rows in the entry room; the first line places the view.
    for (int k = 0; k < 8; k++) t.L("  %d {%d,%d} DIRECT:1 DEFENSE:NONE", k < 6 ? 1 : 2, 4 + k % 4, 4 + k / 4 * 2);
}

std::string ScenarioHuman(int sys) {
    Text t;
    char map[32];
    snprintf(map, sizeof map, "dane\\poz%dl.tac", sys);
    Common(t, map, true);
    PlayerLines(t);
    // Defenders guard the right-hand room, away from the way to the target.
    t.L("  3 {24,5} DIRECT:7 DEFENSE:GUARD1");
    t.L("  3 {27,9} DIRECT:7 DEFENSE:GUARD2");
    t.L("  3 {24,20} DIRECT:13 DEFENSE:GUARD1");
    t.L("  - REPEAT 2");
    t.L("  - MOVE 28,20");
    t.L("  - MOVE 24,20");
    t.L("STOP");
    return t.s;
}

std::string ScenarioAlien(int sys) {
    Text t;
    char map[32];
    snprintf(map, sizeof map, "dane\\poz%do.tac", sys);
    Common(t, map, false);
    t.L("TELEPORT 1");
    t.L("  START {17,3}");
    t.L("  WHERE {28,18}");
    t.L("  ASSOCIATION 2");
    t.L("TELEPORT 2");
    t.L("  START {28,18}");
    t.L("  WHERE {17,3}");
    t.L("  ASSOCIATION 1");
    t.L("TELEPORT 3");
    t.L("  RANDOM");
    t.L("  NO_ENEMY");
    t.L("  START {15,22}");
    t.L("  WHERE {3,15}");
    t.L("  WHERE {17,15}");
    t.L("  WHERE {10,23}");
    t.L("  DEATH 1");
    PlayerLines(t);
    t.L("  3 {12,18} DIRECT:13 DEFENSE:ATTACK");
    t.L("  3 {5,20} DIRECT:19 DEFENSE:GUARD1");
    t.L("  3 {16,16} DIRECT:7 DEFENSE:GUARD2");
    t.L("  3 {25,20} DIRECT:13 DEFENSE:NONE");
    t.L("  - DEFENSE:SNIPER");
    t.L("  - WAIT 5");
    t.L("  - DIRECT 1");
    t.L("STOP");
    return t.s;
}

DbBytes Portrait(const char* label, uint16_t colour) {
    DbCanvas c = DbCanvasNew(48, 56, DbRgb(20, 24, 30));
    DbCanvasFrame(c, 0, 0, 48, 56, 2, DbRgb(120, 140, 160));
    DbCanvasRect(c, 14, 8, 20, 20, colour);
    DbCanvasRect(c, 8, 30, 32, 22, colour);
    DbCanvasText(c, 4, 44, label, 1, DbRgb(255, 255, 255));
    return DbGfxBytes(c);
}

}  // namespace

// The demo interior map, as the builder writes it (tests and seeds use it too).
DbBytes DbTacInteriorMap() {
    static Interior m;
    BuildInterior(m);
    return InteriorBytes(m);
}

std::string DbTacScenario(int system, bool humanAssault) {
    return humanAssault ? ScenarioHuman(system) : ScenarioAlien(system);
}

int DbBuildTactical() {
    DbBytes map = DbTacInteriorMap();
    for (int sys = 0; sys < MAX_STAR_SYSTEMS; sys++) {
        for (int h = 0; h < 2; h++) {
            std::string text = DbTacScenario(sys, h == 1);
            char name[32];
            snprintf(name, sizeof name, "poz%d%c.dat", sys, h ? 'l' : 'o');
            DbBankAdd(name, text.data(), text.size(), true);
            if (sys == 0) DbSeed("fuzz_tac_scenario", name, text.data(), text.size());
            snprintf(name, sizeof name, "dane\\poz%d%c.tac", sys, h ? 'l' : 'o');
            DbBankAdd(name, map, true);
        }
    }
    // The map fuzzer takes the blocked cells and ground tiles first: the used rows suffice.
    DbBytes seed(map.begin() + 262144, map.begin() + 262144 + 2048 + 8192);
    DbSeed("fuzz_tac_map", "interior", seed.data(), seed.size());
    DbBankAdd("Interior.tlo", DbTileSet(4), true);
    // The mode's own fog tables: four shade-mask sets and two edge tables.
    DbBankAdd("polalfa1.dat", DbFogMasks(false), true);
    DbBankAdd("polalfa2.dat", DbFogMasks(true), true);
    DbBankAdd("polalfa3.dat", DbFogMasks(false), true);
    DbBankAdd("polalfaX.dat", DbFogMasks(true), true);
    DbBankAdd("tabprze1.dat", DbFogEdgeTable(), false);
    DbBankAdd("tabprze2.dat", DbFogEdgeTable(), false);
    DbBankAdd("panelb\\ilp_typ.gfx", Portrait("MAR", DbRgb(60, 110, 60)), false);
    DbBankAdd("panelb\\ilp_srg.gfx", Portrait("SRG", DbRgb(90, 120, 60)), false);
    DbBankAdd("panelb\\ilp_grd.gfx", Portrait("GRD", DbRgb(140, 60, 60)), false);
    DbBankAdd("panelb\\ilp_claw.gfx", Portrait("CLW", DbRgb(120, 60, 140)), false);
    return 0;
}
