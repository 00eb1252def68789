// The simulation's outbox: what a step has to tell the player. The simulation posts an event
// with the side it concerns (or every side); the view drains the outbox once a frame and
// decides by the local side and the screen what to show or play. Nothing here is simulation
// state: the digest leaves it out, and a peer that never drains it computes the same steps.
#pragma once
#include <cstdint>

enum OutboxKind : uint8_t {
    OUT_NONE = 0,
    OUT_MESSAGE,        // message-log line: id = text number, a = colour (0 default), x/y = cell or -1
    OUT_SOUND,          // sound effect: id = effect number, a = volume 0..100, x/y = cell or -1 (not placed)
    OUT_SHAKE,          // screen shake: a = strength
    OUT_PANEL,          // side panel refresh: a = panel command
    OUT_BUILDING_DONE,  // a building completed: id = building slot, a = building type, x/y = cell
    OUT_BATTLE_WON,     // the side won the battle on this planet
    OUT_BATTLE_LOST,    // the side lost the battle on this planet
    OUT_VIEW_MARK,      // a mark on the map: x/y = cell, a = mark kind
    OUT_BOOKMARK,       // the first camera bookmark: x/y = cell
    OUT_REFUSAL,        // an order refused: line "<text a>: <text id>" for the side
    OUT_GAME_SPEED,     // the game speed changed (every side): a, b = the bytes of the new gGameSpeed
    OUT_NET_PAUSE,      // the synchronised pause began (order 13); the frame driver acts on it in its step
    OUT_ALLIANCE,       // a relation set: id = other side, a = state
    OUT_WORLD_RESET,    // the world was reset for a planet load: the view forgets its selection
    OUT_PLANET_LOADED,  // a planet's map and tile set were loaded: id = planet
    OUT_SESSION_START,  // a battle starts: a = game type, b = reset mode; the view and the clock start again
    OUT_SIDES_PLACED,   // the sides stand on the planet: id = planet
    OUT_START_UNIT,     // a side's start unit was made: id = unit slot
    OUT_CAMERA,         // look at a cell: x/y = the cell the view turns to (its middle, as near as the map allows)
    OUT_UNIT_REFRESH,   // a unit changed that the side's panel may show: id = unit slot
    OUT_BATTLE_READY,   // a campaign battle is set up: the clock and the ambient sounds start now
    OUT_NAMED_MESSAGE,  // id = text, a = name text; b 0 "name: text", b > 0 "name: text (text b)", b -1 "text (name)"
    OUT_BUILDING_PANEL, // a building's panel entries changed: id = building slot, a = 1 also its list
    OUT_UPGRADE_DONE,   // an upgrade applied: id = upgrade number (the view words the changes)
    OUT_DESELECT,       // a unit leaves the selection or the panel focus: id = unit slot, a = 1 also refresh the panel
    OUT_BASE_LOST,      // a campaign's start unit was lost: the battle ends with end type a
    OUT_TRANSIT_ARRIVED,// a transit arrived: id = record, a = planet, b = 1 when it is the current one
    OUT_GROUP_RETURN,   // a unit came back from a transit: id = unit slot, a = its control group (0: select it)
    OUT_SIGHT_SHARE,    // side id shares its sight with this side (a = 1) or stops (a = 0)
    OUT_MESSAGE_PAIR,   // "%s (%s)" (b 0) or "%s - (%s)" (b 1): id = text, a = second text
    OUT_DEFEAT_CHECK,   // network game: side lost; a = forced, b = noted as a human loser
    OUT_NOTICE_TIMER,   // a planet's attack notice repeats from now: id = planet
    OUT_HOUSING_CUE,    // a unit cannot leave its dock for want of crew
    OUT_SQUAD_SPLIT,    // unit id split off squad a: it joins the squad's selection and group
    OUT_NOTICE_CLEAR,   // the planet notice timers start again: id = planet, or -1 for all and the advisor
    OUT_KINDS
};

enum {
    OUTBOX_ALL_SIDES = 0xFF,
    OUTBOX_SIZE      = 1024,
};

#pragma pack(push, 1)
struct OutEvent {
    uint8_t kind;
    uint8_t side;       // 0..7, or OUTBOX_ALL_SIDES
    uint8_t muted;      // posted while the message mute was on: the drain drops it
    uint8_t pad;
    int32_t id;
    int32_t x, y;
    int32_t a, b;
};
static_assert(sizeof(OutEvent) == 24);
#pragma pack(pop)

// Non-zero while catch-up steps run: events posted then carry the muted mark. Judged at post
// time, not at drain time.
extern int32_t gOutboxMute;

void OutboxPost(uint8_t kind, uint8_t side, int32_t id, int32_t x, int32_t y, int32_t a = 0, int32_t b = 0);

inline void OutboxMessage(uint8_t side, int32_t text, int32_t x = -1, int32_t y = -1, int32_t colour = 0) {
    OutboxPost(OUT_MESSAGE, side, text, x, y, colour);
}
inline void OutboxSound(uint8_t side, int32_t effect, int32_t x = -1, int32_t y = -1, int32_t volume = 100) {
    OutboxPost(OUT_SOUND, side, effect, x, y, volume);
}
inline void OutboxShake(uint8_t side, int32_t strength) { OutboxPost(OUT_SHAKE, side, 0, -1, -1, strength); }
inline void OutboxPanel(uint8_t side, int32_t command) { OutboxPost(OUT_PANEL, side, 0, -1, -1, command); }

// Reading side (the view's drain). Events stay in post order; when more are posted than the
// outbox holds between two drains, the oldest are dropped and counted.
int32_t         OutboxCount();
// Events posted since the program started, dropped ones included: the serial of the next one.
// A reader that looks at the outbox between drains (the frame driver, after each step) keeps
// the serial it has seen.
extern int64_t  gOutboxPosted;
const OutEvent* OutboxAt(int32_t i);
void            OutboxClear();
extern int32_t  gOutboxDropped;
