// The scenario reader: one text file per assault fills every table of the mode. The reader
// is strict, but a bad line refuses the assault with the file, the line and the reason; it
// never ends the program.
#include "tactical/tac_rules.h"

#include <cstdio>
#include <cstring>

#include "engine/base.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "world/map.h"
#include "world/planetswitch.h"

// Turns a scenario text into the mode's tables. TacScenarioParse loads the file and
// TacScenarioParseText cuts it into lines; TopLine takes a line as a header that opens a section
// and record, or hands it to the open section, whose keyword tests fill the fields. sP carries the
// line, section, record and first failure between the readers, and a failure ends the loop. The
// order of the text matters: DISPOSITION writes the doors into the map and its soldier lines test
// cells and characters, so the map, the doors and the characters used must come before it.
// CheckRecords runs last, on whole records.
TacCharacterDef gTacCharacters[TAC_CHARACTERS];
int32_t         gTacCharacterLine[TAC_CHARACTERS];
TacGunDef       gTacGuns[TAC_GUNS];
int32_t         gTacGunLine[TAC_GUNS];
TacDoor         gTacDoors[TAC_DOORS];
TacTeleport     gTacTeleports[TAC_TELEPORTS];
TacState        gTac;
uint16_t        gTacTileLayers[TAC_MAP_DIM * TAC_MAP_DIM][TAC_LAYERS];
uint8_t         gTacGround[512 + TAC_GROUND_MAX_TILES * 1024];
int32_t         gTacGroundTiles;
uint16_t        gTacShade[32][256];
uint8_t         gTacFogLevel[16][32];
uint8_t         gTacPanelImages[TAC_PANEL_POOL];
uint32_t        gTacPanelOffset[TAC_CHARACTERS], gTacPanelSize[TAC_CHARACTERS];
TacParseError   gTacError;

static void* TacResLoad(const char* name, uint32_t* size) { return ResLoad(name, size); }
// The two pointers are a pair: a block from gTacLoadFile goes back through gTacFreeFile whether
// its contents were accepted or refused, so a replacement loader needs the free function that
// matches it.
TacLoadFn gTacLoadFile = TacResLoad;
TacFreeFn gTacFreeFile = MemFree;

// Coordinates wrap at 128 (128 becomes 0, -1 becomes 127), so a neighbour past the edge reads the
// opposite side instead of leaving the corner. A caller for whom that matters has to test the
// range first, as TacDoorPlaceCell does. The result is a reference and can be written through.
uint8_t& TacCellByte(int x, int y, int which) {
    return reinterpret_cast<uint8_t*>(&gMapCells[MapIndex(x & 0x7F, y & 0x7F)])[which & 7];
}
uint16_t& TacCellTile(int x, int y) { return gMapCells[MapIndex(x & 0x7F, y & 0x7F)].tile; }
uint16_t& TacCellOccupant(int x, int y) { return gMapCells[MapIndex(x & 0x7F, y & 0x7F)].occupant; }
uint8_t& TacCellPass(int x, int y) { return gPassability[MapIndex(x & 0x7F, y & 0x7F)]; }

static uint32_t sTacRand = 1;
void TacRandSeed(uint32_t seed) { sTacRand = seed; }
int32_t TacRand() {
    // A linear congruential step: the unsigned product wraps at 32 bits by design. The result
    // comes from bits 16 to 30 because the low bits of such a generator repeat quickly. State 1
    // becomes 1103527590 and returns 16838.
    sTacRand = sTacRand * 1103515245u + 12345u;
    return int32_t((sTacRand >> 16) & 0x7FFF);
}

const char* TacErrorText() {
    static char text[256];
    if (gTacError.line > 0) snprintf(text, sizeof text, "%s, line %d: %s", gTacError.file, gTacError.line, gTacError.reason);
    else snprintf(text, sizeof text, "%s: %s", gTacError.file, gTacError.reason);
    return text;
}

// ---- The parse state ----

enum { SEC_NONE, SEC_CHARACTER, SEC_GUN, SEC_EXPLOSION, SEC_DISPOSITION, SEC_DOOR, SEC_TELEPORT, SEC_DETONATION };

// Zeroed at the start of a parse. fail points into failText, so the reason stays valid after the
// function that built it has returned.
static struct {
    const char* file;
    int32_t line;
    const char* fail;           // first reason, null while all is well
    char failText[96];
    int32_t section, record;
    int32_t facing, defence;    // DIRECT: and DEFENSE: carry from line to line
    int32_t lastSoldier;
    // Next free byte of gTacPanelImages; accepted panel images are packed one after another from
    // here.
    uint32_t panelUsed;
} sP;

// The first reason wins: readers return zeros after a failure and their callers may run on to a
// second complaint, which must not hide the cause. The text is copied because OpenRecord passes a
// local buffer.
static void Fail(const char* why) { if (!sP.fail) { snprintf(sP.failText, sizeof sP.failText, "%s", why); sP.fail = sP.failText; } }

// ---- Line readers ----

// 0 when the keyword starts the line after its leading blanks and control characters.
static int ScrKeywordIs(const char* line, const char* kw) {
    // The cast keeps bytes above 127 from counting as negative and being skipped as blanks.
    while (*line && (unsigned char)*line <= ' ') {
        line++;
    }
    // A line whose first visible character is ';' matches no keyword.
    if (*line == ';') return 1;
    // This is a prefix test, so "SPEED" also matches "SPEED FIRE". Callers tell such pairs apart
    // with trailing blanks in the keyword. A match gives 0, which is why the calls are negated.
    return strncmp(line, kw, strlen(kw)) == 0 ? 0 : 1;
}

// The number starts at the first digit that follows a blank, so a digit glued to a word is passed
// over: "NUMBER GUN1 5" gives 5. A minus sign is not understood; "-5" has no digit after a blank
// and is refused.
static double ScrReadNumber(const char* line, double max) {
    int start = -1;
    for (int i = 0; line[i]; i++) {
        // A ';' ahead of the number means the value was left out: the result is -1 and no failure
        // is recorded, so callers that need a positive value must test for it.
        if (line[i] == ';') return -1;
        if (line[i] >= '0' && line[i] <= '9' && i > 0 && line[i - 1] == ' ') { start = i; break; }
    }
    if (start < 0) { Fail("a number is expected"); return 0; }
    double v = 0, scale = 0;
    for (int i = start; (line[i] >= '0' && line[i] <= '9') || line[i] == '.'; i++) {
        // scale stays 0 until the point and then holds the weight of the next digit. For "0.25"
        // the 2 adds 0.2, scale drops to 0.01 and the 5 adds 0.05.
        if (line[i] == '.') { if (scale == 0) scale = 0.1; continue; }
        if (scale == 0) v = v * 10 + (line[i] - '0');
        else { v += (line[i] - '0') * scale; scale /= 10; }
        // Stopping here keeps a long digit run bounded; the value is still far above the limits
        // the callers pass, so it is refused below.
        if (v > 1e9) break;
    }
    if (v > max) { Fail("a number above its maximum"); return 0; }
    return v;
}

// Takes the text between the first two quotes. A longer text is cut to cap - 1 characters without
// a failure; a missing quote leaves out empty and fails the parse.
static void ScrReadQuoted(const char* line, char* out, size_t cap) {
    out[0] = 0;
    const char* a = strchr(line, '"');
    const char* b = a ? strchr(a + 1, '"') : nullptr;
    if (!b) { Fail("a quote is missing"); return; }
    size_t n = size_t(b - a - 1);
    if (n >= cap) n = cap - 1;
    memcpy(out, a + 1, n);
    out[n] = 0;
}

// x, y of "{x,y}"; kill = the (255, 255) marker is allowed.
static void ScrReadCell(const char* line, int* x, int* y, bool kill = false) {
    *x = *y = 0;
    const char* p = strchr(line, '{');
    if (!p || !strchr(p, '}')) { Fail("a cell's brace is missing"); return; }
    int v[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
        while (*p && !(*p >= '0' && *p <= '9')) p++;
        if (!*p) { Fail("a cell needs two numbers"); return; }
        // Digits stop counting once the value reaches 100000. That rules out integer overflow, and
        // such a value is still refused by the 127 test.
        while (*p >= '0' && *p <= '9') { if (v[k] < 100000) v[k] = v[k] * 10 + (*p - '0'); p++; }
    }
    // The marker has to be tested before the range check, which would otherwise refuse 255.
    if (kill && v[0] == 255 && v[1] == 255) { *x = *y = 255; return; }
    if (v[0] > 127 || v[1] > 127) { Fail("a cell outside 0..127"); return; }
    *x = v[0];
    *y = v[1];
}

// The number after the tag ("DIRECT:"), found = 1; -1 when the tag is absent.
static int ScrReadTagNumber(const char* line, const char* tag) {
    // A missing tag and a tag without digits differ: the first gives -1, so the caller keeps its
    // carried value, the second gives 0. "DIRECT:12" gives 12.
    const char* p = strstr(line, tag);
    if (!p) return -1;
    p += strlen(tag);
    while (*p == ' ') p++;
    int v = 0, any = 0;
    while (*p >= '0' && *p <= '9') { if (v < 1000) v = v * 10 + (*p - '0'); p++; any = 1; }
    return any ? v : 0;
}

// Character number (the number after a blank before '{'), x, y; 0 when there is no '{'.
static int ScrReadSoldierLine(const char* line, int* x, int* y) {
    // No brace means this is no soldier line; x and y are then left untouched, so the caller must
    // have set them.
    const char* brace = strchr(line, '{');
    if (!brace) return 0;
    int c = 0;
    // Starts at the second character because the test looks one back. In " SOLDIER 3 {10,20}" the
    // 3 follows a blank and becomes the character. With no such number the result is 0, which
    // SecDisposition passes over.
    for (const char* p = line + 1; p < brace; p++)
        if (*p >= '0' && *p <= '9' && p[-1] == ' ') {
            while (*p >= '0' && *p <= '9' && p < brace) { if (c < 1000) c = c * 10 + (*p - '0'); p++; }
            break;
        }
    ScrReadCell(line, x, y);
    return c;
}

// Whole-number fields: the ';' value -1 stays -1 before the field's width takes it.
static int ScrInt(const char* line, double max) { return int(ScrReadNumber(line, max)); }

// Position after word at pos when the line holds it there, else 0.
static int ScrWordAt(const char* line, int pos, const char* word) {
    // 0 can stand for no match because a matched word ends at a position above 0. pos must not lie
    // beyond the line's terminating null.
    size_t n = strlen(word);
    return strncmp(line + pos, word, n) == 0 ? pos + int(n) : 0;
}

// One list item at *pos: a number and the separator after it (',', '-' or '}').
static int ScrReadListItem(const char* line, int* pos, char* sep) {
    int p = *pos;
    while (line[p] == ' ') p++;
    // A failure also sets the separator to '}', the value that ends a list, and leaves *pos where
    // it was.
    if (!(line[p] >= '0' && line[p] <= '9')) { Fail("a bad list item"); *sep = '}'; return 0; }
    int v = 0;
    while (line[p] >= '0' && line[p] <= '9') { if (v < 100000) v = v * 10 + (line[p] - '0'); p++; }
    while (line[p] == ' ') p++;
    if (line[p] != ',' && line[p] != '-' && line[p] != '}') { Fail("a bad list item"); *sep = '}'; return 0; }
    *sep = line[p];
    *pos = p + 1;
    return v;
}

// Reads "LEFT {length, tiles}", where the first number is the run's length in cells and the rest
// are its tiles, frame after frame. " LEFT {3,10-15}" gives run 3, six tiles and so 2 frames. The
// word is looked for from the second character on, so the line needs one character, normally a
// blank, before it.
static void ScrReadDoorTiles(const char* line, TacDoor* d) {
    int p = 1;
    if (!line[0]) { Fail("LEFT or RIGHT is missing"); return; }
    while (line[p] == ' ') p++;
    TacDoorRun* run = nullptr;
    int q;
    if ((q = ScrWordAt(line, p, "RIGHT"))) run = &d->right;
    else if ((q = ScrWordAt(line, p, "LEFT"))) run = &d->left;
    else { Fail("LEFT or RIGHT is missing"); return; }
    const char* b = strchr(line + q, '{');
    if (!b) { Fail("a list's brace is missing"); return; }
    int pos = int(b - line) + 1;
    int values[TAC_DOOR_TILES + 1], n = 0;
    char sep = 0;
    int prev = -1;
    bool range = false;
    while (!sP.fail) {
        int v = ScrReadListItem(line, &pos, &sep);
        if (sP.fail) return;
        // The start of a range was stored when it was read, so the fill begins one above it:
        // "10-12" stores 10 first, then 11 and 12.
        int lo = range ? prev + 1 : v, hi = v;
        if (range && v < prev) { Fail("a range runs backwards"); return; }
        for (int k = lo; k <= hi; k++) {
            // values holds the length and 16 tiles, 17 entries. Testing before the write stops a
            // wide range such as 1-30000 at the edge of the array.
            if (n > TAC_DOOR_TILES) { Fail("a list of more than 16 tiles"); return; }
            values[n++] = k;
        }
        prev = v;
        range = sep == '-';
        if (sep == '}') break;
    }
    if (range) { Fail("a range without its end"); return; }
    int len = values[0], tiles = n - 1;
    // Must come before the remainder below, which would divide by zero.
    if (len < 1) { Fail("a door run of length 0"); return; }
    if (tiles % len) { Fail("the tiles are not a multiple of the run length"); return; }
    run->run = int16_t(len);
    run->frames = int16_t(tiles / len);
    // Unused places are set to 0. The first len tiles are frame 0, the one TacDoorsPlaceAll draws
    // as the closed door.
    for (int k = 0; k < TAC_DOOR_TILES; k++) run->tiles[k] = int16_t(k < tiles ? values[k + 1] : 0);
}

static void ScrReadFrames(const char* line, TacCharacterDef* c) {
    // Words split at blanks: the second must be exactly "{".
    const char* p = line;
    while (*p == ' ' || *p == '\t') p++;
    while (*p && *p != ' ') p++;
    while (*p == ' ') p++;
    if (!(p[0] == '{' && (p[1] == ' ' || p[1] == 0))) { Fail("FRAMES needs \"{\" as its second word"); return; }
    p++;
    int v[6];
    for (int k = 0; k < 6; k++) {
        while (*p == ' ' || *p == ',') p++;
        if (*p == '}' || *p == 0) { Fail("FRAMES needs six numbers"); return; }
        int x = 0;
        bool any = false;
        while (*p >= '0' && *p <= '9') { if (x < 100000) x = x * 10 + (*p - '0'); p++; any = true; }
        if (!any) { Fail("FRAMES needs six numbers"); return; }
        v[k] = x;
    }
    // The sequences lie end to end in the sprite bank, 8 sprites to a frame. With firstSprite 100
    // and counts 2 and 4 they start at 100, 116 and 148. The starts are worked out once, here, so
    // FIRST FRAME has to stand above FRAMES.
    int first = c->firstSprite;
    for (int k = 0; k < 6; k++) {
        c->seq[k].first = int16_t(first);
        // The cut to 255 keeps a large count from wrapping to a small one in the byte;
        // TacCharacterProblem still sees it as too large.
        c->seq[k].frames = uint8_t(v[k] > 255 ? 255 : v[k]);
        first += 8 * v[k];
    }
}

// Orders of a DISPOSITION line: code and up to four numbers; 0 when the line holds none.
static int ScrReadOrders(const char* line, int* code, int p[4]) {
    // A preset of -1 means the numbers come from the line; any other preset becomes the order's
    // first number.
    static const struct { const char* word; int code, preset; } kWords[] = {
        {"REPEAT", TC_REPEAT, -1},          {"MOVE", TC_MOVE, -1},
        {"RUN", TC_RUN, -1},                {"WALK", TC_WALK, -1},
        {"WAIT", TC_WAIT, -1},              {"TELE", TC_TELE, -1},
        {"DIRECT", TC_DIRECT, -1},          {"DEFENSE:NONE", TC_DEFENSE, 0},
        {"DEFENSE:GUARD1", TC_DEFENSE, 1},  {"DEFENSE:GUARD2", TC_DEFENSE, 2},
        {"DEFENSE:ATTACK", TC_DEFENSE, 3},  {"DEFENSE:SNIPER", TC_DEFENSE, 4},
    };
    const char* dash = strchr(line, '-');
    if (!dash) return 0;
    int pos = int(dash - line) + 1;
    while (line[pos] == ' ') pos++;
    int end = 0, preset = -1;
    for (auto& w : kWords) {
        int q = ScrWordAt(line, pos, w.word);
        // The character after the word must be a blank, a carriage return or the end, so "DIRECT"
        // does not claim a soldier line that holds "DIRECT:5".
        if (q && (line[q] == ' ' || line[q] == 0 || line[q] == '\r')) { end = q; *code = w.code; preset = w.preset; break; }
    }
    if (!end) return 0;
    int n = 0, cur = 0;
    bool have = false;
    p[0] = p[1] = p[2] = p[3] = 0;
    if (preset >= 0) { cur = preset; have = true; }
    for (int i = end;; i++) {
        char ch = line[i];
        if (ch == ' ' || ch == '\t') continue;
        if (ch >= '0' && ch <= '9') {
            cur = cur * 10 + (ch - '0');
            // The numbers end up in the int16_t fields of TacCommand. Testing after each digit
            // also keeps cur far from integer overflow.
            if (cur > 32767) { Fail("an order's number above 32767"); return 0; }
            have = true;
            continue;
        }
        if (ch == ',' || ch == ';' || ch == 0 || ch == '\r') {
            // Before a comma an empty place counts as 0, so "WAIT ,5" gives 0 and 5; at the end of
            // the line an empty place adds nothing. A preset without digits is stored here too, as
            // have was set for it.
            if (have || ch == ',') {
                if (n >= 4) { Fail("an order with more than four numbers"); return 0; }
                p[n++] = cur;
            }
            cur = 0;
            have = false;
            if (ch == ',') continue;
            return 1;
        }
        Fail("an order line holds a stray character");
        return 0;
    }
}

// ---- The map ----

const char* TacMapCheck(const uint8_t* data, size_t size) {
    // The file is 262144 bytes of layers, 2048 of blocked bits and 32768 of ground words (128 x
    // 128 x 2). Once this sum holds, the reads below and in TacMapApply stay inside the block.
    if (size != TAC_MAP_FILE_BYTES) return "an interior map is not 296960 bytes";
    for (size_t i = 0; i < TAC_MAP_LAYER_BYTES; i += 2) {
        unsigned v = data[i] | data[i + 1] << 8;
        // Entries are sprite numbers raised by 100, with 0 for empty. 4099 is therefore sprite
        // 3999, the last one allowed.
        if (v != 0 && (v < 100 || v >= 100 + TAC_MAP_SPRITES)) return "a layer entry outside 100..4099";
    }
    const uint8_t* g = data + TAC_MAP_LAYER_BYTES + TAC_MAP_BLOCK_BYTES;
    for (int i = 0; i < TAC_MAP_DIM * TAC_MAP_DIM; i++) {
        unsigned t = g[2 * i] | g[2 * i + 1] << 8;
        // TacMapApply adds 0x4000 to this word; a larger one would carry into the bits above.
        if (t >= 0x4000) return "a ground word above the wall bit";
    }
    return nullptr;
}

// Resets the interior's corner alone: empty layers, no occupants, the mode's four bytes at 0 and
// free passage. The rest of the world's grid is not touched here.
static void TacAreaClear() {
    memset(gTacTileLayers, 0, sizeof gTacTileLayers);
    for (int x = 0; x < TAC_MAP_DIM; x++)
        for (int y = 0; y < TAC_MAP_DIM; y++) {
            MapCell& c = gMapCells[MapIndex(x, y)];
            c.tile = 0; c.occupant = 0;
            for (int b = 4; b < 8; b++) TacCellByte(x, y, b) = 0;
            gPassability[MapIndex(x, y)] = 2;
        }
}

// The block must have passed TacMapCheck, since no size is tested here. Layers are stored by x *
// 128 + y, but the blocked bits and ground words by y * 128 + x; mixing the two mirrors the map.
void TacMapApply(const uint8_t* data) {
    TacAreaClear();
    for (int i = 0; i < TAC_MAP_DIM * TAC_MAP_DIM; i++)
        for (int l = 0; l < TAC_LAYERS; l++) {
            const uint8_t* e = data + (i * TAC_LAYERS + l) * 2;
            unsigned v = e[0] | e[1] << 8;
            gTacTileLayers[i][l] = uint16_t(v ? v - 100 : 0);
        }
    const uint8_t* blocked = data + TAC_MAP_LAYER_BYTES;
    for (int y = 0; y < TAC_MAP_DIM; y++)
        for (int x = 0; x < TAC_MAP_DIM; x++) {
            int bit = y * TAC_MAP_DIM + x;
            // Bits count from the lowest: cell (10, 1) is bit 138, which is bit 2 of byte 17. Set
            // bits block; clear ones keep the 2 that TacAreaClear wrote.
            if (blocked[bit / 8] >> (bit % 8) & 1) gPassability[MapIndex(x, y)] = 0;
        }
    // Fills the whole grid, the interior's corner included, so it must run before the loop that
    // writes the real ground words.
    for (int i = 0; i < MAP_CELLS; i++) gMapCells[i].tile = 0x4000;
    const uint8_t* g = data + TAC_MAP_LAYER_BYTES + TAC_MAP_BLOCK_BYTES;
    for (int y = 0; y < TAC_MAP_DIM; y++)
        for (int x = 0; x < TAC_MAP_DIM; x++) {
            int i = y * TAC_MAP_DIM + x;
            gMapCells[MapIndex(x, y)].tile = uint16_t((g[2 * i] | g[2 * i + 1] << 8) + 0x4000);
        }
    TacMapExtents();
}

// The extents are one past the last column and row with a layer entry; ground alone does not
// count. The column and row just beyond are then blocked. If the furthest entries are at x 40 and
// y 30, the extents are 41 and 31, and column 41 and row 31 are closed along the used area. At 128
// there is no such line to close, and an empty map blocks nothing.
void TacMapExtents() {
    gTac.mapWidth = gTac.mapHeight = 0;
    for (int x = 0; x < TAC_MAP_DIM; x++)
        for (int y = 0; y < TAC_MAP_DIM; y++)
            for (int l = 0; l < TAC_LAYERS; l++)
                if (gTacTileLayers[x * TAC_MAP_DIM + y][l]) {
                    if (x + 1 > gTac.mapWidth) gTac.mapWidth = x + 1;
                    if (y + 1 > gTac.mapHeight) gTac.mapHeight = y + 1;
                }
    if (gTac.mapHeight < TAC_MAP_DIM)
        for (int x = 0; x < gTac.mapWidth; x++) gPassability[MapIndex(x, gTac.mapHeight)] = 0;
    if (gTac.mapWidth < TAC_MAP_DIM)
        for (int y = 0; y < gTac.mapHeight; y++) gPassability[MapIndex(gTac.mapWidth, y)] = 0;
}

// Level 0 keeps the palette colour and level 31 is black, with even steps between. The channels
// are split and joined by gPixelFormat, so the table is valid for the format and palette in force
// when it was built.
void TacBuildShadeTable() {
    for (int i = 0; i < 32; i++)
        for (int c = 0; c < 256; c++) {
            unsigned p = gTacGround[2 * c] | gTacGround[2 * c + 1] << 8;
            double f = (31 - i) / 31.0;
            int r, g, b;
            if (gPixelFormat == 555) { r = p >> 10 & 31; g = p >> 5 & 31; b = p & 31; }
            else { r = p >> 11 & 31; g = p >> 5 & 63; b = p & 31; }
            r = int(r * f); g = int(g * f); b = int(b * f);
            gTacShade[i][c] = uint16_t(gPixelFormat == 555 ? (r << 10 | g << 5 | b) : (r << 11 | g << 5 | b));
        }
    for (int i = 0; i < 16; i++)
        for (int j = 0; j < 32; j++) {
            // This is i plus half of j, rounded down: row 3, column 9 gives 7. The largest, row
            // 15, column 31, is 30, so the values fit the 32 shade levels.
            int v = (j + 2 * i) / 2;
            gTacFogLevel[i][j] = uint8_t(v > 31 ? 31 : v);
        }
}

// The second byte of map-object sprite n: the layer its picture belongs to.
int TacMapSpriteLayer(int n) {
    int s = gBankFirstSprite[20] + n;
    // Out-of-range numbers give layer 0, which ends the climb in TacDoorPlaceCell because that
    // starts at layer 1.
    if (n < 0 || s < 0 || s >= SPRITE_CAPACITY) return 0;
    return reinterpret_cast<const uint8_t*>(&gSpritePoints[s][0])[1];
}

// Returns 0 when placed, 1 when the cell is outside the area and 2 when the picture needs too many
// layers. Row 0 is refused because the door's number is also written to the cell above.
static int TacDoorPlaceCell(int door, int x, int y, int t) {
    if (x < 0 || x >= TAC_MAP_DIM || y < 1 || y >= TAC_MAP_DIM) return 1;
    TacCellByte(x, y, TCB_DOOR) = uint8_t(door);
    TacCellByte(x, y - 1, TCB_DOOR) = uint8_t(door);
    uint16_t* lay = gTacTileLayers[x * TAC_MAP_DIM + y];
    lay[0] = uint16_t(t < 0 ? 0 : t);
    // The upper parts of a door picture lie 20 sprite numbers apart, going down. From tile 65 the
    // candidates are 45, 25 and 5 for layers 1, 2 and 3; the climb ends at the first one whose own
    // layer does not match, or below 0.
    for (int l = 1; t - 20 * l >= 0 && TacMapSpriteLayer(t - 20 * l) == l; l++) {
        // Tested before the write, as lay has no entry 8.
        if (l >= TAC_LAYERS) return 2;
        lay[l] = uint16_t(t - 20 * l);
    }
    return 0;
}

int TacDoorsPlaceAll() {
    for (int n = 1; n < TAC_DOORS; n++) {
        TacDoor& d = gTacDoors[n];
        if (d.number != n) continue;
        int x = d.x, y = d.y;
        const TacDoorRun* runs[2] = {&d.right, &d.left};
        // x and y are not reset between the runs, so the left run goes on where the right one
        // ended. A LeftRight door at (10,20) with two runs of 2 covers (10,20), (11,21), (12,22)
        // and (13,23); Normal keeps y.
        for (const TacDoorRun* r : runs)
            for (int k = 0; k < r->run; k++) {
                int r2 = TacDoorPlaceCell(n, x, y, r->tiles[k]);
                if (r2 == 1) { Fail("a door run leaves the area"); return 1; }
                if (r2 == 2) { Fail("a door's picture goes beyond layer 7"); return 1; }
                x += 1;
                if (d.direction == 0) y += 1;
                else if (d.direction == 1) y -= 1;
            }
    }
    return 0;
}

// ---- Files the scenario names ----

static void LoadMap(const char* name) {
    uint32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(gTacLoadFile(name, &size));
    if (!data) { Fail("the interior map cannot be loaded"); return; }
    // The check comes first, so a refused map leaves the tables and the grid as they were.
    if (const char* why = TacMapCheck(data, size)) Fail(why);
    else TacMapApply(data);
    gTacFreeFile(data);
}

static void LoadGround(const char* name) {
    if (!name[0]) { Fail("GROUND names no file"); return; }
    uint32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(gTacLoadFile(name, &size));
    if (!data) { Fail("the GROUND tile set cannot be loaded"); return; }
    // The size must be the 512-byte palette and at least one whole tile of 1024 bytes, and it must
    // fit gTacGround, which the copy relies on.
    if (size < 512 + 1024 || (size - 512) % 1024 || size > sizeof gTacGround) Fail("the GROUND tile set is not a palette and whole tiles");
    else {
        memcpy(gTacGround, data, size);
        gTacGroundTiles = int32_t((size - 512) / 1024);
        // The shades derive from the palette just copied and would be stale without this.
        TacBuildShadeTable();
    }
    gTacFreeFile(data);
}

static void LoadPanel(int character, const char* given) {
    char name[64];
    // One file name is replaced by another; the comparison is exact, so a different case or path
    // is loaded as given.
    snprintf(name, sizeof name, "%s", strcmp(given, "panelb\\ilp_kom.gfx") == 0 ? "panelb\\ilp_typ.gfx" : given);
    uint32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(gTacLoadFile(name, &size));
    if (!data) { Fail("a PANEL image cannot be loaded"); return; }
    // A block under 4 bytes has no header to read; -1 makes the next test refuse it. Sizes with
    // the top bit set also turn negative and are refused there.
    int w = size >= 4 ? int16_t(data[0] | data[1] << 8) : -1, h = size >= 4 ? int16_t(data[2] | data[3] << 8) : -1;
    // The product is taken in 64 bits because two 16-bit sides times 2 bytes can pass the range of
    // int. A 40 x 50 image must be exactly 4004 bytes.
    if (w < 1 || h < 1 || uint64_t(w) * uint64_t(h) * 2 + 4 != size) Fail("a PANEL image's size does not match its bytes");
    else if (sP.panelUsed + size > TAC_PANEL_POOL) Fail("the PANEL images do not fit");
    else {
        memcpy(gTacPanelImages + sP.panelUsed, data, size);
        PixImageTo555(gTacPanelImages + sP.panelUsed, size);
        // Offset and size are recorded once the image is in the pool, so a refused one keeps size
        // 0, the mark for no image.
        gTacPanelOffset[character] = sP.panelUsed;
        gTacPanelSize[character] = size;
        sP.panelUsed += size;
    }
    gTacFreeFile(data);
}

// ---- Sections ----

static void SecCharacter(const char* l, TacCharacterDef* c) {
    char name[64];
    // The tests are independent, not a chain: a line runs through them all, and one that matches
    // none is ignored without a failure.
    if (!ScrKeywordIs(l, "NAME")) ScrReadQuoted(l, c->name, sizeof c->name);
    if (!ScrKeywordIs(l, "PANEL")) { ScrReadQuoted(l, name, 32); if (!sP.fail) LoadPanel(sP.record, name); }
    if (!ScrKeywordIs(l, "WHO")) c->who = uint8_t(ScrInt(l, 1));
    if (!ScrKeywordIs(l, "ANGLE SEE")) c->angleSee = int16_t(ScrInt(l, 360));
    if (!ScrKeywordIs(l, "DISTANCE SEE")) c->distanceSee = uint8_t(ScrInt(l, 20));
    // The bank base is added while reading, so a BANK line affects the FIRST FRAME lines below it
    // and not the records already read.
    if (!ScrKeywordIs(l, "FIRST FRAME")) c->firstSprite = int16_t(ScrInt(l, 10000) + gTac.bankBase);
    for (int g = 0; g < 2; g++) {
        char kw[16];
        snprintf(kw, sizeof kw, "NUMBER GUN%d", g + 1);
        if (!ScrKeywordIs(l, kw)) c->gun[g] = uint8_t(ScrInt(l, 31));
        snprintf(kw, sizeof kw, "HEIGHT GUN%d", g + 1);
        if (!ScrKeywordIs(l, kw)) c->heightGun[g] = uint8_t(ScrInt(l, 100));
        snprintf(kw, sizeof kw, "KNEEL GUN%d", g + 1);
        if (!ScrKeywordIs(l, kw)) c->kneelGun[g] = uint8_t(ScrInt(l, 100));
    }
    if (!ScrKeywordIs(l, "ENERGY")) c->energy = int16_t(ScrInt(l, 255));
    // The record is packed: each step time is stored by value, never through a pointer.
    if (!ScrKeywordIs(l, "SPEED")) c->speed = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "ROTATE")) c->rotate = ScrReadNumber(l, 10);
    // The two blanks keep the "KNEEL GUN1" and "KNEEL GUN2" lines, read above, from being taken as
    // this step time.
    if (!ScrKeywordIs(l, "KNEEL  ")) c->kneel = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "DEATH")) c->death = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "MINE")) c->mine = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "RUN")) c->run = ScrReadNumber(l, 8);
    if (!ScrKeywordIs(l, "FRAMES")) ScrReadFrames(l, c);
}

static void SecGun(const char* l, TacGunDef* g, bool explosion) {
    if (explosion) { g->direct = 0; g->colision1 = 0; g->colision2 = 0; }
    if (!explosion && !ScrKeywordIs(l, "NAME")) ScrReadQuoted(l, g->name, sizeof g->name);
    // A gun also has a "SPEED FIRE" line, so its plain SPEED must be followed by two blanks.
    // Explosions lack that line and need one form only.
    if (!ScrKeywordIs(l, explosion ? "SPEED" : "SPEED  ")) g->speed = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "FIRST FRAME")) g->firstSprite = int16_t(ScrInt(l, 10000) + gTac.bankBase);
    if (!ScrKeywordIs(l, "FRAMES")) g->frames = int16_t(ScrInt(l, explosion ? 64 : 255));
    if (!ScrKeywordIs(l, "SOUND")) g->sound = int32_t(ScrInt(l, 999));
    if (explosion) return;
    if (!ScrKeywordIs(l, "SPEED FIRE")) g->speedFire = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "BULLETS")) g->bullets = uint8_t(ScrInt(l, 255));
    if (!ScrKeywordIs(l, "REPEAT")) g->reload = ScrReadNumber(l, 10);
    if (!ScrKeywordIs(l, "MAGAZINES")) g->magazines = uint8_t(ScrInt(l, 255));
    if (!ScrKeywordIs(l, "PRECISE  ")) g->precise = uint8_t(ScrInt(l, 255));
    if (!ScrKeywordIs(l, "PRECISE KNEEL")) g->preciseKneel = uint8_t(ScrInt(l, 255));
    if (!ScrKeywordIs(l, "DIRECT")) g->direct = uint8_t(ScrInt(l, 1));
    if (!ScrKeywordIs(l, "POWER")) g->power = uint8_t(ScrInt(l, 255));
    // Explosions share the gun table from 32 up, so the stored value indexes gTacGuns directly:
    // explosion 5 is stored as 37.
    if (!ScrKeywordIs(l, "COLISION1")) g->colision1 = uint8_t(32 + ScrReadNumber(l, 31));
    if (!ScrKeywordIs(l, "COLISION2")) g->colision2 = uint8_t(32 + ScrReadNumber(l, 31));
    if (!ScrKeywordIs(l, "RANGE_MAX")) g->rangeMax = int32_t(ScrInt(l, 32000));
    if (!ScrKeywordIs(l, "RANGE_MIN")) g->rangeMin = int32_t(ScrInt(l, 32000));
    if (!ScrKeywordIs(l, "RANGE_KILL")) g->rangeKill = int32_t(ScrInt(l, 10));
}

static void SecDoor(const char* l, TacDoor* d) {
    if (!ScrKeywordIs(l, "DIRECT LeftRight")) d->direction = 0;
    if (!ScrKeywordIs(l, "DIRECT RightLeft")) d->direction = 1;
    if (!ScrKeywordIs(l, "DIRECT Normal")) d->direction = 2;
    if (!ScrKeywordIs(l, "SPEED")) {
        d->speed = ScrReadNumber(l, 10);
        // Catches 0 and also the -1 of a value left out with ';'.
        if (!sP.fail && d->speed <= 0) Fail("a door's SPEED at 0 or below");
    }
    if (!ScrKeywordIs(l, "LEFT") || !ScrKeywordIs(l, "RIGHT")) ScrReadDoorTiles(l, d);
    if (!ScrKeywordIs(l, "X,Y")) { int x, y; ScrReadCell(l, &x, &y); d->x = int16_t(x); d->y = int16_t(y); }
}

static void SecTeleport(const char* l, TacTeleport* t) {
    if (!ScrKeywordIs(l, "RANDOM")) t->mode = 1;
    if (!ScrKeywordIs(l, "SEQUENCE")) t->mode = 2;
    if (!ScrKeywordIs(l, "NO_ENEMY")) t->noEnemy = 1;
    if (!ScrKeywordIs(l, "START")) { int x, y; ScrReadCell(l, &x, &y); t->startX = int16_t(x); t->startY = int16_t(y); }
    if (!ScrKeywordIs(l, "WHERE")) {
        int x, y;
        ScrReadCell(l, &x, &y, true);
        // The first slot with x 0 is taken, so a target needs an x above 0 to hold its slot. Once
        // the eight are full, further WHERE lines are dropped without a failure.
        for (int k = 0; k < TAC_TELE_SLOTS && !sP.fail; k++)
            if (t->whereX[k] == 0) { t->whereX[k] = int16_t(x); t->whereY[k] = int16_t(y); break; }
    }
    if (!ScrKeywordIs(l, "ASSOCIATION")) {
        int v = ScrInt(l, 63);
        for (int k = 0; k < TAC_TELE_SLOTS && !sP.fail; k++)
            if (t->association[k] == 0) { t->association[k] = uint8_t(v); break; }
    }
    if (!ScrKeywordIs(l, "DEATH")) t->death = uint8_t(32 + ScrReadNumber(l, 31));
}

static void SecDetonation(const char* l) {
    if (!ScrKeywordIs(l, "FIRST FRAME")) gTac.detFirst = int32_t(ScrInt(l, 10000) + gTac.bankBase);
    if (!ScrKeywordIs(l, "FRAMES")) gTac.detFrames = int32_t(ScrInt(l, 64));
    if (!ScrKeywordIs(l, "TIMER")) gTac.detTimer = ScrReadNumber(l, 60);
    if (!ScrKeywordIs(l, "SOUND")) gTac.detSound = int32_t(ScrInt(l, 999));
}

static void SecDisposition(const char* l) {
    int code = 0, p[4];
    if (ScrReadOrders(l, &code, p)) {
        // Orders belong to the soldier placed last; before the first one they are skipped.
        if (sP.fail || sP.lastSoldier == 0) return;
        // The preset alone is 0 to 4, but digits after the word join onto it: "DEFENSE:GUARD1 2"
        // gives 12 and is refused.
        if (code == TC_DEFENSE && p[0] > 4) { Fail("a defence mode above 4"); return; }
        if ((code == TC_MOVE || code == TC_TELE) && (p[0] > 127 || p[1] > 127)) { Fail("an order's cell outside 0..127"); return; }
        TacSoldierCommand(sP.lastSoldier, code, 1, p[0], p[1], p[2], p[3]);
        return;
    }
    // ScrReadOrders gives 0 both for a line without orders and for a bad one; this keeps a bad
    // order from being read again as a soldier.
    if (sP.fail) return;
    int x = 0, y = 0;
    int c = ScrReadSoldierLine(l, &x, &y);
    if (sP.fail) return;
    int f = ScrReadTagNumber(l, "DIRECT:");
    // A facing outside 1..24, or a tag without digits, becomes 1. It is stored before the
    // character is looked at, so a line that names no soldier can still set the facing for those
    // below.
    if (f >= 0) sP.facing = (f >= 1 && f <= 24) ? f : 1;
    if (strstr(l, "DEFENSE:NONE")) sP.defence = 0;
    else if (strstr(l, "DEFENSE:GUARD1")) sP.defence = 1;
    else if (strstr(l, "DEFENSE:GUARD2")) sP.defence = 2;
    else if (strstr(l, "DEFENSE:ATTACK")) sP.defence = 3;
    if (c < 1 || c > 15) return;
    const TacCharacterDef& ch = gTacCharacters[c];
    if (ch.number == 0) { Fail("a soldier of an undefined character"); return; }
    if (const char* why = TacCharacterProblem(c)) { Fail(why); return; }
    if (TacCellPass(x, y) == 0) { Fail("a soldier placed on a blocked cell"); return; }
    int slot = 0;
    if (ch.who == 0) {
        // Player lines and transfer entries pair up by position, so the count rises even when the
        // entry is empty and nobody is placed. Lines past the 64th place nobody.
        int k = gTac.playerLines++;
        if (k >= TAC_PLAYER_LINES) return;
        const TransferSlot& e = gTransferSlots[k];
        if (e.strength > 0) {
            // An entry marked special 1 enters as character 7 whatever the line says. That record
            // has to be checked on its own, as the tests above looked at c.
            int use = e.special == 1 ? 7 : c;
            if (gTacCharacters[use].number == 0) { Fail("character 7 is needed for a CLAW soldier"); return; }
            if (const char* why = TacCharacterProblem(use)) { Fail(why); return; }
            slot = TacSpawnSoldier(use, x, y, sP.facing, sP.defence, e.strength > 100 ? 100 : e.strength);
        }
    } else {
        slot = TacSpawnSoldier(c, x, y, sP.facing, sP.defence, 100);
        if (slot) gTac.defenders++;
    }
    if (slot) sP.lastSoldier = slot;
    if (c == 1) {
        // A line for character 1 puts the view's corner 7 columns left and 10 rows up, stopped at
        // 0: a cell at (20,5) gives (13,0). With several such lines the last one counts.
        gTacViewX = x - 7 < 0 ? 0 : x - 7;
        gTacViewY = y - 10 < 0 ? 0 : y - 10;
    }
}

// Opens a numbered section; 0 when the record is new.
static int OpenRecord(const char* l, int sec, int max, int count, const char* what) {
    int n = int(ScrReadNumber(l, max));
    if (sP.fail) return 1;
    // The negative case is the -1 of a number left out with ';'. Section and record change after
    // this test, so a refused header leaves them as they were.
    if (n < 0 || n >= count) { char b[64]; snprintf(b, sizeof b, "%s number outside its table", what); Fail(b); return 1; }
    sP.section = sec;
    sP.record = n;
    return 0;
}

// Headers are tried before the open section, so a header is recognised wherever it stands and ends
// the section above it. Section keywords must therefore not begin like a header.
static void TopLine(const char* l) {
    // The number is checked against 1000 but not kept.
    if (!ScrKeywordIs(l, "TIME ")) { ScrReadNumber(l, 1000); return; }
    if (!ScrKeywordIs(l, "SEE ENEMY")) { gTac.seeEnemy = 1; return; }
    if (!ScrKeywordIs(l, "MAP")) { char n[64]; ScrReadQuoted(l, n, sizeof n); if (!sP.fail) LoadMap(n); return; }
    if (!ScrKeywordIs(l, "BANK")) {
        int n = ScrInt(l, 49);
        if (!sP.fail) gTac.bankBase = gBankFirstSprite[n < 0 ? 0 : n];
        return;
    }
    if (!ScrKeywordIs(l, "GROUND")) { char n[64]; ScrReadQuoted(l, n, sizeof n); if (!sP.fail) LoadGround(n); return; }
    if (!ScrKeywordIs(l, "CHARACTER")) {
        if (OpenRecord(l, SEC_CHARACTER, 15, TAC_CHARACTERS, "a CHARACTER")) return;
        TacCharacterDef& c = gTacCharacters[sP.record];
        // A number above 0 marks a record as defined, here and in the other tables, which is why
        // record 0 is refused and why a second header for the same record is caught.
        if (c.number) { Fail("a CHARACTER defined twice"); return; }
        memset(&c, 0, sizeof c);
        c.number = uint8_t(sP.record ? sP.record : 0);
        if (sP.record == 0) { Fail("CHARACTER 0 is no record"); return; }
        gTacCharacterLine[sP.record] = sP.line;
        return;
    }
    if (!ScrKeywordIs(l, "GUN ")) {
        if (OpenRecord(l, SEC_GUN, 31, 32, "a GUN")) return;
        TacGunDef& g = gTacGuns[sP.record];
        if (sP.record == 0) { Fail("GUN 0 is no record"); return; }
        if (g.number) { Fail("a GUN defined twice"); return; }
        memset(&g, 0, sizeof g);
        g.number = uint8_t(sP.record);
        gTacGunLine[sP.record] = sP.line;
        return;
    }
    if (!ScrKeywordIs(l, "EXPLOSION")) {
        if (OpenRecord(l, SEC_EXPLOSION, 31, 32, "an EXPLOSION")) return;
        // EXPLOSION 0 is a real record, since it lands at index 32 with a number above 0; that is
        // why there is no zero test here.
        sP.record += 32;
        TacGunDef& g = gTacGuns[sP.record];
        if (g.number) { Fail("an EXPLOSION defined twice"); return; }
        memset(&g, 0, sizeof g);
        g.number = uint8_t(sP.record);
        gTacGunLine[sP.record] = sP.line;
        return;
    }
    // The doors go into the layers now, before soldiers are placed; a DOOR section further down
    // would stay unplaced until another DISPOSITION line. The result can be dropped because a
    // refusal is already recorded through Fail.
    if (!ScrKeywordIs(l, "DISPOSITION")) { sP.section = SEC_DISPOSITION; TacDoorsPlaceAll(); return; }
    if (!ScrKeywordIs(l, "DOOR")) {
        if (OpenRecord(l, SEC_DOOR, 15, TAC_DOORS, "a DOOR")) return;
        TacDoor& d = gTacDoors[sP.record];
        if (sP.record == 0) { Fail("DOOR 0 is no record"); return; }
        if (d.number) { Fail("a DOOR defined twice"); return; }
        memset(&d, 0, sizeof d);
        d.number = uint8_t(sP.record);
        return;
    }
    if (!ScrKeywordIs(l, "TELEPORT ")) {
        if (OpenRecord(l, SEC_TELEPORT, 32, 64, "a TELEPORT")) return;
        TacTeleport& t = gTacTeleports[sP.record];
        if (sP.record == 0) { Fail("TELEPORT 0 is no record"); return; }
        if (t.number) { Fail("a TELEPORT defined twice"); return; }
        memset(&t, 0, sizeof t);
        t.number = uint8_t(sP.record);
        return;
    }
    if (!ScrKeywordIs(l, "DETONATION")) { sP.section = SEC_DETONATION; gTac.detOpened = 1; return; }
    if (!ScrKeywordIs(l, "QUIT ")) { int x, y; ScrReadCell(l, &x, &y); gTac.quitX = x; gTac.quitY = y; return; }
    if (!ScrKeywordIs(l, "TARGET ")) { int x, y; ScrReadCell(l, &x, &y); gTac.targetX = x; gTac.targetY = y; return; }
    // Lines above the first section header fall through to the default and are ignored.
    switch (sP.section) {
    case SEC_CHARACTER:   SecCharacter(l, &gTacCharacters[sP.record]); break;
    case SEC_GUN:         SecGun(l, &gTacGuns[sP.record], false); break;
    case SEC_EXPLOSION:   SecGun(l, &gTacGuns[sP.record], true); break;
    case SEC_DISPOSITION: SecDisposition(l); break;
    case SEC_DOOR:        SecDoor(l, &gTacDoors[sP.record]); break;
    case SEC_TELEPORT:    SecTeleport(l, &gTacTeleports[sP.record]); break;
    case SEC_DETONATION:  SecDetonation(l); break;
    default: break;
    }
}

// ---- Checks on whole records ----

const char* TacCharacterProblem(int32_t n) {
    // Runs when a soldier is placed, not when the record is read, so a character nobody uses may
    // stay incomplete. The reason is returned rather than recorded, which lets code outside a
    // parse ask too.
    if (n < 1 || n >= TAC_CHARACTERS || gTacCharacters[n].number == 0) return "a soldier of an undefined character";
    const TacCharacterDef& c = gTacCharacters[n];
    if (c.speed <= 0) return "a character's SPEED at 0 or below";
    if (c.rotate <= 0) return "a character's ROTATE at 0 or below";
    if (c.kneel <= 0) return "a character's KNEEL at 0 or below";
    if (c.death <= 0) return "a character's DEATH at 0 or below";
    if (c.mine <= 0) return "a character's MINE at 0 or below";
    if (c.run <= 0) return "a character's RUN at 0 or below";
    if (c.energy < 1) return "a character's ENERGY below 1";
    static const int kMax[6] = {16, 16, 64, 16, 32, 32};
    for (int k = 0; k < 6; k++)
        if (c.seq[k].frames < 1 || c.seq[k].frames > kMax[k]) return "a character's FRAMES count out of range";
    return nullptr;
}

static int CheckRecords() {
    for (int n = 1; n < TAC_GUNS; n++) {
        const TacGunDef& g = gTacGuns[n];
        if (!g.number) continue;
        // Points the message at the record's own header instead of the last line read. The checks
        // below that concern no single record set 0, the file itself.
        sP.line = gTacGunLine[n];
        if (g.speed <= 0) { Fail(n < 32 ? "a gun's SPEED at 0 or below" : "an explosion's SPEED at 0 or below"); return 1; }
        if (g.frames < 1) { Fail("FRAMES below 1"); return 1; }
        if (n < 32 && g.bullets < 1) { Fail("a gun's BULLETS below 1"); return 1; }
    }
    if (gTac.detOpened && gTac.detFrames < 1) { sP.line = 0; Fail("DETONATION FRAMES below 1"); return 1; }
    // Map and tile set may come in either order, so they can be compared only once the text is
    // read. The mask drops the 0x4000 bit added by TacMapApply and leaves the tile number. Without
    // a GROUND set the test is skipped.
    if (gTacGroundTiles > 0)
        for (int x = 0; x < TAC_MAP_DIM; x++)
            for (int y = 0; y < TAC_MAP_DIM; y++)
                if ((TacCellTile(x, y) & 0x1FFF) >= gTacGroundTiles) { sP.line = 0; Fail("the interior map names a tile the GROUND set lacks"); return 1; }
    return 0;
}

// ---- The parse ----

void TacScenarioClear() {
    // Character 0 frees a slot; most other fields keep their old contents, so a free slot's data
    // must not be relied on.
    for (int s = 0; s < TAC_SOLDIERS; s++) {
        gTacSoldiers[s].character = 0; gTacSoldiers[s].x = 0; gTacSoldiers[s].y = 0; gTacSoldiers[s].step = 0;
    }
    memset(gTacBulletInUse, 0, sizeof gTacBulletInUse);
    memset(gTacCharacters, 0, sizeof gTacCharacters);
    memset(gTacGuns, 0, sizeof gTacGuns);
    memset(gTacDoors, 0, sizeof gTacDoors);
    memset(gTacTeleports, 0, sizeof gTacTeleports);
    memset(gTacCharacterLine, 0, sizeof gTacCharacterLine);
    memset(gTacGunLine, 0, sizeof gTacGunLine);
    memset(gTacPanelSize, 0, sizeof gTacPanelSize);
    memset(gTacPanelOffset, 0, sizeof gTacPanelOffset);
    // The charge's deadline and cell are carried over the wipe, so reading a scenario does not
    // cancel a charge already set.
    double deadline = gTac.chargeDeadline;
    int cx = gTac.chargeX, cy = gTac.chargeY;
    memset(&gTac, 0, sizeof gTac);
    gTac.chargeDeadline = deadline; gTac.chargeX = cx; gTac.chargeY = cy;
    gTacGroundTiles = 0;
}

// The text needs no terminating null: size bounds the reads. Returns 0 when everything was read
// and 1 when refused, in which case the tables may be partly filled.
int TacScenarioParseText(const char* name, const uint8_t* text, size_t size) {
    TacScenarioClear();
    memset(&sP, 0, sizeof sP);
    sP.file = name;
    // Facings run from 1 to 24, so the zero left by the wipe would be no valid start.
    sP.facing = 1;
    memset(&gTacError, 0, sizeof gTacError);
    snprintf(gTacError.file, sizeof gTacError.file, "%s", name);
    bool comment = false, stop = false;
    size_t pos = 0;
    while (pos < size && !stop && !sP.fail) {
        size_t end = pos;
        while (end < size && text[end] != 13) end++;
        sP.line++;
        size_t len = end - pos;
        char line[TAC_LINE_MAX + 2];
        if (len > TAC_LINE_MAX) { Fail("a line longer than 127 characters"); break; }
        memcpy(line, text + pos, len);
        line[len] = 0;
        // A null inside the line would end it early for the string functions, so nulls and stray
        // line feeds become blanks.
        for (size_t i = 0; i < len; i++)
            if (line[i] == 0 || line[i] == '\n') line[i] = ' ';
        // This can step past size on the last line; the loop's test then ends the parse.
        pos = end + 2;   // the line feed after the carriage return is skipped unread
        if (comment) {
            if (line[0] == '*' && line[1] == '/') comment = false;
            continue;
        }
        // Both comment marks count only in the first two columns, and the rest of the line that
        // holds them is dropped as well.
        if (line[0] == '/' && line[1] == '*') { comment = true; continue; }
        // Text below STOP is never looked at, but the record checks after the loop still run.
        if (!ScrKeywordIs(line, "STOP")) { stop = true; break; }
        TopLine(line);
    }
    if (!sP.fail) CheckRecords();
    if (sP.fail) {
        gTacError.line = sP.line;
        snprintf(gTacError.reason, sizeof gTacError.reason, "%s", sP.failText);
        return 1;
    }
    return 0;
}

int TacScenarioParse(const char* name) {
    uint32_t size = 0;
    uint8_t* text = static_cast<uint8_t*>(gTacLoadFile(name, &size));
    if (!text) {
        memset(&gTacError, 0, sizeof gTacError);
        snprintf(gTacError.file, sizeof gTacError.file, "%s", name);
        snprintf(gTacError.reason, sizeof gTacError.reason, "the scenario cannot be loaded");
        return 1;
    }
    int r = TacScenarioParseText(name, text, size);
    // The text can go at once, as the tables and gTacError hold copies.
    gTacFreeFile(text);
    return r;
}

int TacTablesSane() {
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!t.character) continue;
        // Drops the exit mark of 128, so a soldier who left through the exit is still checked by
        // his character number.
        int c = t.character & 0x7F;
        if (c < 1 || c >= TAC_CHARACTERS || t.x >= TAC_MAP_DIM || t.y >= TAC_MAP_DIM) return 0;
        if (t.ring >= TAC_RING || t.facing < 1 || t.facing > 24) return 0;
    }
    // Undefined records are skipped. The collision and death values index gTacGuns, so they must
    // stay below its 64 entries.
    for (int n = 1; n < TAC_GUNS; n++)
        if (gTacGuns[n].number && (gTacGuns[n].colision1 >= TAC_GUNS || gTacGuns[n].colision2 >= TAC_GUNS)) return 0;
    for (int n = 1; n < TAC_TELEPORTS; n++)
        if (gTacTeleports[n].number && gTacTeleports[n].death >= TAC_GUNS) return 0;
    for (int n = 1; n < TAC_DOORS; n++)
        if (gTacDoors[n].number && (gTacDoors[n].left.run > TAC_DOOR_TILES || gTacDoors[n].right.run > TAC_DOOR_TILES)) return 0;
    if (gTac.quitX > 127 || gTac.quitY > 127 || gTac.targetX > 127 || gTac.targetY > 127) return 0;
    return 1;
}
