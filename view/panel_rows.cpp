// The panel's shared drawing blocks (object rows, activities, figures, label lines, unit rows)
// and the page functions of the planet and units modes. A page redraws when its flag asks and
// carries out its widgets' requests on every run.
#include "view/panel.h"

#include "defs/planets.h"
#include "defs/texts.h"
#include "engine/fonts.h"
#include "engine/text.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/session.h"
#include "view/view.h"
#include "engine/sound.h"
#include "engine/tiles.h"
#include "view/view_local.h"
#include "platform/plat.h"

// Draws the panel's rows, gauges, figures and text, and carries out the pages for a planet, the
// selected units and the group editor. PanelCallPage is the way in from the walk; codes it doesn't
// know go on to PanelPageBuildingsCall. In the units mode the tab function sees the redraw flag
// first and leaves it set, and the page it chose sees it next and clears it. The group editor also
// keeps highlights and a drag between frames, and its row functions turn a screen row into a unit
// by way of the list box's first row.
static const BuildingType* TypeOf(int side, int slot) {
    if (!SideValid(side) || slot <= 0 || slot >= SIDE_SLOTS) return nullptr;
    int t = gBuildings[side][slot].type;
    return t > 0 && t < MAX_BUILDING_TYPES ? &gBuildingTypes[t] : nullptr;
}

static const char16_t* TextOf(int id) { return id > 0 && id < GAME_TEXT_COUNT && gTextTable[id] ? gTextTable[id] : u""; }

// Picture slots named by the definitions: outside the table, or unfilled, draw nothing.
static void DrawPicture(int x, int y, int slot) {
    if (slot >= 0 && slot < PANEL_IMAGES) PanelDrawImageAt(x, y, slot);
}

// Truncates, so 199 of 200 points give 99, not 100. A maximum that is zero, negative or not a
// number gives 0 and avoids the division.
int PanelHitPercent(double hp, double maxHp) {
    if (!(maxHp > 0)) return 0;
    int p = int(hp * 100 / maxHp);
    return p < 0 ? 0 : p > 100 ? 100 : p;
}

// A type that trains squads: one of its trainable unit types is a squad.
static bool TrainsSquads(const BuildingType* t) {
    if (!t) return false;
    for (int i = 1; i < MAX_UNIT_TYPES; i++)
        if (t->productionTimes[i] > 0 && gUnitTypes[i].squadSize > 0) return true;
    return false;
}

void PanelDrawActivity(int slot, int x, int y) {
    if (!SideValid(gLocalSide)) return;
    // Stays -1 unless the query fills it in; 0 is a valid figure and still draws a gauge.
    int percent = -1;
    int code = BuildingActivityProgress(uint16_t(gLocalSide), uint16_t(slot), &percent);
    if (percent >= 0) PanelDrawGauge(2, x, y, percent);
    const BuildingType* t = TypeOf(gLocalSide, slot);
    int cls = t ? t->typeClass : 0;
    int text = 0;
    switch (code) {
    case 100: text = 32; break;                                           // under construction
    case 105: case 106: text = 34; break;                                 // repair
    case 107: text = 33; break;                                           // dismantling
    case 109: text = TrainsSquads(t) ? 37 : 36; break;                    // training
    case 116: text = 107; break;
    case 119: text = cls == 8 ? 155 : cls == 28 ? 154 : 112; break;
    case 120: case 121: text = cls == 8 || cls == 28 ? 156 : 106; break;
    case 122: text = 108; break;
    case 123: text = 109; break;
    case 130: text = 35; break;                                           // upgrade
    case 132: text = 110; break;
    case 133: text = 111; break;
    case 134: text = 114; break;
    case 135: text = 113; break;
    case 137: text = 40; break;
    case 139: text = 103; break;
    case 140: text = 104; break;
    default: break;
    }
    if (text) PanelDrawTextFit(0, x, y + 12, TextOf(text), 2, PANEL_WIDTH - 1);
}

// Green when staffed, yellow when nearly, red when short (ratio below 0.7); "---" when the
// building needs nobody.
int PanelPeopleColour(int count, int needed) {
    if (needed <= 0) return 10;
    // With 10 needed, 6 people give slot 11, 7 give 12 because exactly 0.7 isn't below the limit,
    // and 10 give 10.
    if (double(count) / needed < 0.7) return 11;
    if (count < needed) return 12;
    return 10;
}

// The staff a building wants now: its builders while built, repaired or taken down, the next
// type's builders while upgraded, its crew while it runs (workA / workB are activity codes).
int PanelPeopleNeeded(int side, int slot) {
    const BuildingType* t = TypeOf(side, slot);
    if (!t) return 0;
    const Building& b = gBuildings[side][slot];
    if (b.activity == 100 || b.activity == 106 || b.activity == 107) return t->builder;
    if (b.activity == 130)
        return t->upgradeNext > 0 && t->upgradeNext < MAX_BUILDING_TYPES ? gBuildingTypes[t->upgradeNext].builder : 0;
    return BuildingUsesPeople(side, slot) ? t->human : 0;
}

// Detail 0 draws the frame, the picture and the name; 1 adds the hit point gauge; 2 adds the
// activity, the on or off picture, the staff and the upgrade mark. The additions need a valid side
// and slot, so the planet page passes side -1 and detail 0 to get a frame and picture without a
// building.
void PanelDrawEntityRow(int x, int y, int frame, int picture, int type, int detail, int slot, int side, int row) {
    DrawPicture(x, y, 15 + frame);
    DrawPicture(x + 30, y, 14);
    DrawPicture(x + 29, y + 2, picture);
    int nameSlot = 0;
    const Building* b = SideValid(side) && slot > 0 && slot < SIDE_SLOTS ? &gBuildings[side][slot] : nullptr;
    if (detail >= 1 && b && type > 0 && type < MAX_BUILDING_TYPES)
        PanelDrawGauge(0, x + 29, y + 2, PanelHitPercent(b->hitPoints, gBuildingTypes[type].maxHitPoints));
    if (detail >= 2 && b && type > 0 && type < MAX_BUILDING_TYPES) {
        const BuildingType& t = gBuildingTypes[type];
        PanelDrawActivity(slot, x + 80, y + 12);
        // Row 0 stands for an unused record, so a caller has to number its rows from 1 to get a
        // match.
        for (int k = 0; k < 2; k++)
            if (gPanelPeople[k].row && gPanelPeople[k].row == row) DrawPicture(x + 2, y + 12, gPanelPeople[k].image);
        DrawPicture(x + 2, y + 23, (b->flags & 2) ? 49 : 48);
        int cls = t.typeClass;
        if ((b->flags & 1) || cls == 6 || cls == 12 || cls == 13 || cls == 26 || cls == 32 || cls == 33) {
            // The hit points must equal the maximum exactly, so the slightest damage hides the
            // mark, as does an empty crew or an upgrade already running.
            if (BuildingUpgradeAvailable(side, slot) && b->hitPoints == t.maxHitPoints && b->workers != 0 && b->activity != 130)
                SpriteDrawPanel(0, 18099 + 5, x + 29, y + 2, 12);
        } else {
            nameSlot = 1;
        }
        int need = PanelPeopleNeeded(side, slot);
        if (need) PanelDrawText(0, x + 9, y + 4, IntToTextPadded(b->workers, 3, char16_t(135)), PanelPeopleColour(b->workers, need));
        else PanelDrawText(0, x + 9, y + 4, u"---", 10);
    }
    // Drawn last because the block above decides the name's colour slot.
    if (type > 0 && type < MAX_BUILDING_TYPES) PanelDrawTextFit(0, x + 80, y + 3, TextOf(gBuildingTypes[type].nameText), nameSlot, PANEL_WIDTH - 1);
}

// Style 0 status bar (value / limit), 1 and 2 a 2 x 2 block of padded values.
void PanelDrawResources(const int32_t* values, int x, int y, int step, int style) {
    FontSelect(gPanelTextColours[13].font);
    // FontHeight measures the selected font, hence the FontSelect first. A 9-pixel font gives 3,
    // which puts the text's bottom edge 12 pixels below the top of its line.
    int ty = 12 - FontHeight();
    for (int i = 0; i < 4; i++) {
        int fx, fy;
        if (style == 0) {
            static const int kX[4] = {0, 70, 70, 70};
            fx = x;
            // Sums the gaps to the left of figure i, with step as the gap in the middle. For x 0
            // and step 90 the four figures start at 0, 70, 160 and 230.
            for (int k = 1; k <= i; k++) fx += k == 2 ? step : kX[k];
            fy = y;
        } else {
            // One line apart, or an icon's height where the icons are taller than the font.
            int line = FontHeight() > PanelSpriteWidth(1) ? FontHeight() : PanelSpriteWidth(1);
            fx = x + (i / 2) * step;
            fy = y + (i % 2) * line;
        }
        PanelDrawSprite(style == 0 ? 1 : 0, fx, fy, i + 1);
        if (style == 0) {
            int limit = SideValid(gLocalSide) ? gStorageLimits[gLocalSide].limits[i + 1] : 0;
            char16_t buf[40];
            const char16_t* v = IntToText(values[i]);
            int n = 0;
            // At most 15 characters of the value, the slash and the limit up to index 38 leave
            // index 39 for the closing zero. The value is copied before IntToText is called again,
            // so its text needn't outlast that call.
            for (; v[n] && n < 15; n++) buf[n] = v[n];
            buf[n++] = u'/';
            const char16_t* l = IntToText(limit);
            for (int k = 0; l[k] && n < 39; k++) buf[n++] = l[k];
            buf[n] = 0;
            PanelDrawText(1, fx + 14, fy + ty, buf, PanelStockColour(values[i], limit));
        } else {
            // Right-aligned in the figure, never over its icon: the demo's digits are as wide
            // as the padding character, so the padded form would start left of the icon.
            const char16_t* v = IntToText(values[i]);
            // Ends 3 pixels before the next column. With fx 0, step 50 and a 12-pixel icon, a
            // 20-pixel number starts at 27; a 40-pixel one would start at 7 and is moved to 13.
            int vx = fx + step - 3 - FontTextWidth(v), left = fx + PanelSpriteWidth(i + 1) + 1;
            PanelDrawText(0, vx > left ? vx : left, fy + ty, v, 13);
        }
    }
}

// With a limit of 100, 69 gives slot 14, 70 gives 15, and 100 or more gives 13, the same slot as a
// limit of 0, which returns early to avoid the division.
int PanelStockColour(int value, int limit) {
    if (limit == 0) return 13;
    double r = double(value) / limit;
    return r < 0.7 ? 14 : r < 1.0 ? 15 : 13;
}

// The label stops before the value's first digit, in the small font when it is too long.
int PanelDrawLabelValue(int text, int value, int y) {
    FontSelect(gPanelTextColours[2].font);
    // The padding character's width sets the column. If it is 6 pixels wide, the column ends at
    // 142; a number 12 pixels wide starts at 130, and the label has to stop by 126.
    int cw = FontCharWidth(135), end = 160 - 3 * cw;
    int digits = end - FontTextWidth(IntToText(value));
    const char16_t* v = IntToTextPadded(value, 6, char16_t(135));
    PanelDrawText(0, end - FontTextWidth(v), y, v, 2);
    PanelDrawTextFit(0, 4, y, TextOf(text), 2, digits - 4);
    // The fit may have left the small font selected, and the next line's y has to come from the
    // normal height.
    FontSelect(gPanelTextColours[2].font);
    return y + FontHeight();
}

// A line too wide for the panel in the slot's font is centred in the font the fit takes.
void PanelDrawCentred(int y, const char16_t* text, int slot) {
    if (slot < 0 || slot >= PANEL_TEXT_COLOURS) return;
    // Selected before measuring, since the width has to be that of the font in which the fit will
    // draw.
    FontSelect(PanelFitFont(text, slot, PANEL_WIDTH - 4));
    int w = FontTextWidth(text);
    int x = (PANEL_WIDTH - w) / 2;
    PanelDrawTextFit(0, x > 2 ? x : 2, y, text, slot, PANEL_WIDTH - 2);
}

void PanelDrawUnitIcon(int side, int x, int y, int type) {
    (void)side;
    DrawPicture(x, y, 17);
    if (type <= 0 || type >= MAX_UNIT_TYPES) return;
    DrawPicture(x + 11, y + 4, gUnitTypes[type].icon);
    PanelDrawTextFit(0, x + 52, y + 4, TextOf(gUnitTypes[type].nameText), 0, PANEL_WIDTH - 1);
}

// Goes over what PanelDrawUnitIcon put at the same x and y, so that has to be called first: the
// gauge uses the icon's own corner, 11 right and 4 down.
void PanelDrawUnitRow(int side, int x, int y, int unit) {
    if (!SideValid(side) || unit <= 0 || unit >= SIDE_SLOTS) return;
    const Unit& u = gUnits[side][unit];
    if (u.type <= 0 || u.type >= MAX_UNIT_TYPES) return;
    FontSelect(gPanelTextColours[13].font);
    PanelDrawGauge(1, x + 11, y + 4, PanelHitPercent(u.hitPoints, gUnitTypes[u.type].maxHitPoints));
    int ty = y + 40 - FontHeight();
    int px = x + 52;
    if (u.score > 0) {
        SpriteDrawPanel(0, 18099 + 11, px, y + 28, 1024);
        PanelDrawText(0, x + 64, ty, IntToTextPadded(u.score, 3, char16_t(135)), 13);
        px = x + 97;
    }
    (void)px;
}

// ---- Planet mode ----

static void PlanetTab(int e) {
    // Leaves the flag set, because PlanetInfo reads it later in the same walk and clears it.
    if (!gPanelRedrawPlanet) return;
    gPanelDirty = 1;
    PanelDrawWidgetImage(17, 4);
    // The entry after this call in page 1 is a page link, and the walk reads it next, so the
    // chosen page runs in this same frame.
    gPanelEntries[e + 1].value = gPanelPlanetView == 1 ? 22 : 23;
}

static void PlanetInfo(int) {
    if (!gPanelRedrawPlanet) return;
    gPanelRedrawPlanet = 0;
    PanelDrawWidgetImage(18, 7);
    const Planet* pl = gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS ? &gPlanets[gCurrentPlanet] : nullptr;
    PanelDrawEntityRow(0, 224, 0, pl ? pl->icon : -1, 0, 0, 0, -1, 0);
    if (pl) {
        int sys = pl->starSystem;
        if (sys >= 0 && sys < MAX_STAR_SYSTEMS) PanelDrawTextFit(0, 80, 227, TextOf(gStarSystems[sys].nameText), 0, PANEL_WIDTH - 1);
        PanelDrawTextFit(0, 80, 241, TextOf(pl->nameText), 0, PANEL_WIDTH - 1);
    }
    PanelDrawBackground(276);
    if (!SideValid(gLocalSide) || gCurrentPlanet < 0 || gCurrentPlanet >= MAX_PLANETS) return;
    const PlayerRecord& p = gPlayers[gLocalSide];
    // Passed from line to line: a call returns the y one font height below its own line, and 12
    // more pixels set the unit figures apart.
    int y = 280;
    y = PanelDrawLabelValue(47, p.buildingsMade[gCurrentPlanet], y);
    y = PanelDrawLabelValue(49, p.buildingsLost[gCurrentPlanet], y);
    y = PanelDrawLabelValue(50, p.enemyBuildingsKilled[gCurrentPlanet], y);
    y += 12;
    y = PanelDrawLabelValue(51, p.unitsMade[gCurrentPlanet], y);
    y = PanelDrawLabelValue(53, p.unitsLost[gCurrentPlanet], y);
    PanelDrawLabelValue(54, p.enemyUnitsKilled[gCurrentPlanet], y);
}

// ---- Units mode ----

static void UnitsTab(int e) {
    if (!gPanelRedrawUnits) return;
    PanelDrawWidgetImage(17, 5);
    for (int i = 0; i < 8; i++) PanelPageGroupButton(i, 0);
    // Rewrites the page link after this call, as PlanetTab does, to the group editor or the
    // selected units.
    gPanelEntries[e + 1].value = gPanelUnitsView == 1 ? 55 : 54;
    gPanelDirty = 1;
}

static void Selection(int e) {
    if (gPanelRedrawUnits) {
        gPanelRedrawUnits = 0;
        PanelDrawWidgetImage(17, 5);
        PanelDrawWidgetImage(18, 9);
        gPanelListBoxes[3].rowCount = gControlGroups[0].count;
        PanelListLayout(3, e);
        for (int i = 0; i < 8; i++) PanelPageGroupButton(i, 0);
        gPanelDirty = 1;
    }
    // Stands outside the redraw test, because a request may come in a frame that draws nothing
    // new. It holds the screen row plus 1, 0 meaning none: with first row 4 and request 2 the
    // member index is 5.
    if (gPanelReq.info) {
        int i = gPanelListBoxes[3].firstRow + gPanelReq.info - 1;
        // Cleared before the checks, so a request for a row that no longer exists is dropped and
        // not tried again.
        gPanelReq.info = 0;
        if (i >= 0 && i < gControlGroups[0].count && i < GROUP_MAX && SideValid(gLocalSide))
            PanelOpenInfo(gUnits[gLocalSide][gControlGroups[0].members[i]].type, 0);
    }
}

void PanelSelectionRow(int row) {
    const PanelListBox& b = gPanelListBoxes[3];
    int i = b.firstRow + row;
    if (i < 0 || i >= gControlGroups[0].count || i >= GROUP_MAX || !SideValid(gLocalSide)) return;
    int unit = gControlGroups[0].members[i];
    int y = b.y + b.offset + row * b.rowHeight;
    PanelDrawUnitIcon(gLocalSide, b.x, y, gUnits[gLocalSide][unit].type);
    PanelDrawUnitRow(gLocalSide, b.x, y, unit);
}

// ---- The group editor ----

static int32_t sRowHighlight[2][40];
static int32_t sUnitCursor = -1;
// Held between frames, because the row widgets run one by one. anchor and last are screen rows,
// and lastWidget is the row widget last dragged over; last and lastWidget are read only while
// selecting is set for the list.
static struct { int32_t selecting[2]; int32_t anchor, last, lastWidget; } sPick;

// Has to use the same test as NthUngrouped, type set and group 0, since this count sizes the list
// that NthUngrouped fills.
int PanelUngroupedCount() {
    if (!SideValid(gLocalSide)) return 0;
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[gLocalSide][s].type && gUnits[gLocalSide][s].group == 0) n++;
    return n;
}

// The countdown sits last in the condition, so it moves only for ungrouped units. With such units
// in slots 3, 5 and 9 and n 2, slot 3 leaves 1 and slot 5 leaves 0, so 5 is returned. A result of
// 0 means there are fewer than n.
static int NthUngrouped(int n) {   // n counts from 1
    if (!SideValid(gLocalSide)) return 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[gLocalSide][s].type && gUnits[gLocalSide][s].group == 0 && --n == 0) return s;
    return 0;
}

// Stores the highlight as well as drawing it, so that PanelUngroupedRow and PanelGroupMemberRow
// can draw the row again later in the same state.
static void DrawPickRow(int list, int row, int highlighted) {
    const PanelListBox& b = gPanelListBoxes[4 + list];
    if (row < 0 || row >= 40) return;
    sRowHighlight[list][row] = highlighted;
    int y = b.y + b.offset + row * b.rowHeight;
    int unit = 0;
    if (list == 0) {
        unit = NthUngrouped(b.firstRow + row + 1);
    } else {
        int i = b.firstRow + row;
        const ControlGroup& g = gControlGroups[gPanelGroup];
        if (i >= 0 && i < g.count && i < GROUP_MAX) unit = g.members[i];
    }
    // Drawn even without a unit, which wipes the name from a row that has become empty.
    DrawPicture(b.x, y, list == 0 ? (highlighted ? 32 : 31) : (highlighted ? 36 : 35));
    if (unit && SideValid(gLocalSide)) {
        int t = gUnits[gLocalSide][unit].type;
        if (t > 0 && t < MAX_UNIT_TYPES) PanelDrawTextFit(0, b.x + 8, y + 2, TextOf(gUnitTypes[t].nameText), highlighted ? 5 : 4, b.x + 79);
    }
}

void PanelUngroupedRow(int row) { DrawPickRow(0, row, row >= 0 && row < 40 ? sRowHighlight[0][row] : 0); }
void PanelGroupMemberRow(int row) { DrawPickRow(1, row, row >= 0 && row < 40 ? sRowHighlight[1][row] : 0); }

static void ApplyPick(int list, int row) {
    const PanelListBox& b = gPanelListBoxes[4 + list];
    if (list == 0) {
        int unit = NthUngrouped(b.firstRow + row + 1);
        if (unit) GroupMoveUnit(uint16_t(unit), gPanelGroup);
    } else {
        GroupRemoveAt(b.firstRow + row, gPanelGroup);
    }
}

static void RedrawRange(int list, int a, int b, int highlighted) {
    int lo = a < b ? a : b, hi = a < b ? b : a;
    for (int r = lo; r <= hi; r++) DrawPickRow(list, r, highlighted);
}

// A press marks a row, a drag stretches the marked range, a release on a row applies it and a
// release elsewhere drops it. List 0 moves units into gPanelGroup, list 1 takes them out of it.
void PanelPickRows(int list, int w, int row) {
    if (gPanelScrolling) return;
    int other = list == 0 ? 177 : 217;
    (void)other;
    auto apply = [&](int to) {
        int lo = sPick.anchor < to ? sPick.anchor : to, hi = sPick.anchor < to ? to : sPick.anchor;
        for (int r = lo; r <= hi; r++) {
            if (r >= 0 && r < 40) sRowHighlight[list][r] = 0;
            // Passes lo and not r, counting on a handled unit to leave the list and the ones below
            // to close up. For rows 2 to 4 this runs three times on row 2; with r it would skip
            // units.
            ApplyPick(list, lo);
        }
        sPick.selecting[list] = 0;
        PanelCommand(6);
        SndPlayEffect(65, 100);
        PlatTrace("group_rows", hi - lo + 1);
    };
    // An ordinary click has selecting set by its press and is applied further down. This branch
    // takes a click whose selection was cleared between press and release.
    if (PanelClick(w) && !sPick.selecting[list]) {
        sPick.anchor = row;
        apply(row);
        return;
    }
    if (PanelPress(w)) {
        sUnitCursor = -1;
        DrawPickRow(list, row, 1);
        sPick.selecting[list] = 1;
        sPick.anchor = sPick.last = row;
        sPick.lastWidget = w;
        return;
    }
    if (!sPick.selecting[list]) return;
    if (gPanelMouse.leftUp && PanelLeftUpIn(w)) {
        apply(row);
        return;
    }
    // The old range is wiped before the new one is marked, because a drag can shrink or cross the
    // anchor: with anchor 2 and last 5, a move to row 3 clears 2 to 5 and marks 2 to 3.
    if (PanelCursorIn(w) && row != sPick.last && !gPanelMouse.leftUp) {
        RedrawRange(list, sPick.anchor, sPick.last, 0);
        sPick.last = row;
        RedrawRange(list, sPick.anchor, row, 1);
        sPick.lastWidget = w;
        return;
    }
    if (gPanelMouse.leftUp && w == sPick.lastWidget && !PanelLeftUpIn(w)) {
        sPick.selecting[list] = 0;
        RedrawRange(list, sPick.anchor, sPick.last, 0);
    }
}

// Clears state but draws nothing, so marks stay on screen until the rows are next drawn. The
// anchor can stay, because a press or click sets it before use.
void PanelPickRowsClear() {
    for (auto& l : sRowHighlight) for (int32_t& r : l) r = 0;
    sPick.selecting[0] = sPick.selecting[1] = 0;
}

static void Groups(int e) {
    if (!gPanelRedrawUnits) return;
    gPanelRedrawUnits = 0;
    sUnitCursor = -1;
    gPanelListBoxes[4].rowCount = PanelUngroupedCount();
    PanelListLayout(4, e);
    gPanelListBoxes[5].rowCount = gPanelGroup >= 1 && gPanelGroup < GROUPS ? gControlGroups[gPanelGroup].count : 0;
    // The second list's 40 row widgets, 217 to 256, begin 41 entries after the call, so the layout
    // gets e + 40, as if another call stood just before them.
    PanelListLayout(5, e + 40);
    PanelDrawWidgetImage(18, 10);
    PanelDrawWidgetImage(295, 59);
    PanelDrawWidgetImage(296, 59);
    FontSelect(gPanelTextColours[5].font);
    int cw = FontCharWidth(135);
    PanelDrawTextFit(0, 8, 250, TextOf(80), 2, 78);
    // Starts three character widths left of 72, so the padded number ends there: with 6-pixel
    // characters it starts at 54.
    PanelDrawText(0, 72 - 3 * cw, 262, IntToTextPadded(gPanelListBoxes[4].rowCount, 3, char16_t(135)), 2);
    PanelDrawTextFit(0, 88, 250, TextOf(80), 2, 158);
    PanelDrawText(0, 152 - 3 * cw, 262, IntToTextPadded(gPanelListBoxes[5].rowCount, 3, char16_t(135)), 2);
    gPanelDirty = 1;
}

// ---- The page function table, one row per code ----

void PanelPageBuildingsCall(int code, int e);

void PanelCallPage(int code, int e) {
    switch (code) {
    case PF_STATUS_BAR: PanelDrawStatusBar(e); break;     // top of the panel and the status bar
    case PF_PLANET_TAB: PlanetTab(e); break;              // planet mode
    case PF_UNITS_TAB:  UnitsTab(e); break;               // units mode
    case PF_PLANET_INFO: PlanetInfo(e); break;            // planet page
    case PF_SELECTION:  Selection(e); break;              // selected units
    case PF_GROUPS:     Groups(e); break;                 // group editor
    default:            PanelPageBuildingsCall(code, e); break;   // buildings mode pages
    }
}

// The left figure ends where the "/" begins, the "/" a half width left of the middle.
void PanelDrawFraction(const char16_t* left, const char16_t* right, int x, int y, int width) {
    FontSelect(gPanelTextColours[2].font);
    int slash = FontTextWidth(u"/");
    // With x 0, width 100 and a 6-pixel slash, the slash starts at 47, the left figure ends there
    // and the right one starts at 53.
    int mid = x + width / 2 - slash / 2;
    PanelDrawText(0, mid - FontTextWidth(left), y, left, 2);
    PanelDrawText(0, mid, y, u"/", 2);
    PanelDrawText(0, mid + slash, y, right, 2);
}

void PanelDrawIntFraction(int32_t a, int32_t b, int x, int y, int width) {
    char16_t left[16];
    // Copies the first text out before IntToText runs again. The longest one, for -2147483648,
    // needs 12 of the 16 places with its closing zero.
    U16Copy(left, 16, IntToText(a));
    PanelDrawFraction(left, IntToText(b), x, y, width);
}
