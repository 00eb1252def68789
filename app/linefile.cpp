/*
 * Loads a whole text file into a static buffer, then hands it line by line to the callback,
 * stopping at the first refusal; lines taken before that keep their effect.
 */
#include "app/linefile.h"

#include <cstdint>
#include <cstdio>

#include "engine/reader.h"

int LineFileRead(const char* path, const char* what, size_t max, int (*line)(char* text)) {
    if (max > LINE_FILE_MAX) max = LINE_FILE_MAX;
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "velmora: the %s %s cannot be opened\n", what, path);
        return -1;
    }
    static uint8_t buf[LINE_FILE_MAX];
    size_t got = fread(buf, 1, max, f);
    // A file of exactly max bytes passes; only a further byte behind a full buffer makes it too
    // long.
    bool tooLong = got == max && fgetc(f) != EOF;
    fclose(f);
    if (tooLong) {
        fprintf(stderr, "velmora: the %s %s is longer than %zu bytes\n", what, path, max);
        return -1;
    }
    ByteReader r = RdOpen(buf, got);
    // A last line without '\n' is still handed over, and an empty file gives 0 without a call.
    for (int number = 1; RdLeft(&r) > 0; number++) {
        char text[LINE_FILE_LINE_MAX];
        size_t n = 0;
        bool cut = false;
        while (RdLeft(&r) > 0) {
            char c = char(RdU8(&r));
            if (c == '\n') break;
            if (c == '\r') continue;
            if (n < sizeof text - 1) text[n++] = c;
            else cut = true;
        }
        text[n] = 0;
        if (cut || line(text) != 0) {
            fprintf(stderr, "velmora: the %s %s is damaged at line %d\n", what, path, number);
            return -1;
        }
    }
    return 0;
}
