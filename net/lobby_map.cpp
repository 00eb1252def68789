// The map transfer: the host sends its map file in chunks of 1009 bytes to each player that
// asks; a player whose copy is missing or differs writes them to a temporary file in the maps
// folder and puts it in place only when it is complete and its check value is the host's.
// Every name comes from the host's record after LobbyMapPathOk: nothing leaves "Maps\".
#include "net/lobby.h"
#include "engine/files.h"
#include "net/net_session.h"
#include "platform/plat_files.h"
#include "world/map.h"
#include <cstring>

static void MapPath(const LobbyState* s, const char* fileName, char* out, size_t cap) {
    snprintf(out, cap, "%.31s%.127s%.63s", s->root, s->map.folder, fileName);
}

// The host's chunks and its report request go to the receiving player alone.
static void SendTo(LobbyState* s, int32_t id, uint8_t* m, int n) { LobbySealMessage(s, NET_LOBBY_TO_ONE, id, m, n); }

void LobbyTransferClose(LobbyState* s) {
    if (s->sendFile) fclose(s->sendFile);
    s->sendFile = nullptr;
    if (s->recvFile) {
        fclose(s->recvFile);
        PlatRemoveFile(s->recvTemp);
    }
    s->recvFile = nullptr;
    s->openTransfers = 0;
    for (LobbyTransfer& t : s->transfers) { t.id = 0; t.progress = -1; }
}

// ---- Host ----

void LobbyHostMapAsked(LobbyState* s, int place) {
    if (place <= 0 || place >= LobbyPlaces(s)) return;
    uint32_t count = LobbyChunkCount(s->map.fileSize);
    if (count == 0 || count > LOBBY_CHUNKS_MAX) return;
    if (!s->sendFile) {
        char path[300];
        MapPath(s, s->map.fileName, path, sizeof path);
        s->sendFile = GameFileOpen(path, "rb");
        if (!s->sendFile) return;
    }
    LobbyTransfer& t = s->transfers[place];
    if (t.id == 0) s->openTransfers++;
    t.id = LobbySlots(s)[place].id;
    t.next = 0;
    t.asked = 0;                                  // so chunk 0 goes out again at the end
    t.count = count;
    t.progress = 0;
}

void LobbyFileSendChunks(LobbyState* s, int place) {
    if (place < 0 || place >= LOBBY_PLACES) return;
    LobbyTransfer& t = s->transfers[place];
    if (t.id == 0) return;
    for (int k = 0; k < 5 && s->sendFile; k++) {
        uint32_t index;
        if (t.next < t.count) {
            index = t.next++;
        } else if (t.asked >= int32_t(t.count)) {
            t.id = 0;                             // the player has the whole map
            t.progress = -1;
            if (--s->openTransfers <= 0) {
                s->openTransfers = 0;
                fclose(s->sendFile);
                s->sendFile = nullptr;
            }
            return;
        } else if (t.asked == -1) {
            uint8_t m[LOBBY_ASK_SIZE];
            SendTo(s, t.id, m, LobbyWriteChunkAsk(m, -1));
            t.asked = -2;                         // the report is asked for: wait for it
            return;
        } else if (t.asked == -2) {
            return;
        } else {
            index = uint32_t(t.asked);
            t.asked = -1;
            k = 5;                                // stop after this one
        }
        uint8_t bytes[LOBBY_CHUNK_BYTES] = {};
        int32_t n = 0;
        if (fseek(s->sendFile, long(index) * LOBBY_CHUNK_BYTES, SEEK_SET) == 0)
            n = int32_t(fread(bytes, 1, LOBBY_CHUNK_BYTES, s->sendFile));
        uint8_t m[LOBBY_CHUNK_SIZE];
        SendTo(s, t.id, m, LobbyWriteChunk(m, uint16_t(index), bytes, n));
        t.progress = int32_t(index * 100 / t.count);
    }
}

void LobbyHostChunkAsked(LobbyState* s, int place, int32_t chunk) {
    if (place <= 0 || place >= LOBBY_PLACES) return;
    LobbyTransfer& t = s->transfers[place];
    if (t.id == 0) return;
    t.asked = chunk < 0 ? -1 : chunk > int32_t(t.count) ? int32_t(t.count) : chunk;
}

// ---- Joined player ----

static int OpenDownload(LobbyState* s) {
    uint32_t count = LobbyChunkCount(s->map.fileSize);
    if (count == 0 || count > LOBBY_CHUNKS_MAX) return -1;
    char name[64];
    snprintf(name, sizeof name, "%.26s.part", s->map.fileName);
    MapPath(s, name, s->recvTemp, sizeof s->recvTemp);
    char folder[300];
    snprintf(folder, sizeof folder, "%.31s%.127s", s->root, s->map.folder);
    for (char* p = strchr(folder, '\\'); p; p = strchr(p + 1, '\\')) {   // each level in turn
        *p = 0;
        GameFolderMake(folder);
        *p = '\\';
    }
    s->recvFile = GameFileOpen(s->recvTemp, "w+b");
    if (!s->recvFile) return -1;
    LobbyTransfer& t = s->transfers[0];
    memset(&t, 0, sizeof t);
    t.id = s->session ? s->session->localId : 0;
    t.count = count;
    t.next = 0;                                   // the first missing chunk
    t.asked = -1;
    t.progress = 0;
    s->chunkArrived = 0;
    return 0;
}

static bool FileExists(const char* name) {
    FILE* f = GameFileOpen(name, "rb");
    if (f) fclose(f);
    return f != nullptr;
}

// Moves the local file aside to the first free "%s%d%s" name. 0, or -1.
static int MoveAside(LobbyState* s) {
    char from[300];
    MapPath(s, s->map.fileName, from, sizeof from);
    if (!FileExists(from)) return 0;
    for (int n = 0; n < 1000; n++) {
        char numbered[64], to[300];
        snprintf(numbered, sizeof numbered, "%d%s", n, s->map.fileName);
        if (strlen(numbered) >= 32) return -1;
        MapPath(s, numbered, to, sizeof to);
        if (FileExists(to)) continue;
        return PlatRenameFile(from, to) == 0 ? 0 : -1;
    }
    return -1;
}

int LobbyStoreReceivedMap(LobbyState* s) {
    if (!LobbyMapPathOk(s->map.folder, s->map.fileName) || s->map.version > LOBBY_MAP_VERSION) {
        LobbyFail(s, 783);
        return -1;
    }
    LobbyMapInfo local = s->map;
    if (LobbyMapLoadInfo(&local, s->root) == 0 && local.check == s->map.check &&
        local.fileSize == s->map.fileSize) {
        s->mapLocalSame = 1;
        return 1;
    }
    // Missing, unreadable or different: a copy that is there is kept under a numbered name.
    s->mapLocalSame = 0;
    if (MoveAside(s) != 0 || OpenDownload(s) != 0) { LobbyFail(s, 783); return -1; }
    return 0;
}

int LobbyFileReceiveChunk(LobbyState* s, const LobbyMessage* m) {
    if (!s->recvFile) return 1;
    LobbyTransfer& t = s->transfers[0];
    uint32_t index = uint32_t(m->chunk);
    s->chunkArrived = 1;
    if (index >= t.count) return 0;
    if (!t.got[index]) {
        uint32_t at = index * LOBBY_CHUNK_BYTES;
        uint32_t n = s->map.fileSize - at < uint32_t(LOBBY_CHUNK_BYTES) ? s->map.fileSize - at : uint32_t(LOBBY_CHUNK_BYTES);
        if (fseek(s->recvFile, long(at), SEEK_SET) != 0 || fwrite(m->chunkData, 1, n, s->recvFile) != n) {
            LobbyFail(s, 783);
            return 1;
        }
        t.got[index] = 1;
        t.received++;
    }
    while (t.next < t.count && t.got[t.next]) t.next++;
    if (t.received < int32_t(t.count)) {
        t.progress = int32_t(uint32_t(t.received) * 100 / t.count);
        return 0;
    }
    // Complete: read by the map reader before it replaces anything.
    fclose(s->recvFile);
    s->recvFile = nullptr;
    MapInfo mi;
    memset(&mi, 0, sizeof mi);
    snprintf(mi.folder, sizeof mi.folder, "%.31s%.127s", s->root, s->map.folder);
    snprintf(mi.fileName, sizeof mi.fileName, "%.26s.part", s->map.fileName);
    bool good = MapLoadInfo(&mi) == 0 && mi.width > 0 && mi.mapTag == s->map.check &&
                uint32_t(mi.fileSize) == s->map.fileSize;
    char finalName[300];
    MapPath(s, s->map.fileName, finalName, sizeof finalName);
    if (good) good = MoveAside(s) == 0 && PlatRenameFile(s->recvTemp, finalName) == 0;
    if (!good) PlatRemoveFile(s->recvTemp);
    t.progress = -1;
    t.next = t.count;
    if (!good) { LobbyFail(s, 783); return 1; }
    s->mapLocalSame = 1;
    s->mapRefreshed = 1;
    uint8_t a[LOBBY_ASK_SIZE];
    LobbySendHost(s, a, LobbyWriteChunkAsk(a, int32_t(t.count)));
    return 1;
}
