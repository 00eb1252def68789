// Small tools on the menus' UTF-16 texts (credits, tutorial script, game texts) and the folder
// walk that fills the file lists.
#include "frontend/menu_widgets.h"
#include "platform/plat_files.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// Scans null-terminated UTF-16 text and lists folder files through a callback. Most text helpers
// take the address of the caller's cursor, move it forward and stop at the terminator, so calls
// can be chained; the line-end search only looks. Line ends count as white space. The value reader
// is built from these helpers, and the folder walk filters its sorted names with the wildcard
// matcher.
static bool IsSpace(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; }
static bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// The bound is inclusive, so callers holding a past-the-end pointer pass end - 1. The terminator
// also stops the search.
const char16_t* TxtFindChar(const char16_t* first, const char16_t* last, char16_t ch) {
    for (const char16_t* p = first; p && *p && p <= last; p++)
        if (*p == ch) return p;
    return nullptr;
}

const char16_t* TxtSkipSpace(const char16_t** p) {
    while (**p && IsSpace(**p)) (*p)++;
    return *p;
}

const char16_t* TxtSkipWord(const char16_t** p) {
    while (**p && !IsSpace(**p)) (*p)++;
    return *p;
}

const char16_t* TxtLineEnd(const char16_t* const* p) {
    const char16_t* q = *p;
    while (*q && !IsLineEnd(*q)) q++;
    return q;
}

// Skips a whole run of line ends, so blank lines vanish: from "a", two CR LF pairs and "b" it
// lands on "b", where TextNextLine would stop at the empty line.
const char16_t* TxtNextLineStart(const char16_t** p) {
    *p = TxtLineEnd(p);
    while (**p && IsLineEnd(**p)) (*p)++;
    return *p;
}

const char16_t* TextNextLine(const char16_t** p) {
    *p = TxtLineEnd(p);
    // Over the carriage return and line feed pair; a lone one is stepped over alone.
    if (**p == u'\r' && (*p)[1] == u'\n') *p += 2;
    else if (**p) (*p)++;
    return *p;
}

namespace {
// A bounded writer that keeps the buffer terminated after each Put. With cap 4 it stores three
// characters and drops the rest.
struct ValueOut {
    char16_t* out;
    int cap, n;
    void Put(char16_t c) {
        if (n + 1 < cap) out[n++] = c;
        out[n < cap ? n : cap - 1] = 0;
    }
    void Append(const char16_t* a, const char16_t* b) {
        for (; a < b; a++) Put(*a);
    }
};
}

// Reading starts on the line after text. A quoted value may run over several lines, joined by
// spaces: the lines "one and two" with quotes only at the outer ends give one two. Returns the
// start of the last line read, or text itself when none follows.
const char16_t* TxtReadValue(const char16_t* text, char16_t* out, int cap) {
    if (!out || cap <= 0) return text;
    out[0] = 0;
    if (!text) return text;
    ValueOut v{out, cap, 0};
    const char16_t* p = text;
    const char16_t* last = p;
    for (;;) {
        TxtNextLineStart(&p);
        if (!*p) break;
        last = p;
        const char16_t* end = TxtLineEnd(&p);
        const char16_t* q = TxtFindChar(p, end - 1, u'"');
        if (!q) {
            v.Put(u' ');
            v.Append(p, end);
            p = end;
            continue;
        }
        if (q != p) {
            v.Put(u' ');
            v.Append(p, q);
            break;
        }
        // An opening quote at the line start discards unquoted text gathered so far. The
        // terminator is written by hand because an empty pair of quotes appends nothing.
        v.n = 0;
        out[0] = 0;
        const char16_t* close = end > q + 1 ? TxtFindChar(q + 1, end - 1, u'"') : nullptr;
        v.Append(q + 1, close ? close : end);
        p = end;
        if (close) break;
    }
    TxtUnescape(out);
    return last;
}

// A star first tries to match nothing, then takes one character and tries again: "*.sav" on
// "A.SAV" fails at the dot, lets the star take the A, then matches. Only ASCII case is ignored,
// and "*.*" needs a dot in the name.
int DirPatternMatch(const char* pat, const char* s) {
    if (!*pat) return !*s;
    if (*pat == '*') return DirPatternMatch(pat + 1, s) || (*s && DirPatternMatch(pat, s + 1));
    if (!*s) return 0;
    char a = *pat >= 'A' && *pat <= 'Z' ? char(*pat + 32) : *pat;
    char b = *s >= 'A' && *s <= 'Z' ? char(*s + 32) : *s;
    return (*pat == '?' || a == b) && DirPatternMatch(pat + 1, s + 1);
}

static void CollectName(const char* name, void* ctx) {
    static_cast<std::vector<std::string>*>(ctx)->push_back(name);
}

int DirEnumerate(const char* folder, const char* pattern, DirFileFn file, void* ctx) {
    char probe[1024];
    if (!folder || PlatMapPath(folder, probe, sizeof probe) != 0) return -1;
    struct stat st;
    if (stat(probe, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    // All names are gathered before the first callback, so a callback that deletes or adds files
    // does not disturb the walk.
    std::vector<std::string> names;
    PlatListDir(folder, CollectName, &names);
    // Name order, so that files of equal times keep one order on every system.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        if (pattern && !DirPatternMatch(pattern, n.c_str())) continue;
        char game[512], host[1024];
        if (snprintf(game, sizeof game, "%s\\%s", folder, n.c_str()) >= int(sizeof game)) continue;
        int64_t t = 0;
        // A name whose status cannot be read is still reported, with time 0; only those known not
        // to be regular files are skipped.
        if (PlatMapPath(game, host, sizeof host) == 0 && stat(host, &st) == 0) {
            if (!S_ISREG(st.st_mode)) continue;
            t = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        if (file) file(n.c_str(), t, ctx);
    }
    return 0;
}
