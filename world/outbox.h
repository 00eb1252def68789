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
    OUT_ALLIANCE,       // side's relation towards side id became a (chat recipients follow)
    OUT_VISION_SHARE,   // side offers (a 1) or withdraws (a 0) its sight to side id
    OUT_MESSAGE_PAIR,   // "%s (%s)" (b 0) or "%s - (%s)" (b 1): id = text, a = second text
    OUT_BATTLE_END,     // the battle is over for the side: id = end code 3, 4 or 5 (campaign)
    OUT_DEFEAT_CHECK,   // network game: side lost; a = forced, b = noted as a human loser
    OUT_NOTICE_TIMER,   // a planet's attack notice repeats from now: id = planet
    OUT_HOUSING_CUE,    // a unit cannot leave its dock for want of crew
    OUT_SQUAD_SPLIT,    // unit id split off squad a: it joins the squad's selection and group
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
const OutEvent* OutboxAt(int32_t i);
void            OutboxClear();
extern int32_t  gOutboxDropped;
