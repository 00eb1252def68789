// Subtitle parser: every index is checked against the text read through the bounded reader.
#include "engine/subtitle.h"

#include <cstring>

#include "engine/base.h"
#include "engine/reader.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// "%d": blanks, an optional sign, at least one digit. False when there is no number.
bool ReadInt(const char16_t* s, uint32_t n, uint32_t* at, int32_t* out) {
    uint32_t i = *at;
    while (i < n && IsSpace(s[i])) i++;
    bool neg = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
    if (i >= n || s[i] < u'0' || s[i] > u'9') return false;
    int64_t v = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        v = v * 10 + (s[i++] - u'0');
        // Magnitudes above 2147483647 are refused, which also keeps v from overflowing. *at has
        // not moved on failure.
        if (v > 0x7FFFFFFF) return false;
    }
    *out = int32_t(neg ? -v : v);
    *at = i;
    return true;
}

}  // namespace

// An entry such as "[100 200] Hello" gives start 100, duration 200 and the text up to the next
// opening bracket. The texts lie one after another in a single buffer, each zero-terminated and
// found by textAt. Input without any entry gives SUBTITLE_OK and no buffer.
int SubtitleParse(const void* data, uint32_t size, SubtitleText* out) {
    memset(out, 0, sizeof(*out));
    ByteReader r = RdOpen(data, size);
    uint32_t n = uint32_t(size / 2);
    if (n > SUBTITLE_MAX_CHARS) return SUBTITLE_DAMAGED;
    char16_t* src = static_cast<char16_t*>(MemAllocZeroed(n + 1, sizeof(char16_t)));
    // Each entry adds one terminator but uses up at least its opening bracket, so the output never
    // outgrows the n input characters.
    char16_t* dst = static_cast<char16_t*>(MemAllocZeroed(n + 1, sizeof(char16_t)));
    if (!src || !dst) { MemFree(src); MemFree(dst); return SUBTITLE_NO_MEMORY; }
    for (uint32_t i = 0; i < n; i++) src[i] = char16_t(RdU16(&r));
    uint32_t i = (n > 0 && src[0] == 0xFEFF) ? 1 : 0, used = 0;
    int status = SUBTITLE_OK;
    while (i < n) {
        while (i < n && src[i] != u'[') i++;
        if (i >= n) break;
        i++;
        SubtitleEntry e = {};
        if (!ReadInt(src, n, &i, &e.start) || !ReadInt(src, n, &i, &e.duration) || e.start < 0 ||
            e.duration < 0 || out->count >= SUBTITLE_MAX_ENTRIES) {
            status = SUBTITLE_DAMAGED;
            break;
        }
        while (i < n && src[i] != u']') i++;
        if (i >= n) { status = SUBTITLE_DAMAGED; break; }
        // The text starts at the second character after the bracket (the first is a separator).
        i += 2;
        e.textAt = used;
        while (i < n && src[i] != u'[') {
            // Line breaks go without leaving a blank, so the words on either side of one join.
            if (src[i] != u'\r' && src[i] != u'\n' && src[i] != 0) dst[used++] = src[i];
            i++;
        }
        dst[used++] = 0;
        out->entries[out->count++] = e;
    }
    MemFree(src);
    if (status != SUBTITLE_OK || out->count == 0) {
        // Damage anywhere discards the entries already read as well.
        MemFree(dst);
        memset(out, 0, sizeof(*out));
        return status;
    }
    // The buffer now belongs to out, and SubtitleFree releases it.
    out->text = dst;
    out->chars = used;
    return SUBTITLE_OK;
}

void SubtitleFree(SubtitleText* sub) {
    MemFree(sub->text);
    memset(sub, 0, sizeof(*sub));
}

// Each start counts from the end of the entry before it, so a long clock step can pass several
// entries in one call. The result is -1 during a gap and after the last entry.
int SubtitleAt(const SubtitleText* sub, SubtitleCursor* cur, uint32_t clock, int32_t* brightness) {
    *brightness = 0;
    while (cur->entry >= 0 && cur->entry < sub->count) {
        const SubtitleEntry& e = sub->entries[cur->entry];
        // With base 1000, start 500 and duration 2000 the entry shows from 1500 up to 3499;
        // brightness is 5 at 1550, 10 at 2500 and 5 again at 3450.
        int64_t start = int64_t(cur->base) + e.start, end = start + e.duration;
        if (int64_t(clock) < start) return -1;
        if (int64_t(clock) < end) {
            // The fade counts in hundredths of a second: ten steps of 10 ms would not show.
            int64_t since = (int64_t(clock) - start) / 10, left = (end - int64_t(clock)) / 10;
            *brightness = int32_t(since <= 10 ? since : (left < 10 ? left : 10));
            return cur->entry;
        }
        cur->base = end;
        cur->entry++;
    }
    return -1;
}
