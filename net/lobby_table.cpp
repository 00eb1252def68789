// The game table's rules: places and their types, unique colours among the humans, the
// computer entries, the selectors, removing a player, and the side set-up made from the table.
#include "net/lobby.h"
#include "defs/texts.h"
#include "engine/text.h"
#include "net/net_session.h"
#include <cstring>

// Keeps the table of places that the lobby shows and the game starts from. The functions work on
// the state they are given and edit its slots in place. Presses on the host change the table
// directly; a joined player's press only sends a request and puts the old value back. Both note
// the kind of change in pending, and a race or colour press is ignored while its bit is still set.
// LobbyBuildPlayers comes last, since it empties the computer entries once the sides are made.
LobbyState gLobby;

// The slots lie behind room for a message head, so this points into the state itself and writes
// through it take effect at once.
LobbySlot* LobbySlots(LobbyState* s) { return reinterpret_cast<LobbySlot*>(s->table + LOBBY_HEAD); }

// Held within 1 to LOBBY_PLACES, so even an empty map record leaves place 0 usable.
int LobbyPlaces(const LobbyState* s) {
    int p = s->map.places;
    return p < 1 ? 1 : p > LOBBY_PLACES ? LOBBY_PLACES : p;
}

// Searches all LOBBY_PLACES, so a place beyond the current map's number is found as well. Id 0
// would match any empty place and is turned away first.
int LobbySlotFind(LobbyState* s, int32_t id) {
    if (id == 0) return -1;
    for (int i = 0; i < LOBBY_PLACES; i++)
        if (LobbySlots(s)[i].id == id) return i;
    return -1;
}

// Like LobbySlotFind, but only among the places the current map has.
int LobbySlotIndex(LobbyState* s, int32_t id) {
    if (id == 0) return -1;
    for (int i = 0; i < LobbyPlaces(s); i++)
        if (LobbySlots(s)[i].id == id) return i;
    return -1;
}

// Race and colour stay as they were. An index of -1 is ignored, which lets LobbySlotClearId pass
// on a failed search.
void LobbySlotClear(LobbyState* s, int place) {
    if (place < 0 || place >= LOBBY_PLACES) return;
    LobbySlot& p = LobbySlots(s)[place];
    p.id = 0;
    p.type = LOBBY_OPEN;
    memset(p.name, 0, sizeof p.name);
}

void LobbySlotClearId(LobbyState* s, int32_t id) { LobbySlotClear(s, LobbySlotFind(s, id)); }

void LobbySlotSet(LobbyState* s, int32_t id, int place, int type) {
    if (place < 0 || place >= LOBBY_PLACES) return;
    LobbySlots(s)[place].id = id;
    LobbySlots(s)[place].type = uint8_t(type);
}

// An id that already has a place gets that one back, with its type unchanged, so a repeated call
// cannot seat it twice. Closed places are skipped; -1 means none is open.
int LobbySlotAssign(LobbyState* s, int32_t id, int type) {
    int at = LobbySlotIndex(s, id);
    if (at >= 0) return at;
    for (int i = 0; i < LobbyPlaces(s); i++)
        if (LobbySlots(s)[i].type == LOBBY_OPEN) {
            LobbySlotSet(s, id, i, type);
            return i;
        }
    return -1;
}

// Only humans block a colour. With colour 2 and step 1, where a human has 3 and a computer 4, the
// place gets 4 and the computer is given 2.
int LobbyColourNext(LobbyState* s, int place, int colour, int step) {
    if (place < 0 || place >= LOBBY_PLACES) return 0;
    LobbySlot* t = LobbySlots(s);
    int n = LobbyPlaces(s);
    // No real colour, so the place does not count as a holder in its own search.
    t[place].colour = 255;
    // The second addition keeps steps down in range: colour 0 with step -1 gives 7.
    int c = ((colour + step) % 8 + 8) % 8;
    // At most seven other humans: eight moves always find a free colour.
    for (int moves = 0; moves < 8; moves++) {
        bool held = false;
        for (int i = 0; i < n; i++)
            if (t[i].type == LOBBY_HUMAN && t[i].colour == c) { held = true; break; }
        if (!held) break;
        c = (c + 1) % 8;
    }
    t[place].colour = uint8_t(c);
    for (int i = 0; i < n; i++)
        if (i != place && t[i].type != LOBBY_HUMAN && t[i].colour == c) {
            t[i].colour = uint8_t(((colour % 8) + 8) % 8);
            break;
        }
    return c;
}

// Returns the new id, or 0 when the list is full. The number counts on after removals, so a new
// entry does not take over the id of one just removed.
int LobbyComputerAdd(LobbyState* s) {
    if (s->computerCount >= LOBBY_COMPUTERS) return 0;
    LobbyComputerEntry& e = s->computers[s->computerCount++];
    memset(&e, 0, sizeof e);
    e.id = LOBBY_COMPUTER_ID + s->nextComputerId++;
    snprintf(e.name, sizeof e.name, "%s", "dummy");
    e.version = 2;
    return e.id;
}

// Opens the computer's place too. The last entry fills the gap, so positions in the list do not
// stay fixed; an unknown id changes nothing.
void LobbyComputerRemove(LobbyState* s, int32_t id) {
    for (int i = 0; i < s->computerCount; i++) {
        if (s->computers[i].id != id) continue;
        LobbySlotClearId(s, id);
        s->computers[i] = s->computers[--s->computerCount];
        return;
    }
}

void LobbyComputersClear(LobbyState* s) {
    while (s->computerCount > 0) LobbyComputerRemove(s, s->computers[s->computerCount - 1].id);
    if (s->session && s->session->endpoint >= 0) NetSessionPoll(s->session, 0);
}

// ---- Selectors ----

static void SendChange(LobbyState* s) {
    if (s->localPlace < 0 || !s->session) return;
    // A copy, so the pending bits go into the message and not into the table. The caller must have
    // set the wanted value and its bit before this.
    LobbySlot p = LobbySlots(s)[s->localPlace];
    p.change = uint8_t(s->pending);
    uint8_t m[LOBBY_CHANGE_SIZE];
    LobbySendHost(s, m, LobbyWriteChange(m, &p));
}

// The place must already be in range when it is equal to localPlace, as it is then used as an
// index.
static bool OwnPlace(LobbyState* s, int place) {
    return place == s->localPlace && LobbySlots(s)[place].type == LOBBY_HUMAN;
}

// Host only, and never for place 0. Presses go round from open to computer to closed and back to
// open.
int LobbyTypePress(LobbyState* s, int place) {
    if (!s->isHost || place <= 0 || place >= LobbyPlaces(s)) return 0;
    LobbySlot& p = LobbySlots(s)[place];
    if (p.type == LOBBY_HUMAN) return 0;          // a place becomes human only by a join
    s->pending |= LOBBY_CHANGE_TYPE;
    switch (p.type) {
    case LOBBY_OPEN: {
        int32_t id = LobbyComputerAdd(s);
        if (id == 0) return 0;
        LobbySlotSet(s, id, place, LOBBY_COMPUTER);
        break;
    }
    case LOBBY_COMPUTER:                          // the entry lives on while the place is closed
        p.type = LOBBY_CLOSED;
        break;
    default:
        // This clears the place along with the entry; the call after it covers a closed place that
        // never had a computer.
        if (p.id != 0) LobbyComputerRemove(s, p.id);
        LobbySlotClear(s, place);
        break;
    }
    return 1;
}

int LobbyRacePress(LobbyState* s, int place) {
    if (place < 0 || place >= LobbyPlaces(s) || (s->pending & LOBBY_CHANGE_RACE)) return 0;
    LobbySlot& p = LobbySlots(s)[place];
    if (s->isHost) {
        if (!OwnPlace(s, place) && p.type != LOBBY_COMPUTER) return 0;
        p.race = p.race == 1 ? 2 : 1;
        s->pending |= LOBBY_CHANGE_RACE;
        return 1;
    }
    // The new race stands in the slot just long enough for SendChange to copy it.
    if (!OwnPlace(s, place)) return 0;
    uint8_t old = p.race;
    p.race = old == 1 ? 2 : 1;
    s->pending |= LOBBY_CHANGE_RACE;
    SendChange(s);
    p.race = old;                                 // until the host's table says so
    return 1;
}

int LobbyColourPress(LobbyState* s, int place) {
    if (place < 0 || place >= LobbyPlaces(s) || (s->pending & LOBBY_CHANGE_COLOUR)) return 0;
    if (!OwnPlace(s, place)) return 0;
    LobbySlot& p = LobbySlots(s)[place];
    s->pending |= LOBBY_CHANGE_COLOUR;
    if (s->isHost) {
        LobbyColourNext(s, place, p.colour, 1);
        return 1;
    }
    uint8_t old = p.colour;
    // Simply the next colour, with 7 going to 0, whether or not someone holds it; the search for a
    // free one runs only in the host's branch.
    p.colour = uint8_t((old + 1) % 8);
    SendChange(s);
    p.colour = old;
    return 1;
}

void LobbyKickPlayer(LobbyState* s, int place) {
    if (!s->isHost || place <= 0 || place >= LobbyPlaces(s)) return;
    LobbySlot& p = LobbySlots(s)[place];
    if (p.type != LOBBY_HUMAN) return;
    // The notice is built before the place is cleared, as it needs the id and name.
    uint8_t m[LOBBY_NOTICE_SIZE];
    int n = LobbyWriteNotice(m, LOBBY_MSG_REMOVED, p.id, p.name);
    LobbySendAll(s, m, n);
    LobbyNoticeLine(s, p.name, 621);
    LobbyTransfer& t = s->transfers[place];
    // Marks the transfer as finished instead of dropping it: the next LobbyFileSendChunks then
    // takes its end branch, which lowers openTransfers and closes the file after the last one.
    // Setting the id to 0 here would skip that count.
    if (t.id != 0) { t.next = t.count; t.asked = int32_t(t.count); }
    LobbySlotClear(s, place);
    s->pending |= LOBBY_CHANGE_TYPE;
}

// ---- The side set-up ----

int LobbyBuildPlayers(LobbyState* s, SideSetup* sides, uint16_t* localSlot, int32_t* playerCount) {
    memset(sides, 0, sizeof(SideSetup) * LOBBY_PLACES);
    int made = 0, humans = 0;
    int32_t localId = s->session ? s->session->localId : 0;
    const LobbySlot* t = LobbySlots(s);
    for (int i = 0; i < LobbyPlaces(s); i++) {
        const LobbySlot& p = t[i];
        if (p.type != LOBBY_HUMAN && p.type != LOBBY_COMPUTER) continue;
        SideSetup& r = sides[made];
        r.race = p.race;
        r.colour = p.colour & 7;
        if (p.type == LOBBY_HUMAN) {
            memcpy(r.name, p.name, sizeof r.name);
            r.name[sizeof r.name - 1] = 0;
            r.flags = 7;
            r.netId = p.id;
            humans++;
        } else {
            WideToAnsi(r.name, sizeof r.name, GameText(612));
            r.flags = 11;
            r.netId = -1;
        }
        r.swatch = r.colour + 28;                 // above the menu's sprite base
        // Humans go before computers. Each new human changes places with the first computer:
        // computer A, human B, computer C, human D become B, D, C, A. Humans keep their table
        // order, computers may not.
        int at = made++;
        if (p.type == LOBBY_HUMAN)
            for (int c = 0; c < at; c++)
                if (sides[c].flags == 11) {
                    SideSetup keep = sides[c];
                    sides[c] = sides[at];
                    sides[at] = keep;
                    break;
                }
    }
    // Looked up only now, because the exchanges above move sides about.
    int local = -1;
    for (int i = 0; i < made; i++)
        if (sides[i].flags == 7 && sides[i].netId == localId) local = i;
    for (int i = 0; i < made && local >= 0; i++)
        if (i != local) sides[local].relations[i] = 2;
    // A peer missing from the final table has no side: never side 0, which is somebody's.
    if (localSlot) *localSlot = uint16_t(local >= 0 ? local : 0xFFFF);
    if (playerCount) *playerCount = humans;
    // Must follow the loop over the table, because it opens the computers' places: a second call
    // would find only the humans.
    LobbyComputersClear(s);
    return made;
}
