// The pictures of the screens over and after a battle: the results screen's victory and
// defeat backgrounds of both races, with the words of the table's columns painted where the
// screen lays the columns out (frontend/results.cpp: rows from x = 64, columns at 214 + 62 k).
#include "tools/databuild.h"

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

int DbBuildScreens() {
    DbBankAdd("menu\\WONH.GFX", DbGfxBytes(DbResultsPicture(true, false)), true);
    DbBankAdd("menu\\LOSH.GFX", DbGfxBytes(DbResultsPicture(false, false)), true);
    DbBankAdd("menu\\WONA.GFX", DbGfxBytes(DbResultsPicture(true, true)), true);
    DbBankAdd("menu\\LOSA.GFX", DbGfxBytes(DbResultsPicture(false, true)), true);
    return 0;
}
