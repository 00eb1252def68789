// "setup.dat": version tag, the settings block as one packed block, then the lobby's name
// histories. Written whole into memory first and then replacing the old file, so a failed
// write never leaves half a settings file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/settings.h"
#include "frontend/frontend.h"
#include "platform/plat_files.h"
#include "world/block.h"
#include "world/setup.h"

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
    if (!f) {
        if (strcmp(PlatFileError(), "missing") != 0)
            fprintf(stderr, "velmora: setup.dat cannot be read (%s): the default settings are used\n",
                    PlatFileError());
        return 0;
    }
    uint8_t tag[VERSION_TAG_SIZE];
    int bad = fread(tag, 1, sizeof tag, f) != sizeof tag;
    SetupBlock block;
    if (!bad) bad = ReadBlock(&block, sizeof block, f);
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

int InitDefaultNames() {
    int r = SetupLoad();
    if (!r) SetupDefaults();
    return r;
}
