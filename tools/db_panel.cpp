// The side panel's pictures of the demo: every name of the panel's table, each drawn at the
// size of its place (tabs, headers, row frames, buttons idle and pressed, status-bar pieces)
// with the mark or word of its use: no numbers, so nothing hides the texts drawn over them.
#include "tools/databuild.h"
#include "view/panel_names.h"

#include <cstdio>
#include <cstring>

struct DbPanelLook {
    int w, h;
    uint16_t fill, frame;
};

// Size and colours by slot.
static DbPanelLook DbPanelLookOf(int slot) {
    uint16_t dark = DbRgb(24, 40, 32), mid = DbRgb(40, 70, 56), lit = DbRgb(70, 120, 90), gold = DbRgb(200, 170, 60);
    uint16_t press = DbRgb(110, 90, 30), grey = DbRgb(90, 96, 100);
    switch (slot) {
    case 0:  return {160, 168, dark, gold};                         // top of the panel
    case 1:  return {54, 28, mid, gold};                            // zoom +/- pair, training +/-
    case 2:  return {22, 28, press, gold};                          // zoom in pressed
    case 3:  return {32, 28, press, gold};                          // zoom out pressed
    case 14: return {48, 48, DbRgb(10, 16, 12), grey};              // picture box
    case 15: case 16: return {160, 52, slot == 16 ? DbRgb(30, 50, 70) : mid, gold};   // row frames
    case 17: case 18: return {160, 46, slot == 18 ? DbRgb(60, 40, 70) : mid, gold};
    case 39: case 40: return {160, 52, dark, grey};                 // empty rows
    case 41: case 42: return {160, 46, dark, grey};
    case 43: case 44: return {12, 11, press, gold};                 // people - / + pressed
    case 45: return {24, 11, mid, gold};                            // people +/- idle
    case 46: case 47: return {24, 9, slot == 47 ? press : DbRgb(120, 40, 40), gold};   // sell
    case 48: case 49: return {22, 11, slot == 49 ? DbRgb(40, 160, 60) : DbRgb(120, 40, 40), gold};
    case 50: case 51: return {24, 10, slot == 51 ? press : DbRgb(40, 80, 140), gold}; // repair
    case 52: return {160, 24, DbRgb(20, 32, 26), gold};             // background, bottom
    case 53: return {160, 16, DbRgb(20, 32, 26), gold};             // background, top
    case 54: return {160, 40, DbRgb(20, 32, 26), gold};             // background, middle
    case 55: case 56: case 57: case 58: return {160, 20, DbRgb(20, 32, 26), dark};    // list filler
    case 59: return {80, 40, mid, gold};                            // group editor labels
    case 60: case 61: case 62: case 63: return {20, 24, slot & 1 ? press : slot >= 62 ? lit : mid, gold};
    case 64: case 65: return {24, 12, slot == 65 ? press : mid, gold};   // bookmarks
    case 66: return {480, 32, DbRgb(16, 24, 20), gold};             // status bar
    case 67: return {160, 32, DbRgb(16, 24, 20), gold};
    case 68: return {384, 32, DbRgb(16, 24, 20), gold};
    case 93: case 94: return {94, 23, slot == 94 ? press : mid, gold};   // menu button
    default: break;
    }
    if (slot >= 4 && slot <= 13) return {160, 28, slot <= 6 ? lit : mid, gold};              // tabs, headers
    if (slot >= 19 && slot <= 24) return {80, 24, slot % 3 == 1 ? grey : slot % 3 == 2 ? lit : press, gold};
    if (slot >= 25 && slot <= 30) return {40, 16, slot % 3 == 1 ? grey : slot % 3 == 2 ? lit : press, gold};
    if (slot >= 31 && slot <= 38) return {80, 16, slot & 1 ? mid : lit, grey};               // group rows
    if (slot >= 69 && slot <= 92) {                                                           // dock buttons
        int w = (slot == 73 || slot == 74 || slot == 77 || slot == 78 || (slot >= 85 && slot <= 88)) ? 53
              : (slot == 81 || slot == 82) ? 54 : 80;
        return {w, 18, slot & 1 ? mid : press, gold};
    }
    if (slot >= 150 && slot < 200) return {44, 48, DbRgb(60, 60, 90), grey};                 // building pictures
    if (slot >= 200 && slot < 225) return {40, 38, DbRgb(50, 80, 50), grey};                  // unit pictures
    if (slot >= 225 && slot < 275) return {44, 48, DbRgb(70, 60, 40), grey};                  // building list icons
    if (slot >= 275 && slot < 303) return {40, 38, DbRgb(40, 60, 80), grey};                  // unit list icons
    if (slot >= 303) return {44, 48, DbRgb(20, 40, 90), grey};                                // planets
    return {32, 16, mid, gold};
}

// Marks drawn for a picture's use: a plus, a minus, a triangle pointing up or down, a word
// centred in a part of the picture, a small house, vehicle or planet for the object pictures.
static void DbPlus(DbCanvas& c, int cx, int cy, uint16_t ink) {
    DbCanvasRect(c, cx - 3, cy - 1, 7, 2, ink);
    DbCanvasRect(c, cx - 1, cy - 3, 2, 7, ink);
}
static void DbMinus(DbCanvas& c, int cx, int cy, uint16_t ink) { DbCanvasRect(c, cx - 3, cy - 1, 7, 2, ink); }
static void DbTriangle(DbCanvas& c, int cx, int cy, int up, uint16_t ink) {
    for (int r = 0; r < 5; r++) DbCanvasRect(c, cx - (up ? r : 4 - r), cy - 2 + r, 2 * (up ? r : 4 - r) + 1, 1, ink);
}
static void DbWord(DbCanvas& c, int x0, int x1, const char* word, uint16_t ink) {
    int w = DbTextWidth(word, 1) - 1;
    if (w > x1 - x0 - 2 || c.h < 9) return;
    DbCanvasText(c, x0 + (x1 - x0 - w) / 2, (c.h - 7) / 2, word, 1, ink);
}

// Words on the buttons that carry them, by slot (idle and pressed alike).
static const char* DbButtonWord(int slot) {
    switch (slot) {
    case 69: case 70: case 71: case 72: return "RESUME";
    case 73: case 74: case 75: case 76: return "LAUNCH";
    case 77: case 78: case 79: case 80: return "RELEASE";
    case 81: case 82: case 83: case 84: return "PLANET";
    case 85: case 86: return "LOAD";
    case 87: case 88: case 91: case 92: return "UNLOAD";
    case 89: case 90: return "LOAD ALL";
    case 93: case 94: return "MENU";
    case 48: return "OFF";
    case 49: return "ON";
    case 50: case 51: return "FIX";
    case 46: case 47: return "SELL";
    default: return nullptr;
    }
}

// The tabs (4 planet, 5 units, 6 buildings lit) and the two-part headers under them.
static void DbTabsAndHeaders(DbCanvas& c, int slot, uint16_t ink, uint16_t lit) {
    if (slot >= 4 && slot <= 6) {
        static const int kX[4] = {0, 54, 107, 160};
        static const char* const kWords[3] = {"BUILD", "UNITS", "PLANET"};
        int on = slot == 6 ? 0 : slot == 5 ? 1 : 2;
        for (int k = 0; k < 3; k++) {
            if (k == on) DbCanvasRect(c, kX[k] + 2, 2, kX[k + 1] - kX[k] - 4, c.h - 4, lit);
            DbWord(c, kX[k], kX[k + 1], kWords[k], ink);
            if (k) DbCanvasRect(c, kX[k], 2, 1, c.h - 4, ink);
        }
        return;
    }
    static const struct { int slot, on; const char *left, *right; } kHeaders[] = {
        {7, 1, "STAR MAP", "PLANET"}, {8, 0, "STAR MAP", "PLANET"}, {9, 0, "SELECTED", "GROUPS"},
        {10, 1, "SELECTED", "GROUPS"}, {11, -1, "BUILD", "OURS"}, {12, 1, "BUILD", "OURS"},
        {13, 0, "BUILD", "OURS"},
    };
    for (const auto& h : kHeaders) {
        if (h.slot != slot) continue;
        if (h.on >= 0) DbCanvasRect(c, h.on * 80 + 2, 2, 76, c.h - 4, lit);
        DbWord(c, 0, 80, h.left, ink);
        DbWord(c, 80, 160, h.right, ink);
        DbCanvasRect(c, 80, 2, 1, c.h - 4, ink);
    }
}

// The pictures carry no numbers or file names: what shows is what the place is for.
DbBytes DbPanelPicture(int slot, const char* name) {
    (void)name;
    DbPanelLook l = DbPanelLookOf(slot);
    DbCanvas c = DbCanvasNew(l.w, l.h, l.fill);
    if (slot >= 52 && slot <= 54) {
        // The background's pieces stack into one box: the pages write their titles and label
        // lines across the joints, so only the box's outer edges are drawn.
        DbCanvasRect(c, 0, 0, 1, l.h, l.frame);
        DbCanvasRect(c, l.w - 1, 0, 1, l.h, l.frame);
        if (slot == 53) DbCanvasRect(c, 0, 0, l.w, 1, l.frame);
        if (slot == 52) DbCanvasRect(c, 0, l.h - 1, l.w, 1, l.frame);
    } else if (slot >= 66 && slot <= 68) {
        // The status bar's left piece and the right pieces of the wider screens join into one
        // strip: no edge between them (at 640 the panel's own frame closes the left piece).
        DbCanvasRect(c, 0, 0, l.w, 1, l.frame);
        DbCanvasRect(c, 0, l.h - 1, l.w, 1, l.frame);
        DbCanvasRect(c, slot == 66 ? 0 : l.w - 1, 0, 1, l.h, l.frame);
    } else if (l.h >= 6 && l.w >= 6) {
        DbCanvasFrame(c, 0, 0, l.w, l.h, 1, l.frame);
    }
    uint16_t ink = DbRgb(240, 240, 200), lit = DbRgb(50, 150, 200);
    int cy = l.h / 2;
    switch (slot) {
    case 1: DbPlus(c, 10, cy, ink); DbMinus(c, 31, cy, ink); break;       // zoom and training pairs
    case 2: case 44: DbPlus(c, l.w / 2, cy, ink); break;
    case 3: case 43: DbMinus(c, l.w / 2, cy, ink); break;
    case 45: DbPlus(c, 6, cy, ink); DbMinus(c, 18, cy, ink); break;        // people +/-
    default: break;
    }
    if (slot >= 4 && slot <= 13) DbTabsAndHeaders(c, slot, ink, lit);
    // list arrows: the first of each pair scrolls towards later rows, so it points down
    if (slot >= 19 && slot <= 24) DbTriangle(c, l.w / 2, cy, slot >= 22, ink);
    if (slot >= 25 && slot <= 30) DbTriangle(c, l.w / 2, cy, slot <= 27, ink);
    if (const char* word = DbButtonWord(slot)) DbWord(c, 0, l.w, word, ink);
    uint16_t body = DbRgb(150, 150, 170), dark = DbRgb(30, 30, 40);
    if ((slot >= 150 && slot < 200) || (slot >= 225 && slot < 275)) {         // a building
        DbCanvasRect(c, 10, 22, l.w - 20, l.h - 30, body);
        for (int r = 0; r < 12; r++) DbCanvasRect(c, l.w / 2 - r - 2, 10 + r, 2 * r + 4, 1, DbRgb(170, 80, 60));
        DbCanvasRect(c, l.w / 2 - 3, l.h - 16, 6, 8, dark);
    } else if ((slot >= 200 && slot < 225) || (slot >= 275 && slot < 303)) {  // a vehicle
        DbCanvasRect(c, 6, l.h / 2, l.w - 12, 10, body);
        DbCanvasRect(c, l.w / 2 - 6, l.h / 2 - 6, 12, 6, body);
        DbCanvasRect(c, l.w / 2 + 6, l.h / 2 - 4, 10, 2, body);
        for (int k = 0; k < 4; k++) DbCanvasRect(c, 8 + k * (l.w - 20) / 3, l.h / 2 + 10, 4, 4, dark);
    } else if (slot >= 303) {                                                 // a planet
        int r = (l.w < l.h ? l.w : l.h) / 2 - 5;
        for (int y = -r; y <= r; y++)
            for (int x = -r; x <= r; x++)
                if (x * x + y * y <= r * r) DbCanvasRect(c, l.w / 2 + x, l.h / 2 + y, 1, 1, x + y < 0 ? DbRgb(80, 150, 90) : DbRgb(40, 90, 160));
    }
    return DbGfxBytes(c);
}

int DbBuildPanel() {
    for (const PanelImageRecord& r : kPanelImageNames) {
        if (!r.name[0]) break;
        if (&r != &kPanelImageNames[0] && strcmp(r.name, (&r)[-1].name) != 0) {
            bool seen = false;
            for (const PanelImageRecord* q = kPanelImageNames; q != &r; q++) seen |= strcmp(q->name, r.name) == 0;
            if (seen) continue;   // a name listed twice is one file
        } else if (&r != &kPanelImageNames[0]) {
            continue;
        }
        char path[40];
        snprintf(path, sizeof path, "panel\\%s", r.name);
        DbBankAdd(path, DbPanelPicture(r.slot, r.name), true);
    }
    return 0;
}

// The panel's own wording: activities, page titles and the hints of its widgets.
const DbPanelText kDbPanelTexts[] = {
    {32, "Under construction"}, {33, "Dismantling"}, {34, "Repairing"}, {35, "Upgrading"},
    // Page titles stand before the count of the side's buildings of the class: plurals.
    {36, "Training"}, {37, "Training a squad"}, {40, "Waiting"}, {46, "Housing"}, {57, "Mines"},
    {63, "Power relays"}, {65, "Storage depots"}, {82, "Power plants"}, {85, "Towers"}, {95, "Docked"},
    // Activity words by the activity they name: 139 headquarters, 140 idle base, 120/121 a dock
    // servicing its units, 116 mining, 122/123 a tower watching and tracking, 132 taking off,
    // 133 landing, 119 idle dock, 135 inhabited housing, 134 a power plant generating.
    {103, "Headquarters"}, {104, "Idle"}, {106, "Servicing"}, {107, "Mining"}, {108, "Watching"},
    {109, "Tracking"}, {110, "Taking off"}, {111, "Landing"}, {112, "Idle"},
    {113, "Inhabited"}, {114, "Generating"}, {154, "Idle"}, {155, "Idle"}, {159, "In units"},
    {180, "Brood"}, {182, "Hives"}, {183, "Extractors"}, {184, "Relay spires"}, {185, "Power nodes"},
    {186, "Spines"},
    {200, "Minimap: click to look there"}, {201, "Bookmark 1: click to jump, right click to store"},
    {202, "Bookmark 2"}, {203, "Bookmark 3"}, {204, "Bookmark 4"}, {205, "Bookmark 5"},
    {206, "Bookmark 6"}, {207, "Bookmark 7"}, {208, "Bookmark 8"},
    {213, "Zoom the minimap in"}, {214, "Zoom the minimap out"},
    {215, "Buildings"}, {216, "Units"}, {217, "Planet"}, {218, "Planet information"},
    {219, "Star map"}, {222, "Selected units"}, {223, "Group editor"},
    {224, "Scroll the selection down"}, {225, "Scroll the selection up"},
    {226, "Scroll the ungrouped units down"}, {227, "Scroll the ungrouped units up"},
    {228, "Scroll the group down"}, {229, "Scroll the group up"},
    {230, "Build list"}, {231, "Our buildings"},
    {232, "Release the docked units"}, {233, "Resume the work cycle"},
    {234, "Release the docked units"}, {235, "Resume the work cycle"},
    {236, "Load everything or release the cargo"}, {237, "Launch to a chosen planet"},
    {238, "Load everything or release the cargo"}, {239, "Launch here"}, {240, "Launch to a chosen planet"},
    {241, "Release the docked units"}, {242, "Launch here"}, {243, "Launch to a chosen planet"},
    {244, "Scroll the build list down"}, {245, "Scroll the build list up"},
    {246, "Scroll the buildings down"}, {247, "Scroll the buildings up"},
    {248, "Scroll the training list down"}, {249, "Scroll the training list up"},
    {250, "Scroll the docked units down"}, {251, "Scroll the docked units up"},
    {252, "Scroll the projects down"}, {253, "Scroll the projects up"},
    {254, "Build this: click, then place it on the map"}, {255, "Show this building"},
    {256, "Right click: information"}, {257, "Right click: information"},
    {258, "More people"}, {259, "Fewer people"}, {260, "Switch on or off"},
    {261, "Repair or upgrade"}, {262, "Sell"}, {263, "More people"}, {264, "Fewer people"},
    {265, "Switch on or off"}, {266, "Repair or upgrade"}, {267, "Sell"},
    {268, "Release this unit; right click: information"}, {269, "Cargo for the launch: load, hold to load faster"},
    {270, "Cargo for the launch: unload, hold to unload faster"}, {271, "Train one fewer"}, {272, "Train one more"},
    {273, "Keep only this unit; right click: information"},
    {274, "Group: click to select, right click to assign"}, {275, "Drag across to put into the group"},
    {276, "Drag across to take out of the group"}, {280, "Research this project"}, {281, "Menu"},
    {0, nullptr},
};
