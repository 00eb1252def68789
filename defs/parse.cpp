// Definition file parser: the two UTF-16 files read as one text, a count pass that sizes the
// section tables and a fill pass that stores every statement and section.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "defs/defs_local.h"
#include "engine/base.h"
#include "objects/projectiles.h"
#include "engine/res.h"

// Loads the definition files into tables of fixed-size records and hands them to the linker.
// DefsLoad reads the files, DefsLoadImages joins them into one text, and two passes run over it
// with the same scanner: one counts sections so the tables can be allocated, the other fills them.
// The scanner state in gScan is reset between the passes, and the section being read is built up
// in gTemplate until its END copies it into gCfg. The DefsFind lookups at the end search those
// tables, during the fill pass as well as during linking.
CfgTable      gCfg[CFG_KINDS];
// Filled by the parser but applied in the linker, so a modifier statement also affects sections
// that stand before it. A repeated statement replaces the earlier value.
DefsModifiers gDefsModifiers;
// Keeps the first failure of a load, since later ones are often its consequences.
char gDefsError[320];
// Holds the latest warning, in contrast to gDefsError, which holds the first failure.
char gDefsLastWarning[320];
// More than a statistic: CfgParseKeyword compares it before and after a statement to see whether a
// warning was already given.
int  gDefsWarningCount;
// Non-zero silences the printing to stderr; messages are still stored and counted.
int  gDefsQuiet;
// Stays set until DefsResetSections, so a later step that succeeds can't hide an earlier failure.
int  gDefsFailed;
// A short cause without place or section name, written by the value checks and built into a full
// message by their caller.
char gDefsReason[160];

// Entry 0 is the main file, entry 1 the language file; gScan.file and the file number in a record
// head index it.
const char* const kCfgFileNames[2] = {"init\\INIT.CFG", "init\\INITLANG.CFG"};
const char* const kCfgKindNames[CFG_KINDS] = {
    "", "", "DEF_BANK", "BANK", "SPRITE", "ANIM", "UNIT", "BUILDING", "WEAPON", "ICON", "DEFINE",
    "PROGRESS", "PLANET", "SYSTEM", "UPGRADE", "PROJECT", "TEXT", "STONE", "TREE"};

// Records of the kinds whose sections become run-time records are bounded by those tables.
static const int32_t kCfgCapacity[CFG_KINDS] = {
    0, 0, 1 << 20, 0, 1 << 20, MAX_ANIM_FRAMES + 1, MAX_UNIT_TYPES, MAX_BUILDING_TYPES,
    MAX_WEAPON_DEFS, 1 << 20, 1 << 20, MAX_RESEARCH_NODES, NETGAME_PLANET, MAX_STAR_SYSTEMS,
    MAX_UPGRADE_DEFS, MAX_PROJECT_DEFS, 1 << 20, MAX_STONES, MAX_TREES};

// In the order of the kind numbers, like the two tables above. Size 0 marks a kind without a table
// of its own: the sprites of a BANK block, for example, are stored under SPRITE.
static const size_t kCfgRecordSize[CFG_KINDS] = {
    0, 0, sizeof(CfgValue), 0, sizeof(CfgValue), sizeof(CfgAnim), sizeof(CfgUnit),
    sizeof(CfgBuilding), sizeof(CfgWeapon), sizeof(CfgValue), sizeof(CfgValue),
    sizeof(CfgProgress), sizeof(CfgPlanet), sizeof(CfgSystem), sizeof(CfgUpgrade),
    sizeof(CfgProject), sizeof(CfgText), sizeof(CfgScenery), sizeof(CfgScenery)};

// --- messages ------------------------------------------------------------------------------

void DefsWarn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // A message longer than the buffer is cut, not written past its end.
    vsnprintf(gDefsLastWarning, sizeof gDefsLastWarning, fmt, ap);
    va_end(ap);
    gDefsWarningCount++;
    if (!gDefsQuiet) fprintf(stderr, "velmora: definitions: %s\n", gDefsLastWarning);
}

void DefsFail(const char* fmt, ...) {
    char msg[sizeof gDefsError];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    // Later failures are still printed, but do not overwrite the first one.
    if (!gDefsFailed) memcpy(gDefsError, msg, sizeof msg);
    gDefsFailed = 1;
    if (!gDefsQuiet) fprintf(stderr, "velmora: definitions: %s\n", msg);
}

// Cuts toward zero, so -2.7 gives -2. Values beyond 32 bits stop at the nearest limit and NaN
// gives 0, because a plain cast of such values is undefined in C++.
int32_t DefsTrunc(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// Cuts to cap - 1 characters and always ends the copy with a zero; a null source gives an empty
// name. cap must be at least 1.
void DefsCopyName(char* dst, size_t cap, const char* src) {
    size_t n = src ? strnlen(src, cap - 1) : 0;
    if (n) memcpy(dst, src, n);
    dst[n] = 0;
}

// --- scanner -------------------------------------------------------------------------------

enum { TOK_STRING = 6, TOK_UNTERMINATED = 7, TOK_WORD = 8 };
// Results of the read functions. R_OK is 0, so callers can test a code directly; the other values
// tell DefsFillPass how to move on.
enum { R_OK = 0, R_NUMBER = 4, R_STRING = 5, R_NOT_KEYWORD = 9, R_NO_BANK = 12 };

namespace {
// Position in the joined text plus the one line currently being read. Tokens are taken from the
// line buffer, never straight from the text.
struct Scan {
    const char16_t* text;
    size_t   pos;
    size_t   langStart;        // first character of the language file
    char16_t line[CFG_LINE];
    int      col;
    // newLine says the buffer is used up and ScanNextLine has to fetch another. inComment lasts
    // across lines until a closing mark.
    int      newLine, endText, inComment;
    // CFG_TOP between sections, otherwise the kind of the open section or CFG_BANK. The same word
    // can mean different things depending on it: PLANET opens a section at the top but is a list
    // entry inside a SYSTEM.
    int      state;
    int      file, lineNo;     // of the line in the buffer
    // Line ends passed so far, kept per file so that line numbers start again at 1 in the language
    // file.
    int      breaks[2];
    int32_t  bankSprite;       // current sprite number of an open BANK block
    // Last number read for a kind, used when a DEFINE, DEF_BANK or ICON comes without one.
    int32_t  lastValue[CFG_KINDS];
};

// Big enough for any record. All members begin with a CfgHead, so v.head reaches name, file and
// line whatever the kind is.
union CfgAny {
    CfgValue v; CfgText t; CfgAnim a; CfgWeapon w; CfgUnit u; CfgBuilding b; CfgProgress p;
    CfgPlanet pl; CfgSystem s; CfgUpgrade up; CfgProject pr; CfgScenery sc;
};
}  // namespace

static Scan   gScan;
// One section under construction per kind. It is not cleared after being stored; CfgDefaults
// resets it when the next section of the kind opens.
static CfgAny gTemplate[CFG_KINDS];

static void ScanCountBreak(size_t p) {
    const char16_t* t = gScan.text;
    if (t[p] == u'\n' && p > 0 && t[p - 1] == u'\r') return;   // CR LF is one line end
    // The position decides which file's counter goes up.
    gScan.breaks[p >= gScan.langStart ? 1 : 0]++;
}

// Passes over spaces, not tabs. Reaching the end of the line sets newLine, so a token reader
// finishing a line automatically asks for the next one.
static void ScanSkipBlanks() {
    while (gScan.line[gScan.col] == u' ') gScan.col++;
    if (gScan.line[gScan.col] == 0) gScan.newLine = 1;
}

// Empty lines are skipped wherever they stand, so a text that begins with one is read whole;
// a line never runs on from one file into the other.
static void ScanNextLine() {
    const char16_t* t = gScan.text;
    // Repeats until a line with content is in the buffer: a line of nothing but spaces sets
    // newLine again in ScanSkipBlanks and is passed over.
    while (gScan.newLine && !gScan.endText) {
        while (t[gScan.pos] == u'\r' || t[gScan.pos] == u'\n') ScanCountBreak(gScan.pos++);
        // A byte-order mark in the middle of the joined text can stand at the start of the
        // language file. It is stepped over, and the loop starts again in case line ends follow
        // it.
        if (gScan.pos == gScan.langStart && t[gScan.pos] == 0xFEFF) {
            gScan.pos++;
            continue;
        }
        size_t start = gScan.pos;
        gScan.file = start >= gScan.langStart ? 1 : 0;
        gScan.lineNo = gScan.breaks[gScan.file] + 1;
        int n = 0, cut = 0;
        while (t[gScan.pos] && t[gScan.pos] != u'\r' && t[gScan.pos] != u'\n') {
            // If the first file does not end with a line break, its last line is cut here. The
            // test on start lets a line that begins exactly at the joint be read.
            if (gScan.pos != start && gScan.pos == gScan.langStart) break;
            // Characters beyond the buffer are dropped but still stepped over, so the next line
            // begins in the right place.
            if (n < CFG_LINE - 1) gScan.line[n++] = t[gScan.pos];
            else cut = 1;
            gScan.pos++;
        }
        gScan.line[n] = 0;
        if (cut)
            DefsWarn("%s line %d: line longer than %d characters; the rest is ignored",
                     kCfgFileNames[gScan.file], gScan.lineNo, CFG_LINE - 1);
        // Line ends were skipped above, so an empty result can only mean the closing zero of the
        // text. Zeros inside the files were turned into blanks beforehand.
        if (n == 0) {
            gScan.endText = 1;
            break;
        }
        gScan.col = 0;
        gScan.newLine = 0;
        ScanSkipBlanks();
    }
}

// Looks ahead without moving. Anything that does not begin with a quote counts as a word, numbers
// included.
static int ScanTokenKind() {
    const char16_t* s = gScan.line + gScan.col;
    if (*s != u'"') return TOK_WORD;
    for (s++; *s; s++)
        if (*s == u'"') return TOK_STRING;
    return TOK_UNTERMINATED;
}

// A quoted token ends after its closing quote and may contain spaces; without a closing quote it
// takes the rest of the line. At the end of a line nothing moves, but newLine gets set.
static void ScanSkipToken() {
    char16_t* l = gScan.line;
    if (l[gScan.col] == u'"') {
        int c = gScan.col + 1;
        while (l[c] && l[c] != u'"') c++;
        gScan.col = l[c] ? c + 1 : c;
    } else {
        while (l[gScan.col] && l[gScan.col] != u' ') gScan.col++;
        if (l[gScan.col] == u' ') gScan.col++;
    }
    ScanSkipBlanks();
}

static void ScanEndLine() {
    while (gScan.line[gScan.col]) gScan.col++;
    gScan.newLine = 1;
}

// Matches a whole word, with upper and lower case distinct: UNIT does not match UNIT_SPEED_ADD.
// This is why the order of the entries in the keyword tables does not matter.
static int ScanWordIs(const char* kw) {
    const char16_t* s = gScan.line + gScan.col;
    size_t i = 0;
    for (; kw[i]; i++)
        if (s[i] != char16_t(uint8_t(kw[i]))) return 0;
    return s[i] == 0 || s[i] == u' ';
}

// Compares the beginning alone, unlike ScanWordIs, so a comment mark may be joined to the text
// after it.
static int ScanStartsWith(const char* p) {
    const char16_t* s = gScan.line + gScan.col;
    for (size_t i = 0; p[i]; i++)
        if (s[i] != char16_t(uint8_t(p[i]))) return 0;
    return 1;
}

static void ScanWhere(char* out, size_t cap) {
    snprintf(out, cap, "%s line %d", kCfgFileNames[gScan.file], gScan.lineNo);
}

// A quoted name converted to 8 bits (characters outside Latin-1 become blanks).
static int ScanReadName(char* dst) {
    // dst must hold CFG_NAME characters. It is left untouched when no complete string stands here,
    // so a record keeps its default in that case.
    int kind = ScanTokenKind();
    if (kind == TOK_UNTERMINATED) {
        char w[64];
        ScanWhere(w, sizeof w);
        DefsWarn("%s: unterminated string; the rest of the line is ignored", w);
        ScanEndLine();
        return R_STRING;
    }
    // The token is not consumed; DefsFillPass skips it after seeing the code.
    if (kind != TOK_STRING) return R_STRING;
    const char16_t* s = gScan.line + gScan.col + 1;
    int n = 0, cut = 0;
    // Needs no test for the end of the line, since TOK_STRING promises a closing quote.
    for (; *s != u'"'; s++) {
        if (n < CFG_NAME - 1) dst[n++] = *s < 0x100 ? char(uint8_t(*s)) : ' ';
        else cut = 1;
    }
    dst[n] = 0;
    if (cut) {
        char w[64];
        ScanWhere(w, sizeof w);
        DefsWarn("%s: name longer than %d characters cut to \"%s\"", w, CFG_NAME - 1, dst);
    }
    ScanSkipToken();
    return R_OK;
}

// Tabs and other control blanks are accepted in front of a number, although ScanSkipBlanks stops
// at them.
static int IsWide(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// Reads a decimal number and then skips the rest of its token, so 1.5 gives 1. On failure neither
// the output nor the position changes.
static int ScanReadInt(int32_t* out) {
    const char16_t* s = gScan.line + gScan.col;
    while (IsWide(*s)) s++;
    int neg = 0;
    if (*s == u'+' || *s == u'-') neg = *s++ == u'-';
    if (*s < u'0' || *s > u'9') return R_NUMBER;
    int64_t v = 0;
    for (; *s >= u'0' && *s <= u'9'; s++)
        if (v < 1LL << 40) v = v * 10 + (*s - u'0');
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *out = int32_t(v);
    ScanSkipToken();
    return R_OK;
}

// Single precision then widened, as every build must store the same value; a value that is
// not finite is refused.
static int ScanReadReal(double* out) {
    const char16_t* s = gScan.line + gScan.col;
    while (IsWide(*s)) s++;
    char buf[64];
    int n = 0;
    while (s[n] && !IsWide(s[n]) && n < 63) {
        // A character outside ASCII becomes a question mark, at which strtof stops reading.
        buf[n] = s[n] < 0x80 ? char(s[n]) : '?';
        n++;
    }
    buf[n] = 0;
    // The decimal point is always '.', whatever locale the process runs in.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    char* end = nullptr;
    // 0.1 is stored as the nearest single-precision value, the same as the default double(0.1f) in
    // CfgDefaults. If the C locale could not be created, plain strtof is used.
    float f = cLocale ? strtof_l(buf, &end, cLocale) : strtof(buf, &end);
    // 1e50 does not fit single precision, becomes infinite and is refused like a word without
    // digits. The token stays unread.
    if (end == buf || !std::isfinite(f)) return R_NUMBER;
    *out = double(f);
    ScanSkipToken();
    return R_OK;
}

// Also the way to step over anything that is not understood: when no comment mark is found, one
// token is skipped. A line comment takes the whole rest of the line.
static void ScanComment() {
    if (gScan.inComment) {
        // The closing mark is recognised at the beginning of a token, not in the middle of one.
        if (ScanStartsWith("*/")) gScan.inComment = 0;
    } else if (ScanStartsWith(";") || ScanStartsWith("//") || ScanStartsWith("#") ||
               ScanStartsWith("rem") || ScanStartsWith("REM")) {
        ScanEndLine();
        return;
    } else if (ScanStartsWith("/*")) {
        gScan.inComment = 1;
    }
    ScanSkipToken();
}

// Both passes start from exactly this state. If anything were left from the count pass, the fill
// pass would number lines wrongly or start inside a section.
static void ScanRestart(const char16_t* text, size_t start, size_t langStart) {
    gScan.text = text;
    gScan.pos = start;
    gScan.langStart = langStart;
    gScan.line[0] = 0;
    gScan.col = 0;
    gScan.newLine = 1;
    gScan.endText = 0;
    gScan.inComment = 0;
    gScan.state = CFG_TOP;
    gScan.file = 0;
    gScan.lineNo = 0;
    gScan.breaks[0] = gScan.breaks[1] = 0;
    gScan.bankSprite = 0;
    memset(gScan.lastValue, 0, sizeof gScan.lastValue);
}

// --- keyword tables ------------------------------------------------------------------------

static const struct { const char* word; int kind; } kOpeners[] = {
    {"ANIM", CFG_ANIM},         {"WEAPON", CFG_WEAPON},   {"UNIT", CFG_UNIT},
    {"BUILDING", CFG_BUILDING}, {"PROGRESS", CFG_PROGRESS}, {"PLANET", CFG_PLANET},
    {"SYSTEM", CFG_SYSTEM},     {"UPGRADE", CFG_UPGRADE}, {"PROJECT", CFG_PROJECT},
    {"STONE", CFG_STONE},       {"TREE", CFG_TREE},
};

// Gives two initialisers, the offset and a flag for the type: 0 for int32_t, 1 for double.
#define MOD_I(f) offsetof(DefsModifiers, f), 0
#define MOD_R(f) offsetof(DefsModifiers, f), 1
// The flag must agree with the type of the field, because CfgParseKeyword writes through a pointer
// of the type it names. UNIT_SPEED_ADD is the one addition that is a real number.
static const struct { const char* word; size_t off; int real; } kModifiers[] = {
    {"WEAPON_POWER_ADD", MOD_I(weaponPowerAdd)},       {"WEAPON_POWER_MUL", MOD_R(weaponPowerMul)},
    {"UNIT_SPEED_ADD", MOD_R(unitSpeedAdd)},           {"UNIT_SPEED_MUL", MOD_R(unitSpeedMul)},
    {"UNIT_ENERGY_ADD", MOD_I(unitEnergyAdd)},         {"UNIT_ENERGY_MUL", MOD_R(unitEnergyMul)},
    {"UNIT_SIGHT_ADD", MOD_I(unitSightAdd)},           {"UNIT_SIGHT_MUL", MOD_R(unitSightMul)},
    {"UNIT_BUILD_TIME_ADD", MOD_I(unitBuildTimeAdd)},  {"UNIT_BUILD_TIME_MUL", MOD_R(unitBuildTimeMul)},
    {"UNIT_RESOURCE_ADD", MOD_I(unitResourceAdd)},     {"UNIT_RESOURCE_MUL", MOD_R(unitResourceMul)},
    {"BUILDING_ENERGY_ADD", MOD_I(buildingEnergyAdd)}, {"BUILDING_ENERGY_MUL", MOD_R(buildingEnergyMul)},
    {"BUILDING_POWER_ADD", MOD_I(buildingPowerAdd)},   {"BUILDING_POWER_MUL", MOD_R(buildingPowerMul)},
    {"BUILDING_SIGHT_ADD", MOD_I(buildingSightAdd)},   {"BUILDING_SIGHT_MUL", MOD_R(buildingSightMul)},
    {"BUILDING_BUILD_TIME_ADD", MOD_I(buildingBuildTimeAdd)},
    {"BUILDING_BUILD_TIME_MUL", MOD_R(buildingBuildTimeMul)},
    {"BUILDING_HUMAN_ADD", MOD_I(buildingHumanAdd)},   {"BUILDING_HUMAN_MUL", MOD_R(buildingHumanMul)},
    {"BUILDING_BUILDER_ADD", MOD_I(buildingBuilderAdd)},
    {"BUILDING_BUILDER_MUL", MOD_R(buildingBuilderMul)},
};

// Operand forms of the section keywords.
enum {
    // The forms with K begin with a list index. OP_RESOURCE and OP_APPEND add at the end of a list
    // and keep a counter instead.
    OP_NAME, OP_INT, OP_REAL, OP_FLAG, OP_K_NAME, OP_K_INT, OP_K_REAL, OP_K_NAME_REAL,
    OP_RESOURCE, OP_AREA, OP_APPEND, OP_BANKS, OP_FOUR
};

// Describes where a keyword puts its operands, so one routine can fill all record types.
struct CfgProp {
    const char* word;
    uint8_t     op;
    uint8_t     cap;       // list capacity
    uint8_t     base;      // first list entry that k addresses
    // off is the main field or list, off2 a second list filled in parallel, off3 the counter of an
    // appended list; those not needed are 0.
    uint16_t    off, off2, off3;
};

// Offsets are kept in 16 bits, so a field described here must begin within the first 65536 bytes
// of its record.
#define F(T, f) uint16_t(offsetof(T, f))
#define NAME(w, T, f) {w, OP_NAME, 0, 0, F(T, f), 0, 0}
#define INT(w, T, f) {w, OP_INT, 0, 0, F(T, f), 0, 0}
#define REAL(w, T, f) {w, OP_REAL, 0, 0, F(T, f), 0, 0}

// Like all these tables it ends with an entry whose word is null, which stops the search in
// CfgParseKeyword.
static const CfgProp kAnimProps[] = {
    NAME("SPRITE", CfgAnim, sprite), INT("LENGTH", CfgAnim, length), REAL("TIME", CfgAnim, time),
    INT("STEP", CfgAnim, step),      INT("REPEAT", CfgAnim, repeat),
    {"CYCLIC", OP_FLAG, 0, 0, F(CfgAnim, cyclic), 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0}};

// PROBABILYTY is matched exactly as spelled here; correcting it would make the keyword unknown to
// existing data.
static const CfgProp kWeaponProps[] = {
    NAME("TYPE", CfgWeapon, type),          INT("AMMO", CfgWeapon, ammo),
    INT("POCKET", CfgWeapon, pocket),       REAL("SHORT_TIME", CfgWeapon, shortTime),
    REAL("LONG_TIME", CfgWeapon, longTime), INT("RANGE_MIN", CfgWeapon, rangeMin),
    INT("RANGE_MAX", CfgWeapon, rangeMax),  NAME("FIRE_EXPLO", CfgWeapon, fireExplo),
    NAME("TARGET_EXPLO", CfgWeapon, targetExplo), INT("POWER", CfgWeapon, power),
    REAL("SPEED", CfgWeapon, speed),        INT("LENGTH", CfgWeapon, length),
    INT("MISSING", CfgWeapon, missing),
    {"BULLET_ANIM", OP_K_NAME, 4, 0, F(CfgWeapon, bulletAnim), 0, 0},
    {"PROBABILYTY", OP_K_INT, 4, 0, F(CfgWeapon, probability), 0, 0},
    REAL("FIRE_RANGE", CfgWeapon, fireRange), REAL("EXPLO_TIME", CfgWeapon, exploTime),
    REAL("SMOKE_TIME", CfgWeapon, smokeTime), NAME("SMOKE_SPRITE", CfgWeapon, smokeSprite),
    NAME("HOMING", CfgWeapon, homing),      NAME("TARGET", CfgWeapon, target),
    NAME("SOUND_FIRE", CfgWeapon, soundFire), NAME("SOUND_TARGET", CfgWeapon, soundTarget),
    {nullptr, 0, 0, 0, 0, 0, 0}};

// P_1 to P_5 fill p[0] to p[4]. RESOURCE puts amounts and names in two parallel lists that share
// one counter.
static const CfgProp kUnitProps[] = {
    NAME("TYPE", CfgUnit, type),            NAME("INVENTION", CfgUnit, invention),
    NAME("SPRITE", CfgUnit, sprite),        NAME("SPRITE_SHADOW", CfgUnit, spriteShadow),
    NAME("SPRITE_TYPE", CfgUnit, spriteType), NAME("FRAME", CfgUnit, frame),
    NAME("FRAME_2", CfgUnit, frame2),       NAME("EQUIVALENT", CfgUnit, equivalent),
    NAME("ANIM_EXPLO", CfgUnit, animExplo), NAME("INFO_TXT", CfgUnit, infoTxt),
    NAME("INFO_FLC", CfgUnit, infoFlc),     REAL("STEP_SPEED", CfgUnit, stepSpeed),
    REAL("TURN_SPEED", CfgUnit, turnSpeed), INT("ARMOR", CfgUnit, armor),
    INT("ENERGY", CfgUnit, energy),         INT("P_1", CfgUnit, p[0]),
    INT("P_2", CfgUnit, p[1]),              INT("P_3", CfgUnit, p[2]),
    INT("P_4", CfgUnit, p[3]),              INT("P_5", CfgUnit, p[4]),
    REAL("BUILD_TIME", CfgUnit, buildTime),
    {"RESOURCE", OP_RESOURCE, 7, 0, F(CfgUnit, resAmount), F(CfgUnit, resName), F(CfgUnit, resCount)},
    {"WEAPON", OP_K_NAME, 4, 0, F(CfgUnit, weapon), 0, 0},
    NAME("INDEPENDENT", CfgUnit, independent), INT("SIGHT", CfgUnit, sight),
    INT("HUMAN", CfgUnit, human),           NAME("ICON", CfgUnit, icon),
    NAME("SOUND_EXPLO", CfgUnit, soundExplo), NAME("SOUND_MOVE", CfgUnit, soundMove),
    INT("TRACE", CfgUnit, trace),           NAME("AIUNIT", CfgUnit, aiUnit),
    INT("AILEVEL", CfgUnit, aiLevel),       NAME("SOLDIER_TYPE", CfgUnit, soldierType),
    {nullptr, 0, 0, 0, 0, 0, 0}};

// Several keywords share storage: TRANSPORT writes where PRODUCTION does, and FUEL where EXTRACT
// does, so with equal indices the later statement wins. EXTRACT 2 goes to entry 12 because its
// base is 10, which keeps it apart from CAPACITY 2.
static const CfgProp kBuildingProps[] = {
    NAME("INVENTION", CfgBuilding, invention),
    {"ANIM", OP_K_NAME, 12, 0, F(CfgBuilding, anim), 0, 0},
    {"COMPONENT", OP_K_NAME, 8, 0, F(CfgBuilding, component), 0, 0},
    INT("COMPONENT_QUANT", CfgBuilding, componentQuant),
    {"ANIM_P", OP_K_INT, 8, 0, F(CfgBuilding, animP), 0, 0},
    INT("SPRITE_QUANTITY", CfgBuilding, spriteQuantity),
    {"AREA", OP_AREA, 10, 0, F(CfgBuilding, area), 0, 0},
    NAME("INFO_TXT", CfgBuilding, infoTxt), NAME("INFO_FLC", CfgBuilding, infoFlc),
    INT("HEIGHT", CfgBuilding, height),     NAME("UPGRADE", CfgBuilding, upgrade),
    NAME("WEAPON", CfgBuilding, weapon),    NAME("FRAME", CfgBuilding, frame),
    NAME("FRAME_2", CfgBuilding, frame2),   NAME("EQUIVALENT", CfgBuilding, equivalent),
    NAME("TYPE", CfgBuilding, type),        NAME("AIBLD", CfgBuilding, aiBld),
    INT("PARAMETR", CfgBuilding, parametr), INT("ENERGY", CfgBuilding, energy),
    INT("ELECTRIC_POWER", CfgBuilding, electricPower), INT("HUMAN", CfgBuilding, human),
    INT("BUILDER", CfgBuilding, builder),
    {"RESOURCE", OP_RESOURCE, 7, 0, F(CfgBuilding, resAmount), F(CfgBuilding, resName),
     F(CfgBuilding, resCount)},
    REAL("BUILD_TIME", CfgBuilding, buildTime),
    {"PRODUCTION", OP_K_NAME, 20, 0, F(CfgBuilding, prodName), 0, 0},
    {"TRANSPORT", OP_K_NAME, 20, 0, F(CfgBuilding, prodName), 0, 0},
    {"PRODUCTION_TIME", OP_K_REAL, 20, 0, F(CfgBuilding, prodReal), 0, 0},
    {"TRANSPORT_QUANT", OP_K_REAL, 20, 0, F(CfgBuilding, prodReal), 0, 0},
    {"CAPACITY", OP_K_NAME_REAL, 10, 0, F(CfgBuilding, storeName), F(CfgBuilding, storeReal), 0},
    {"EXTRACT", OP_K_NAME_REAL, 10, 10, F(CfgBuilding, storeName), F(CfgBuilding, storeReal), 0},
    {"FUEL", OP_K_NAME_REAL, 10, 10, F(CfgBuilding, storeName), F(CfgBuilding, storeReal), 0},
    INT("SIGHT", CfgBuilding, sight),       NAME("ICON", CfgBuilding, icon),
    NAME("SOUND_EXPLO", CfgBuilding, soundExplo), NAME("SOUND_CLICK", CfgBuilding, soundClick),
    INT("TRACE", CfgBuilding, trace),       REAL("VELOCITY", CfgBuilding, velocity),
    INT("ABILITY", CfgBuilding, ability),
    {nullptr, 0, 0, 0, 0, 0, 0}};

// DEPEND takes no index; up to sixteen names are added in the order they appear.
static const CfgProp kProgressProps[] = {
    {"DEPEND", OP_APPEND, 16, 0, F(CfgProgress, depend), 0, F(CfgProgress, dependCount)},
    NAME("TYPE", CfgProgress, type),
    {nullptr, 0, 0, 0, 0, 0, 0}};

// BANK takes a range of bank numbers here, unlike the BANK block at the top level.
static const CfgProp kPlanetProps[] = {
    NAME("MAP", CfgPlanet, map),            NAME("INVENTION", CfgPlanet, invention),
    NAME("ICON", CfgPlanet, icon),          INT("X1", CfgPlanet, x1),
    INT("Y1", CfgPlanet, y1),               INT("X2", CfgPlanet, x2),
    INT("Y2", CfgPlanet, y2),               NAME("INFO_TXT", CfgPlanet, infoTxt),
    NAME("INFO_FLC", CfgPlanet, infoFlc),   INT("COORDINATE_X", CfgPlanet, coordX),
    INT("COORDINATE_Y", CfgPlanet, coordY), INT("ASTEROIDS", CfgPlanet, asteroids),
    INT("ENEMY", CfgPlanet, enemy),         INT("TURN_SPEED", CfgPlanet, turnSpeed),
    {"BANK", OP_BANKS, 100, 0, F(CfgPlanet, bank), 0, 0},
    {"SOURCE_MUL", OP_FOUR, 4, 0, F(CfgPlanet, sourceMul), 0, 0},
    {"SOURCE_ADD", OP_FOUR, 4, 0, F(CfgPlanet, sourceAdd), 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0}};

static const CfgProp kSystemProps[] = {
    {"PLANET", OP_K_NAME, 32, 0, F(CfgSystem, planet), 0, 0},
    NAME("INVENTION", CfgSystem, invention), NAME("ICON", CfgSystem, icon),
    {nullptr, 0, 0, 0, 0, 0, 0}};

static const CfgProp kUpgradeProps[] = {
    NAME("INVENTION", CfgUpgrade, invention), NAME("TYPE", CfgUpgrade, type),
    {"OBJECT", OP_K_NAME, 16, 0, F(CfgUpgrade, object), 0, 0},
    INT("RANGE_MIN", CfgUpgrade, rangeMin), INT("RANGE_MAX", CfgUpgrade, rangeMax),
    INT("POWER", CfgUpgrade, power),        INT("MISSING", CfgUpgrade, missing),
    INT("ENERGY", CfgUpgrade, energy),      INT("SIGHT", CfgUpgrade, sight),
    REAL("STEP_SPEED", CfgUpgrade, stepSpeed), REAL("TURN_SPEED", CfgUpgrade, turnSpeed),
    {nullptr, 0, 0, 0, 0, 0, 0}};

// The limit of four resources equals the number that DefsLinkProjects reads.
static const CfgProp kProjectProps[] = {
    NAME("INVENTION", CfgProject, invention), NAME("ICON", CfgProject, icon),
    NAME("TYPE", CfgProject, type),         REAL("BUILD_TIME", CfgProject, buildTime),
    NAME("INFO_TXT", CfgProject, infoTxt),  NAME("INFO_FLC", CfgProject, infoFlc),
    {"RESOURCE", OP_RESOURCE, 4, 0, F(CfgProject, resAmount), F(CfgProject, resName),
     F(CfgProject, resCount)},
    {nullptr, 0, 0, 0, 0, 0, 0}};

// Shared by STONE and TREE, whose records have the same type.
static const CfgProp kSceneryProps[] = {
    NAME("SPRITE", CfgScenery, sprite),
    {nullptr, 0, 0, 0, 0, 0, 0}};

// Returns null for kinds that have no section body; the caller's loop tests for it.
static const CfgProp* CfgPropsOf(int kind) {
    switch (kind) {
    case CFG_ANIM: return kAnimProps;
    case CFG_WEAPON: return kWeaponProps;
    case CFG_UNIT: return kUnitProps;
    case CFG_BUILDING: return kBuildingProps;
    case CFG_PROGRESS: return kProgressProps;
    case CFG_PLANET: return kPlanetProps;
    case CFG_SYSTEM: return kSystemProps;
    case CFG_UPGRADE: return kUpgradeProps;
    case CFG_PROJECT: return kProjectProps;
    case CFG_STONE: case CFG_TREE: return kSceneryProps;
    default: return nullptr;
    }
}

// --- section records -----------------------------------------------------------------------

static void CfgDefaults(int kind, CfgAny* t) {
    // The caller has already written name and position into the head, and the assignments below
    // clear the whole record, so the head is saved here and put back at the end.
    CfgHead head = t->v.head;
    switch (kind) {
    case CFG_ANIM:
        t->a = CfgAnim{};
        t->a.length = 1; t->a.time = double(0.1f); t->a.step = 1; t->a.repeat = 1;
        break;
    case CFG_WEAPON:
        t->w = CfgWeapon{};
        t->w.ammo = 1; t->w.pocket = 1; t->w.shortTime = 1.0; t->w.longTime = 1.0;
        t->w.rangeMin = 1; t->w.rangeMax = 9; t->w.power = 10; t->w.speed = 1.0;
        t->w.length = 200; t->w.probability[0] = 100; t->w.fireRange = 1.0;
        t->w.smokeTime = double(0.05f);
        break;
    case CFG_UNIT:
        t->u = CfgUnit{};
        // Must exist as a DEFINE, like SOLDIERTYPE_UNKNOWN below: a unit that leaves out the
        // keyword is linked with this name, and an undefined one stops the units.
        strcpy(t->u.spriteType, "SPRITE_ZWYKLY");
        t->u.stepSpeed = 1.0; t->u.turnSpeed = 1.0; t->u.energy = 10; t->u.buildTime = 1.0;
        t->u.sight = 5; t->u.aiLevel = 1;
        strcpy(t->u.soldierType, "SOLDIERTYPE_UNKNOWN");
        break;
    case CFG_BUILDING:
        t->b = CfgBuilding{};
        t->b.height = 1;
        break;
    case CFG_PROGRESS: t->p = CfgProgress{}; break;
    case CFG_PLANET:
        t->pl = CfgPlanet{};
        t->pl.x1 = 10; t->pl.y1 = 10; t->pl.x2 = 40; t->pl.y2 = 40; t->pl.enemy = 1;
        // Source multipliers start at 1 and the additions at 0, so a planet that sets neither
        // keeps its sources unchanged.
        for (int i = 0; i < 4; i++) t->pl.sourceMul[i] = 1;
        break;
    case CFG_SYSTEM: t->s = CfgSystem{}; break;
    case CFG_UPGRADE: t->up = CfgUpgrade{}; break;
    case CFG_PROJECT: t->pr = CfgProject{}; break;
    case CFG_STONE: case CFG_TREE: {
        // The sprite carries over from the previous section of the kind.
        char sprite[CFG_NAME];
        memcpy(sprite, t->sc.sprite, sizeof sprite);
        t->sc = CfgScenery{};
        memcpy(t->sc.sprite, sprite, sizeof sprite);
        t->sc.mask[0][0] = 1;
        t->sc.one = 1;
        break;
    }
    default: break;
    }
    t->v.head = head;
}

// Appends a copy of the record, so the template can be used again at once. Records begin at 1,
// since 0 stands for none in all references.
static void CfgStore(int kind, const void* rec) {
    CfgTable* t = &gCfg[kind];
    // Reached when the number of sections was cut to the capacity of the kind; the surplus is
    // reported one by one and dropped.
    if (t->filled >= t->count) {
        char w[64];
        ScanWhere(w, sizeof w);
        DefsWarn("%s: %s \"%s\" does not fit (%d records); ignored", w, kCfgKindNames[kind],
                 static_cast<const CfgHead*>(rec)->name, t->count - 1);
        return;
    }
    memcpy(static_cast<uint8_t*>(t->records) + size_t(t->filled) * t->recordSize, rec, t->recordSize);
    t->filled++;
}

// Notes where the statement stands, for messages given later by the linker, when the scanner is
// long past it.
static void CfgHeadHere(CfgHead* h) {
    h->file = gScan.file;
    h->line = gScan.lineNo;
}

// --- keyword handler -----------------------------------------------------------------------

static int CfgBadIndex(const char* word, int32_t k, int cap) {
    char w[64];
    ScanWhere(w, sizeof w);
    DefsWarn("%s: %s index %d outside 0..%d; ignored", w, word, k, cap - 1);
    return R_OK;
}

// Reads the operands of one keyword into the record at the offsets given by p. The keyword itself
// has been consumed by the caller. A failed read leaves the field as it was, usually at its
// default.
static int CfgParseProp(const CfgProp* p, uint8_t* rec) {
    int32_t k = 0, n = 0;
    double r = 0;
    char name[CFG_NAME];
    int code;
    switch (p->op) {
    case OP_NAME: return ScanReadName(reinterpret_cast<char*>(rec + p->off));
    case OP_INT: return ScanReadInt(reinterpret_cast<int32_t*>(rec + p->off));
    case OP_REAL: return ScanReadReal(reinterpret_cast<double*>(rec + p->off));
    case OP_FLAG: *reinterpret_cast<int32_t*>(rec + p->off) = 1; return R_OK;
    case OP_K_NAME:
        if (ScanReadInt(&k)) return R_NUMBER;
        // The name is read before the index is judged, so a bad index still leaves the scanner
        // behind the complete statement.
        if ((code = ScanReadName(name))) return code;
        if (k < 0 || k >= p->cap) return CfgBadIndex(p->word, k, p->cap);
        // With base 0 and k = 3 the name goes to the fourth entry. Copying the full CFG_NAME bytes
        // relies on all name lists having that entry size.
        memcpy(rec + p->off + size_t(p->base + k) * CFG_NAME, name, CFG_NAME);
        return R_OK;
    case OP_K_INT:
        if (ScanReadInt(&k) || ScanReadInt(&n)) return R_NUMBER;
        if (k < 0 || k >= p->cap) return CfgBadIndex(p->word, k, p->cap);
        reinterpret_cast<int32_t*>(rec + p->off)[p->base + k] = n;
        return R_OK;
    case OP_K_REAL:
        if (ScanReadInt(&k) || ScanReadReal(&r)) return R_NUMBER;
        if (k < 0 || k >= p->cap) return CfgBadIndex(p->word, k, p->cap);
        reinterpret_cast<double*>(rec + p->off)[p->base + k] = r;
        return R_OK;
    case OP_K_NAME_REAL:
        if (ScanReadInt(&k)) return R_NUMBER;
        if ((code = ScanReadName(name))) return code;
        if (ScanReadReal(&r)) return R_NUMBER;
        if (k < 0 || k >= p->cap) return CfgBadIndex(p->word, k, p->cap);
        memcpy(rec + p->off + size_t(p->base + k) * CFG_NAME, name, CFG_NAME);
        reinterpret_cast<double*>(rec + p->off2)[p->base + k] = r;
        return R_OK;
    // Amount first, then name. The entry is added after both were read, so the two lists stay in
    // step.
    case OP_RESOURCE: {
        int32_t* count = reinterpret_cast<int32_t*>(rec + p->off3);
        if (ScanReadInt(&n)) return R_NUMBER;
        if ((code = ScanReadName(name))) return code;
        if (*count >= p->cap) {
            char w[64];
            ScanWhere(w, sizeof w);
            DefsWarn("%s: more than %d RESOURCE entries; \"%s\" ignored", w, p->cap, name);
            return R_NUMBER;
        }
        reinterpret_cast<int32_t*>(rec + p->off)[*count] = n;
        memcpy(rec + p->off2 + size_t(*count) * CFG_NAME, name, CFG_NAME);
        (*count)++;
        return R_OK;
    }
    case OP_AREA: {
        if (ScanReadInt(&k)) return R_NUMBER;
        if (k < 0 || k >= 10) return R_NUMBER;
        // The first operand chooses the row of a 10 by 10 grid: row 2 begins at element 20. Cells
        // the line does not give keep their value.
        int32_t* row = reinterpret_cast<int32_t*>(rec + p->off) + k * 10;
        // Ends at the end of the line or at the first token that is not a number. That token stays
        // unread, so a comment behind the row goes back to DefsFillPass and is skipped there.
        for (int i = 0; i < 10 && !gScan.newLine; i++)
            if (ScanReadInt(&row[i])) break;
        if (!gScan.newLine && ScanReadInt(&n) == R_OK) {
            char w[64];
            ScanWhere(w, sizeof w);
            DefsWarn("%s: AREA takes at most ten numbers; the rest are ignored", w);
        }
        return R_OK;
    }
    case OP_APPEND: {
        int32_t* count = reinterpret_cast<int32_t*>(rec + p->off3);
        if ((code = ScanReadName(name))) return code;
        // A surplus entry is dropped with a warning; all operands are consumed, hence R_OK.
        if (*count >= p->cap) {
            char w[64];
            ScanWhere(w, sizeof w);
            DefsWarn("%s: more than %d %s entries; \"%s\" ignored", w, p->cap, p->word, name);
            return R_OK;
        }
        memcpy(rec + p->off + size_t(*count) * CFG_NAME, name, CFG_NAME);
        (*count)++;
        return R_OK;
    }
    case OP_BANKS: {
        int32_t a = 0, b = 0;
        if (ScanReadInt(&a) || ScanReadInt(&b)) return R_NUMBER;
        if (a < 0 || b > 99) {
            char w[64];
            ScanWhere(w, sizeof w);
            DefsWarn("%s: BANK %d %d outside 0..99; cut to the banks that exist", w, a, b);
        }
        // Both ends are included: BANK 3 5 sets flags 3, 4 and 5. A range that runs backwards,
        // such as 5 3, sets nothing. The limits keep the writes inside the hundred flags.
        for (int32_t i = a < 0 ? 0 : a; i <= b && i <= 99; i++) rec[p->off + i] = 1;
        return R_OK;
    }
    case OP_FOUR: {
        // Four reads whatever they give: a value that cannot be read keeps its default.
        int bad = 0;
        // A read that fails does not move on, so with 2 x 3 4 the first value is stored and the
        // remaining three fail at x and keep theirs.
        for (int i = 0; i < 4; i++)
            if (ScanReadInt(reinterpret_cast<int32_t*>(rec + p->off) + i)) bad = 1;
        return bad ? R_NUMBER : R_OK;
    }
    }
    return R_NOT_KEYWORD;
}

// Handles the word at the scanner according to the open section. R_NOT_KEYWORD means nothing was
// consumed, so the caller has to skip the word; every other result comes after the keyword was
// passed.
static int CfgParseKeyword() {
    char name[CFG_NAME];
    int code;
    int state = gScan.state;
    if (state == CFG_TOP) {
        int kind = ScanWordIs("DEFINE") ? CFG_DEFINE : ScanWordIs("DEF_BANK") ? CFG_DEF_BANK
                 : ScanWordIs("ICON") ? CFG_ICON : 0;
        // These three statements fit on one line and need no END, so they are stored at once and
        // the state stays at the top.
        if (kind) {
            ScanSkipToken();
            CfgValue v{};
            CfgHeadHere(&v.head);
            if ((code = ScanReadName(v.head.name))) return code;
            int32_t n = 0;
            int bad = ScanReadInt(&n);
            if (bad) {
                // Data may rely on it, so the number of the previous statement stays.
                n = gScan.lastValue[kind];
                DefsWarn("%s line %d: %s \"%s\" has no number; it takes %d from the one before",
                         kCfgFileNames[gScan.file], gScan.lineNo, kCfgKindNames[kind],
                         v.head.name, n);
            }
            gScan.lastValue[kind] = n;
            v.value = n;
            CfgStore(kind, &v);
            // The record is stored in both cases; R_NUMBER merely has the fill pass skip the token
            // that was not a number.
            return bad ? R_NUMBER : R_OK;
        }
        if (ScanWordIs("TEXT")) {
            ScanSkipToken();
            // Zeroed first, which also supplies the closing zero of the text copied below.
            CfgText t{};
            CfgHeadHere(&t.head);
            if ((code = ScanReadName(t.head.name))) return code;
            int kindTok = ScanTokenKind();
            if (kindTok == TOK_UNTERMINATED) {
                DefsWarn("%s line %d: unterminated string; the rest of the line is ignored",
                         kCfgFileNames[gScan.file], gScan.lineNo);
                ScanEndLine();
                return R_STRING;
            }
            if (kindTok != TOK_STRING) return R_STRING;
            const char16_t* s = gScan.line + gScan.col + 1;
            int n = 0;
            // The text keeps its 16-bit characters, unlike names. The loop runs to the closing
            // quote even when the buffer is full, so the length can be checked afterwards.
            for (; *s != u'"'; s++)
                if (n < CFG_TEXT - 1) t.text[n++] = *s;
            if (s - (gScan.line + gScan.col + 1) > CFG_TEXT - 1)
                DefsWarn("%s line %d: TEXT \"%s\" longer than %d characters; cut",
                         kCfgFileNames[gScan.file], gScan.lineNo, t.head.name, CFG_TEXT - 1);
            ScanSkipToken();
            CfgStore(CFG_TEXT_KIND, &t);
            return R_OK;
        }
        if (ScanWordIs("BANK")) {
            ScanSkipToken();
            if ((code = ScanReadName(name))) return code;
            // Searches what this pass has stored so far, so a DEF_BANK must come before the BANK
            // blocks that use it.
            int32_t b = DefsFindBank(name);
            if (b <= 0) {
                DefsWarn("%s line %d: BANK \"%s\" names no DEF_BANK before it; its block is skipped",
                         kCfgFileNames[gScan.file], gScan.lineNo, name);
                // The state remains at the top, where SPRITE is not a keyword, so the lines of the
                // block are stepped over word by word.
                return R_NO_BANK;
            }
            // The value of the DEF_BANK is the number of the first sprite in the block.
            gScan.bankSprite = CfgRec<CfgValue>(CFG_DEF_BANK, b)->value;
            gScan.state = CFG_BANK;
            return R_OK;
        }
        // Modifiers are recognised between sections only, as this stands in the branch for the top
        // level.
        for (const auto& m : kModifiers) {
            if (!ScanWordIs(m.word)) continue;
            ScanSkipToken();
            uint8_t* base = reinterpret_cast<uint8_t*>(&gDefsModifiers) + m.off;
            if (m.real) return ScanReadReal(reinterpret_cast<double*>(base));
            return ScanReadInt(reinterpret_cast<int32_t*>(base));
        }
        for (const auto& o : kOpeners) {
            if (!ScanWordIs(o.word)) continue;
            ScanSkipToken();
            CfgAny* t = &gTemplate[o.kind];
            // Read into a local first: if the name is bad, the section is not opened and the
            // template keeps its old head.
            if ((code = ScanReadName(name))) return code;
            memcpy(t->v.head.name, name, CFG_NAME);
            CfgHeadHere(&t->v.head);
            // Has to come after the head is written, as CfgDefaults preserves the head and resets
            // the rest.
            CfgDefaults(o.kind, t);
            gScan.state = o.kind;
            return R_OK;
        }
        return R_NOT_KEYWORD;
    }
    if (state == CFG_BANK) {
        if (ScanWordIs("END")) {
            ScanSkipToken();
            gScan.state = CFG_TOP;
            return R_OK;
        }
        if (!ScanWordIs("SPRITE")) return R_NOT_KEYWORD;
        ScanSkipToken();
        CfgValue v{};
        CfgHeadHere(&v.head);
        if ((code = ScanReadName(v.head.name))) return code;
        // The sprite gets the running number before its count is added. In a bank that starts at
        // 100, a first sprite with count 4 is number 100 and the second is 104.
        v.value = gScan.bankSprite;
        int32_t n = 0;
        int bad = ScanReadInt(&n);
        if (bad)
            DefsWarn("%s line %d: SPRITE \"%s\" has no count", kCfgFileNames[gScan.file],
                     gScan.lineNo, v.head.name);
        CfgStore(CFG_SPRITE, &v);
        // A missing count adds 0, so the following sprite gets the same number. Adding in double
        // and cutting with DefsTrunc keeps a huge count from overflowing.
        gScan.bankSprite = DefsTrunc(double(gScan.bankSprite) + n);
        return bad ? R_NUMBER : R_OK;
    }
    if (ScanWordIs("END")) {
        ScanSkipToken();
        // END is what stores a section; until then the values exist in the template alone.
        CfgStore(state, &gTemplate[state]);
        gScan.state = CFG_TOP;
        return R_OK;
    }
    const CfgProp* p = CfgPropsOf(state);
    for (; p && p->word; p++) {
        if (!ScanWordIs(p->word)) continue;
        ScanSkipToken();
        // Remembered so that an R_NUMBER already explained inside CfgParseProp, such as too many
        // RESOURCE entries, is not reported a second time.
        int warned = gDefsWarningCount;
        int code = CfgParseProp(p, reinterpret_cast<uint8_t*>(&gTemplate[state]));
        if (code == R_NUMBER && gDefsWarningCount == warned)   // not said already
            DefsWarn("%s line %d: %s holds no number; the value is ignored", kCfgFileNames[gScan.file],
                     gScan.lineNo, p->word);
        return code;
    }
    return R_NOT_KEYWORD;
}

// --- passes --------------------------------------------------------------------------------

static void DefsCountPass(int32_t counts[CFG_KINDS]) {
    static const struct { const char* word; int kind; } kCounted[] = {
        {"DEFINE", CFG_DEFINE}, {"DEF_BANK", CFG_DEF_BANK}, {"SPRITE", CFG_SPRITE},
        {"ICON", CFG_ICON},     {"TEXT", CFG_TEXT_KIND}};
    for (;;) {
        ScanNextLine();
        if (gScan.endText) break;
        // Quoted strings are stepped over, so a keyword inside a text is not counted.
        if (gScan.inComment || ScanTokenKind() != TOK_WORD) {
            ScanComment();
            continue;
        }
        int hit = 0;
        // A BANK does not change the state here, so the SPRITE lines of its block are counted at
        // the top level. Inside other sections END is the one word that matters, which keeps the
        // SPRITE of an ANIM out of the sprite count.
        if (gScan.state == CFG_TOP) {
            for (const auto& c : kCounted)
                if (ScanWordIs(c.word)) { counts[c.kind]++; hit = 1; }
            for (const auto& o : kOpeners)
                if (ScanWordIs(o.word)) { counts[o.kind]++; gScan.state = o.kind; hit = 1; }
        } else if (ScanWordIs("END")) {
            gScan.state = CFG_TOP;
            hit = 1;
        }
        if (hit) ScanSkipToken();
        else ScanComment();
    }
}

// Reads the text again and stores the records. Each round must pass at least one token or line, or
// the loop would not end; the codes below see to that.
static void DefsFillPass() {
    for (;;) {
        ScanNextLine();
        if (gScan.endText) break;
        if (gScan.inComment) {
            ScanComment();
            continue;
        }
        int code = ScanTokenKind() == TOK_WORD ? CfgParseKeyword() : R_NOT_KEYWORD;
        // After a failed statement the token that could not be read is skipped. An unknown word
        // goes to ScanComment, which tells comments from words to be ignored.
        if (code == R_NUMBER || code == R_STRING || code == R_NO_BANK) ScanSkipToken();
        else if (code == R_NOT_KEYWORD) ScanComment();
    }
    // An open BANK needs no warning, since its sprites were stored line by line.
    if (gScan.state != CFG_TOP && gScan.state != CFG_BANK)
        DefsWarn("%s section \"%s\" has no END; it is not stored", kCfgKindNames[gScan.state],
                 gTemplate[gScan.state].v.head.name);
}

// --- loading -------------------------------------------------------------------------------

static void DefsResetSections() {
    for (int k = 0; k < CFG_KINDS; k++) {
        // Frees the tables of an earlier load before they are cleared, so loading again does not
        // leak.
        MemFree(gCfg[k].records);
        gCfg[k] = CfgTable{};
        gCfg[k].recordSize = kCfgRecordSize[k];
        // Both at 1 means empty: loops from 1 to filled do nothing, and CfgStore finds no room.
        gCfg[k].count = 1;
        gCfg[k].filled = 1;
    }
    // Also removes the sprite that a STONE or TREE would otherwise inherit from the previous load.
    memset(gTemplate, 0, sizeof gTemplate);
    gDefsModifiers = DefsModifiers{};
    DefsModifiers& m = gDefsModifiers;
    // Multipliers start at 1 and the additions at 0, so data without modifier statements is taken
    // unchanged.
    m.weaponPowerMul = m.unitSpeedMul = m.unitEnergyMul = m.unitSightMul = m.unitBuildTimeMul = 1.0;
    m.unitResourceMul = m.buildingEnergyMul = m.buildingPowerMul = m.buildingSightMul = 1.0;
    m.buildingBuildTimeMul = m.buildingHumanMul = m.buildingBuilderMul = 1.0;
    gDefsError[0] = 0;
    gDefsLastWarning[0] = 0;
    gDefsWarningCount = 0;
    gDefsFailed = 0;
}

// Releases the section records; the lookups then give -1 for any name that is not empty.
void DefsFree() {
    for (int k = 0; k < CFG_KINDS; k++) {
        MemFree(gCfg[k].records);
        gCfg[k].records = nullptr;
        gCfg[k].count = gCfg[k].filled = 1;
    }
}

// Takes both files as raw bytes in memory and copies what it needs, so the buffers still belong to
// the caller. The main file is required; the language file may be null. Returns 0 or -1, with the
// cause in gDefsError.
int DefsLoadImages(const void* initCfg, size_t initSize, const void* langCfg, size_t langSize) {
    DefsResetSections();
    if (!initCfg) {
        DefsFail("%s is missing", kCfgFileNames[0]);
        return -1;
    }
    if (!langCfg) langSize = 0;
    // An odd last byte is dropped.
    size_t initChars = initSize / 2, langChars = langSize / 2;
    // The extra zeroed character ends the text; the scanner depends on it.
    char16_t* text = static_cast<char16_t*>(MemAllocZeroed(initChars + langChars + 1, sizeof(char16_t)));
    if (!text) AppFatal("%s: no memory for %zu characters", kCfgFileNames[0], initChars + langChars);
    const uint8_t* a = static_cast<const uint8_t*>(initCfg);
    // Puts characters together from bytes, low byte first, so neither the alignment of the buffer
    // nor the byte order of the machine matters: 41 00 gives 0x0041.
    for (size_t i = 0; i < initChars; i++) text[i] = char16_t(a[2 * i] | a[2 * i + 1] << 8);
    const uint8_t* b = static_cast<const uint8_t*>(langCfg);
    for (size_t i = 0; i < langChars; i++) text[initChars + i] = char16_t(b[2 * i] | b[2 * i + 1] << 8);
    // A zero character inside a file would end the whole text early; it is read as a blank.
    for (size_t i = 0; i < initChars + langChars; i++) {
        if (text[i] != 0) continue;
        text[i] = u' ';
        // A row of zeros warns once, as the one before has already become a blank. The first
        // character of the language file is an exception, so that this file gets its own message.
        if (i == 0 || text[i - 1] != u' ' || i == initChars)
            DefsWarn("%s: a zero character at character %zu is read as a blank",
                     kCfgFileNames[i >= initChars ? 1 : 0], i >= initChars ? i - initChars : i);
    }
    // A byte-order mark read with its bytes swapped shows up as 0xFFFE.
    if ((initChars && text[0] == 0xFFFE) || (langChars && text[initChars] == 0xFFFE)) {
        DefsFail("%s: big-endian UTF-16 is not supported", kCfgFileNames[initChars && text[0] == 0xFFFE ? 0 : 1]);
        MemFree(text);
        return -1;
    }
    // Only a byte-order mark is skipped: a file without one keeps its first character.
    size_t start = initChars && text[0] == 0xFEFF ? 1 : 0;

    int32_t counts[CFG_KINDS];
    for (int k = 0; k < CFG_KINDS; k++) counts[k] = 1;
    ScanRestart(text, start, initChars);
    DefsCountPass(counts);
    for (int k = 0; k < CFG_KINDS; k++) {
        if (!kCfgRecordSize[k]) continue;
        if (counts[k] > kCfgCapacity[k]) {
            DefsWarn("%d %s sections, only %d fit; the rest are ignored", counts[k] - 1,
                     kCfgKindNames[k], kCfgCapacity[k] - 1);
            // CfgStore respects this limit, so the linker's record numbers stay inside the
            // run-time tables.
            counts[k] = kCfgCapacity[k];
        }
        gCfg[k].records = MemAllocZeroed(size_t(counts[k]), kCfgRecordSize[k]);
        if (!gCfg[k].records)
            AppFatal("%s: no memory for %d %s records", kCfgFileNames[0], counts[k], kCfgKindNames[k]);
        gCfg[k].count = counts[k];
        gCfg[k].filled = 1;
    }
    ScanRestart(text, start, initChars);
    DefsFillPass();
    // The records hold copies of names and texts, so the text is not needed for linking.
    MemFree(text);
    gScan.text = nullptr;

    DefsLink();
    // Both steps below work on linked tables, and the check is repeated because the first may
    // itself report a failure.
    if (!gDefsFailed) BuildingChainCount();
    if (!gDefsFailed) LoadPlacementMarkers();
    return gDefsFailed ? -1 : 0;
}

// A set a battle cannot start on (an empty, garbled or half-cut file reads as one) is refused
// at loading, not found out as an empty battle.
int DefsCheckPlayable() {
    // The counts include the unused entry 0, so 1 means that nothing was defined. Planets are
    // tested first, then units, then start units, and the first lack found is the one reported.
    if (gPlanetCount <= 1)
        DefsFail("%s defines no PLANET: the file is damaged or not a definition file", kCfgFileNames[0]);
    else if (gUnitTypeCount <= 1)
        DefsFail("%s defines no UNIT: the file is damaged or not a definition file", kCfgFileNames[0]);
    else if (!FindStartUnitType(1) && !FindStartUnitType(2))
        DefsFail("%s defines no start unit (a UNIT of TYPE 19 or 20) for either race", kCfgFileNames[0]);
    else
        return 0;
    return -1;
}

// Any value other than 1 clears the section records and loads nothing, which counts as success.
int DefsLoad(int load) {
    DefsResetSections();
    if (load != 1) return 0;
    uint32_t initSize = 0, langSize = 0;
    void* init = ResLoad(kCfgFileNames[0], &initSize);
    if (!init) {
        AppDataFailure("%s is %s", kCfgFileNames[0], ResWhyNot(kCfgFileNames[0]));
        return -1;
    }
    // A missing language file is not an error: it arrives as null and is treated as empty.
    void* lang = ResLoad(kCfgFileNames[1], &langSize);
    int r = DefsLoadImages(init, initSize, lang, langSize);
    MemFree(init);
    MemFree(lang);
    // Tested after a successful load alone, so an earlier failure keeps its own message.
    if (r == 0) r = DefsCheckPlayable();
    if (r != 0) {
        AppDataFailure("unusable definitions: %s", gDefsError);
        return -1;
    }
    // A planet without its map could never be played; say so now rather than at its battle.
    for (int32_t p = 1; p < gPlanetCount && p < NETGAME_PLANET; p++)
        if (DefsPlanetMapMissing(p))
            AppDataFailure("unusable definitions: the map %s%s of planet %d is missing",
                     gPlanets[p].mapFolder, gPlanets[p].mapName, p);
    return 0;
}

int DefsLoadAll(int load) { return DefsLoad(load); }

// --- lookups -------------------------------------------------------------------------------

static int32_t CfgFind(int kind, const char* name) {
    // No name means no reference, which is 0 and not an error; -1 is kept for a name that can't be
    // found.
    if (!name || !name[0]) return 0;
    const CfgTable* t = &gCfg[kind];
    if (!t->records) return -1;
    // Goes through the records in file order, so of two with the same name the first is found.
    // Upper and lower case count as different.
    for (int32_t i = 1; i < t->filled; i++) {
        const CfgHead* h = reinterpret_cast<const CfgHead*>(
            static_cast<const uint8_t*>(t->records) + size_t(i) * t->recordSize);
        if (strcmp(h->name, name) == 0) return i;
    }
    return -1;
}

// Gives the number stored in the record, not its index. 0 and -1 from the search pass through
// unchanged, so a caller can't tell them from a stored 0 or -1.
static int32_t CfgFindValue(int kind, const char* name) {
    int32_t i = CfgFind(kind, name);
    return i > 0 ? CfgRec<CfgValue>(kind, i)->value : i;
}

int32_t DefsFindDefine(const char* name) { return CfgFindValue(CFG_DEFINE, name); }
int32_t DefsFindBank(const char* name) { return CfgFind(CFG_DEF_BANK, name); }
int32_t DefsFindSprite(const char* name) { return CfgFindValue(CFG_SPRITE, name); }
int32_t DefsFindIcon(const char* name) { return CfgFindValue(CFG_ICON, name); }
// The frame number is valid once DefsLinkAnims has handled that record.
int32_t DefsFindAnim(const char* name) {
    int32_t i = CfgFind(CFG_ANIM, name);
    return i > 0 ? CfgRec<CfgAnim>(CFG_ANIM, i)->firstFrame : i;
}
// From here on the record index is itself the run-time number, because the linker builds record i
// into entry i.
int32_t DefsFindWeapon(const char* name) { return CfgFind(CFG_WEAPON, name); }
int32_t DefsFindUnit(const char* name) { return CfgFind(CFG_UNIT, name); }
int32_t DefsFindBuilding(const char* name) { return CfgFind(CFG_BUILDING, name); }
int32_t DefsFindProgress(const char* name) { return CfgFind(CFG_PROGRESS, name); }
int32_t DefsFindPlanet(const char* name) { return CfgFind(CFG_PLANET, name); }
