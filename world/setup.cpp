#include <cstdlib>
// "setup.dat": version tag, the settings block as one packed block, then the lobby's name
// histories. Written whole into memory first and then replacing the old file, so a failed
// write never leaves half a settings file.
#include "world/setup.h"
#include "world/block.h"
#include "engine/base.h"
#include "engine/res.h"
#include "frontend/frontend.h"
#include "platform/plat.h"
#include <cstring>

SetupBlock gSetup;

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
    bad |= WriteBlock(&gSetup, sizeof gSetup, mem);
    bad |= LobbySaveNameLists(mem);
    bad |= fclose(mem) != 0;
    int ok = !bad && PlatWriteFileAtomic("setup.dat", buf, len) == 0;
    free(buf);
    return ok ? 1 : 0;
}

int SetupLoad() {
    FILE* f = PlatFileOpen("setup.dat", "rb");
    if (!f) return 0;
    uint8_t tag[VERSION_TAG_SIZE];
    int bad = fread(tag, 1, sizeof tag, f) != sizeof tag;
    SetupBlock block;
    if (!bad) bad = ReadBlock(&block, sizeof block, f);
    if (!bad) LobbyLoadNameLists(f);
    fclose(f);
    if (bad) return 0;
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
