// The menus' pictures: the full-screen backgrounds, the main menu's hover pictures, the race
// pictures and title, the caret, the strategic backgrounds at each display mode's size, the hit
// masks, the menu sprites of bank 47 (menu sprite n is sprite 17699 + n) and the credits text.
#include "tools/databuild.h"
#include <cstdio>
#include <cstring>
#include <string>

DbBytes DbRleFromCanvas(const int* px, int w, int h);   // tools/db_gfx.cpp

namespace {

// A few fixed stars; a tiny LCG keeps the picture the same on every build.
void Stars(DbCanvas& c, int count, uint32_t seed) {
    for (int i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        int x = int((seed >> 8) % uint32_t(c.w));
        seed = seed * 1103515245u + 12345u;
        int y = int((seed >> 8) % uint32_t(c.h));
        int v = 140 + int((seed >> 4) % 116);
        DbCanvasRect(c, x, y, 1 + (i % 7 == 0), 1 + (i % 7 == 0), DbRgb(v, v, v));
    }
}

void Disc(DbCanvas& c, int cx, int cy, int r, uint16_t lit, uint16_t dark) {
    for (int y = -r; y <= r; y++)
        for (int x = -r; x <= r; x++)
            if (x * x + y * y <= r * r) DbCanvasRect(c, cx + x, cy + y, 1, 1, (x + y) < -r / 3 ? lit : dark);
}

void Text(DbCanvas& c, int x, int y, const char* t, int scale, uint16_t colour) {
    DbCanvasText(c, x + 1, y + 1, t, scale, DbRgb(0, 0, 0));
    DbCanvasText(c, x, y, t, scale, colour);
}

void TextCentred(DbCanvas& c, int cx, int y, const char* t, int scale, uint16_t colour) {
    Text(c, cx - DbTextWidth(t, scale) / 2, y, t, scale, colour);
}

DbCanvas Space(int w, int h, uint32_t seed, uint16_t top, uint16_t bottom) {
    DbCanvas c = DbCanvasNew(w, h, 0);
    DbCanvasGradient(c, 0, 0, w, h, top, bottom);
    Stars(c, w * h / 700, seed);
    return c;
}

// The main menu's entries: their words, places and sizes (the screen's item table), and the
// hot key's letter in the words, underlined so the picture tells the key.
struct Entry { const char* words; int x, y, w, h; char key; };
const Entry kEntries[7] = {
    {"NEW GAME", 4, 137, 219, 30, 'G'}, {"TUTORIAL", 4, 177, 219, 30, 'T'}, {"LOAD GAME", 4, 217, 219, 30, 'L'},
    {"INTRO", 4, 98, 219, 30, 'I'},     {"CREDITS", 4, 257, 219, 30, 'C'}, {"QUIT", 3, 298, 219, 30, 'Q'},
    {"NETWORK GAME", 2, 348, 230, 54, 'N'},
};

// A line under the letter key of words drawn centred on cx at y (scale 2).
void KeyUnderline(DbCanvas& c, int cx, int y, const char* words, char key, uint16_t colour) {
    const char* at = key ? strchr(words, key) : nullptr;
    if (!at) return;
    std::string before(words, size_t(at - words));
    char one[2] = {key, 0};
    int x0 = cx - DbTextWidth(words, 2) / 2 + (before.empty() ? 0 : DbTextWidth(before.c_str(), 2) + 2);
    DbCanvasRect(c, x0, y + 16, DbTextWidth(one, 2), 2, colour);
}

DbCanvas MainBackground() {
    DbCanvas c = Space(640, 480, 23, DbRgb(2, 4, 30), DbRgb(30, 8, 40));
    Disc(c, 470, 300, 110, DbRgb(200, 120, 60), DbRgb(80, 34, 18));
    Disc(c, 590, 120, 24, DbRgb(120, 150, 230), DbRgb(30, 40, 100));
    DbCanvasRect(c, 0, 90, 236, 316, DbRgb(6, 8, 20));
    DbCanvasFrame(c, 0, 90, 236, 316, 2, DbRgb(200, 170, 60));
    TextCentred(c, 430, 36, "VELMORA", 6, DbRgb(250, 210, 80));
    TextCentred(c, 430, 96, "HUMANS AGAINST ALIENS", 2, DbRgb(200, 220, 255));
    for (const Entry& e : kEntries) {
        TextCentred(c, e.x + e.w / 2, e.y + (e.h - 14) / 2, e.words, 2, DbRgb(120, 170, 120));
        KeyUnderline(c, e.x + e.w / 2, e.y + (e.h - 14) / 2, e.words, e.key, DbRgb(120, 170, 120));
    }
    return c;
}

// A lit entry: a bright plate with the words over it, the picture the entry shows when hovered.
DbCanvas Hover(const char* words, int w, int h) {
    DbCanvas c = DbCanvasNew(w, h, 0);
    DbCanvasGradient(c, 0, 0, w, h, DbRgb(40, 90, 40), DbRgb(10, 40, 10));
    DbCanvasFrame(c, 0, 0, w, h, 2, DbRgb(216, 248, 87));
    if (words) {
        TextCentred(c, w / 2, (h - 14) / 2, words, 2, DbRgb(255, 255, 160));
        for (const Entry& e : kEntries)
            if (strcmp(e.words, words) == 0) KeyUnderline(c, w / 2, (h - 14) / 2, words, e.key, DbRgb(255, 255, 160));
    }
    return c;
}

DbCanvas Framed(int w, int h, uint32_t seed, const char* title, const char* sub, uint16_t tint) {
    DbCanvas c = Space(w, h, seed, DbRgb(2, 4, 24), tint);
    DbCanvasFrame(c, 0, 0, w, h, 3, DbRgb(200, 170, 60));
    if (title) TextCentred(c, w / 2, h / 8, title, 5, DbRgb(250, 210, 80));
    if (sub) TextCentred(c, w / 2, h / 8 + 50, sub, 2, DbRgb(200, 220, 255));
    return c;
}

// The race figures: a human on the left half, an alien on the right, in a 300 x 202 picture.
void Human(DbCanvas& c, int ox, uint16_t body, uint16_t head) {
    Disc(c, ox + 75, 50, 22, head, head);
    DbCanvasRect(c, ox + 50, 76, 50, 70, body);
    DbCanvasRect(c, ox + 34, 80, 14, 56, body);
    DbCanvasRect(c, ox + 102, 80, 14, 56, body);
    DbCanvasRect(c, ox + 54, 146, 16, 50, body);
    DbCanvasRect(c, ox + 80, 146, 16, 50, body);
}

void Alien(DbCanvas& c, int ox, uint16_t body, uint16_t eye) {
    for (int y = 0; y < 70; y++) {
        int half = 30 - (y - 35) * (y - 35) / 45;
        DbCanvasRect(c, ox + 75 - half, 20 + y, 2 * half, 1, body);
    }
    Disc(c, ox + 62, 52, 6, eye, eye);
    Disc(c, ox + 88, 52, 6, eye, eye);
    for (int k = 0; k < 5; k++) DbCanvasRect(c, ox + 36 + k * 18, 90, 8, 104 - (k % 2) * 14, body);
}

// state: 0 dim (the background), 1 hovered, 2 pressed; which: 0 human, 1 alien.
DbCanvas RacePicture(int which, int state) {
    DbCanvas c = DbCanvasNew(300, 202, DbRgb(4, 6, 24));
    uint16_t dimBody = DbRgb(40, 50, 70), dimHead = DbRgb(60, 60, 80);
    uint16_t litHuman = state == 2 ? DbRgb(255, 120, 60) : DbRgb(90, 150, 255);
    uint16_t litAlien = state == 2 ? DbRgb(255, 120, 60) : DbRgb(90, 230, 110);
    Human(c, 0, which == 0 && state ? litHuman : dimBody, which == 0 && state ? DbRgb(255, 220, 180) : dimHead);
    Alien(c, 150, which == 1 && state ? litAlien : dimBody, which == 1 && state ? DbRgb(255, 255, 80) : dimHead);
    DbCanvasFrame(c, which * 150, 0, 150, 202, 2, state ? DbRgb(216, 248, 87) : DbRgb(60, 60, 80));
    return c;
}

// The race screen's background (also the loading picture): dim figures where the lit pictures go.
DbCanvas RaceBackground() {
    DbCanvas c = Space(640, 480, 11, DbRgb(2, 4, 30), DbRgb(40, 14, 50));
    DbCanvas dim = RacePicture(0, 0);
    for (int y = 0; y < dim.h; y++)
        for (int x = 0; x < dim.w; x++) c.px[size_t(72 + y) * 640 + 160 + x] = dim.px[size_t(y) * dim.w + x];
    DbCanvasFrame(c, 150, 408, 328, 24, 2, DbRgb(200, 170, 60));   // around the loading bar
    return c;
}

DbCanvas Mask(int w, int h, int which) {
    DbCanvas c = DbCanvasNew(w, h, 0);
    if (which < 0) {
        // A plate with cut corners.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int cx = x < 4 ? 4 - x : x >= w - 4 ? x - (w - 5) : 0, cy = y < 4 ? 4 - y : y >= h - 4 ? y - (h - 5) : 0;
                if (cx + cy < 5) c.px[size_t(y) * w + x] = 1;
            }
        return c;
    }
    // The race shapes: the figure's half of the 304 x 208 item.
    DbCanvas fig = DbCanvasNew(300, 202, 0);
    if (which == 0) Human(fig, 0, 1, 1);
    else Alien(fig, 150, 1, 1);
    for (int y = 0; y < 202 && y < h; y++)
        for (int x = 0; x < 300 && x < w; x++)
            if (fig.px[size_t(y) * 300 + x]) c.px[size_t(y) * w + x] = 1;
    return c;
}

// ---- Menu sprites (palette indices of the demo sprite palette) ----

enum { P_OUT = 1, P_WHITE = 2, P_GREY = 3, P_SIDE = 16, P_TEAM = 104 };   // P_TEAM: the game's side colours
int Side(int s, int shade) { return P_SIDE + 8 * (s & 7) + (shade & 7); }

struct Ink {
    int w, h;
    std::vector<int> px;
    Ink(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, 0) {}
    void Rect(int x, int y, int rw, int rh, int v) {
        for (int yy = y; yy < y + rh; yy++)
            for (int xx = x; xx < x + rw; xx++)
                if (xx >= 0 && yy >= 0 && xx < w && yy < h) px[size_t(yy) * w + xx] = v;
    }
    void Frame(int x, int y, int rw, int rh, int v) {
        Rect(x, y, rw, 1, v); Rect(x, y + rh - 1, rw, 1, v); Rect(x, y, 1, rh, v); Rect(x + rw - 1, y, 1, rh, v);
    }
    void Disc(int cx, int cy, int r, int v, bool ring = false) {
        for (int y = -r; y <= r; y++)
            for (int x = -r; x <= r; x++) {
                int d = x * x + y * y;
                if (d <= r * r && (!ring || d >= (r - 2) * (r - 2))) Rect(cx + x, cy + y, 1, 1, v);
            }
    }
    void Arrow(int up, int v) {
        for (int i = 0; i < h / 2; i++) {
            int half = i * (w / 2 - 2) / (h / 2);
            int y = up ? h / 4 + i : h * 3 / 4 - i;
            Rect(w / 2 - half, y, 2 * half + 1, 1, v);
        }
    }
    DbBytes Rle() const { return DbRleFromCanvas(px.data(), w, h); }
};

// A panel: dark plate, light rim, a darker inner band.
Ink Panel(int w, int h) {
    Ink k(w, h);
    k.Rect(0, 0, w, h, P_GREY + 0);
    k.Frame(0, 0, w, h, P_GREY + 7);
    k.Frame(2, 2, w - 4, h - 4, Side(2, 3));
    k.Rect(4, 4, w - 8, 28, P_GREY + 1);
    return k;
}

DbBytes MenuSprite(int n) {
    if (n >= 1 && n <= 17) {
        // Transit icons: a ship, pointing by its number.
        Ink k(16, 16);
        k.Disc(8, 8, 6, Side(n % 8, 6));
        k.Rect(7, 1, 2, 7, P_WHITE);
        return k.Rle();
    }
    if (n >= 20 && n <= 27) { Ink k(16, 12); k.Rect(0, 0, 16, 12, P_TEAM + n - 20); k.Frame(0, 0, 16, 12, P_OUT); return k.Rle(); }
    if (n >= 28 && n <= 35) { Ink k(24, 24); k.Disc(12, 12, 11, Side(n - 28, 7), true); return k.Rle(); }
    if (n == 36 || n == 37) {
        Ink k(32, 16);
        k.Rect(0, 0, 32, 16, P_GREY + 1);
        k.Frame(0, 0, 32, 16, P_GREY + 6);
        k.Rect(n == 37 ? 17 : 2, 2, 13, 12, n == 37 ? Side(2, 7) : P_GREY + 4);
        return k.Rle();
    }
    if (n == 38) { Ink k(84, 12); k.Rect(0, 4, 84, 4, P_GREY + 3); k.Frame(0, 4, 84, 4, P_GREY + 6); return k.Rle(); }
    if (n == 39) { Ink k(5, 12); k.Rect(0, 0, 5, 12, Side(3, 7)); k.Frame(0, 0, 5, 12, P_OUT); return k.Rle(); }
    if (n == 40) return Panel(400, 160).Rle();
    if (n == 41) return Panel(420, 400).Rle();
    if (n >= 54 && n <= 59) {
        int state = (n - 54) % 3;
        Ink k(16, 16);
        k.Rect(0, 0, 16, 16, P_GREY + 1 + state);
        k.Frame(0, 0, 16, 16, state == 2 ? Side(6, 7) : state == 1 ? Side(3, 7) : Side(2, 6));
        k.Arrow(n < 57, P_WHITE);
        return k.Rle();
    }
    if (n >= 60 && n <= 62) { Ink k(16, 16); k.Arrow(1, Side(n - 60 + 2, 7)); return k.Rle(); }
    if (n == 66) return Panel(240, 120).Rle();
    if (n == 67) {
        // The encyclopaedia panel: its text pages sit on the framed band at (15, 343).
        Ink k = Panel(460, 440);
        k.Rect(15, 343, 428, 86, P_GREY + 1);
        k.Frame(14, 342, 430, 88, Side(2, 4));
        return k.Rle();
    }
    if (n >= 68 && n <= 76) {
        // Previous, close, next; normal, hover, pressed three apart.
        int kind = (n - 68) % 3, state = (n - 68) / 3;
        Ink k(40, 24);
        k.Rect(0, 0, 40, 24, P_GREY + 1 + state);
        k.Frame(0, 0, 40, 24, Side(2, 4 + state));
        if (kind == 1) { k.Rect(12, 6, 16, 2, P_WHITE); k.Rect(12, 16, 16, 2, P_WHITE); }
        else k.Rect(kind ? 24 : 12, 8, 4, 8, P_WHITE);
        // The corners cut as the buttons' hit masks cut them: what shows is what is hit.
        DbCanvas m = Mask(40, 24, -1);
        for (size_t i = 0; i < k.px.size(); i++)
            if (!m.px[i]) k.px[i] = 0;
        return k.Rle();
    }
    if (n == 88) {
        // The network game's waiting banner: a plate with a row of beads, the name goes over it.
        Ink k = Panel(300, 40);
        for (int i = 0; i < 5; i++) k.Disc(20 + 8 * i, 20, 2, Side(3, 7));
        return k.Rle();
    }
    Ink k(2, 2);   // not used by these screens
    k.Rect(0, 0, 2, 2, P_GREY + 2);
    return k.Rle();
}

const char kCredits[] =
    "\\2VELMORA\\1\r\n"
    "\r\n"
    "Humans against aliens\r\n"
    "\r\n"
    "\\2Programming\\1\r\n"
    "The Velmora team\r\n"
    "\r\n"
    "\\2Pictures and sounds\\1\r\n"
    "Drawn by the data builder\r\n"
    "\r\n"
    "\\2Thanks\\1\r\n"
    "All who played the demo\r\n"
    "\r\n"
    "Thank you for playing\r\n";

}  // namespace

// Menu sprites 1..88 of bank 47 (k-th sprite of the bank is menu sprite k + 1).
std::vector<DbBytes> DbMenuSprites() {
    std::vector<DbBytes> v;
    for (int n = 1; n <= 88; n++) v.push_back(MenuSprite(n));
    return v;
}

static DbBytes Utf16Crlf(const char* text) {
    DbBytes b;
    DbPutU16(b, 0xFEFF);
    for (const char* p = text; *p; p++) DbPutU16(b, uint8_t(*p));
    return b;
}

int DbBuildMenu() {
    auto add = [](const char* name, const DbCanvas& c) {
        char full[64];
        snprintf(full, sizeof full, "menu\\%s", name);
        DbBankAdd(full, DbGfxBytes(c), true);
    };
    add("MENUBCK1.GFX", MainBackground());
    add("MNETBCK.GFX", Framed(640, 480, 31, "NETWORK GAME", nullptr, DbRgb(10, 30, 50)));
    add("CRDTSBCK.GFX", Framed(640, 480, 37, nullptr, nullptr, DbRgb(30, 10, 40)));
    add("WONH.GFX", Framed(640, 480, 41, "VICTORY", "HUMANS", DbRgb(20, 40, 90)));
    add("LOSH.GFX", Framed(640, 480, 43, "DEFEAT", "HUMANS", DbRgb(70, 10, 10)));
    add("WONA.GFX", Framed(640, 480, 47, "VICTORY", "ALIENS", DbRgb(20, 70, 30)));
    add("LOSA.GFX", Framed(640, 480, 53, "DEFEAT", "ALIENS", DbRgb(60, 30, 10)));
    DbCanvas caret = DbCanvasNew(2, 16, DbRgb(216, 248, 87));
    add("CURSOR.GFX", caret);
    static const char* const kHover[6][2] = {
        {"NEWGAMEH.GFX", "NEW GAME"}, {"LOADH.GFX", "LOAD GAME"}, {"INTROH.GFX", "INTRO"},
        {"TUTORH.GFX", "TUTORIAL"},   {"CREDITSH.GFX", "CREDITS"}, {"EXITH.GFX", nullptr},
    };
    for (int i = 0; i < 5; i++) add(kHover[i][0], Hover(kHover[i][1], 219, 30));
    // Serves the quit entry and the network entry: a highlight without words over the
    // background's words.
    DbCanvas exitH = DbCanvasNew(230, 54, 0);
    for (int y = 0; y < 54; y++)
        for (int x = 0; x < 230; x++) exitH.px[size_t(y) * 230 + x] = (x < 3 || y < 3 || x >= 227 || y >= 51) ? DbRgb(216, 248, 87) : 0;
    add("EXITH.GFX", exitH);
    add("RACEHH.GFX", RacePicture(0, 1));
    add("RACEHS.GFX", RacePicture(0, 2));
    add("RACEAH.GFX", RacePicture(1, 1));
    add("RACEAS.GFX", RacePicture(1, 2));
    add("RACEBCK.GFX", RaceBackground());
    DbCanvas title = DbCanvasNew(320, 40, 0);
    TextCentred(title, 160, 6, "CHOOSE A RACE", 4, DbRgb(250, 210, 80));
    add("TXTRACE.GFX", title);
    DbCanvas dot = DbCanvasNew(4, 4, DbRgb(255, 240, 120));
    add("FLYDOT.GFX", dot);
    DbCanvas rot = DbCanvasNew(32, 32, 0);
    Disc(rot, 16, 16, 14, DbRgb(120, 200, 255), DbRgb(40, 90, 160));
    add("POWROTH.GFX", rot);
    // The strategic screen's sky: BACK0<display mode>_<star system a..c>, menu image
    // 20 + 3 x system + mode, each at its mode's size with the sun in the middle.
    static const int kModes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int s = 0; s < 3; s++)
        for (int m = 0; m < 3; m++) {
            char name[32];
            snprintf(name, sizeof name, "BACK0%d_%c.GFX", m, 'a' + s);
            DbCanvas b = Space(kModes[m][0], kModes[m][1], uint32_t(61 + s * 7 + m), DbRgb(2, 2, 16), DbRgb(10 + 12 * s, 6, 30));
            Disc(b, kModes[m][0] / 2, kModes[m][1] / 2, 20 + 6 * s, DbRgb(255, 230, 120), DbRgb(230, 160, 40));
            add(name, b);
        }
    add("MENUMASK.GFX", Mask(230, 54, -1));
    add("RACEHM.GFX", Mask(304, 208, 0));
    add("RACEAM.GFX", Mask(304, 208, 1));
    add("INFEXITM.GFX", Mask(40, 24, -1));
    add("INFNEXTM.GFX", Mask(40, 24, -1));
    add("INFPREVM.GFX", Mask(40, 24, -1));
    DbBytes credits = Utf16Crlf(kCredits);
    DbBankAdd("info\\CREDITS.TXT", credits, true);
    return 0;
}

// The menus' UTF-16 texts as their readers take them: a byte-order mark, then whole code units.
static int DbCheckUtf16Text(const char* name, const uint8_t* data, size_t size, std::string* why) {
    (void)name;
    if (size < 2 || data[0] != 0xFF || data[1] != 0xFE) { *why = "no UTF-16 byte-order mark"; return 1; }
    if (size % 2) { *why = "an odd byte count"; return 1; }
    return 0;
}
static int sDbMenuReg = DbCheckAddReader("credits.txt", DbCheckUtf16Text) + DbCheckAddReader("fontlay.txt", DbCheckUtf16Text);
