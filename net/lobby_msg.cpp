// The lobby's message frame: type, CRC-32 of the type byte and the payload, then the payload.
// Every message is checked whole (frame, CRC, the type's exact length, its fields) before any
// of it is used.
#include "net/lobby.h"
#include "engine/reader.h"
#include "engine/text.h"
#include "world/map.h"
#include <cstring>
#include <strings.h>

// Turns lobby data into sealed byte messages and back again, and checks the map record that one of
// them carries. Each writer fills the payload in the caller's buffer, seals it last and returns
// the length to send. LobbyMessageDecode goes the other way: CRC first, then length, then fields.
// The CRC steps over bytes 1 to 4, where it is stored itself, so both ends can compute it over the
// finished message. LobbyMapPathOk judges a map's path when a game record is decoded and again
// before LobbyMapLoadInfo reads the map.
uint32_t LobbyMessageCrc(const uint8_t* message, int32_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    if (!message || length < 1) return ~crc;
    crc = Crc32Step(crc, message[0]);
    for (int32_t i = LOBBY_HEAD; i < length; i++) crc = Crc32Step(crc, message[i]);
    return ~crc;
}

// Low byte first, whatever the machine's own order. Ids and chunk numbers pass through as
// unsigned, so -1 travels as four bytes of 255.
static void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

// Must come after the last write to the payload, since any later change makes the CRC differ. A
// length shorter than the head leaves the buffer untouched.
void LobbyMessageSeal(uint8_t* message, int32_t length) {
    if (length < LOBBY_HEAD) return;
    PutU32(message + 1, LobbyMessageCrc(message, length));
}

static int Sealed(uint8_t* out, int32_t length) {
    LobbyMessageSeal(out, length);
    return length;
}

// For types that say everything by their type byte; the CRC then covers that one byte alone.
int LobbyWriteEmpty(uint8_t* out, uint8_t type) {
    memset(out, 0, LOBBY_HEAD);
    out[0] = type;
    return Sealed(out, LOBBY_HEAD);
}

// The slots go out as they lie in memory, so the layout of LobbySlot is the message format:
// changing a field there changes what both ends must agree on. The type is the caller's, because
// the table and the start message share this form.
int LobbyWriteTable(uint8_t* out, uint8_t type, const LobbySlot* slots) {
    out[0] = type;
    memcpy(out + LOBBY_HEAD, slots, sizeof(LobbySlot) * LOBBY_PLACES);
    return Sealed(out, LOBBY_TABLE_SIZE);
}

int LobbyWriteChange(uint8_t* out, const LobbySlot* slot) {
    out[0] = LOBBY_MSG_CHANGE;
    memcpy(out + LOBBY_HEAD, slot, sizeof *slot);
    return Sealed(out, LOBBY_CHANGE_SIZE);
}

// Byte 5 holds the text's length, 6 to 9 the sender and the text starts at 10 without a
// terminator. A text of 5 characters makes a message of 15 bytes; a null text makes one of 10.
// Longer texts are cut at LOBBY_CHAT_MAX.
int LobbyWriteChat(uint8_t* out, int32_t senderId, const char* text) {
    size_t t = text ? strnlen(text, LOBBY_CHAT_MAX) : 0;
    out[0] = LOBBY_MSG_CHAT;
    out[5] = uint8_t(t);
    PutU32(out + 6, uint32_t(senderId));
    if (t) memcpy(out + 10, text, t);
    return Sealed(out, int32_t(10 + t));
}

// At most 31 characters are copied into 32 zeroed bytes, so the name always ends in a zero, which
// the decoder insists on.
int LobbyWriteNotice(uint8_t* out, uint8_t type, int32_t id, const char* name) {
    out[0] = type;
    PutU32(out + 5, uint32_t(id));
    memset(out + 9, 0, 32);
    if (name) memcpy(out + 9, name, strnlen(name, 31));
    return Sealed(out, LOBBY_NOTICE_SIZE);
}

// The message has the same size for every chunk, and a short last one is filled up with zeros. The
// count is not sent: the receiver works it out from the file size. With 2500 bytes, chunk 2 starts
// at 2018 and only its first 482 bytes are written to the file.
int LobbyWriteChunk(uint8_t* out, uint16_t index, const uint8_t* bytes, int32_t count) {
    out[0] = LOBBY_MSG_CHUNK;
    out[5] = uint8_t(index);
    out[6] = uint8_t(index >> 8);
    memset(out + 7, 0, LOBBY_CHUNK_BYTES);
    if (bytes && count > 0) memcpy(out + 7, bytes, size_t(count < LOBBY_CHUNK_BYTES ? count : LOBBY_CHUNK_BYTES));
    return Sealed(out, LOBBY_CHUNK_SIZE);
}

// Used in both directions. The host sends -1 to ask for a report, and a player whose map is
// complete answers with the chunk count.
int LobbyWriteChunkAsk(uint8_t* out, int32_t chunk) {
    out[0] = LOBBY_MSG_CHUNK_ASK;
    PutU32(out + 5, uint32_t(chunk));
    return Sealed(out, LOBBY_ASK_SIZE);
}

int LobbyWriteGame(uint8_t* out, const LobbyMapInfo* map, const char* gameName) {
    out[0] = LOBBY_MSG_GAME;
    memcpy(out + LOBBY_HEAD, map, sizeof *map);
    memset(out + LOBBY_HEAD + sizeof *map, 0, 32);
    if (gameName) memcpy(out + LOBBY_HEAD + sizeof *map, gameName, strnlen(gameName, 31));
    return Sealed(out, LOBBY_GAME_SIZE);
}

// ---- Reading ----

static int Refuse(const char** why, const char* text) {
    // Only the pointer is kept, so the text must outlive the call, as a literal does. The fixed -1
    // lets callers refuse in a single return.
    if (why) *why = text;
    return -1;
}

static bool SlotRead(ByteReader* r, LobbySlot* slot) {
    return RdBytes(r, slot, sizeof *slot);
}

// A table from the host: types, races, colours, ids and names as this program writes them.
static const char* TableCheck(const LobbySlot* slots) {
    // Returns the first fault found as text, or null when every place passes. All LOBBY_PLACES are
    // checked, also those beyond the map's own number.
    for (int i = 0; i < LOBBY_PLACES; i++) {
        const LobbySlot& p = slots[i];
        if (p.type > LOBBY_CLOSED) return "a place of unknown type";
        if (p.colour > 7) return "a colour out of range";
        if (p.change > 7) return "change bits out of range";
        if (!memchr(p.name, 0, sizeof p.name)) return "an unterminated name";
        // Ids from LOBBY_COMPUTER_ID upwards belong to computers and lower positive ones to
        // players, so an id alone tells which kind of place it fits.
        bool computerId = p.id >= LOBBY_COMPUTER_ID;
        switch (p.type) {
        case LOBBY_OPEN:     if (p.id != 0) return "an open place with a player"; break;
        case LOBBY_HUMAN:    if (p.id <= 0 || computerId) return "a human place without a player's id"; break;
        case LOBBY_COMPUTER: if (!computerId) return "a computer place without a computer id"; break;
        // A closed place may still carry a computer's id, because LobbyTypePress closes a computer
        // place without dropping its entry.
        case LOBBY_CLOSED:   if (p.id != 0 && !computerId) return "a closed place with a player"; break;
        }
        // Whoever plays needs race 1 or 2; an open or closed place may also have 0.
        if ((p.type == LOBBY_HUMAN || p.type == LOBBY_COMPUTER) && (p.race < 1 || p.race > 2))
            return "a race out of range";
        if (p.race > 2) return "a race out of range";
        // Lookups by id stop at the first match, so a second place with the same id would never be
        // found. Zero means nobody and may repeat.
        for (int j = 0; j < i; j++)
            if (p.id != 0 && slots[j].id == p.id) return "an id in two places";
    }
    return nullptr;
}

// Returns 0, or -1 with the reason in why when that is given. Fields are written to out as they
// are read, so after a refusal it can be half filled and must not be used.
int LobbyMessageDecode(const uint8_t* data, int32_t length, LobbyMessage* out, const char** why) {
    if (why) *why = nullptr;
    if (!data || !out || length < LOBBY_HEAD || length > LOBBY_MSG_MAX) return Refuse(why, "not a lobby message");
    ByteReader r = RdOpen(data, size_t(length));
    out->type = RdU8(&r);
    uint32_t crc = RdU32(&r);
    out->length = length;
    if (crc != LobbyMessageCrc(data, length)) return Refuse(why, "the CRC differs");
    int32_t want = -1;
    switch (out->type) {
    case LOBBY_MSG_KEEPALIVE: case LOBBY_MSG_CLOSE: case LOBBY_MSG_MAP_ASK:
    case LOBBY_MSG_RESEND: case LOBBY_MSG_TABLE_ASK:
        want = LOBBY_HEAD; break;
    case LOBBY_MSG_TABLE: case LOBBY_MSG_START: want = LOBBY_TABLE_SIZE; break;
    case LOBBY_MSG_CHANGE:    want = LOBBY_CHANGE_SIZE; break;
    // The text length in byte 5 is read only when the fixed 10 bytes are there. A shorter message
    // gets 10 as its wanted length and so fails the comparison below.
    case LOBBY_MSG_CHAT:      want = length >= 10 ? 10 + data[5] : 10; break;
    case LOBBY_MSG_CHUNK:     want = LOBBY_CHUNK_SIZE; break;
    case LOBBY_MSG_CHUNK_ASK: want = LOBBY_ASK_SIZE; break;
    case LOBBY_MSG_REMOVED: case LOBBY_MSG_JOINED: case LOBBY_MSG_LEFT: want = LOBBY_NOTICE_SIZE; break;
    case LOBBY_MSG_GAME:      want = LOBBY_GAME_SIZE; break;
    default: return Refuse(why, "an unknown message type");
    }
    // Exact, not just long enough: extra bytes are refused too, and the field reads below can
    // count on the type's full size.
    if (length != want) return Refuse(why, "a length that is not the type's");
    switch (out->type) {
    case LOBBY_MSG_TABLE: case LOBBY_MSG_START: {
        for (LobbySlot& s : out->slots) SlotRead(&r, &s);
        const char* bad = TableCheck(out->slots);
        if (bad) return Refuse(why, bad);
        break;
    }
    case LOBBY_MSG_CHANGE: {
        LobbySlot& s = out->slots[0];
        SlotRead(&r, &s);
        // Race 0, which a table allows for an open or closed place, is refused here.
        if (s.race < 1 || s.race > 2 || s.colour > 7 || s.change > 7)
            return Refuse(why, "a change request out of range");
        break;
    }
    case LOBBY_MSG_CHAT: {
        uint8_t t = RdU8(&r);
        out->id = RdI32(&r);
        RdBytes(&r, out->text, t);
        // The terminator is added here because the message carries none.
        out->text[t] = 0;
        break;
    }
    case LOBBY_MSG_CHUNK:
        out->chunk = RdU16(&r);
        // The bytes are not copied, so the message buffer must stay in place until the chunk is
        // written to disk.
        out->chunkData = RdPtr(&r, LOBBY_CHUNK_BYTES);
        // This is the limit for any map; LobbyFileReceiveChunk compares the index with the current
        // map's count.
        if (out->chunk >= LOBBY_CHUNKS_MAX) return Refuse(why, "a chunk index out of range");
        break;
    case LOBBY_MSG_CHUNK_ASK:
        out->chunk = RdI32(&r);
        // LOBBY_CHUNKS_MAX itself is allowed, unlike in a chunk message: a finished player reports
        // the count, one past the last index.
        if (out->chunk < -1 || out->chunk > LOBBY_CHUNKS_MAX) return Refuse(why, "a chunk asked for out of range");
        break;
    case LOBBY_MSG_REMOVED: case LOBBY_MSG_JOINED: case LOBBY_MSG_LEFT:
        out->id = RdI32(&r);
        RdBytes(&r, out->name, 32);
        if (!memchr(out->name, 0, 32)) return Refuse(why, "an unterminated name");
        break;
    case LOBBY_MSG_GAME: {
        RdBytes(&r, &out->map, sizeof out->map);
        RdBytes(&r, out->gameName, sizeof out->gameName);
        const char* bad = LobbyMapRecordCheck(&out->map);
        if (bad) return Refuse(why, bad);
        if (!memchr(out->gameName, 0, sizeof out->gameName)) return Refuse(why, "an unterminated game name");
        break;
    }
    default:
        break;
    }
    // Results of the single reads are ignored above; a read that failed is caught here.
    if (!RdOk(&r)) return Refuse(why, r.error);
    return 0;
}

// ---- The map's record ----

uint32_t LobbyChunkCount(uint32_t fileSize) { return (fileSize + LOBBY_CHUNK_BYTES - 1) / LOBBY_CHUNK_BYTES; }

// One path part without separators or wildcards. Refusing a leading dot also refuses "..", so no
// part can climb out of its folder.
static bool PlainName(const char* p, size_t n) {
    if (n == 0 || p[0] == '.') return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)p[i];
        if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
            c == '"' || c == '<' || c == '>' || c == '|')
            return false;
    }
    return true;
}

// The folder must be "Maps\", in any letter case, with each deeper level closed by a backslash.
// "Maps\" alone passes, "Maps\Big\" passes with the part "Big", and "Maps\Big" fails for want of
// the last backslash.
int LobbyMapPathOk(const char* folder, const char* fileName) {
    if (!folder || !fileName) return 0;
    size_t fl = strnlen(folder, 228), nl = strnlen(fileName, 32);
    if (fl > 127 || nl >= 32) return 0;            // the game's own record holds 127
    if (fl < 5 || strncasecmp(folder, "Maps\\", 5) != 0) return 0;
    // Plain folder names beneath, each ended by '\'.
    const char* p = folder + 5;
    while (*p) {
        const char* end = strchr(p, '\\');
        if (!end || !PlainName(p, size_t(end - p))) return 0;
        p = end + 1;
    }
    // Five characters are the least: one for the name and four for the ending.
    if (!PlainName(fileName, nl) || nl < 5 || strcasecmp(fileName + nl - 4, ".mpm") != 0) return 0;
    return 1;
}

// Terminators come first, because the path check that follows searches the folder as a string.
const char* LobbyMapRecordCheck(const LobbyMapInfo* m) {
    if (!memchr(m->folder, 0, sizeof m->folder) || !memchr(m->fileName, 0, sizeof m->fileName) ||
        !memchr(m->tileSet, 0, sizeof m->tileSet) || !memchr(m->description, 0, sizeof m->description))
        return "an unterminated text in the map record";
    if (!LobbyMapPathOk(m->folder, m->fileName)) return "a map outside the maps folder";
    if (m->version < 1 || m->version > LOBBY_MAP_VERSION) return "a map record of another version";
    if (m->places < 1 || m->places > LOBBY_PLACES) return "player places out of range";
    if (m->width < 1 || m->width > 256 || m->height < 1 || m->height > 256) return "a map size out of range";
    if (m->fileSize < 1 || LobbyChunkCount(m->fileSize) > LOBBY_CHUNKS_MAX) return "a map file size out of range";
    return nullptr;
}

// Takes folder and fileName from info and fills in the rest from the local file. On -1 info is
// unchanged, as nothing is written before the map has been read and accepted.
int LobbyMapLoadInfo(LobbyMapInfo* info, const char* root) {
    if (!LobbyMapPathOk(info->folder, info->fileName)) return -1;
    MapInfo mi;
    memset(&mi, 0, sizeof mi);
    snprintf(mi.folder, sizeof mi.folder, "%.31s%.127s", root ? root : "", info->folder);
    memcpy(mi.fileName, info->fileName, sizeof mi.fileName);
    if (MapLoadInfo(&mi) < 0 || mi.width <= 0 || mi.fileSize <= 0) return -1;
    info->width = mi.width;
    info->height = mi.height;
    // The start count is brought into 1 to LOBBY_PLACES, so a map with none still gives one place.
    info->places = mi.startCount < 1 ? 1 : mi.startCount > LOBBY_PLACES ? LOBBY_PLACES : mi.startCount;
    info->fileSize = uint32_t(mi.fileSize);
    info->check = mi.mapTag;
    memcpy(info->tileSet, mi.tileSetName, sizeof info->tileSet);
    info->tileSet[sizeof info->tileSet - 1] = 0;
    memcpy(info->description, mi.description, sizeof info->description);
    info->description[sizeof info->description - 1] = 0;
    info->version = LOBBY_MAP_VERSION;
    return 0;
}
