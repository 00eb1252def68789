// The side panel's pictures of the demo: every name of the panel's table, each drawn at the
// size of its place (tabs, headers, row frames, buttons idle and pressed, status-bar pieces)
// with its slot number on it, so a screenshot shows which picture sits where.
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
    case 52: return {160, 24, dark, gold};                          // background, bottom
    case 53: return {160, 16, dark, gold};                          // background, top
    case 54: return {160, 40, DbRgb(20, 32, 26), dark};             // background, middle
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

DbBytes DbPanelPicture(int slot, const char* name) {
    DbPanelLook l = DbPanelLookOf(slot);
    DbCanvas c = DbCanvasNew(l.w, l.h, l.fill);
    if (l.h >= 6 && l.w >= 6) DbCanvasFrame(c, 0, 0, l.w, l.h, 1, l.frame);
    char num[8];
    snprintf(num, sizeof num, "%d", slot);
    uint16_t ink = DbRgb(240, 240, 200);
    if (l.h >= 9 && DbTextWidth(num, 1) + 4 <= l.w) DbCanvasText(c, l.w - DbTextWidth(num, 1) - 2, l.h - 9, num, 1, ink);
    // Wide pictures also carry their name, so a person can tell them apart.
    if (l.w >= 80 && l.h >= 16) {
        char label[16];
        size_t n = 0;
        for (; name[n] && name[n] != '.' && n < sizeof label - 1; n++) label[n] = name[n] == '_' ? '-' : name[n];
        label[n] = 0;
        DbCanvasText(c, 3, 3, label, 1, ink);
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
    {36, "Training"}, {37, "Training a squad"}, {40, "Waiting"}, {46, "Housing"}, {57, "Mine"},
    {63, "Power check"}, {65, "Building"}, {82, "Power plant"}, {85, "Tower"}, {95, "Docked"},
    {103, "Loading"}, {104, "Unloading"}, {106, "Working"}, {107, "Idle"}, {108, "Launching"},
    {109, "In flight"}, {110, "Researching"}, {111, "Research done"}, {112, "Producing"},
    {113, "Mining"}, {114, "Exhausted"}, {159, "In units"},
    {180, "Brood"}, {182, "Hives"}, {183, "Extractor"}, {184, "Power check"}, {185, "Power node"},
    {186, "Spine"},
    {200, "Minimap: click to look there"}, {201, "Bookmark 1: click to jump, right click to store"},
    {202, "Bookmark 2"}, {203, "Bookmark 3"}, {204, "Bookmark 4"}, {205, "Bookmark 5"},
    {206, "Bookmark 6"}, {207, "Bookmark 7"}, {208, "Bookmark 8"},
    {213, "Zoom the minimap in"}, {214, "Zoom the minimap out"},
    {215, "Buildings"}, {216, "Units"}, {217, "Planet"}, {218, "Planet information"},
    {219, "Star map"}, {222, "Selected units"}, {223, "Group editor"},
    {224, "Scroll the selection up"}, {225, "Scroll the selection down"},
    {226, "Scroll the ungrouped units up"}, {227, "Scroll the ungrouped units down"},
    {228, "Scroll the group up"}, {229, "Scroll the group down"},
    {230, "Build list"}, {231, "Our buildings"},
    {232, "Release the docked units"}, {233, "Resume the work cycle"},
    {234, "Release the docked units"}, {235, "Resume the work cycle"},
    {236, "Load everything or release the cargo"}, {237, "Launch to a chosen planet"},
    {238, "Load everything or release the cargo"}, {239, "Launch here"}, {240, "Launch to a chosen planet"},
    {241, "Release the docked units"}, {242, "Launch here"}, {243, "Launch to a chosen planet"},
    {244, "Scroll the build list up"}, {245, "Scroll the build list down"},
    {246, "Scroll the buildings up"}, {247, "Scroll the buildings down"},
    {248, "Scroll the training list up"}, {249, "Scroll the training list down"},
    {250, "Scroll the docked units up"}, {251, "Scroll the docked units down"},
    {252, "Scroll the projects up"}, {253, "Scroll the projects down"},
    {254, "Build this: click, then place it on the map"}, {255, "Show this building"},
    {256, "Right click: information"}, {257, "Right click: information"},
    {258, "More people"}, {259, "Fewer people"}, {260, "Switch on or off"},
    {261, "Repair or upgrade"}, {262, "Sell"}, {263, "More people"}, {264, "Fewer people"},
    {265, "Switch on or off"}, {266, "Repair or upgrade"}, {267, "Sell"},
    {268, "Release this unit; right click: information"}, {269, "Load: hold to load faster"},
    {270, "Unload: hold to unload faster"}, {271, "Train one fewer"}, {272, "Train one more"},
    {273, "Keep only this unit; right click: information"},
    {274, "Group: click to select, right click to assign"}, {275, "Drag across to put into the group"},
    {276, "Drag across to take out of the group"}, {280, "Research this project"}, {281, "Menu"},
    {0, nullptr},
};
