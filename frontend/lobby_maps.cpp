// The map choice's rows (the folders under "Maps\" and their "*.mpm" files), a map's details
// text, the game list's name cut, and the local addresses shown on the name screen.
#include "frontend/lobby.h"
#include "defs/texts.h"
#include "engine/text.h"
#include "net/net_transport.h"
#include "platform/plat_files.h"
#include "world/map.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <strings.h>

// Turns a game folder into a sorted list of rows, and a map record or file into text for the
// lobby's screens. The scan refills the shared rows and count from the current folder, then sorts
// them: the way up first, other folders next, files last, ignoring letter case. Row numbers
// therefore hold only until the next scan. Details are formatted from a record already loaded,
// while the problem check reads the map file itself and explains a refusal.
static bool RowLess(const LobbyMapRow& a, const LobbyMapRow& b) {
    if (a.folder != b.folder) return a.folder > b.folder;
    if (strcmp(a.name, "..") == 0) return true;
    if (strcmp(b.name, "..") == 0) return false;
    return strcasecmp(a.name, b.name) < 0;
}

int LobbyScanMaps() {
    gLobbyMapRowCount = 0;
    // The root "Maps\" has five characters, so only a deeper folder such as "Maps\Old\" (nine)
    // gets a row leading up.
    if (strlen(gLobbyMapFolder) > 5) {
        LobbyMapRow& up = gLobbyMapRows[gLobbyMapRowCount++];
        snprintf(up.name, sizeof up.name, "..");
        up.folder = 1;
    }
    // Folders and files as the data folder maps the game name; links are not followed, and
    // only names the lobby's path check takes are listed.
    char host[1024];
    // A folder that cannot be mapped still leaves the ".." row, so the player can get out of it.
    if (PlatMapPath(gLobbyMapFolder, host, sizeof host) != 0) return gLobbyMapRowCount;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::directory_iterator(host, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // The limit applies before the sort, so in an overfull folder the directory's own order
        // decides which entries are kept.
        if (gLobbyMapRowCount >= LOBBY_MAP_ROWS) break;
        fs::file_status st = it->symlink_status(ec);
        std::string name = it->path().filename().string();
        if (name.size() >= 31) continue;
        LobbyMapRow r = {};
        snprintf(r.name, sizeof r.name, "%s", name.c_str());
        if (fs::is_directory(st)) {
            char folder[160];
            snprintf(folder, sizeof folder, "%s%s\\", gLobbyMapFolder, r.name);
            // The path check wants a folder and a file name together, so a folder is tested with a
            // made-up file name.
            if (!LobbyMapPathOk(folder, "x.mpm")) continue;
            r.folder = 1;
        } else if (fs::is_regular_file(st)) {
            if (!LobbyMapPathOk(gLobbyMapFolder, r.name)) continue;
        } else {
            continue;
        }
        gLobbyMapRows[gLobbyMapRowCount++] = r;
    }
    std::sort(gLobbyMapRows, gLobbyMapRows + gLobbyMapRowCount, RowLess);
    return gLobbyMapRowCount;
}

static int TerrainText(const char* tileSet) {
    static const char* const kSets[8] = {"Jungle.tlo", "Kam256.tlo", "Ksie256.tlo", "Lod256.tlo",
                                         "Metal256.tlo", "Ruins256.tlo", "Skaly256.tlo", "Diuna256.tlo"};
    // The array order must follow the game texts from 787 on: "Lod256.tlo" at index 3 gives 790. A
    // result of 0 makes the caller show the tile set's own name.
    for (int i = 0; i < 8; i++)
        if (strcasecmp(tileSet, kSets[i]) == 0) return 787 + i;
    return 0;
}

void LobbyMapDetails(const LobbyMapInfo* map, int closed, int localSame, char* out, int cap) {
    char file[40];
    snprintf(file, sizeof file, "%.31s", map->fileName);
    char* dot = strrchr(file, '.');
    if (dot) *dot = 0;
    int terrain = TerrainText(map->tileSet);
    char terrainName[64];
    if (terrain) WideToAnsi(terrainName, sizeof terrainName, GameText(terrain));
    else snprintf(terrainName, sizeof terrainName, "%.15s", map->tileSet);
    char first[300];
    if (map->description[0]) snprintf(first, sizeof first, "%c%.255s", closed ? 3 : 1, map->description);
    else WideToAnsi(first, sizeof first, GameText(706));
    // The byte before the file name is a colour code: 2 when the local copy matches, 3 when it
    // does not.
    snprintf(out, size_t(cap), "%s\n%s%c%s\n%s %dx%d\n%s: %d", first, closed ? "" : "\x01", localSame ? 2 : 3, file,
             terrainName, map->width, map->height, WideToAnsiTemp(GameText(707)), map->places);
}

// Returns 1 with the reason in out, or 0 with out empty; cap must be positive for the map to be
// checked at all.
int LobbyMapProblem(const char* folder, const char* fileName, char* out, int cap) {
    if (cap <= 0) return 0;
    out[0] = 0;
    char shown[40];
    snprintf(shown, sizeof shown, "%.31s", fileName ? fileName : "");
    char* dot = strrchr(shown, '.');
    if (dot && strcasecmp(dot, ".mpm") == 0) *dot = 0;
    // The whole file as the game would load it: a host must not offer a map that fails at the start.
    int r = MapCheckFile(folder, fileName, nullptr, nullptr);
    if (r == 0) {
        snprintf(out, size_t(cap), "%s: the map file cannot be found or read.", shown);
        return 1;
    }
    if (r < 0) {
        const char* why = MapLastError();
        const char* tail = why ? strstr(why, "refused: ") : nullptr;
        // Skips the nine characters of "refused: " so that just the reason is shown; without that
        // marker the whole message is used.
        if (tail) why = tail + 9;
        snprintf(out, size_t(cap), "%s: the map is damaged (%s).", shown, why && *why ? why : "unreadable");
        return 1;
    }
    LobbyMapInfo m;
    memset(&m, 0, sizeof m);
    snprintf(m.folder, sizeof m.folder, "%s", folder ? folder : "");
    snprintf(m.fileName, sizeof m.fileName, "%s", fileName ? fileName : "");
    if (LobbyMapLoadInfo(&m, "") != 0) {
        snprintf(out, size_t(cap), "%s: the map's details cannot be read.", shown);
        return 1;
    }
    return 0;
}

// The destination needs up to 63 bytes, as width is held to 3..62. Width 30 keeps 27 characters: a
// 27-character name stays whole, one of 28 becomes 27 plus three dots.
void TextEllipsis(const char* source, char* destination, int width) {
    if (width > 62) width = 62;
    if (width < 3) width = 3;
    size_t keep = size_t(width - 3);
    size_t n = strnlen(source, 4096);
    memcpy(destination, source, std::min(n, keep));
    destination[std::min(n, keep)] = 0;
    if (n > keep) strcat(destination, "...");
}

int LocalAddresses(char* buffer, int cap) {
    if (cap <= 0) return 0;
    // Ended first, because the name screen prints the buffer without looking at the result.
    buffer[0] = 0;
    return NetLocalAddressText(buffer, cap);
}
