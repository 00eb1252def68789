// The encyclopaedia page: rich text laid out in pages, the statistics built from the
// definitions, and the screen that shows them over the running game.
#include "frontend/info_page.h"
#include "frontend/menu_save.h"
#include "frontend/menu_startup.h"
#include "frontend/menu_widgets.h"
#include "frontend/popup.h"
#include "defs/buildings.h"
#include "defs/research.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/infotext.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "engine/video.h"
#include "net/net.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/rules.h"
#include "world/session.h"
#include <algorithm>
#include <cstring>

int32_t gInfoPage, gInfoPageCount;

// ---- Rich text ----

static int Hex(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The text's font numbers on the menu's font records: font 1, the body font, is the small one
// of the tactical and strategic screens (record 5); others name their record.
static int FontOf(int d) { return d == 1 ? 5 : d >= 0 && d < MENU_FONTS ? d : 5; }
static int LineHeight(int font) { int h = gMenuFonts[FontOf(font)].height; return h > 0 ? h : 12; }

struct RichPen {
    int      x, y, font;
    uint16_t colour;
};

// One glyph run in a colour: the menu text drawer through a colour slot of its own.
static void DrawRun(const char16_t* s, int len, int font, uint16_t colour, int x, int y) {
    if (!gBackBuffer || len <= 0) return;
    char16_t buf[80];
    int n = std::min(len, 79);
    memcpy(buf, s, sizeof(char16_t) * size_t(n));
    buf[n] = 0;
    MenuColourSlot keep = gMenuColourSlots[3];
    gMenuColourSlots[3].pixel = colour;
    MenuRect r = {x, y, x + RICH_PAGE_W + 40, y + LineHeight(font) + 2};
    MenuTextDraw(FontOf(font), 3, buf, &r, 16 | TEXT_LITERAL_AMP);
    gMenuColourSlots[3] = keep;
}

static int WordWidth(const char16_t* s, int len, int font) {
    int w = 0;
    for (int i = 0; i < len; i++) w += GlyphWidthOf(FontOf(font), s[i]);
    return w;
}

// '#' and six hexadecimal digits at p: the colour; false when the digits are not there.
static bool ColourMark(const char16_t* t, uint32_t n, uint32_t p, uint16_t* out) {
    if (n - p < 7) return false;
    int v[6];
    for (int k = 0; k < 6; k++)
        if ((v[k] = Hex(t[p + 1 + k])) < 0) return false;
    *out = PixFromRgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
    return true;
}

// '~' x ',' y '~' at p: the point and the position after it; false when malformed.
static bool PointMark(const char16_t* t, uint32_t n, uint32_t p, int* x, int* y, uint32_t* after) {
    uint32_t i = p + 1;
    int v[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
        uint32_t s = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            if (v[k] < 100000) v[k] = v[k] * 10 + (t[i] - u'0');
            i++;
        }
        if (i == s || i >= n || t[i] != (k == 0 ? u',' : u'~')) return false;
        i++;
    }
    *x = v[0];
    *y = v[1];
    *after = i;
    return true;
}

enum { LINE_END, LINE_FULL, LINE_PAGE, LINE_CELL };

// Positioned text from a '~' to the page's end: 1 when the page ended, 0 at the text's end.
static int RichCell(const char16_t* t, uint32_t n, uint32_t* pos, RichPen* pen, int ox, int oy, bool draw) {
    uint32_t p = *pos;
    while (p < n) {
        char16_t c = t[p];
        int px, py;
        uint32_t after;
        if (c == u'^') { *pos = p + 1; return 1; }
        if (c == u'~' && PointMark(t, n, p, &px, &py, &after)) { pen->x = px; pen->y = py; p = after; continue; }
        if (c == u'#' && ColourMark(t, n, p, &pen->colour)) { p += 7; continue; }
        if (c == u'$' && p + 1 < n) {
            if (t[p + 1] == u'S' && p + 2 < n) { pen->x += TEXT_ICON_ADVANCE; p += 3; continue; }
            int d = Hex(t[p + 1]);
            if (d >= 0) { pen->font = d; p += 2; continue; }
        }
        if (c == u'\n') { pen->x = 0; pen->y += LineHeight(pen->font); p++; continue; }
        if (c < 32) { p++; continue; }
        if (pen->y + LineHeight(pen->font) > RICH_PAGE_H - 1) { *pos = p; return 1; }
        int w = GlyphWidthOf(FontOf(pen->font), c);
        if (pen->x + w <= RICH_PAGE_W) {
            if (draw) DrawRun(&t[p], 1, pen->font, pen->colour, ox + pen->x, oy + pen->y);
            pen->x += w;
        }
        p++;
    }
    *pos = p;
    return 0;
}

// One flowing line: words justified over the page width.
static int RichLine(const char16_t* t, uint32_t n, uint32_t* pos, RichPen* pen, int ox, int oy, bool draw) {
    struct Word { uint32_t at; int len, width, font; };
    Word words[64];
    int count = 0, indent = 0, lineW = 0, end = LINE_END;
    uint32_t p = *pos;
    while (true) {
        if (p >= n) { end = LINE_END; break; }
        char16_t c = t[p];
        if (c == u' ') { if (!count) indent += 4; p++; continue; }
        if (c < 32) { p++; continue; }
        if (c == u'#' && ColourMark(t, n, p, &pen->colour)) { p += 7; continue; }
        if (c == u'$' && p + 1 < n) {
            if (t[p + 1] == u'S' && p + 2 < n) { p += 3; continue; }
            int d = Hex(t[p + 1]);
            if (d >= 0) { pen->font = d; p += 2; continue; }
        }
        int px, py;
        uint32_t after;
        if (c == u'~' && PointMark(t, n, p, &px, &py, &after)) { end = LINE_CELL; break; }
        if (c == u'^') { p++; end = LINE_PAGE; break; }
        uint32_t s = p;
        while (p < n && t[p] > 32) p++;
        int w = WordWidth(&t[s], int(p - s), pen->font), gap = count ? 4 : 0;
        if (count && indent + lineW + gap + w > RICH_PAGE_W) { p = s; end = LINE_FULL; break; }
        words[count++] = {s, int(p - s), w, pen->font};
        lineW += gap + w;
        if (count == 64) { end = LINE_FULL; break; }
    }
    *pos = p;
    if (draw && count) {
        // A line ended by a word that did not fit, or by markup, is stretched to the width.
        int slack = RICH_PAGE_W - lineW - indent;
        bool stretch = end != LINE_END && count > 1 && slack > 0;
        int x = indent;
        for (int k = 0; k < count; k++) {
            if (k) x += 4 + (stretch ? k * slack / (count - 1) - (k - 1) * slack / (count - 1) : 0);
            // The line's colour is the one it ends with.
            DrawRun(&t[words[k].at], words[k].len, words[k].font, pen->colour, ox + x, oy + pen->y);
            x += words[k].width;
        }
    }
    return end;
}

static bool MoreWords(const char16_t* t, uint32_t n, uint32_t p) {
    for (; p < n; p++)
        if (t[p] > 32) return true;
    return false;
}

uint32_t RichTextPage(const char16_t* t, uint32_t n, uint32_t pos, int ox, int oy, bool draw) {
    RichPen pen = {0, 0, 1, PixFromRgb(128, 255, 0)};
    while (pos < n) {
        uint32_t before = pos;
        int end = RichLine(t, n, &pos, &pen, ox, oy, draw);
        if (end == LINE_PAGE) return pos;
        if (end == LINE_CELL) {
            if (RichCell(t, n, &pos, &pen, ox, oy, draw)) return pos;
            continue;
        }
        pen.x = 0;
        pen.y += LineHeight(pen.font);
        if (pen.y + LineHeight(pen.font) >= RICH_PAGE_H && MoreWords(t, n, pos)) return pos;
        if (pos == before) pos++;   // nothing taken: never loop on the same place
    }
    return n;
}

int RichTextLayout(const char16_t* t, uint32_t n, uint32_t* starts, int max) {
    int count = 0;
    uint32_t pos = 0;
    do {
        if (count >= max) break;
        starts[count++] = pos;
        uint32_t next = RichTextPage(t, n, pos, 0, 0, false);
        pos = next > pos ? next : pos + 1;
    } while (pos < n && MoreWords(t, n, pos));
    return count ? count : 1;
}

// ---- The statistics ----

struct TextBuf {
    char16_t* s;
    uint32_t  len, cap;
};

static void Put(TextBuf* b, const char16_t* text) {
    for (; text && *text; text++) {
        if (b->len + 1 >= b->cap) {
            uint32_t cap = b->cap * 2;
            char16_t* s = static_cast<char16_t*>(MemAllocZeroed(cap, sizeof(char16_t)));
            if (!s) return;
            memcpy(s, b->s, sizeof(char16_t) * b->len);
            MemFree(b->s);
            b->s = s;
            b->cap = cap;
        }
        b->s[b->len++] = *text;
        b->s[b->len] = 0;
    }
}

static void PutF(TextBuf* b, const char16_t* fmt, ...) {
    char16_t tmp[512];
    va_list ap;
    va_start(ap, fmt);
    U16FormatV(tmp, 512, fmt, ap);
    va_end(ap);
    Put(b, tmp);
}

// A row: the label at (x, y), the value (right-aligned in five figures) at its column.
static void RichTextPosItem(TextBuf* b, int x, int vx, int y, const char16_t* label, int value, const char16_t* unit = nullptr) {
    PutF(b, u"~%d,%d~%s", x, y, label);
    if (value < 0) return;
    char16_t v[16];
    U16Format(v, 16, u"%d", value);
    int fig = GlyphWidthOf(FontOf(1), u'0') * 5 - MenuTextWidth(FontOf(1), v);
    PutF(b, u"~%d,%d~%s", vx + std::max(fig, 0), y, v);
    if (unit) PutF(b, u"~%d,%d~%s", vx + GlyphWidthOf(FontOf(1), u'0') * 5 + 8, y, unit);
}

static void CostLine(TextBuf* b, const DefCost* cost, int n) {
    int32_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; i++)
        if (cost[i].kind >= 1 && cost[i].kind <= 4) sum[cost[i].kind - 1] += cost[i].amount;
    PutF(b, u"~0,%d~%s  ", RICH_PAGE_H - 2 - LineHeight(1), GameText(736));
    for (int k = 0; k < 4; k++) PutF(b, u"%s%s%s%d", k ? u", " : u"", gResourceLabels[k].name, gResourceLabels[k].icon, sum[k]);
}

static void UnitRows(TextBuf* b, int type, bool cost) {
    const UnitType& u = gUnitTypes[type];
    int h = LineHeight(1), side = SideValid(gLocalSide) ? gLocalSide : 0, cls = u.typeClass;
    double k = cls >= 17 && cls <= 18 ? 9.6 : cls >= 15 && cls <= 16 ? 3.2 : cls >= 11 && cls <= 14 ? 1.6 : 0.8;
    double step = u.stepSpeed[side];
    RichTextPosItem(b, 0, 110, 0, GameText(749), step > 0 ? int(k / step + 0.5) : 0, GameText(797));
    RichTextPosItem(b, 0, 110, h, GameText(750), int(u.maxHitPoints));
    RichTextPosItem(b, 0, 110, 2 * h, GameText(751), int(u.sight * 50 + 0.5), GameText(799));
    if (cls != 19 && cls != 20) RichTextPosItem(b, 0, 110, 3 * h, GameText(758), int(u.buildTime + 0.5), GameText(800));
    for (int w = 0; w < 4 && u.weapons[w].weapon; w++) {
        const WeaponDef& wd = gWeaponDefs[u.weapons[w].weapon < MAX_WEAPON_DEFS ? u.weapons[w].weapon : 0];
        const char16_t* ga = GameText(796);
        char16_t g = ga[0] ? ga[0] : u'G', a = ga[0] && ga[1] ? ga[1] : u'A';
        PutF(b, u"~254,%d~%s~339,%d~%d  %d-%d%s %c%c", w * h, GameText(wd.nameText), w * h, int(wd.power[side]),
             wd.rangeMin[side], wd.rangeMax[side], wd.rangeMax[side] < 10 ? u" " : u"",
             (wd.targetMask & 1) ? g : u' ', (wd.targetMask & 2) ? a : u' ');
    }
    if (cost && cls != 19 && cls != 20) CostLine(b, u.cost, 7);
}

// The class's own rows in the second column (x 214): what a mine digs, what a store holds, a
// tower's weapon, a factory's dock, what a base, port or pad carries on a flight. On the
// upgrade part (base: the type upgraded from) some rows start a line lower and a training
// hall lists only what the upgrade changes.
static void ClassRows(TextBuf* b, int type, int base = 0) {
    const BuildingType& t = gBuildingTypes[type];
    int h = LineHeight(1), cls = t.typeClass % 20, x = 214, side = SideValid(gLocalSide) ? gLocalSide : 0;
    int low = base ? h : 0;
    // The type records are packed: the values are copied out, never read in place.
    auto perResource = [&](int heading, const void* values, int dx, int y0) {
        int32_t v[5];
        memcpy(v, values, sizeof v);
        PutF(b, u"~%d,%d~%s", x, y0, GameText(heading));
        for (int k = 1; k <= 4; k++)
            PutF(b, u"~%d,%d~%s~%d,%d~%d", x + 10, y0 + k * h, gResourceLabels[k - 1].name, x + 10 + dx, y0 + k * h, v[k]);
    };
    if (cls == 1) {
        PutF(b, u"~%d,0~%s", x + 20, GameText(base ? 741 : BuildingTypeTrainsSquad(type) ? 742 : 743));
        int row = 1, col = 0;
        for (int ut = 1; ut < MAX_UNIT_TYPES && col < 2; ut++) {
            double was = base ? gBuildingTypes[base].productionTimes[ut] : 0;
            if (t.productionTimes[ut] == was || (!base && t.productionTimes[ut] == 0) || !gUnitTypes[ut].nameText) continue;
            PutF(b, u"~%d,%d~%s", x + 10 + col * 100, row * h, GameText(gUnitTypes[ut].nameText));
            if (++row > 4) { row = 1; col++; }
        }
    } else if (cls == 2) perResource(744, t.mineTotals, 48, 0);
    else if (cls == 16) perResource(745, t.capacity, 48, 0);
    else if (cls == 5) {
        int w = t.weapon > 0 && t.weapon < MAX_WEAPON_DEFS ? t.weapon : 0;
        RichTextPosItem(b, x, x + 110, 0, GameText(740), w ? int(gWeaponDefs[w].power[side]) : 0);
    } else if (cls >= 7 && cls <= 10) {
        RichTextPosItem(b, x, x + 110, 0, GameText(748), t.workParam);
    } else if (cls == 13) {
        PutF(b, u"~%d,%d~%s~%d,%d~%d", x + 120, low, GameText(718), x + 160, low, t.workParam);
        // A pad that flies: the headings of what a flight takes, each centred in 90 pixels.
        if (t.ability)
            for (int k = 0; k < 3; k++) {
                const char16_t* label = GameText(737 + k);
                int w = MenuTextWidth(FontOf(1), label);
                PutF(b, u"~%d,%d~%s", x + 100 + std::max(0, (90 - w) / 2), low + (k + 2) * h, label);
            }
    }
    if (cls == 6 || cls == 12 || cls == 13) {
        int32_t amounts[5] = {0, 0, 0, 0, 0};
        for (const DefCost& c : t.cargo)
            if (c.kind >= 1 && c.kind <= 4) amounts[c.kind] += c.amount;
        perResource(746, amounts, 40, low);
    }
}

// The research node that makes a building type buildable, 0 for none.
static int BuildingNode(int type) {
    for (int n = 1; n < MAX_RESEARCH_NODES; n++)
        if (gResearchNodes[n].kind == 1 && gResearchNodes[n].enabled == type) return n;
    return 0;
}

static void BuildingRows(TextBuf* b, int type) {
    const BuildingType& t = gBuildingTypes[type];
    int h = LineHeight(1), cls = t.typeClass, y = 0;
    bool base = cls == 6 || cls == 26;
    RichTextPosItem(b, 0, 110, y, GameText(cls == 3 || cls == 23 || base ? 762 : 763), t.power);
    RichTextPosItem(b, 0, 110, y += h, GameText(750), int(t.maxHitPoints));
    if (t.capacity[0] > 0) {
        int label = cls == 4 || cls == 24 || base ? (gLocalRace == 2 ? 179 : 760) : 761;
        RichTextPosItem(b, 0, 110, y += h, GameText(label), t.capacity[0]);
    }
    if (!base) RichTextPosItem(b, 0, 110, y += h, GameText(759), int(t.buildTime + 0.5), GameText(800));
    // A base, port or pad that flies: its rate from the time its flights take. A period of 0
    // or less has no rate, and a tiny one is capped rather than overflow the figure.
    int flies = cls == 6 || cls == 26 || cls == 12 || cls == 32 || cls == 13 || cls == 33;
    if (flies && t.ability && t.velocity > 0)
        RichTextPosItem(b, 0, 110, y += h, GameText(747), int(std::min(1000.0 / t.velocity + 0.5, 99999.0)), GameText(798));
    ClassRows(b, type);
    // What a factory trains, in the second column.
    if ((cls >= 7 && cls <= 10) || (cls >= 27 && cls <= 30)) {
        int row = 1, col = 0;
        for (int ut = 1; ut < MAX_UNIT_TYPES && col < 2; ut++) {
            if (t.productionTimes[ut] <= 0 || !gUnitTypes[ut].nameText) continue;
            PutF(b, u"~%d,%d~%s", 244 + col * 100, row * h, GameText(gUnitTypes[ut].nameText));
            if (++row > 4) { row = 1; col++; }
        }
    }
    if (!base) CostLine(b, t.cost, 7);
    if (t.upgradeNext > 0 && t.upgradeNext < MAX_BUILDING_TYPES) {
        // The upgrade's own page: its name, whether research stands in the way, its cost by
        // resource and its class rows.
        int next = t.upgradeNext;
        const BuildingType& nx = gBuildingTypes[next];
        int side = SideValid(gLocalSide) ? gLocalSide : 0;
        PutF(b, u"^$1~0,0~%s~90,0~%s", GameText(764), GameText(nx.nameText));
        PutF(b, u"~0,%d~%s", h, ResearchAvailable(side, BuildingNode(next)) ? u" " : GameText(765));
        int32_t sum[5] = {0, 0, 0, 0, 0};
        for (const DefCost& c : nx.cost)
            if (c.kind >= 1 && c.kind <= 4) sum[c.kind] += c.amount;
        PutF(b, u"~0,%d~%s", 2 * h, GameText(736));
        for (int k = 1; k <= 4; k++)
            PutF(b, u"~4,%d~%s~48,%d~%d", (2 + k) * h, gResourceLabels[k - 1].name, (2 + k) * h, sum[k]);
        ClassRows(b, next, type);
    }
}

// A percent change: nothing for 0, else the label, its value 4 pixels on (the sign, when it has
// one, before the figures) and " %" 32 pixels after the value's start. The pen moves past it.
static void StatsSignedRow(TextBuf* b, int* penX, int y, const char16_t* label, int value, char16_t sign) {
    if (value == 0) return;
    int f = FontOf(1), vx = *penX + MenuTextWidth(f, label) + 4;
    char16_t v[16];
    if (sign) U16Format(v, 16, u"%c%d", sign, value < 0 ? -value : value);
    else U16Format(v, 16, u"%d", value);
    PutF(b, u"~%d,%d~%s~%d,%d~%s~%d,%d~ %%", *penX, y, label, vx, y, v, vx + 32, y);
    // Past the " %" too, so the next label does not cover it.
    *penX = vx + 32 + MenuTextWidth(f, u" %") + 8;
}

// An upgrade's changes on one line, then the names of what it changes in columns of four.
static int UpgradeRows(TextBuf* b, int upgrade, int y) {
    const UpgradeDef& u = gUpgradeDefs[upgrade];
    int h = LineHeight(1), x = 0;
    if (u.targetKind == 1) {
        StatsSignedRow(b, &x, y, GameText(749), int(u.stepSpeed), u'+');
        StatsSignedRow(b, &x, y, GameText(752), u.energy, 0);
    } else if (u.targetKind == 2) {
        StatsSignedRow(b, &x, y, GameText(753), u.rangeMin, u'-');
        StatsSignedRow(b, &x, y, GameText(754), u.rangeMax, u'+');
        StatsSignedRow(b, &x, y, GameText(755), u.missing, u'-');
        StatsSignedRow(b, &x, y, GameText(756), u.spare, u'+');
        StatsSignedRow(b, &x, y, GameText(757), u.power, u'+');
    }
    y += h;
    int shown = 0;
    for (int i = 0; i < 16; i++) {
        int t = u.targets[i], text = 0;
        if (u.targetKind == 1 && t > 0 && t < MAX_UNIT_TYPES && gUnitTypes[t].squadSize <= 1) text = gUnitTypes[t].nameText;
        else if (u.targetKind == 2 && t > 0 && t < MAX_WEAPON_DEFS) text = gWeaponDefs[t].nameText;
        if (!text) continue;
        PutF(b, u"~%d,%d~%s", (shown / 4) * 120, y + (shown % 4) * h, GameText(text));
        shown++;
    }
    return y + std::min(shown, 4) * h;
}

static bool IsUpgradeTarget(int type) {
    for (int t = 1; t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].upgradeNext == type) return true;
    return false;
}

static void ProjectRows(TextBuf* b, int project) {
    const ProjectDef& pd = gProjectDefs[project];
    int h = LineHeight(1), y = 0;
    for (int n = 1; n < MAX_RESEARCH_NODES && y < 4 * h; n++) {
        const ResearchNode& r = gResearchNodes[n];
        bool lists = false;
        for (int k = 0; k < 16; k++) lists |= r.prerequisites[k] != 0 && r.prerequisites[k] == pd.node;   // packed: by index
        if (!lists) continue;
        if (r.kind == 1 && r.enabled < MAX_BUILDING_TYPES) {
            PutF(b, u"~0,%d~%s %s", y, GameText(IsUpgradeTarget(r.enabled) ? 766 : 767), GameText(gBuildingTypes[r.enabled].nameText));
            y += h;
        } else if (r.kind == 2 && r.enabled > 0 && r.enabled < MAX_UNIT_TYPES) {
            // The unit's own rows from the page top, its weapons beside them; no cost of its own.
            UnitRows(b, r.enabled, false);
            y += 4 * h;
        } else if (r.kind == 6 && r.enabled > 0 && r.enabled < MAX_UPGRADE_DEFS) {
            y = UpgradeRows(b, r.enabled, y);
        }
    }
    CostLine(b, pd.cost, 7);
}

char16_t* RichTextStatsPage(int index, int kind, const char16_t* body, uint32_t bodyLength, uint32_t* length) {
    TextBuf b = {static_cast<char16_t*>(MemAllocZeroed(1024, sizeof(char16_t))), 0, 1024};
    if (!b.s) return nullptr;
    if (!gResourceLabels[0].name) ResourceLabelInit();   // the menus have not started (tools, tests)
    Put(&b, u"#80FF00$1");
    if (kind == 0 && index > 0 && index < MAX_UNIT_TYPES) UnitRows(&b, index, true);
    if (kind == 1 && index > 0 && index < MAX_BUILDING_TYPES) BuildingRows(&b, index);
    if (kind == 2 && index > 0 && index < MAX_PROJECT_DEFS) ProjectRows(&b, index);
    Put(&b, u"^$1");
    for (uint32_t i = 0; i < bodyLength && body; i++) {
        char16_t one[2] = {body[i] ? body[i] : u' ', 0};
        Put(&b, one);
    }
    *length = b.len;
    return b.s;
}

// ---- The screen ----

static InfoTextIndex sIndex;
static char16_t*     sFileText;
static int32_t       sIndexTried;
static char16_t*     sJoined;
static uint32_t      sJoinedLength;
static uint32_t      sPageStarts[INFO_PAGES_MAX];
static uint8_t       sSavedState = GS_GAME;
static int32_t       sOpen;
static const char16_t* sTitle;
static int32_t       sIcon;

// The looping film in the page's window: decoded into its own frame, copied into the window
// clipped to 320 x 240 at each frame.
enum { INFO_FILM_W = 320, INFO_FILM_H = 240 };
static AviPlayer sFilm = [] {
    AviPlayer p{};
    p.video.slot = p.audio.slot = p.current = -1;   // no stream of the platform's
    return p;
}();
static uint32_t  sFilmClock, sFilmLast;

// 0, or the error box's text number (12: the film cannot be opened).
static int FilmOpen(const char* name) {
    AviClose(&sFilm);
    if (AviOpen(&sFilm, name) != AVIERR_OK || AviOpenStream(&sFilm, "vids", 0) != AVIERR_OK ||
        AviAudioDecompress(&sFilm) != AVIERR_OK || AviVideoDecompress(&sFilm, 0) != AVIERR_OK) {
        AviClose(&sFilm);
        return 12;
    }
    sFilmClock = 0;
    sFilmLast = TimerNow();
    return 0;
}

// The clock runs on by the time since the last frame and wraps at the film's end.
static void FilmAdvance() {
    uint32_t now = TimerNow();
    uint32_t length = sFilm.video.lengthMs;
    if (sFilm.video.slot < 0 || !length) return;
    sFilmClock = uint32_t((uint64_t(sFilmClock) + (now - sFilmLast)) % length);
    sFilmLast = now;
    int before = sFilm.current;
    if (AviVideoDecompress(&sFilm, sFilmClock) != AVIERR_OK) return;
    static int32_t sChanges;
    if (sFilm.current != before) PlatTrace("info_film_changes", ++sChanges);
}

static void FilmDraw(int fx, int fy) {
    if (!gBackBuffer || !sFilm.out || sFilm.current < 0) return;
    int w = std::min<int>(sFilm.videoInfo.width, INFO_FILM_W), h = std::min<int>(sFilm.videoInfo.height, INFO_FILM_H);
    int pitch = gBackBufferPitch / 2, srcPitch = sFilm.outPitch / 2;
    for (int y = 0; y < h; y++) {
        int py = fy + y;
        if (py < 0 || py >= gScreenHeight) continue;
        for (int x = 0; x < w; x++) {
            int px = fx + x;
            if (px >= 0 && px < gScreenWidth) gBackBuffer[size_t(py) * size_t(pitch) + size_t(px)] = sFilm.out[size_t(y) * size_t(srcPitch) + size_t(x)];
        }
    }
}

static void IndexLoad() {
    if (sIndexTried) return;
    sIndexTried = 1;
    uint32_t size = 0;
    void* block = ResLoad("INFO\\Info.Txt", &size);
    const char* why = nullptr;
    if (!block || InfoTextLoad(static_cast<const uint8_t*>(block), size, &sFileText, &sIndex, &why) != 0)
        fprintf(stderr, "velmora: INFO\\Info.Txt: %s\n", block ? why : "missing");
    MemFree(block);
}

// The page sits on its panel decoration (menu sprite 67); without it, on drawn plates.
enum { PANEL_W = 460, PANEL_H = 430, MENU_SPRITE_INFO_PANEL = 67 };
static bool PanelSprite() { return MenuSpriteWidth(MENU_SPRITE_INFO_PANEL) > 0 && MenuSpriteHeight(MENU_SPRITE_INFO_PANEL) > 0; }
static int PanelW() { return PanelSprite() ? MenuSpriteWidth(MENU_SPRITE_INFO_PANEL) : PANEL_W; }
static int PanelH() { return PanelSprite() ? MenuSpriteHeight(MENU_SPRITE_INFO_PANEL) : PANEL_H; }
static int PanelX() { return (gScreenWidth - PanelW()) / 2 - (PanelSprite() || gScreenWidth > 640 ? 80 : 60); }
static int PanelY() { return (gScreenHeight - PanelH()) / 2; }

static void PanelDraw(MenuItem*) {
    int x0 = PanelX(), y0 = PanelY();
    int fx, fy, px, py;
    MenuRect nr;
    if (PanelSprite()) {
        SpriteDrawFullScreen(gMenuSpriteBase + MENU_SPRITE_INFO_PANEL, x0, y0);
        fx = x0 + 80, fy = y0 + 46;
        px = x0 + 15, py = y0 + 343;
        nr = {x0 + 110, y0 + 314, x0 + 350, y0 + 336};   // between the page buttons
        FilmDraw(fx, fy);
    } else {
        PopupPlate(x0, y0, x0 + PANEL_W, y0 + PANEL_H, 0);
        PopupPlate(x0, y0, x0 + PANEL_W, y0 + PANEL_H, 0);
        PopupBorder(x0, y0, x0 + PANEL_W, y0 + PANEL_H, 1);
        fx = x0 + 70, fy = y0 + 16;
        PopupPlate(fx, fy, fx + INFO_FILM_W, fy + INFO_FILM_H, 0);
        FilmDraw(fx, fy);
        PopupBorder(fx, fy, fx + INFO_FILM_W, fy + INFO_FILM_H, 0);
        px = x0 + 16, py = y0 + 294;
        nr = {x0, y0 + 268, x0 + PANEL_W, y0 + 286};
        PopupBorder(px - 2, py - 2, px + RICH_PAGE_W + 2, py + RICH_PAGE_H + 2, 0);
    }
    MenuTextDraw(5 < MENU_FONTS ? 4 : 0, 0, sTitle, &nr, 0);
    // Every page is written over the panel's own text band, prepared when the menus start.
    if (gInfoTextPageBackground) ImageDrawClippedX(gInfoTextPageBackground, px, py, 0, gScreenWidth);
    if (sJoined && gInfoPage >= 0 && gInfoPage < gInfoPageCount) RichTextPage(sJoined, sJoinedLength, sPageStarts[gInfoPage], px, py, true);
    char16_t pg[32];
    U16Format(pg, 32, u"%d / %d", gInfoPage + 1, gInfoPageCount);
    MenuRect pr = {x0, y0 + PanelH() - 22, x0 + PanelW() - 10, y0 + PanelH() - 6};
    if (PanelSprite()) pr = {x0 + 350, y0 + 318, x0 + PanelW() - 66, y0 + 334};
    MenuTextDraw(0, 0, pg, &pr, 8);
}

int InfoPageNext() {
    if (gInfoPage + 1 < gInfoPageCount) gInfoPage++;
    PlatTrace("info_page", gInfoPage);
    return 1;
}
int InfoPagePrevious() {
    if (gInfoPage > 0) gInfoPage--;
    PlatTrace("info_page", gInfoPage);
    return 1;
}
static int InfoCloseButton() {
    gInfoPage = 0;
    InfoScreenClose();
    return 1;
}

//                          submenu  action            A     B     C  D  draw             images   x  y  w    h   key  data     mask text
static MenuItem sInfoPanel = {nullptr, nullptr,          0x40, 0x00, 0, 0, PanelDraw,       0, 0, 0, 0, 0, 1,   1,  0,   nullptr, 0, nullptr, nullptr};
static MenuItem sInfoPrev  = {nullptr, InfoPagePrevious, 0x00, 0x10, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 110, 28, 200, nullptr, 0, nullptr, nullptr};
static MenuItem sInfoClose = {nullptr, InfoCloseButton,  0x00, 0x60, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 110, 28, 0,   nullptr, 0, nullptr, nullptr};
static MenuItem sInfoNext  = {nullptr, InfoPageNext,     0x00, 0x10, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 110, 28, 208, nullptr, 0, nullptr, nullptr};
static MenuItem* sInfoItems[] = {&sInfoPanel, &sInfoPrev, &sInfoClose, &sInfoNext, nullptr};
static MenuScreen InfoPageScreen = {sInfoItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The page buttons: menu sprites for normal, hover and pressed (previous 68, close 69, next 70,
// each state three further) in the gap between the film and the text band; plain buttons
// below the page without them.
static void ButtonsPlace() {
    MenuItem* b[3] = {&sInfoPrev, &sInfoClose, &sInfoNext};
    int x0 = PanelX(), y0 = PanelY();
    bool sprites = PanelSprite() && MenuSpriteWidth(68) > 0;
    for (int k = 0; k < 3; k++) {
        b[k]->text = GameText(665 + k);
        b[k]->helpText = GameText(665 + k);
        if (sprites) {
            // Hit only where the button's mask is set: close 9, next 10, previous 11.
            b[k]->flagsB |= 0x02 | 0x01;
            b[k]->maskIndex = k == 0 ? 11 : k == 1 ? 9 : 10;
            b[k]->draw = WidgetDraw;
            b[k]->imageNormal = 68 + (k == 0 ? 0 : k == 1 ? 1 : 2);
            b[k]->imageHover = b[k]->imageNormal + 3;
            b[k]->imagePressed = b[k]->imageNormal + 6;
            b[k]->width = MenuSpriteWidth(b[k]->imageNormal);
            b[k]->height = MenuSpriteHeight(b[k]->imageNormal);
            b[k]->text = nullptr;   // the sprite carries the sign; the help line names it
            b[k]->y = y0 + 312;
        } else {
            b[k]->flagsB &= uint8_t(~(0x02 | 0x01));
            b[k]->maskIndex = 0;
            b[k]->draw = PopupButtonDraw;
            b[k]->imageNormal = b[k]->imageHover = b[k]->imagePressed = 0;
            b[k]->width = 110;
            b[k]->height = 28;
            b[k]->y = y0 + PANEL_H - 50;
        }
    }
    if (sprites) {
        sInfoPrev.x = x0 + 15;
        sInfoNext.x = sInfoPrev.x + sInfoPrev.width + 6;
        sInfoClose.x = x0 + PanelW() - 15 - sInfoClose.width;
    } else {
        sInfoPrev.x = x0 + 40;
        sInfoClose.x = x0 + (PANEL_W - 110) / 2;
        sInfoNext.x = x0 + PANEL_W - 150;
    }
}

int InfoScreenOpen(int32_t index, int32_t kind) {
    static int32_t sOpened;
    if (sOpen || gGameState != GS_GAME) return 0;
    const char* info = nullptr;
    const char* video = "";
    sTitle = u"";
    if (kind == 0 && index > 0 && index < MAX_UNIT_TYPES) {
        info = gUnitTypes[index].infoText;
        video = gUnitTypes[index].infoVideo;
        sTitle = GameText(gUnitTypes[index].nameText);
    } else if (kind == 1 && index > 0 && index < MAX_BUILDING_TYPES) {
        info = gBuildingTypes[index].infoText;
        video = gBuildingTypes[index].infoVideo;
        sTitle = GameText(gBuildingTypes[index].nameText);
    } else if (kind == 2 && index > 0 && index < MAX_PROJECT_DEFS) {
        const ProjectDef& pd = gProjectDefs[index];
        info = pd.infoText;
        video = pd.infoVideo;
        sTitle = GameText(pd.nameText);
        // A project without its own page shows the page of what it enables.
        if (!info[0])
            for (int n = 1; n < MAX_RESEARCH_NODES; n++) {
                const ResearchNode& r = gResearchNodes[n];
                bool lists = false;
                for (int k = 0; k < 16; k++) lists |= r.prerequisites[k] != 0 && r.prerequisites[k] == pd.node;   // packed: by index
                if (!lists) continue;
                if (r.kind == 1 && r.enabled < MAX_BUILDING_TYPES) {
                    info = gBuildingTypes[r.enabled].infoText;
                    video = gBuildingTypes[r.enabled].infoVideo;
                }
                if (r.kind == 2 && r.enabled < MAX_UNIT_TYPES) {
                    info = gUnitTypes[r.enabled].infoText;
                    video = gUnitTypes[r.enabled].infoVideo;
                }
            }
    }
    if (!info) return 0;
    IndexLoad();
    char name[INFO_NAME_MAX + 1];
    snprintf(name, sizeof name, "%.*s", int(INFO_NAME_MAX), info);
    int s = InfoTextFind(&sIndex, name);
    if (s < 0) {
        PlatTrace("info_missing", kind * 1000 + index);
        UserText(u"%s: %S\n", gMsgsTexts[10][0] ? gMsgsTexts[10] : u"The text cannot be found", name);
        return 0;
    }
    // The film: a name outside the data's folders, or one that does not open, keeps the page shut.
    char film[INFO_NAME_MAX + 1];
    snprintf(film, sizeof film, "%.*s", int(INFO_NAME_MAX), video);
    if (FilmOpen(film) != 0) {
        PlatTrace("info_film_missing", kind * 1000 + index);
        UserText(u"%s: res\\%S\n", gMsgsTexts[12][0] ? gMsgsTexts[12] : u"The film cannot be played", film);
        return 0;
    }
    const InfoSection& sec = sIndex.sections[s];
    MemFree(sJoined);
    sJoined = RichTextStatsPage(index, kind, sIndex.text + sec.bodyAt, sec.bodyLength, &sJoinedLength);
    if (!sJoined) {
        AviClose(&sFilm);
        return 0;
    }
    gInfoPageCount = RichTextLayout(sJoined, sJoinedLength, sPageStarts, INFO_PAGES_MAX);
    gInfoPage = 0;
    sIcon = 0;
    sSavedState = gGameState;
    gMenuHead = &InfoPageScreen;
    InfoPageScreen.next = nullptr;
    gMenuPopup = nullptr;
    gMenuCallback = nullptr;
    gMenuScreenHook = gMenuBackgroundHook = nullptr;
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuStepState = gMenuSavedStepState = 1;
    gMenuDisplayFlags = uint8_t((gMenuDisplayFlags & ~(0x10 | 0x40)) | 0x01 | 0x02 | 0x20);
    ButtonsPlace();
    gGameState = GS_INFO;
    sOpen = 1;
    PlatTrace("info_screen", ++sOpened);
    PlatTrace("info_pages", gInfoPageCount);
    return 1;
}

void InfoScreenFrame() {
    // A network game's time is announced ahead by the last frame, in game seconds.
    static uint32_t sLastFrame;
    uint32_t now = TimerNow();
    double frame = sLastFrame && now - sLastFrame < 5000 ? (now - sLastFrame) / 1000.0 : 1.0;
    sLastFrame = now;
    if (gGameType != GAME_CAMPAIGN) NetAnnounceAhead(frame);
    // The hovered button's help, else the page's own line, in the status bar under it.
    IngameHelpLine(668);
    GameFrameNoInput();
    if (gGameState != GS_INFO) return;
    // Previous only above the first page, next only below the last.
    sInfoPrev.flagsA = gInfoPage > 0 ? 0x00 : 0x40;
    sInfoNext.flagsA = gInfoPage + 1 < gInfoPageCount ? 0x00 : 0x40;
    ButtonsPlace();
    MenuStep();
    if (gGameState != GS_INFO) return;
    FilmAdvance();
    MenuScreenDraw(&InfoPageScreen);
    CursorAnimate(11);
    CursorDraw();
    ScreenFlip();
}

void InfoScreenClose() {
    if (!sOpen) return;
    sOpen = 0;
    AviClose(&sFilm);
    MemFree(sJoined);
    sJoined = nullptr;
    sJoinedLength = 0;
    gInfoPageCount = 0;
    ScreenInvalidateAll();
    gMenuDisplayFlags &= uint8_t(~0x03);
    gMenuHead = &MainMenuScreen;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = gMenuActivated = nullptr;
    gMenuCallback = nullptr;
    gGameState = sSavedState == GS_INFO ? GS_GAME : sSavedState;
    PlatTrace("info_closed", 1);
}
