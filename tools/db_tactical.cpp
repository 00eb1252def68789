// The assault's demo data: one scenario pair per star system ("poz%dl.dat" the human side's
// assault on an alien fortress, "poz%do.dat" the alien side's on a human one), their interior
// maps, the interior tile set and the portraits the scenarios name.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "defs/planets.h"
#include "tools/databuild.h"

DbBytes DbTileSet(int variant);   // db_gfx.cpp

namespace {

// The mode's fog shapes: which of a cell's four corners (bit 0 top left, 1 top right, 2 bottom
// left, 3 bottom right) a flag reaches, from the eight neighbours' flags (bit 0 (-1,-1),
// 1 (-1,0), 2 (-1,+1), 3 (0,-1), 4 (0,+1), 5 (+1,-1), 6 (+1,0), 7 (+1,+1)). Exploration lights
// a corner when any neighbour touching it is explored; a hidden cell is dark at a corner only
// when every neighbour touching it is hidden too. So both soft edges lie inside the cell that
// is less known, and the index of all neighbours set gives 15.
DbBytes TacEdgeTable(bool anyLights)
{
    static const int kCorner[4][3] = {{0, 1, 3}, {5, 3, 6}, {2, 1, 4}, {7, 6, 4}};
    DbBytes b;
    for (int p = 0; p < 256; p++) {
        int s = 0;
        for (int c = 0; c < 4; c++) {
            int n = 0;
            for (int k : kCorner[c]) n += (p >> k) & 1;
            if (anyLights ? n > 0 : n == 3) s |= 1 << c;
        }
        DbPutU8(b, s);
    }
    return b;
}

// Sixteen 32 x 32 masks (24 rows used, the rest repeat the last): the weight w of the shape's
// corners over the 32 x 24 cell, smoothed, gives the level lo + (hi - lo) * w.
DbBytes TacFogMasks(int lo, int hi)
{
    DbBytes b;
    for (int s = 0; s < 16; s++)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                double u = (x + 0.5) / 32, v = ((y < 24 ? y : 23) + 0.5) / 24;
                double w = (s & 1 ? 1 : 0) * (1 - u) * (1 - v) + (s & 2 ? 1 : 0) * u * (1 - v) +
                           (s & 4 ? 1 : 0) * (1 - u) * v + (s & 8 ? 1 : 0) * u * v;
                w = w * w * (3 - 2 * w);
                DbPutU8(b, uint8_t(lround(lo + (hi - lo) * w)));
            }
    return b;
}

// The partial redraw masks of wall objects (1 = draw): mask m covers the cell's quarters
// whose bit of m is clear, mask 0 the whole cell.
DbBytes TacPartialMasks()
{
    DbBytes b;
    for (int m = 0; m < 16; m++)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                int q = (x >= 16 ? 1 : 0) + ((y < 24 ? y : 23) >= 12 ? 2 : 0);
                DbPutU8(b, (m >> q) & 1 ? 0 : 1);
            }
    return b;
}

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
    t.L("  NAME \"0 PISTOL\"");   // its name is game text 582 + 0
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

// The HUD's 41 pictures: backgrounds, page strips, tabs, eight scroll-button sets (normal,
// pressed, disabled), list entries and the pressed looks of the route and stance/gun boxes.
struct PanelPic { const char* name; int w, h; int kind; };
enum { PK_PLAIN, PK_GORA, PK_DOL, PK_ENTRY, PK_STRIP, PK_TAB, PK_BUTTON, PK_ITEM, PK_PRESSED };

DbBytes PanelPicture(const PanelPic& p, int index) {
    const uint16_t frame = DbRgb(110, 130, 150), dark = DbRgb(18, 22, 30);
    DbCanvas c = DbCanvasNew(p.w, p.h, DbRgb(34, 40, 52));
    switch (p.kind) {
    case PK_GORA:
        DbCanvasGradient(c, 0, 0, p.w, p.h, DbRgb(40, 48, 64), DbRgb(26, 30, 40));
        DbCanvasFrame(c, 5, 5, 130, 130, 1, frame);
        DbCanvasRect(c, 6, 6, 128, 128, dark);
        // The route buttons' normal look: record, record loop, stop, play.
        DbCanvasFrame(c, 1, 142, 20, 21, 1, frame);  DbCanvasRect(c, 7, 148, 8, 8, DbRgb(200, 40, 40));
        DbCanvasFrame(c, 20, 143, 17, 21, 1, frame); DbCanvasRect(c, 24, 149, 9, 9, DbRgb(200, 120, 40));
        DbCanvasFrame(c, 37, 143, 17, 21, 1, frame); DbCanvasRect(c, 41, 149, 9, 9, DbRgb(180, 180, 180));
        DbCanvasFrame(c, 54, 145, 20, 20, 1, frame); DbCanvasRect(c, 60, 150, 8, 10, DbRgb(40, 200, 40));
        break;
    case PK_DOL:
        DbCanvasGradient(c, 0, 0, p.w, p.h, DbRgb(30, 36, 48), DbRgb(20, 24, 32));
        break;
    case PK_ENTRY:
        DbCanvasFrame(c, 0, 0, p.w, p.h, 1, frame);
        DbCanvasFrame(c, 4, 16, 6, 32, 1, DbRgb(80, 80, 80));
        DbCanvasFrame(c, 132, 7, 22, 22, 1, frame);
        DbCanvasFrame(c, 68, 17, 22, 22, 1, frame);
        break;
    case PK_STRIP:
        DbCanvasRect(c, index == 3 ? 0 : 80, 0, 80, p.h, DbRgb(70, 90, 120));
        DbCanvasText(c, 10, 8, "SOLDIERS", 1, DbRgb(230, 230, 230));
        DbCanvasText(c, 92, 8, "SQUAD", 1, DbRgb(230, 230, 230));
        break;
    case PK_TAB:
        DbCanvasFrame(c, 0, 0, p.w, p.h, 1, index == 6 ? DbRgb(255, 200, 100) : frame);
        break;
    case PK_BUTTON: {
        int state = (index - 7) % 3, set = (index - 7) / 3;
        uint16_t face = state == 0 ? DbRgb(70, 90, 120) : state == 1 ? DbRgb(120, 150, 190) : DbRgb(45, 50, 58);
        DbCanvasRect(c, 0, 0, p.w, p.h, face);
        DbCanvasFrame(c, 0, 0, p.w, p.h, 1, frame);
        static const char* const kMarks[4] = {"^^", "^", "v", "vv"};
        static const int kMarkOf[8] = {0, 1, 2, 3, 0, 1, 2, 3};   // sets: 2, 1, 3, 4, 5, 6, 7, 8
        DbCanvasText(c, 3, 8, kMarks[kMarkOf[set]], 1, state == 2 ? DbRgb(90, 90, 90) : DbRgb(240, 240, 240));
        break;
    }
    case PK_ITEM:
        DbCanvasRect(c, 1, 1, p.w - 2, p.h - 2, (index & 1) ? DbRgb(40, 48, 64) : DbRgb(60, 90, 60));
        DbCanvasFrame(c, 0, 0, p.w, p.h, 1, frame);
        break;
    case PK_PRESSED:
        DbCanvasRect(c, 0, 0, p.w, p.h, DbRgb(150, 170, 200));
        DbCanvasFrame(c, 0, 0, p.w, p.h, 1, DbRgb(255, 255, 255));
        break;
    default: break;
    }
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
    // The mode's own fog tables: four shade-mask sets and two edge tables. Exploration masks
    // darken from the lit corners to black (31), or to the half brightness of hidden ground
    // (15) when the whole cell is hidden; visibility masks from 0 to that half brightness at
    // the dark corners (the fog-level table's first index stays below 16).
    DbBankAdd("polalfa1.dat", TacFogMasks(31, 0), true);
    DbBankAdd("polalfa2.dat", TacFogMasks(0, 15), true);
    DbBankAdd("polalfa3.dat", TacFogMasks(31, 15), true);
    DbBankAdd("polalfaX.dat", TacPartialMasks(), true);
    DbBankAdd("tabprze1.dat", TacEdgeTable(true), false);
    DbBankAdd("tabprze2.dat", TacEdgeTable(false), false);
    static const PanelPic kPanel[41] = {
        {"gora", 160, 168, PK_GORA}, {"dol", 160, 312, PK_DOL}, {"nowe_pol", 160, 48, PK_ENTRY},
        {"zaklad_1", 160, 24, PK_STRIP}, {"zaklad_2", 160, 24, PK_STRIP},
        {"oddz_off", 20, 24, PK_TAB}, {"oddz_on", 20, 24, PK_TAB},
        {"buton2_0", 40, 24, PK_BUTTON}, {"buton2_1", 40, 24, PK_BUTTON}, {"buton2_2", 40, 24, PK_BUTTON},
        {"buton1_0", 40, 24, PK_BUTTON}, {"buton1_1", 40, 24, PK_BUTTON}, {"buton1_2", 40, 24, PK_BUTTON},
        {"buton3_0", 40, 24, PK_BUTTON}, {"buton3_1", 40, 24, PK_BUTTON}, {"buton3_2", 40, 24, PK_BUTTON},
        {"buton4_0", 40, 24, PK_BUTTON}, {"buton4_1", 40, 24, PK_BUTTON}, {"buton4_2", 40, 24, PK_BUTTON},
        {"buton5_0", 20, 24, PK_BUTTON}, {"buton5_1", 20, 24, PK_BUTTON}, {"buton5_2", 20, 24, PK_BUTTON},
        {"buton6_0", 20, 24, PK_BUTTON}, {"buton6_1", 20, 24, PK_BUTTON}, {"buton6_2", 20, 24, PK_BUTTON},
        {"buton7_0", 20, 24, PK_BUTTON}, {"buton7_1", 20, 24, PK_BUTTON}, {"buton7_2", 20, 24, PK_BUTTON},
        {"buton8_0", 20, 24, PK_BUTTON}, {"buton8_1", 20, 24, PK_BUTTON}, {"buton8_2", 20, 24, PK_BUTTON},
        {"pan2_lof", 80, 24, PK_ITEM}, {"pan2_lon", 80, 24, PK_ITEM}, {"pan2_pof", 80, 24, PK_ITEM}, {"pan2_pon", 80, 24, PK_ITEM},
        {"progrec", 20, 20, PK_PRESSED}, {"progrec2", 17, 21, PK_PRESSED}, {"progplay", 20, 20, PK_PRESSED},
        {"def_pres", 22, 22, PK_PRESSED}, {"gun_pres", 22, 22, PK_PRESSED}, {"progstop", 17, 21, PK_PRESSED},
    };
    for (int i = 0; i < 41; i++) {
        char name[48];
        snprintf(name, sizeof name, "panelb\\%s.gfx", kPanel[i].name);
        DbBankAdd(name, PanelPicture(kPanel[i], i), false);
    }
    DbBankAdd("panelb\\ilp_typ.gfx", Portrait("MAR", DbRgb(60, 110, 60)), false);
    DbBankAdd("panelb\\ilp_srg.gfx", Portrait("SRG", DbRgb(90, 120, 60)), false);
    DbBankAdd("panelb\\ilp_grd.gfx", Portrait("GRD", DbRgb(140, 60, 60)), false);
    DbBankAdd("panelb\\ilp_claw.gfx", Portrait("CLW", DbRgb(120, 60, 140)), false);
    return 0;
}
