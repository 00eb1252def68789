// The version tag of "setup.dat" and the save files, and the save folders. The packed blocks
// are world/block.cpp; the settings file itself is the front end's (frontend/setup_file.cpp).
#include "world/setup.h"
#include "engine/files.h"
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
    GameFolderMake("save");
    GameFolderMake("save\\temp");
}

// Only the regular files in it: a link or a folder planted there is left as it is.
void TempFolderClear() { GameFolderEmpty("save\\temp"); }
