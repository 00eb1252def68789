// The pictures of the screens over and after a battle: the results screen's victory and
// defeat backgrounds of both races, with the words of the table's columns painted where the
// screen lays the columns out (frontend/results.cpp: rows from x = 64, columns at 214 + 62 k).
#include "tools/databuild.h"
#include "engine/base.h"
#include "engine/infotext.h"
#include <cstdio>

static DbCanvas DbResultsPicture(bool won, bool alien) {
    DbCanvas c = DbCanvasNew(640, 480, 0);
    uint16_t top = won ? (alien ? DbRgb(10, 40, 20) : DbRgb(10, 20, 50)) : DbRgb(40, 6, 6);
    uint16_t bottom = won ? (alien ? DbRgb(40, 90, 40) : DbRgb(60, 60, 110)) : DbRgb(10, 2, 8);
    DbCanvasGradient(c, 0, 0, 640, 480, top, bottom);
    for (int i = 0; i < 160; i++) {
        int x = (i * 53 + 7) % 640, y = (i * 97 + 13) % 480;
        c.px[size_t(y) * 640 + x] = DbRgb(220, 220, 230);
    }
    uint16_t gold = DbRgb(250, 210, 80);
    const char* title = won ? "VICTORY" : "DEFEAT";
    DbCanvasText(c, (640 - DbTextWidth(title, 6)) / 2, 24, title, 6, won ? gold : DbRgb(230, 70, 60));
    const char* race = alien ? "THE ALIEN FLEET" : "THE HUMAN FORCES";
    DbCanvasText(c, (640 - DbTextWidth(race, 2)) / 2, 78, race, 2, DbRgb(200, 220, 255));
    // The column words over the table.
    DbCanvasRect(c, 36, 108, 568, 36, DbRgb(6, 8, 20));
    DbCanvasFrame(c, 36, 108, 568, 36, 1, DbRgb(200, 170, 60));
    DbCanvasText(c, 307 - DbTextWidth("BUILDINGS", 2) / 2, 112, "BUILDINGS", 2, gold);
    DbCanvasText(c, 493 - DbTextWidth("UNITS", 2) / 2, 112, "UNITS", 2, gold);
    DbCanvasText(c, 70, 120, "PLAYER", 2, gold);
    static const char* const kColumns[6] = {"MADE", "RAZED", "LOST", "MADE", "KILLED", "LOST"};
    for (int k = 0; k < 6; k++) DbCanvasText(c, 214 + 62 * k, 132, kColumns[k], 1, DbRgb(230, 230, 200));
    DbCanvasFrame(c, 36, 146, 568, 214, 1, DbRgb(120, 110, 60));
    return c;
}

// The strategic screen's backgrounds: one per star system (a, b, c) and display mode (0..2),
// each at its mode's size: a starfield with a faint nebula of the system's colour.
static DbCanvas DbStratBackground(int mode, int system) {
    static const int kW[3] = {640, 800, 1024}, kH[3] = {480, 600, 768};
    int w = kW[mode], h = kH[mode];
    DbCanvas c = DbCanvasNew(w, h, 0);
    static const int kTint[3][3] = {{20, 10, 50}, {40, 12, 20}, {8, 36, 30}};
    const int* t = kTint[system];
    DbCanvasGradient(c, 0, 0, w, h, DbRgb(2, 2, 10), DbRgb(t[0], t[1], t[2]));
    for (int i = 0; i < w * h / 900; i++) {
        int x = int((i * 2654435761u + 17u * system) % unsigned(w)), y = int((i * 40503u + 7u * mode) % unsigned(h));
        c.px[size_t(y) * w + x] = i % 4 ? DbRgb(180, 180, 200) : DbRgb(255, 240, 200);
    }
    // The star of the system in the upper left corner.
    for (int y = -14; y <= 14; y++)
        for (int x = -14; x <= 14; x++)
            if (x * x + y * y <= 196) c.px[size_t(40 + y) * w + 40 + x] = DbRgb(255, 220 - (x * x + y * y) / 2, 120);
    return c;
}

// "INFO\Info.Txt": a section for every info name of the demo definitions, with each kind of
// markup (colour, font, icon, positioned text, page break); the units' sections run over
// several pages.
static DbBytes DbInfoText() {
    std::vector<std::pair<std::string, std::string>> names;
    DbDemoInfoNames(&names);
    std::string all;
    for (size_t i = 0; i < names.size(); i++) {
        const std::string& n = names[i].second;
        all += "<FILE " + names[i].first + ">\r\n";
        all += "The " + n + " is part of the demo forces. #FFD040 Its makers $S1 keep it supplied with ore "
               "and crystal, and its crews know their work well.\r\n";
        all += "$2 Field notes: the " + n + " does best when it is not alone, and when the base behind it "
               "is powered and staffed. Commanders who forget this learn it the hard way.\r\n";
        if (names[i].first.find("info\\h_") == 0 || names[i].first.find("info\\a_") == 0) {
            all += "$1 A longer account follows for those who want it: where the " + n + " was first built, "
                   "how it was tried in the field, and what the engineers changed after the first battles. "
                   "The record is long, and it runs on over the next page of this book.\r\n";
        }
        all += "^$1~10,20~History~10,40~The " + n + " came into service early.\r\n";
    }
    DbBytes b;
    DbPutU16(b, 0xFEFF);
    for (char c : all) DbPutU16(b, uint8_t(c));
    return b;
}

// The check reads it as the game does: the section index, and a section for every info name.
static int DbCheckInfoText(const char*, const uint8_t* data, size_t size, std::string* why) {
    char16_t* text = nullptr;
    static InfoTextIndex index;
    const char* w = nullptr;
    if (InfoTextLoad(data, size, &text, &index, &w) != 0) { *why = w; return 1; }
    int count = index.count;
    MemFree(text);
    if (count == 0) { *why = "no section"; return 1; }
    return 0;
}
static int sDbInfoReg = DbCheckAddReader("info.txt", DbCheckInfoText);

int DbBuildScreens() {
    DbBankAdd("INFO\\Info.Txt", DbInfoText(), true);
    for (int system = 0; system < 3; system++)
        for (int mode = 0; mode < 3; mode++) {
            char name[32];
            snprintf(name, sizeof name, "menu\\BACK0%d_%c.GFX", mode, 'a' + system);
            DbBankAdd(name, DbGfxBytes(DbStratBackground(mode, system)), true);
        }
    DbBankAdd("menu\\WONH.GFX", DbGfxBytes(DbResultsPicture(true, false)), true);
    DbBankAdd("menu\\LOSH.GFX", DbGfxBytes(DbResultsPicture(false, false)), true);
    DbBankAdd("menu\\WONA.GFX", DbGfxBytes(DbResultsPicture(true, true)), true);
    DbBankAdd("menu\\LOSA.GFX", DbGfxBytes(DbResultsPicture(false, true)), true);
    return 0;
}
