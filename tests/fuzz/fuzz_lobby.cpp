// One lobby message applied as the host or as a joined player (the first byte picks, and the
// sender), with a map transfer open on both sides. Afterwards the table holds only what this
// program writes, every transfer stays inside its chunk count and every line is terminated.
#include "net/lobby.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static LobbyState s;
    LobbyMapInfo map = {};
    map.places = 4;
    map.fileSize = 5 * LOBBY_CHUNK_BYTES - 3;
    snprintf(map.folder, sizeof map.folder, "Maps\\");
    snprintf(map.fileName, sizeof map.fileName, "Fuzz.mpm");
    LobbyBegin(&s, nullptr, &map, "Ann", 0);
    bool host = data[0] & 1;
    int32_t sender = (data[0] >> 1) % 4;                  // 0 nobody, 1 the host, 2 and 3 players
    s.isHost = host;
    LobbySlot* t = LobbySlots(&s);
    for (int i = 0; i < LOBBY_PLACES; i++) { t[i].race = 1; t[i].colour = uint8_t(i); }
    LobbySlotSet(&s, 1, 0, LOBBY_HUMAN);
    LobbySlotSet(&s, 2, 1, LOBBY_HUMAN);
    LobbySlotSet(&s, 3, 2, LOBBY_HUMAN);
    s.localPlace = host ? 0 : 1;
    if (host) {
        s.sendFile = tmpfile();
        LobbyHostMapAsked(&s, 1);
    } else {
        s.recvFile = tmpfile();
        s.transfers[0].count = LobbyChunkCount(map.fileSize);
        s.transfers[0].asked = -1;
    }
    LobbyApplyMessage(&s, sender, data + 1, int32_t(size - 1));
    for (int i = 0; i < LOBBY_PLACES; i++) {
        const LobbySlot& p = t[i];
        if (p.type > LOBBY_CLOSED || p.colour > 7 || p.race > 2) abort();
        if (!memchr(p.name, 0, sizeof p.name)) abort();
        const LobbyTransfer& x = s.transfers[i];
        if (x.next > x.count || x.count > LOBBY_CHUNKS_MAX || x.progress > 100) abort();
    }
    if (s.lineCount < 0 || s.lineCount > LOBBY_LINES) abort();
    for (int i = 0; i < s.lineCount; i++)
        if (!memchr(s.lines[i].text, 0, LOBBY_LINE_CHARS)) abort();
    if (s.sendFile) fclose(s.sendFile);
    if (s.recvFile) fclose(s.recvFile);
    s.sendFile = s.recvFile = nullptr;
    return 0;
}
