// The encyclopaedia's section index, read through the bounded reader.
#include "engine/infotext.h"
#include "engine/base.h"
#include "engine/reader.h"
#include <cstring>

static bool MarkerAt(const char16_t* t, uint32_t n, uint32_t i) {
    static const char16_t kMarker[] = u"<FILE ";
    // i must not be past n: the subtraction is unsigned and would wrap to a large count.
    if (n - i < 6) return false;
    for (int k = 0; k < 6; k++)
        if (t[i + k] != kMarker[k]) return false;
    return true;
}

int InfoTextLoad(const uint8_t* bytes, size_t size, char16_t** text, InfoTextIndex* index, const char** why) {
    *text = nullptr;
    memset(index, 0, sizeof *index);
    if (size > INFO_TEXT_BYTES_MAX) { *why = "the text file is too big"; return -1; }
    ByteReader r = RdOpen(bytes, size & ~size_t(1));
    if (RdLeft(&r) < 2 || RdU16(&r) != 0xFEFF) { *why = "the text file has no byte-order mark"; return -1; }
    uint32_t n = uint32_t(RdLeft(&r) / 2);
    char16_t* t = static_cast<char16_t*>(MemAllocZeroed(size_t(n) + 1, sizeof(char16_t)));
    if (!t) { *why = "not enough memory for the text file"; return -1; }
    for (uint32_t i = 0; i < n; i++) t[i] = char16_t(RdU16(&r));
    t[n] = 0;
    InfoSection* open = nullptr;
    for (uint32_t i = 0; i < n; i++) {
        if (t[i] != u'<' || !MarkerAt(t, n, i)) continue;
        // The next marker fixes the length of the section before it, which until then ran to the
        // end of the text.
        if (open) open->bodyLength = i - open->bodyAt;
        uint32_t nameAt = i + 6, e = nameAt;
        while (e < n && t[e] != u'>' && t[e] != u'\n' && e - nameAt <= INFO_NAME_MAX) e++;
        // Three ways to fail: the text ends, a line break comes before the '>', or the name has
        // more than 64 units.
        if (e >= n || t[e] != u'>' || e - nameAt > INFO_NAME_MAX) {
            MemFree(t);
            *why = e - nameAt > INFO_NAME_MAX ? "a section name is too long" : "a section marker has no '>'";
            return -1;
        }
        if (index->count >= INFO_SECTIONS_MAX) { MemFree(t); *why = "too many sections"; return -1; }
        open = &index->sections[index->count++];
        open->nameAt = nameAt;
        open->nameLength = e - nameAt;
        // The body starts after the '>' and its line break.
        uint32_t b = e + 1;
        if (b < n && t[b] == u'\r') b++;
        if (b < n && t[b] == u'\n') b++;
        open->bodyAt = b;
        open->bodyLength = n - b;
        // The loop's i++ then lands on b, so a marker right at the start of the body is still
        // found and leaves the section before it empty.
        i = b - 1;
    }
    // Set only on success: after a failure some sections may be recorded, but text is null and
    // InfoTextFind returns -1.
    index->text = t;
    index->length = n;
    *text = t;
    return 0;
}

int InfoTextFind(const InfoTextIndex* index, const char* name) {
    if (!index || !index->text || !name) return -1;
    size_t len = strlen(name);
    for (int s = 0; s < index->count; s++) {
        const InfoSection& sec = index->sections[s];
        if (sec.nameLength != len) continue;
        bool same = true;
        // The cast through uint8_t keeps bytes from 0x80 up at 128 to 255 instead of turning
        // negative. Of two sections with the same name the first is found.
        for (size_t k = 0; k < len && same; k++) same = index->text[sec.nameAt + k] == char16_t(uint8_t(name[k]));
        if (same) return s;
    }
    return -1;
}
