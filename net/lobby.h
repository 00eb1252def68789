// The lobby before a network game: the messages the host and the joined players exchange, the
// game table of eight places, the map transfer in chunks and the start. No screen here: what
// the screens show (chat lines, progress, the table, a failure) is state of the LobbyState that
// the front end reads each frame. A state object, so tests run a host and players side by side;
// the game's own is gLobby, over the game's session gNetSession.
#pragma once
#include <cstdint>
#include <cstdio>

#include "world/session.h"

struct NetSession;
struct LobbyState;

enum {
    LOBBY_PLACES        = 8,
    LOBBY_MSG_MAX       = 1016,          // the largest datagram the session hands up
    LOBBY_HEAD          = 5,             // type and CRC
    LOBBY_SLOT_SIZE     = 57,
    LOBBY_TABLE_SIZE    = LOBBY_HEAD + LOBBY_PLACES * LOBBY_SLOT_SIZE,   // 461
    LOBBY_CHANGE_SIZE   = LOBBY_HEAD + LOBBY_SLOT_SIZE,                  // 62
    LOBBY_NOTICE_SIZE   = 41,
    LOBBY_ASK_SIZE      = 9,
    LOBBY_GAME_SIZE     = LOBBY_HEAD + 560 + 32,                         // 597
    LOBBY_CHUNK_BYTES   = 1009,
    LOBBY_CHUNK_SIZE    = 1016,
    LOBBY_CHUNKS_MAX    = 606,           // 611,454 bytes at most
    LOBBY_CHAT_MAX      = 255,
    LOBBY_COMPUTERS     = 7,
    LOBBY_COMPUTER_ID   = 0x40000000,    // computer entries' ids: a range the session never gives
    LOBBY_LINES         = 64,            // chat and notice lines waiting for the screen
    LOBBY_LINE_CHARS    = 300,
    LOBBY_MAP_VERSION   = 1,             // the map record version this program writes
    LOBBY_CHUNK_BUDGET  = 10,            // chunks a joined player takes in a frame, plus one
    LOBBY_WAIT_MS       = 10000,         // polling waits of the start end after this long
};

enum {                                   // message types
    LOBBY_MSG_KEEPALIVE  = 8,
    LOBBY_MSG_TABLE      = 9,
    LOBBY_MSG_START      = 10,
    LOBBY_MSG_CHANGE     = 12,
    LOBBY_MSG_CHAT       = 13,
    LOBBY_MSG_CLOSE      = 14,
    LOBBY_MSG_MAP_ASK    = 15,
    LOBBY_MSG_CHUNK      = 16,
    LOBBY_MSG_CHUNK_ASK  = 17,
    LOBBY_MSG_REMOVED    = 18,
    LOBBY_MSG_JOINED     = 19,
    LOBBY_MSG_LEFT       = 20,
    LOBBY_MSG_RESEND     = 21,
    LOBBY_MSG_TABLE_ASK  = 23,
    // The game's record (map and game name) for a player that joined at a typed address: what
    // a session description carries, sent by the host in answer to 23.
    LOBBY_MSG_GAME       = 24,
};

enum { LOBBY_OPEN = 0, LOBBY_HUMAN = 1, LOBBY_COMPUTER = 2, LOBBY_CLOSED = 3 };   // place types
enum { LOBBY_CHANGE_COLOUR = 1, LOBBY_CHANGE_RACE = 2, LOBBY_CHANGE_TYPE = 4 };

#pragma pack(push, 1)
struct LobbySlot {
    uint8_t  change;                     // change bits of the last change request
    int32_t  id;                         // network id; a computer place holds its entry's id
    uint8_t  race;                       // 1 human, 2 alien
    uint8_t  colour;                     // 0..7
    uint8_t  reserved7[4];
    uint8_t  type;                       // LOBBY_OPEN ...
    uint8_t  reserved12[9];
    char     name[32];
    uint8_t  reserved53[4];
};
static_assert(sizeof(LobbySlot) == LOBBY_SLOT_SIZE);

struct LobbyMapInfo {
    int32_t  width;
    int32_t  height;
    int32_t  places;                     // the map's player places
    uint32_t fileSize;
    uint32_t check;                      // the map file's check value
    uint8_t  reserved20[4];
    char     folder[228];                // "Maps\" and plain folder names beneath it
    char     fileName[32];               // with ".mpm"
    char     tileSet[16];
    char     description[256];
    int32_t  version;
};
static_assert(sizeof(LobbyMapInfo) == 560);
#pragma pack(pop)

// One message checked whole: the frame, the CRC, the type's exact length and its fields.
struct LobbyMessage {
    uint8_t   type;
    int32_t   length;
    LobbySlot slots[LOBBY_PLACES];       // 9 and 10; 12 carries its place in slots[0]
    int32_t   id;                        // 13 the chat's sender; 18, 19, 20 the player named
    char      name[32];                  // 18, 19, 20
    char      text[LOBBY_CHAT_MAX + 1];  // 13, terminated
    int32_t   chunk;                     // 16 its index; 17 the chunk asked for
    const uint8_t* chunkData;            // 16: LOBBY_CHUNK_BYTES bytes inside the message
    LobbyMapInfo map;                    // 24, checked as a record from a host
    char      gameName[32];              // 24
};

uint32_t LobbyMessageCrc(const uint8_t* message, int32_t length);
void     LobbyMessageSeal(uint8_t* message, int32_t length);
// Seals the message and hands it to the session's lobby send: mode NET_LOBBY_TO_ALL reaches
// every other player, NET_LOBBY_TO_ONE the player with the id. LobbySendAll is the first,
// LobbySendHost the second to the host (a joined player's requests and reports).
void     LobbySealMessage(LobbyState* s, int32_t mode, int32_t id, uint8_t* message, int32_t length);
void     LobbySendAll(LobbyState* s, uint8_t* message, int32_t length);
void     LobbySendHost(LobbyState* s, uint8_t* message, int32_t length);
// 0 and the message filled; -1 refused (*why says why): a short or unknown frame, a CRC that
// differs, a length that is not the type's, a field out of range, an unterminated name.
int      LobbyMessageDecode(const uint8_t* data, int32_t length, LobbyMessage* out, const char** why);
// Writers; each returns the sealed length.
int      LobbyWriteEmpty(uint8_t* out, uint8_t type);
int      LobbyWriteTable(uint8_t* out, uint8_t type, const LobbySlot* slots);
int      LobbyWriteChange(uint8_t* out, const LobbySlot* slot);
int      LobbyWriteChat(uint8_t* out, int32_t senderId, const char* text);   // cut to 255 bytes
int      LobbyWriteNotice(uint8_t* out, uint8_t type, int32_t id, const char* name);
int      LobbyWriteChunk(uint8_t* out, uint16_t index, const uint8_t* bytes, int32_t count);
int      LobbyWriteChunkAsk(uint8_t* out, int32_t chunk);
int      LobbyWriteGame(uint8_t* out, const LobbyMapInfo* map, const char* gameName);
// A map record from a host: a plain path inside "Maps\", sizes in range, texts terminated.
const char* LobbyMapRecordCheck(const LobbyMapInfo* map);

// The map's record from its file, and the checks on a record from a host.
int  LobbyMapPathOk(const char* folder, const char* fileName);   // 1 when inside "Maps\"
int  LobbyMapLoadInfo(LobbyMapInfo* info, const char* root);     // 0, or -1 missing or bad
uint32_t LobbyChunkCount(uint32_t fileSize);

// The per-place transfer record. The joined player keeps its own download in place 0's.
struct LobbyTransfer {
    int32_t  id;                         // receiving player (0: no transfer)
    int32_t  reserved;
    uint32_t next;                       // next chunk to send
    uint32_t count;
    int32_t  asked;                      // chunk asked for again, -1 none
    int32_t  progress;                   // percent shown in the place, -1 none
    int32_t  received;                   // chunks received (joined player)
    uint8_t  got[LOBBY_CHUNKS_MAX];
};

struct LobbyComputerEntry {              // a computer place's entry: the lobby's own record
    int32_t  id;
    char     name[32];
    int32_t  version;
};

struct LobbyLine {
    char text[LOBBY_LINE_CHARS];         // colour codes 1..3 inside
};

enum {                                   // where the start is (LobbyState.phase)
    LOBBY_PHASE_NONE = 0, LOBBY_PHASE_TABLE = 1, LOBBY_PHASE_STARTING = 2,
    LOBBY_PHASE_COUNTDOWN = 3, LOBBY_PHASE_GAME = 4, LOBBY_PHASE_FAILED = 5,
};

struct LobbyState {
    NetSession*  session;
    int32_t      isHost;
    char         root[32];               // prefix of the map files' names (tests: a peer's folder)
    char         localName[32];
    LobbyMapInfo map;
    int32_t      mapKnown;               // map record from the host (joined) or chosen (host)
    int32_t      mapLocalSame;           // the local copy has the host's check value
    char         gameName[32];
    uint8_t      table[LOBBY_TABLE_SIZE];   // type byte, CRC, then the slots
    int32_t      tableReceived;          // joined: a table came from the host
    int32_t      pending;                // pending change bits
    int32_t      occupied, occupiedBefore;
    int32_t      localPlace;
    int32_t      changesSeen;            // a player change list entry this frame
    uint32_t     keepAliveDue;
    LobbyTransfer transfers[LOBBY_PLACES];
    int32_t      openTransfers;          // host: transfers running
    FILE*        sendFile;               // host: the map being sent
    FILE*        recvFile;               // joined: the map being received
    char         recvTemp[300];
    int32_t      chunkArrived;           // joined: a chunk came since the file opened
    LobbyComputerEntry computers[LOBBY_COMPUTERS];
    int32_t      computerCount;
    int32_t      nextComputerId;
    int32_t      startEnabled;           // host: the start button may be pressed
    int32_t      phase;
    int32_t      error;                  // game text of the failure, 0 none
    int32_t      errorDetail;            // what failed, for the trace
    int32_t      mapRefreshed;           // the map became complete: show its details again
    int32_t      lineCount;
    LobbyLine    lines[LOBBY_LINES];
    int32_t      badMessages;            // dropped as damaged or from the wrong sender
    uint32_t     waitStart;              // start of a bounded wait (starting)
    int32_t      humanSides;             // starting: the human sides of the set-up made, 0 not yet
};

extern LobbyState gLobby;

LobbySlot* LobbySlots(LobbyState* s);
int  LobbyPlaces(const LobbyState* s);   // the map's places, 1..8

// The table rules.
int  LobbySlotFind(LobbyState* s, int32_t id);    // over all eight, -1 none
int  LobbySlotIndex(LobbyState* s, int32_t id);   // over the used places, -1 none
void LobbySlotClear(LobbyState* s, int place);
void LobbySlotClearId(LobbyState* s, int32_t id);
void LobbySlotSet(LobbyState* s, int32_t id, int place, int type);
int  LobbySlotAssign(LobbyState* s, int32_t id, int type);
int  LobbyColourNext(LobbyState* s, int place, int colour, int step);
int  LobbyComputerAdd(LobbyState* s);              // the new entry's id, 0 when full
void LobbyComputerRemove(LobbyState* s, int32_t id);
void LobbyComputersClear(LobbyState* s);
// The selectors of a place, as pressed by the local player. 1 when it acted.
int  LobbyTypePress(LobbyState* s, int place);
int  LobbyRacePress(LobbyState* s, int place);
int  LobbyColourPress(LobbyState* s, int place);
void LobbyKickPlayer(LobbyState* s, int place);
// The game's side set-up from the table: humans first, the local slot (0xFFFF when the local
// player is not in the table), every computer entry removed. The number of records made.
int  LobbyBuildPlayers(LobbyState* s, SideSetup* sides, uint16_t* localSlot, int32_t* playerCount);

// Opening and running the lobby of a session that is already hosted or joined.
// A joined player passes no map: the host's record comes with the first table.
void LobbyBegin(LobbyState* s, NetSession* session, const LobbyMapInfo* map, const char* localName,
                uint32_t nowMs, const char* gameName = nullptr);
// One frame of the setup screen: the session polled, the messages read and answered, the
// table sent, the map's chunks. Sets s->error on a failure.
void LobbyFrame(LobbyState* s, uint32_t nowMs);
void LobbyChatSend(LobbyState* s, const char* text);
// One received message applied as LobbyFrame applies it (the fuzz target's door). 1 the
// reading would go on, 0 it stops, 2 the frame ends.
int  LobbyApplyMessage(LobbyState* s, int32_t sender, const uint8_t* data, int32_t length);
// Host: the final table goes out and the session is locked. Joined: waits (call each frame)
// for the host's start. 1 when the game may start, 0 while waiting, -1 on failure (s->error).
int  LobbyStartStep(LobbyState* s, uint32_t nowMs);
void LobbyStartPress(LobbyState* s);              // host: the start button
void LobbyLeave(LobbyState* s);                   // closes files, tells the players, ends the session
void LobbyFail(LobbyState* s, int text);          // LobbyError's net side: closes everything
void LobbyLineAdd(LobbyState* s, const char* text);
// A join, leave or removal notice as a chat line in colour 3: the name, then the notice text.
void LobbyNoticeLine(LobbyState* s, const char* name, int text);
// The notice texts prepared by the front end at its start (has left, has joined, was removed,
// runs an older version), 8-bit; a null entry takes its game text.
extern const char* gLobbyNotices[4];
void LobbyPublish(LobbyState* s);                 // host: the session's description

// The joined player's check of its own copy: 1 the same map; 0 a download was opened (the
// copy was missing, or differed and was moved to the first free numbered name); -1 failure.
int  LobbyStoreReceivedMap(LobbyState* s);
// Host side: a player asked for the map (15), or for a chunk again (17).
void LobbyHostMapAsked(LobbyState* s, int place);
void LobbyHostChunkAsked(LobbyState* s, int place, int32_t chunk);
// Host side: up to five chunks for the place's transfer.
void LobbyFileSendChunks(LobbyState* s, int place);
// Joined side: one chunk. 1 when the map is complete (or no file is open), else 0.
int  LobbyFileReceiveChunk(LobbyState* s, const LobbyMessage* m);
void LobbyTransferClose(LobbyState* s);
