// FLC animations and subtitle texts from outside: decoding must stay inside the frame and the
// file whatever the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/flc.h"
#include "engine/subtitle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size copy, so a read past the image is caught.
    std::vector<uint8_t> image(data, data + size);
    FlcPlayer p;
    if (FlcOpen(image.data(), uint32_t(image.size()), &p) == FLC_OK && p.pixelCount <= 256 * 256) {
        std::vector<uint8_t> frame(size_t(p.pixelCount));
        for (int i = 0; i < 16; i++) FlcNextFrame(&p, frame.data(), 1);
    }
    SubtitleText s;
    if (SubtitleParse(image.data(), uint32_t(image.size()), &s) == SUBTITLE_OK) {
        for (int i = 0; i < s.count; i++)
            if (s.entries[i].textAt >= s.chars) abort();
        SubtitleCursor c = {};
        int32_t b = 0;
        for (uint32_t clock = 0; clock < 200000; clock += 997)
            if (SubtitleAt(&s, &c, clock, &b) >= s.count || b < 0 || b > 10) abort();
        SubtitleFree(&s);
    }
    return 0;
}
