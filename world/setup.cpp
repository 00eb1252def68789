// The version tag of "setup.dat" and the save files, and the save folders. The packed blocks
// are world/block.cpp; the settings file itself is the front end's (frontend/setup_file.cpp).
#include "world/setup.h"
#include "platform/plat_files.h"
#include <cstdio>
#include <cstring>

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

void SaveFoldersCreate() {
    PlatMakeDir("save");
    PlatMakeDir("save\\temp");
}

// Only the planet state files the game writes there ("saveNN.dat", and the ".new" of a write
// that was cut short): anything else a player put in the folder stays.
static bool TempFileOwn(const char* name) {
    size_t n = strlen(name);
    if ((n != 10 && n != 14) || strncmp(name, "save", 4) != 0) return false;
    if (name[4] < '0' || name[4] > '9' || name[5] < '0' || name[5] > '9') return false;
    if ((name[4] - '0') * 10 + (name[5] - '0') > 31) return false;
    return strcmp(name + 6, n == 10 ? ".dat" : ".dat.new") == 0;
}

static void TempFileRemove(const char* name, void*) {
    if (!TempFileOwn(name)) return;
    char path[512];
    if (snprintf(path, sizeof path, "save\\temp\\%s", name) < int(sizeof path)) PlatRemoveFile(path);
}

void TempFolderClear() { PlatListDir("save\\temp", TempFileRemove, nullptr); }
