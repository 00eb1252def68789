// The setup screen's frame: the session polled, the players' joins and leaves, the messages
// read and answered, the table sent when it changed, the map's chunks, keep-alives, and the
// start. A joined player takes tables, starts, closes and notices only from the host.
#include "net/lobby.h"
#include "defs/texts.h"
#include "engine/text.h"
#include "net/net.h"
#include "net/net_session.h"
#include <algorithm>
#include <cstring>


// The queue keeps the newest lines: with LOBBY_LINES waiting, the oldest is dropped and the rest
// move down one, so lineCount never passes the array. Text goes through "%s", so a percent sign
// typed in a chat is plain text, and anything over 299 bytes is cut.
void LobbyLineAdd(LobbyState* s, const char* text) {
    if (s->lineCount >= LOBBY_LINES) {
        memmove(s->lines, s->lines + 1, sizeof(LobbyLine) * (LOBBY_LINES - 1));
        s->lineCount = LOBBY_LINES - 1;
    }
    snprintf(s->lines[s->lineCount++].text, LOBBY_LINE_CHARS, "%s", text);
}

// Entry k belongs to the text number at kNotices[k] in LobbyNoticeLine, so the two orders must
// stay the same. The entries are null until they are set.
const char* gLobbyNotices[4];

// The text number first picks a prepared notice; a number outside the list, such as 704, or an
// entry still null falls back to the game text. An empty or null name leaves out both the name and
// the space after it.
void LobbyNoticeLine(LobbyState* s, const char* name, int text) {
    static const int kNotices[4] = {619, 620, 621, 795};
    const char* notice = nullptr;
    for (int k = 0; k < 4; k++)
        if (kNotices[k] == text) notice = gLobbyNotices[k];
    char line[LOBBY_LINE_CHARS];
    if (name && name[0]) snprintf(line, sizeof line, "\x03%s %s", name, notice ? notice : WideToAnsiTemp(GameText(text)));
    else snprintf(line, sizeof line, "\x03%s", notice ? notice : WideToAnsiTemp(GameText(text)));
    LobbyLineAdd(s, line);
}

// Colour code 2 covers the name and colon, code 1 the text that follows.
static void ChatLine(LobbyState* s, const char* name, const char* text) {
    char line[LOBBY_LINE_CHARS];
    snprintf(line, sizeof line, "\x02%s:\x01 %s", name, text);
    LobbyLineAdd(s, line);
}

// Without a session or an open endpoint the message is dropped silently, so callers need not test
// for either. The seal is written into the caller's own buffer, which therefore has to be writable
// and complete by now.
void LobbySealMessage(LobbyState* s, int32_t mode, int32_t id, uint8_t* m, int32_t n) {
    if (n <= 0 || !s->session || s->session->endpoint < 0) return;
    LobbyMessageSeal(m, n);
    NetSessionLobbyDeliver(s->session, mode, id, m, n);
}

void LobbySendAll(LobbyState* s, uint8_t* m, int32_t n) {
    LobbySealMessage(s, NET_LOBBY_TO_ALL, s->session ? s->session->localId : 0, m, n);
}

// The host is addressed by a fixed id, the same one JoinedMessage compares senders with.
void LobbySendHost(LobbyState* s, uint8_t* m, int32_t n) {
    LobbySealMessage(s, NET_LOBBY_TO_ONE, NET_SESSION_HOST_ID, m, n);
}

// The host's description of its session, which a browse finds: map, game name, places.
void LobbyPublish(LobbyState* s) {
    // Does nothing for a joined player, so only the host's map and name are ever published from
    // here.
    if (!s->session || !s->isHost) return;
    // The map record is handed over as the session's own block of map information, so both sizes
    // must stay equal.
    static_assert(sizeof(LobbyMapInfo) == NET_MAP_INFO_SIZE);
    NetSessionPublish(s->session, s->gameName, s->computerCount, &s->map);
}

static int32_t LocalId(const LobbyState* s) { return s->session ? s->session->localId : 0; }

// Resets the state and enters the table phase. The host seats itself in place 0 and publishes at
// once; a joined player knows no places yet and asks the host for them.
void LobbyBegin(LobbyState* s, NetSession* session, const LobbyMapInfo* map, const char* localName,
                uint32_t nowMs, const char* gameName) {
    // The root is set before the lobby begins, so it is carried across the memset. Everything else
    // is zeroed, file handles included, so files of an earlier lobby must be closed before this
    // call.
    char root[sizeof s->root];
    memcpy(root, s->root, sizeof root);
    memset(s, 0, sizeof *s);
    memcpy(s->root, root, sizeof root);
    s->session = session;
    s->isHost = session && session->isHost;
    snprintf(s->localName, sizeof s->localName, "%s", localName ? localName : "");
    if (map) { s->map = *map; s->mapKnown = 1; }
    snprintf(s->gameName, sizeof s->gameName, "%s", gameName ? gameName : "");
    s->keepAliveDue = nowMs + 1000;
    s->localPlace = -1;
    // Zero would read as a transfer at 0 percent; -1 means none is shown.
    for (LobbyTransfer& t : s->transfers) t.progress = -1;
    s->table[0] = LOBBY_MSG_TABLE;
    s->phase = LOBBY_PHASE_TABLE;
    if (session) NetSessionTakeChanges(session, nullptr);
    LobbySlot* t = LobbySlots(s);
    if (s->isHost) {
        // Each place starts with a colour of its own, equal to its index.
        for (int i = 0; i < LOBBY_PLACES; i++) { t[i].race = 1; t[i].colour = uint8_t(i); }
        LobbySlotSet(s, LocalId(s), 0, LOBBY_HUMAN);
        snprintf(t[0].name, sizeof t[0].name, "%s", s->localName);
        s->localPlace = 0;
        s->occupied = 1;
        // The host gets neither table nor map from anyone, so the flags that wait for them are set
        // straight away.
        s->tableReceived = 1;
        s->mapLocalSame = 1;
        LobbyPublish(s);
        return;
    }
    uint8_t m[LOBBY_HEAD];
    // The host answers with the game record to this player alone and marks the table to be sent to
    // everyone.
    LobbySendHost(s, m, LobbyWriteEmpty(m, LOBBY_MSG_TABLE_ASK));
}

// Both frames call this when they find the receive queue empty. The signed difference keeps
// working when the millisecond clock wraps: with the due time at 0x10 and now at 0xFFFFFFF0 it is
// -32, so not yet due.
static void KeepAlive(LobbyState* s, uint32_t nowMs) {
    if (int32_t(nowMs - s->keepAliveDue) < 0) return;
    uint8_t m[LOBBY_HEAD];
    LobbySendAll(s, m, LobbyWriteEmpty(m, LOBBY_MSG_KEEPALIVE));
    s->keepAliveDue = nowMs + 1000;
}

// The first failure wins: a later call returns at once and leaves the first error text in place.
// Files are closed before the session is left, and the failed phase then stops LobbyFrame and
// turns LobbyLeave into a no-op.
void LobbyFail(LobbyState* s, int text) {
    if (s->phase == LOBBY_PHASE_FAILED) return;
    LobbyComputersClear(s);
    LobbyTransferClose(s);
    if (s->session) NetSessionLeave(s->session);
    s->error = text;
    s->phase = LOBBY_PHASE_FAILED;
}

void LobbyLeave(LobbyState* s) {
    if (s->phase == LOBBY_PHASE_FAILED || s->phase == LOBBY_PHASE_NONE) return;
    LobbyTransferClose(s);
    if (s->isHost) {
        uint8_t m[LOBBY_HEAD];
        // The close message has to go out before NetSessionLeave, while the session can still
        // send.
        LobbySendAll(s, m, LobbyWriteEmpty(m, LOBBY_MSG_CLOSE));
        LobbyComputersClear(s);
    }
    if (s->session) NetSessionLeave(s->session);
    s->phase = LOBBY_PHASE_NONE;
}

void LobbyChatSend(LobbyState* s, const char* text) {
    if (!text || !text[0] || s->phase != LOBBY_PHASE_TABLE) return;
    uint8_t m[LOBBY_MSG_MAX];
    LobbySendAll(s, m, LobbyWriteChat(m, LocalId(s), text));
    // The broadcast reaches only the other players, so the sender's own line is added here, cut to
    // the same 255 bytes as the message.
    char cut[LOBBY_CHAT_MAX + 1];
    snprintf(cut, sizeof cut, "%s", text);
    ChatLine(s, s->localName, cut);
}

// The name shown comes from the table, looked up by the transport's sender and not by the id
// inside the message. A sender without a place gets an empty name.
static void ChatReceived(LobbyState* s, const LobbyMessage& m, int32_t sender) {
    int place = LobbySlotFind(s, sender);
    ChatLine(s, place >= 0 ? LobbySlots(s)[place].name : "", m.text);
}

// ---- Host ----

static bool JoinedMessage(LobbyState* s, const LobbyMessage& m, int32_t sender, int* budget);

// Turns the session's joins and leaves into table places, notices to the players and chat lines. A
// change of 1 is a leave; any other value is handled as a join.
static void HostChanges(LobbyState* s) {
    NetSession* ss = s->session;
    NetChangeList changes;
    NetSessionTakeChanges(ss, &changes);
    s->changesSeen = changes.count > 0;
    for (uint32_t i = 0; i < changes.count; i++) {
        const NetSessionChange& c = changes.entries[i];
        uint8_t m[LOBBY_NOTICE_SIZE];
        if (c.change == 1) {
            int place = LobbySlotFind(s, c.id);
            // Place 0 is the host's own and is never cleared here.
            if (place > 0) {
                LobbyTransfer& t = s->transfers[place];
                // Moves a running transfer past its last chunk: with 40 chunks, numbered 0 to 39,
                // both fields become 40, so no valid chunk is left to send.
                if (t.id != 0) { t.next = t.count; t.asked = int32_t(t.count); }
                LobbySlotClear(s, place);
            }
            LobbySendAll(s, m, LobbyWriteNotice(m, LOBBY_MSG_LEFT, c.id, c.name));
            LobbyNoticeLine(s, c.name, 619);
            continue;
        }
        int place = LobbySlotAssign(s, c.id, LOBBY_HUMAN);
        if (place < 0) {
            // No place for it: removed at the transport too.
            NetSessionKick(ss, c.id);
            continue;
        }
        LobbySlot& p = LobbySlots(s)[place];
        memset(p.name, 0, sizeof p.name);
        // Copies 31 bytes into the cleared 32, which leaves the terminator in place.
        memcpy(p.name, c.name, 31);
        if (p.race < 1 || p.race > 2) p.race = 1;
        // The place's colour may be one another human took meanwhile.
        LobbyColourNext(s, place, (p.colour + 7) % 8, 1);
        LobbySendAll(s, m, LobbyWriteNotice(m, LOBBY_MSG_JOINED, c.id, p.name));
        LobbyNoticeLine(s, p.name, 620);
    }
    NetSessionPublish(ss, nullptr, s->computerCount, nullptr);
}

// One message; true when the reading goes on.
static bool HostMessage(LobbyState* s, const LobbyMessage& m, int32_t sender) {
    // Requests count only from a sender seated as a human in a used place other than the host's. A
    // keep-alive is the one type after which reading goes on, so a host frame handles at most one
    // other message.
    int place = LobbySlotIndex(s, sender);
    bool human = place > 0 && LobbySlots(s)[place].type == LOBBY_HUMAN;
    switch (m.type) {
    case LOBBY_MSG_KEEPALIVE:
        return true;
    case LOBBY_MSG_CHANGE: {
        if (!human) break;
        LobbySlot& p = LobbySlots(s)[place];
        // The change bits stay in the place and travel back with the next table, where the player
        // finds them and drops them from its pending set.
        p.change = m.slots[0].change;
        p.race = m.slots[0].race;
        // The search starts one colour back and steps forward, so the wanted colour comes first:
        // for 3 it starts from 2, for 0 from 7.
        LobbyColourNext(s, place, (m.slots[0].colour + 7) % 8, 1);
        // The added 1 makes the table go out even when the request carried no change bits.
        s->pending |= m.slots[0].change | 1;
        break;
    }
    case LOBBY_MSG_MAP_ASK:   if (human) LobbyHostMapAsked(s, place); break;
    case LOBBY_MSG_CHUNK_ASK: if (human) LobbyHostChunkAsked(s, place, m.chunk); break;
    case LOBBY_MSG_TABLE_ASK: {
        // Pending makes HostFrame send the table to everyone at the end of this same frame, after
        // the game record below.
        s->pending |= 1;
        uint8_t g[LOBBY_GAME_SIZE];
        LobbySealMessage(s, NET_LOBBY_TO_ONE, sender, g, LobbyWriteGame(g, &s->map, s->gameName));   // to the asker
        break;
    }
    default: break;
    }
    return false;
}

// One received message, decoded and applied. 1 the reading goes on, 0 it stops, 2 the frame
// ends (a chat line on the host).
static int ApplyMessage(LobbyState* s, int32_t sender, const uint8_t* data, int32_t length, int* budget) {
    LobbyMessage m;
    const char* why = nullptr;
    // A message bearing our own id is refused like a damaged one. Either kind is counted and ends
    // the reading for this frame.
    if (sender == LocalId(s) || LobbyMessageDecode(data, length, &m, &why) != 0) {
        s->badMessages++;
        return 0;
    }
    if (!s->isHost) return JoinedMessage(s, m, sender, budget) ? 1 : 0;
    if (m.type == LOBBY_MSG_CHAT) {
        ChatReceived(s, m, sender);
        return 2;
    }
    return HostMessage(s, m, sender) ? 1 : 0;
}

// Each call gets a fresh chunk budget, so the per-frame limit does not build up over a series of
// calls.
int LobbyApplyMessage(LobbyState* s, int32_t sender, const uint8_t* data, int32_t length) {
    int budget = LOBBY_CHUNK_BUDGET;
    return ApplyMessage(s, sender, data, length, &budget);
}

// Joins and leaves come first, so that a new player already has a place when its messages are read
// and the table sent below includes it.
static void HostFrame(LobbyState* s, uint32_t nowMs) {
    HostChanges(s);
    for (int i = 0; i < LobbyPlaces(s); i++) LobbyFileSendChunks(s, i);
    // Reading continues only after keep-alives, so this bound keeps a stream of them from holding
    // up the frame.
    for (int k = 0; k < 64; k++) {
        uint8_t data[LOBBY_MSG_MAX];
        int32_t sender = 0, length = sizeof data;
        NetSessionLobbyReceive(s->session, &sender, data, &length);
        if (length == 0) { KeepAlive(s, nowMs); break; }
        // The budget may be null because only JoinedMessage reads it, and the host never gets
        // there.
        int r = ApplyMessage(s, sender, data, length, nullptr);
        if (r == 2) return;                       // the table goes out next frame
        if (r == 0) break;
    }
    // LobbyFrame counts the occupied places before HostChanges runs. A join therefore sends the
    // table now through changesSeen, and again next frame when the count goes from, say, 1 to 2.
    if (s->pending || s->changesSeen || s->occupied != s->occupiedBefore) {
        s->table[0] = LOBBY_MSG_TABLE;
        uint8_t m[LOBBY_TABLE_SIZE];
        LobbySendAll(s, m, LobbyWriteTable(m, LOBBY_MSG_TABLE, LobbySlots(s)));
        s->pending = 0;
        s->changesSeen = 0;
        s->occupiedBefore = s->occupied;
        LobbyPublish(s);
    }
    // Starting takes a second occupied place, which may be a computer, and no map file open for
    // sending.
    s->startEnabled = s->occupied > 1 && !s->sendFile;
}

// ---- Joined player ----

static void TableTaken(LobbyState* s, const LobbyMessage& m) {
    memcpy(LobbySlots(s), m.slots, sizeof m.slots);
    s->tableReceived = 1;
    s->localPlace = LobbySlotIndex(s, LocalId(s));
    // The host's table echoes the change bits it has handled, and only those are cleared: with 3
    // pending and 2 echoed, 1 stays pending. Without a place of our own nothing is confirmed.
    if (s->localPlace >= 0) s->pending &= ~int32_t(LobbySlots(s)[s->localPlace].change);
}

// One message; true when the reading goes on.
static bool JoinedMessage(LobbyState* s, const LobbyMessage& m, int32_t sender, int* budget) {
    bool fromHost = sender == NET_SESSION_HOST_ID;
    if (m.type != LOBBY_MSG_CHAT && m.type != LOBBY_MSG_KEEPALIVE && !fromHost) {
        // Requests go to the host alone: another player's message of any other type is not
        // ours to take.
        s->badMessages++;
        return false;
    }
    switch (m.type) {
    case LOBBY_MSG_KEEPALIVE:
        return true;
    case LOBBY_MSG_TABLE:
        TableTaken(s, m);
        break;
    case LOBBY_MSG_START:
        // The final table is taken before the phase changes, because LobbyStartStep reads the seed
        // from its place 0.
        TableTaken(s, m);
        if (s->recvFile) { LobbyFail(s, 783); break; }   // the map is not here yet
        LobbyNoticeLine(s, "", 704);
        // Leaving the table phase stops LobbyFrame; from here LobbyStartStep polls the session.
        s->phase = LOBBY_PHASE_STARTING;
        break;
    case LOBBY_MSG_CHAT:
        ChatReceived(s, m, sender);
        break;
    case LOBBY_MSG_CLOSE:
        LobbyFail(s, 782);
        break;
    case LOBBY_MSG_CHUNK:
        // With a budget of 10, ten chunks let the reading go on and the eleventh ends it. The test
        // two lines below counts down to the same result.
        if (!s->recvFile) return (*budget)-- > 0;  // another player's chunk: already complete here
        if (LobbyFileReceiveChunk(s, &m)) break;
        return --(*budget) >= 0;
    case LOBBY_MSG_CHUNK_ASK: {
        // A joined player's own download lives in the record of place 0. A count of 0 means no
        // download was set up, and the request gets no answer.
        const LobbyTransfer& t = s->transfers[0];
        if (t.count > 0 && t.next <= t.count) {
            uint8_t a[LOBBY_ASK_SIZE];
            LobbySendHost(s, a, LobbyWriteChunkAsk(a, int32_t(t.next)));
        }
        break;
    }
    case LOBBY_MSG_REMOVED: case LOBBY_MSG_JOINED: case LOBBY_MSG_LEFT:
        // A removal or leave notice that names this player ends its lobby; a join notice with its
        // own id is merely shown.
        if (m.type != LOBBY_MSG_JOINED && m.id == LocalId(s)) { LobbyFail(s, 705); break; }
        LobbyNoticeLine(s, m.name, m.type == LOBBY_MSG_REMOVED ? 621 : m.type == LOBBY_MSG_JOINED ? 620 : 619);
        if (s->session && s->session->endpoint >= 0) NetSessionPoll(s->session, 0);
        break;
    case LOBBY_MSG_GAME:
        // Taken once: the map of a game does not change while it is open.
        if (s->mapKnown) break;
        s->map = m.map;
        memcpy(s->gameName, m.gameName, sizeof s->gameName);
        s->mapKnown = 1;
        // Needs the map record stored above, since it compares the local copy with it and may open
        // a download.
        LobbyStoreReceivedMap(s);
        break;
    case LOBBY_MSG_RESEND:
        if (s->pending && s->localPlace >= 0) {
            // Works on a copy, so the pending bits go into the request without altering the local
            // table.
            LobbySlot p = LobbySlots(s)[s->localPlace];
            p.change = uint8_t(s->pending);
            uint8_t c[LOBBY_CHANGE_SIZE];
            LobbySendHost(s, c, LobbyWriteChange(c, &p));
        }
        break;
    default:
        break;
    }
    return false;
}

static void JoinedFrame(LobbyState* s, uint32_t nowMs) {
    NetSessionTakeChanges(s->session, nullptr);      // the host tells the players who came and went
    int budget = LOBBY_CHUNK_BUDGET;
    // The phase is tested on every round because a message can start the game or fail the lobby.
    for (int k = 0; k < 64 && s->phase == LOBBY_PHASE_TABLE; k++) {
        uint8_t data[LOBBY_MSG_MAX];
        int32_t sender = 0, length = sizeof data;
        NetSessionLobbyReceive(s->session, &sender, data, &length);
        if (length == 0) { KeepAlive(s, nowMs); break; }
        if (ApplyMessage(s, sender, data, length, &budget) == 0) break;
    }
    // Until the first chunk comes the map is asked for again, once a second.
    if (s->phase == LOBBY_PHASE_TABLE && s->recvFile && !s->chunkArrived &&
        int32_t(nowMs - s->waitStart) >= 0) {
        uint8_t m[LOBBY_HEAD];
        LobbySendHost(s, m, LobbyWriteEmpty(m, LOBBY_MSG_MAP_ASK));
        // While the table is open, waitStart holds the time of the next request, not the start of
        // a wait.
        s->waitStart = nowMs + 1000;
    }
}

void LobbyFrame(LobbyState* s, uint32_t nowMs) {
    if (s->phase != LOBBY_PHASE_TABLE || !s->session) return;
    if (NetSessionPoll(s->session, 0) < 0) { LobbyFail(s, 782); return; }
    if (!NetSessionJoined(s->session)) { LobbyFail(s, 705); return; }
    // Counted afresh each frame before the host or joined part runs; HostFrame compares it with
    // the count at its last table.
    s->occupied = 0;
    for (int i = 0; i < LobbyPlaces(s); i++) {
        uint8_t type = LobbySlots(s)[i].type;
        if (type == LOBBY_HUMAN || type == LOBBY_COMPUTER) s->occupied++;
    }
    if (s->isHost) HostFrame(s, nowMs);
    else JoinedFrame(s, nowMs);
}

// ---- The start ----

void LobbyStartPress(LobbyState* s) {
    // HostFrame sets startEnabled at its end, so a press is judged by the last frame that got that
    // far.
    if (!s->isHost || s->phase != LOBBY_PHASE_TABLE || !s->startEnabled) return;
    LobbyNoticeLine(s, "", 704);
    s->phase = LOBBY_PHASE_STARTING;
}

// The session may still list a player the final table left out (removed, or refused a
// place): the game starts once the session holds no more players than the human sides.
static int StartPlayersGone(LobbyState* s, uint32_t nowMs) {
    if (NetSessionPoll(s->session, 0) < 0) { LobbyFail(s, 784); return -1; }
    // With two human sides and three session members the start waits, and fails once more than
    // LOBBY_WAIT_MS has passed since the set-up was made.
    if (NetSessionMembers(s->session) > s->humanSides) {
        if (int32_t(nowMs - s->waitStart) > LOBBY_WAIT_MS) { LobbyFail(s, 784); return -1; }
        return 0;
    }
    s->phase = LOBBY_PHASE_GAME;
    return 1;
}

// Called each frame. The starting phase runs once, the countdown phase repeats until the joined
// player sees the session started and surplus players are gone, and the game phase answers 1 from
// then on. In the table phase it returns 0.
int LobbyStartStep(LobbyState* s, uint32_t nowMs) {
    if (s->phase == LOBBY_PHASE_FAILED) return -1;
    if (s->phase == LOBBY_PHASE_GAME) return 1;
    if (s->phase != LOBBY_PHASE_STARTING && s->phase != LOBBY_PHASE_COUNTDOWN) return 0;
    if (s->phase == LOBBY_PHASE_STARTING) {
        // A fresh bound: the map requests used the same clock, maybe long ago.
        s->waitStart = nowMs;
        // Zero marks the set-up as not yet made.
        s->humanSides = 0;
        if (s->isHost) {
            // The seed rides in place 0's reserved bytes of the final table.
            NetSeedStore(reinterpret_cast<uint8_t*>(&LobbySlots(s)[0]), NetSeedDraw());
            uint8_t m[LOBBY_TABLE_SIZE];
            LobbySendAll(s, m, LobbyWriteTable(m, LOBBY_MSG_START, LobbySlots(s)));
            if (NetSessionLock(s->session) != 0) { LobbyFail(s, 780); return -1; }
        }
        s->phase = LOBBY_PHASE_COUNTDOWN;
    }
    if (!s->isHost) {
        if (NetSessionPoll(s->session, 0) < 0) { LobbyFail(s, 781); return -1; }
        if (!s->session->started) {
            if (int32_t(nowMs - s->waitStart) > LOBBY_WAIT_MS) { LobbyFail(s, 781); return -1; }
            return 0;
        }
    }
    // The set-up is made only once, because LobbyBuildPlayers removes the computer entries; later
    // calls just go on waiting.
    if (s->humanSides > 0) return StartPlayersGone(s, nowMs);
    // Only the low eight bits are kept. Host and players read them from the same final table, so
    // they all get the same seed.
    gLobbyGame.seed = uint8_t(NetSeedLoad(reinterpret_cast<const uint8_t*>(&LobbySlots(s)[0])));
    // The comparison leaves room for the terminator, so the snprintf below never cuts the folder.
    if (strlen(s->root) + strnlen(s->map.folder, sizeof s->map.folder) >= sizeof gLobbyGame.map.folder) {
        LobbyFail(s, 784);                        // the game's record holds a shorter folder
        return -1;
    }
    snprintf(gLobbyGame.map.folder, sizeof gLobbyGame.map.folder, "%s%.*s", s->root,
             int(sizeof gLobbyGame.map.folder - 1 - strlen(s->root)), s->map.folder);
    snprintf(gLobbyGame.map.fileName, sizeof gLobbyGame.map.fileName, "%s", s->map.fileName);
    LobbyBuildPlayers(s, gSessionSides, &gLobbyLocalSlot, &gLobbyPlayerCount);
    // A local player missing from the table comes back as 0xFFFF, which this test catches along
    // with any other slot beyond the eight.
    if (gLobbyLocalSlot >= LOBBY_PLACES) { LobbyFail(s, 705); return -1; }
    // At least 1, because 0 would read as no set-up and build it again.
    s->humanSides = std::max(gLobbyPlayerCount, 1);
    // The wait for surplus players gets its own full bound, apart from the wait for the host's
    // start.
    s->waitStart = nowMs;
    return StartPlayersGone(s, nowMs);
}
