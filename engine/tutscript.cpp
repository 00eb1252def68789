// The tutorial's script reader: every value is cut at its record's size and the cut counted.
#include "engine/tutscript.h"
#include "engine/base.h"
#include "engine/reader.h"
#include <cstdio>
#include <cstring>

// Turns the tutorial script's text into the tables below. TutorialParseFile decodes the file's
// bytes to 16-bit characters and hands them to TutorialParse, which resets the tables and walks
// the text line by line, remembering the open block and the current step. A line is offered to the
// open block first; one the block can't use closes it and is tested as a step heading or keyword
// instead. Strings, object lists and entries that don't fit are shortened or dropped and counted
// in gTutorialCuts. The results are global, so a new parse replaces those of the last one.
TutorialStep gTutorialSteps[TUT_STEPS];
int32_t      gTutorialStepCount;
char16_t     gTutorialWelcome[TUT_WELCOME];
int32_t      gTutorialColours[TUT_COLOURS][3];
int32_t      gTutorialCuts;

// ---- The script ----

static const struct { const char* word; int kind; } kLimitWords[] = {
    {"sel_limit:", 1}, {"bld_limit:", 3}, {"card_limit:", 4}, {"rmb_limit:", 5}, {"back_sel:", 6},
};
// These kinds share one numbering with kLimitWords and the 14 set in Commands, so a new word needs
// a number of its own; 0 is reserved for a free entry.
static const struct { const char* word; int kind; } kReactionWords[] = {
    {"select:", 2}, {"produced:", 7}, {"isout:", 8}, {"killed:", 9}, {"exist:", 10},
    {"build:", 11}, {"placing:", 12}, {"destroyed:", 13},
};
// Object words; limits and reactions each have two of their own.
static const struct { const char* word; int value; int use; } kObjectWords[] = {   // use: 1 limits, 2 reactions, 3 both
    {"MATKA", 26, 3}, {"KOPALNIA", 22, 3}, {"ELEKTROWNIA", 23, 3}, {"OSIEDLE", 24, 3}, {"KOSZARYz", 28, 3},
    {"ZALOGA1", 6, 3}, {"AKADEMIA", 21, 3}, {"BUDOWLE", 1, 1}, {"aMATKA", 6, 2}, {"aZALOGA1", 1, 2}, {"NONE", -1, 3},
};

struct Line {
    const char16_t* s;
    uint32_t        n;
};

static bool StartsWith(const Line& l, uint32_t at, const char* word) {
    size_t k = strlen(word);
    // at must not be above l.n, or this unsigned subtraction wraps and the loop reads past the
    // line.
    if (l.n - at < k) return false;
    for (size_t i = 0; i < k; i++)
        if (l.s[at + i] != char16_t(uint8_t(word[i]))) return false;
    return true;
}

static uint32_t SkipBlanks(const Line& l, uint32_t at) {
    while (at < l.n && (l.s[at] == u' ' || l.s[at] == u'\t')) at++;
    return at;
}

// The line's value after at: blanks skipped, surrounding quotes left out, cut at cap - 1.
static void Value(const Line& l, uint32_t at, char16_t* out, int cap) {
    at = SkipBlanks(l, at);
    uint32_t end = l.n;
    while (end > at && (l.s[end - 1] == u' ' || l.s[end - 1] == u'\t')) end--;
    // Two characters are needed so that a lone quote isn't taken as both ends; "Baza" with its
    // quotes goes from 6 characters to 4.
    if (end - at >= 2 && l.s[at] == u'"' && l.s[end - 1] == u'"') { at++; end--; }
    uint32_t len = end - at;
    // One place is kept for the terminator: with cap 64, a title of 70 characters keeps 63.
    if (len > uint32_t(cap - 1)) {
        len = uint32_t(cap - 1);
        gTutorialCuts++;
        fprintf(stderr, "velmora: info\\TUTORIAL.TXT: a value was cut at %d characters\n", cap - 1);
    }
    memcpy(out, l.s + at, sizeof(char16_t) * len);
    out[len] = 0;
}

// The words after a keyword: object numbers until a word not in the list.
static void Objects(const Line& l, uint32_t at, int use, TutorialEntry* e) {
    int n = 0;
    while (true) {
        at = SkipBlanks(l, at);
        if (at >= l.n) break;
        int value = 0;
        bool found = false;
        for (const auto& w : kObjectWords) {
            size_t k = strlen(w.word);
            // A word has to end at a blank or the line's end, so ZALOGA12 doesn't pass as ZALOGA1.
            // The use bit picks the list: aMATKA is known to reactions (2) but not to limits (1).
            if ((w.use & use) && StartsWith(l, at, w.word) && (at + k == l.n || l.s[at + k] == u' ' || l.s[at + k] == u'\t')) {
                value = w.value;
                at += uint32_t(k);
                found = true;
                break;
            }
        }
        if (!found) break;
        // Stops at 7 of the 8 places so that the last stays 0 as the end mark, which relies on the
        // caller passing a zeroed entry. Further known words are still read, one cut each.
        if (n < TUT_OBJECTS - 1) e->objects[n++] = value;
        else gTutorialCuts++;
    }
}

static int ParseNumbers(const Line& l, int* v, int count) {
    uint32_t at = 0;
    for (int k = 0; k < count; k++) {
        at = SkipBlanks(l, at);
        if (at >= l.n || l.s[at] < u'0' || l.s[at] > u'9') return 0;
        int x = 0;
        while (at < l.n && l.s[at] >= u'0' && l.s[at] <= u'9') {
            // Digits stop counting once x reaches 100000, so x can't pass 999999 or overflow;
            // 1234567 gives 123456.
            if (x < 100000) x = x * 10 + (l.s[at] - u'0');
            at++;
        }
        v[k] = x;
    }
    return 1;
}

// "ai_attack:" words from at: 1 when there was one.
static int Commands(const Line& t, uint32_t a, TutorialStep* step) {
    int any = 0;
    while (true) {
        a = SkipBlanks(t, a);
        if (!StartsWith(t, a, "ai_attack:")) break;
        int e = 0;
        while (e < TUT_ENTRIES && step->commands[e].kind) e++;
        if (e < TUT_ENTRIES) step->commands[e].kind = 14;
        else gTutorialCuts++;
        a += 10;
        any = 1;
    }
    return any;
}

// Runs before the lines are read, so colours the script leaves out keep these values.
static void ColoursDefault() {
    static const int32_t kDefault[TUT_COLOURS][3] = {{255, 255, 255}, {200, 200, 20}, {200, 20, 20}, {0, 0, 200}, {0, 0, 0}};
    memcpy(gTutorialColours, kDefault, sizeof kDefault);
}

int TutorialParse(const char16_t* text, uint32_t length) {
    memset(gTutorialSteps, 0, sizeof gTutorialSteps);
    gTutorialStepCount = 0;
    gTutorialWelcome[0] = 0;
    gTutorialCuts = 0;
    ColoursDefault();
    enum { NONE, COLOURS, LIMITS, REACTIONS, COMMANDS } block = NONE;
    int colour = 0;
    TutorialStep* step = nullptr;
    uint32_t p = 0;
    while (p < length && text) {
        uint32_t s = p;
        while (p < length && text[p] != u'\n') p++;
        Line l = {text + s, p - s};
        p++;
        if (l.n && l.s[l.n - 1] == u'\r') l.n--;
        uint32_t at = SkipBlanks(l, 0);
        Line t = {l.s + at, l.n - at};
        // A line that isn't three numbers, a blank one included, or that follows the fifth colour
        // ends the block and goes on to the tests below.
        if (block == COLOURS) {
            int v[3];
            if (colour < TUT_COLOURS && ParseNumbers(t, v, 3)) {
                for (int k = 0; k < 3; k++) gTutorialColours[colour][k] = v[k] > 255 ? 255 : v[k];
                colour++;
                continue;
            }
            block = NONE;
        }
        if ((block == LIMITS || block == REACTIONS) && step) {
            bool taken = false;
            TutorialEntry* list = block == LIMITS ? step->limits : step->reactions;
            auto tryWords = [&](const auto& words, int use) {
                for (const auto& w : words)
                    if (StartsWith(t, 0, w.word)) {
                        // The first entry with kind 0 is free, so a repeated block adds to the
                        // step's list. With all four used the line is still parsed, and it counts
                        // as taken so the block stays open.
                        int e = 0;
                        while (e < TUT_ENTRIES && list[e].kind) e++;
                        TutorialEntry tmp = {};
                        tmp.kind = uint8_t(w.kind);
                        Objects(t, uint32_t(strlen(w.word)), use, &tmp);
                        if (e < TUT_ENTRIES) list[e] = tmp;
                        else gTutorialCuts++;
                        taken = true;
                        return;
                    }
            };
            if (block == LIMITS) tryWords(kLimitWords, 1);
            else tryWords(kReactionWords, 2);
            if (taken) continue;
            block = NONE;
        }
        if (block == COMMANDS && step) {
            if (Commands(t, 0, step)) continue;
            block = NONE;
        }
        if (t.n && t.s[0] >= u'0' && t.s[0] <= u'9') {
            if (gTutorialStepCount >= TUT_STEPS) {
                gTutorialCuts++;
                // With no current step, the texts and block lines of a surplus step are skipped
                // instead of overwriting the last stored one.
                step = nullptr;
                continue;
            }
            // Steps are stored in script order; the number that opens the line is only skipped.
            step = &gTutorialSteps[gTutorialStepCount++];
            uint32_t a = 0;
            while (a < t.n && t.s[a] >= u'0' && t.s[a] <= u'9') a++;
            Value(t, a, step->title, TUT_TITLE);
        } else if (StartsWith(t, 0, "Welcome:")) {
            Value(t, 8, gTutorialWelcome, TUT_WELCOME);
        } else if (StartsWith(t, 0, "Colors:")) {
            block = COLOURS;
            colour = 0;
        } else if (StartsWith(t, 0, "Tekst:") && step) {
            Value(t, 6, step->text, TUT_TEXT);
        } else if (StartsWith(t, 0, "Panel:")) {
            block = LIMITS;
        } else if (StartsWith(t, 0, "Reakcje:")) {
            block = REACTIONS;
        } else if (StartsWith(t, 0, "Komenda:")) {
            block = COMMANDS;
            if (step) Commands(t, 8, step);   // the words may follow on the keyword's line
        }
    }
    return gTutorialStepCount;
}


int TutorialParseFile(const uint8_t* bytes, size_t size) {
    // UTF-16: the first code unit (the byte-order mark) is skipped; an odd last byte is left out.
    ByteReader r = RdOpen(bytes, size & ~size_t(1));
    if (RdLeft(&r) >= 2) RdU16(&r);
    uint32_t n = uint32_t(RdLeft(&r) / 2);
    char16_t* text = static_cast<char16_t*>(MemAllocZeroed(size_t(n) + 1, sizeof(char16_t)));
    // Parsing null text still resets the tables and returns 0, so the result is -1.
    if (!text) return TutorialParse(nullptr, 0) - 1;
    for (uint32_t i = 0; i < n; i++) text[i] = char16_t(RdU16(&r));
    int steps = TutorialParse(text, n);
    MemFree(text);
    return steps;
}
