// Subtitle texts shown over a film: UTF-16 entries "[start duration]" followed by the text up to
// the next "[". Times are milliseconds; each entry's start counts from the end of the one before.
#pragma once
#include <cstdint>

enum { SUBTITLE_MAX_ENTRIES = 256, SUBTITLE_MAX_CHARS = 32768 };

struct SubtitleEntry {
    int32_t  start;          // after the end of the previous entry
    int32_t  duration;
    uint32_t textAt;         // in SubtitleText::text; each entry's text ends with a 0
};

struct SubtitleText {
    int32_t       count;
    SubtitleEntry entries[SUBTITLE_MAX_ENTRIES];
    char16_t*     text;      // MemAllocZeroed; null when no entry
    uint32_t      chars;
};

enum { SUBTITLE_OK = 0, SUBTITLE_DAMAGED = -1, SUBTITLE_NO_MEMORY = -2 };

// Parses a UTF-16LE file image (a leading byte-order mark is skipped). Carriage returns and line
// feeds inside a text are dropped. A missing bracket or number, a negative time or more entries
// than fit makes the whole file damaged; out is then empty.
int  SubtitleParse(const void* data, uint32_t size, SubtitleText* out);
void SubtitleFree(SubtitleText* sub);

// Where a film is in its subtitles; starts zeroed and only moves forward.
struct SubtitleCursor {
    int32_t entry;
    int64_t base;            // the time the entry under the cursor counts its start from
};
// The entry showing at clock, or -1; brightness 0..10 fades in and out over 100 ms.
int  SubtitleAt(const SubtitleText* sub, SubtitleCursor* cursor, uint32_t clock, int32_t* brightness);
