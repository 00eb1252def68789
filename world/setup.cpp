#include <cstdlib>
// "setup.dat": version tag, the settings block as one packed block, then the lobby's name
// histories. Written whole into memory first and then replacing the old file, so a failed
// write never leaves half a settings file.
#include "world/setup.h"
#include "engine/base.h"
#include "engine/res.h"
#include "frontend/frontend.h"
#include "platform/plat.h"
#include <cstring>

SetupBlock gSetup;

enum { BLOCK_WORK_MAX = 600000 };

void VersionTagMake(int version, uint8_t out[VERSION_TAG_SIZE]) {
    static const char* const kTags[5] = {
        " Kestrovanmire, ver 1.0",
        " Kestrovanmire, ver 1.01",
        " Kestrovanmire, ver 1.02",
        " Kestrovanmire, ver 1.03",
        " 'Velmora' ver 1.00",
    };
    if (version < 1 || version > 5) version = 5;
    memset(out, ' ', 34);
    memset(out + 34, 0, 6);
    memcpy(out, kTags[version - 1], strlen(kTags[version - 1]));
}

int SetupWriteBlock(const void* data, uint32_t rawSize, FILE* f) {
    if (!f || (!data && rawSize)) return 1;
    size_t cap = PackBlockBound(rawSize);
    void* work = MemAllocZeroed(cap, 1);
    if (!work) return 1;
    size_t n = PackBlock(rawSize, data, work, cap);
    int r = (n > 0 && n - 8 <= BLOCK_WORK_MAX && fwrite(work, 1, n, f) == n) ? 0 : 1;
    MemFree(work);
    return r;
}

int SetupReadBlock(void* data, uint32_t expectedSize, FILE* f) {
    if (!f || !data) return 1;
    uint8_t head[8];
    if (fread(head, 1, 8, f) != 8) return 1;
    uint32_t packed = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    uint32_t raw = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    if (raw != expectedSize || packed > BLOCK_WORK_MAX) return 1;
    uint8_t* work = static_cast<uint8_t*>(MemAllocZeroed(size_t(packed) + 8, 1));
    if (!work) return 1;
    memcpy(work, head, 8);
    int r = 1;
    if (fread(work + 8, 1, packed, f) == packed) {
        // Unpack into a scratch copy, so a broken block leaves the table as it was.
        uint8_t* out = static_cast<uint8_t*>(MemAllocZeroed(expectedSize ? expectedSize : 1, 1));
        uint32_t got = 0;
        if (out && UnpackBlock(work, size_t(packed) + 8, out, expectedSize, &got) == 0 && got == expectedSize) {
            memcpy(data, out, expectedSize);
            r = 0;
        }
        MemFree(out);
    }
    MemFree(work);
    return r;
}

void SetupDefaults() {
    memset(&gSetup, 0, sizeof gSetup);
    gSetup.displayMode = 0;
    gSetup.musicOn = 1;
    gSetup.effectsOn = 1;
    gSetup.musicVolume = 50;
    gSetup.effectsVolume = 50;
    gSetup.flags = 1;
    snprintf(gPlayerName, sizeof gPlayerName, "%s", "<twoje imie>");
    snprintf(gGameName, sizeof gGameName, "%s", "<nazwa gry>");
    memcpy(gSetup.playerName, gPlayerName, sizeof gSetup.playerName);
    memcpy(gSetup.gameName, gGameName, sizeof gSetup.gameName);
}

int SetupSave() {
    char* buf = nullptr;
    size_t len = 0;
    FILE* mem = open_memstream(&buf, &len);
    if (!mem) return 0;
    memset(gSetup.playerName, 0, sizeof gSetup.playerName);
    memset(gSetup.gameName, 0, sizeof gSetup.gameName);
    strncpy(gSetup.playerName, gPlayerName, sizeof gSetup.playerName - 1);
    strncpy(gSetup.gameName, gGameName, sizeof gSetup.gameName - 1);
    uint8_t tag[VERSION_TAG_SIZE];
    VersionTagMake(5, tag);
    int bad = fwrite(tag, 1, sizeof tag, mem) != sizeof tag;
    bad |= SetupWriteBlock(&gSetup, sizeof gSetup, mem);
    bad |= LobbySaveNameLists(mem);
    bad |= fclose(mem) != 0;
    int ok = !bad && PlatWriteFileAtomic("setup.dat", buf, len) == 0;
    free(buf);
    return ok ? 1 : 0;
}

int SetupLoad() {
    FILE* f = PlatFileOpen("setup.dat", "rb");
    if (!f) {
        if (strcmp(PlatFileError(), "missing") != 0)
            fprintf(stderr, "velmora: setup.dat cannot be read (%s): the default settings are used\n",
                    PlatFileError());
        return 0;
    }
    uint8_t tag[VERSION_TAG_SIZE];
    int bad = fread(tag, 1, sizeof tag, f) != sizeof tag;
    SetupBlock block;
    if (!bad) bad = SetupReadBlock(&block, sizeof block, f);
    if (!bad) LobbyLoadNameLists(f);
    fclose(f);
    if (bad) {
        // Kept for the player to look at; the next save writes a new one beside it.
        int kept = PlatRenameFile("setup.dat", "setup.dat.bad") == 0;
        fprintf(stderr, "velmora: setup.dat is damaged: the default settings are used%s\n",
                kept ? "; the damaged file is kept as setup.dat.bad" : "");
        return 0;
    }
    gSetup = block;
    gSetup.playerName[sizeof gSetup.playerName - 1] = 0;
    gSetup.gameName[sizeof gSetup.gameName - 1] = 0;
    memcpy(gPlayerName, gSetup.playerName, sizeof gPlayerName);
    memcpy(gGameName, gSetup.gameName, sizeof gGameName);
    return 1;
}

void SaveFoldersCreate() {
    PlatMakeDir("save");
    PlatMakeDir("save\\temp");
}

// Only the regular files in it: a link or a folder planted there is left as it is.
void TempFolderClear() { PlatEmptyDir("save\\temp"); }
