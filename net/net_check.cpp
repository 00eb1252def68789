// The check value of the game data the peers must share. Whole files, not what was read of
// them: cheaper to trust, and any difference in the banks is a reason to refuse.
#include "net/net_check.h"
#include "engine/text.h"
#include "platform/plat_files.h"
#include <cstring>

uint32_t NetDataCheckFiles(const char* const* gameNames, int count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < count; i++) {
        const char* name = gameNames[i];
        for (const char* p = name; *p; p++) crc = Crc32Step(crc, uint8_t(*p));
        FILE* f = PlatFileOpen(name, "rb");
        // A marker byte tells a present file from a missing one.
        crc = Crc32Step(crc, f ? 1 : 0);
        if (!f) continue;
        uint8_t buf[16384];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            for (size_t k = 0; k < n; k++) crc = Crc32Step(crc, buf[k]);
        fclose(f);
    }
    return ~crc;
}

uint32_t NetDataCheckValue() {
    static const char* const kFiles[] = {"vl.nam", "vl.rsr", "vl_ex.nam", "vl_ex.rsr"};
    return NetDataCheckFiles(kFiles, int(sizeof kFiles / sizeof kFiles[0]));
}
