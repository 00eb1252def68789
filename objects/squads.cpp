/*
 * Keeps the soldiers of squad units as linked member records and moves them between units when
 * squads join, split or disband. The unit type carries the squad size, so a change of size means
 * changing type, chain and the side's category count together. Joining, splitting and relayout
 * write start and goal points with a zero walkLength, SquadSetMemberTargets turns these into
 * walks, and SquadMembersTick advances them for the unit named by the gTick globals. Soldiers who
 * change cells start from a point outside the new cell, stored as a wrapped byte.
 */
#include "objects/squads.h"

#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/create.h"
#include "objects/unittick.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/outcome.h"
#include "world/pathstore.h"
#include "world/session.h"

SquadMember gSquadMembers[8][SQUAD_RECORDS];

// A type number outside the table falls back to entry 0, so the lookup stays inside gUnitTypes.
static inline const UnitType& TypeOf(int type) { return gUnitTypes[type > 0 && type < MAX_UNIT_TYPES ? type : 0]; }
static inline int SizeOf(const Unit& u) { return TypeOf(u.type).squadSize; }
static inline bool RecordOk(int r) { return r >= 1 && r < SQUAD_RECORDS; }

// Walks the chain with a bound, so a damaged chain cannot loop.
template <class F> static void ForChain(int side, int slot, F f)
{
    // The next link is read before f runs, so f may clear or relink the record it is given. The
    // owner test ends the walk at a record of another unit, and f also gets the member's chain
    // position, counted from 0.
    int r = gUnits[side][slot].link;
    for (int n = 0; RecordOk(r) && n < SQUAD_CHAIN_LIMIT; n++) {
        int next = gSquadMembers[side][r].next;
        if (gSquadMembers[side][r].owner != slot) break;
        f(r, n);
        r = next;
    }
}

int SquadChainLength(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    int n = 0;
    ForChain(side, slot, [&](int, int) { n++; });
    return n;
}

void SquadLayoutPoint(int size, int member, int* x, int* y)
{
    // A size or member number without a layout entry gets 16, 16, the middle of a 32-pixel cell.
    if (size < 1 || size > 5 || member < 1 || member > size) { *x = *y = 16; return; }
    *x = gSquadLayout[size][member].dx;
    *y = gSquadLayout[size][member].dy;
}

// Builds the chain from its tail: free records are taken in rising order and each is put in front
// of the one before. For three soldiers the first record found gets layout point 3 and next 0, the
// last gets point 1 and becomes link. Chain position n thus stands on layout point n + 1, the same
// pairing SquadRelayout uses.
void SquadMembersInit(int side, int slot, int unitType)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    int n = TypeOf(unitType).squadSize;
    if (n <= 0) return;
    if (n > SQUAD_MAX) n = SQUAD_MAX;
    int prev = 0, left = n;
    for (int r = 1; r < SQUAD_RECORDS && left > 0; r++) {
        SquadMember& m = gSquadMembers[side][r];
        if (m.owner != 0) continue;
        m = SquadMember{};
        m.owner = (uint16_t)slot;
        m.next = (uint16_t)prev;
        int x, y;
        SquadLayoutPoint(n, left, &x, &y);
        m.posX = m.startX = m.goalX = (uint8_t)x;
        m.posY = m.startY = m.goalY = (uint8_t)y;
        m.facing = 1;
        // The count in record 0 must move with each record taken or freed, because SquadTableCheck
        // compares the two.
        gSquadMembers[side][0].owner++;
        prev = r;
        left--;
    }
    gUnits[side][slot].link = (uint16_t)prev;
}

void SquadMembersFree(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    ForChain(side, slot, [&](int r, int) {
        gSquadMembers[side][r] = SquadMember{};
        // The count is unsigned and would wrap if it were taken below 0.
        if (gSquadMembers[side][0].owner) gSquadMembers[side][0].owner--;
    });
    gUnits[side][slot].link = (uint16_t)slot;
}

// Starts a walk for each member whose start and goal differ and who is not walking yet. Code that
// sets a new goal must zero walkLength first, or the member is skipped here. The duration is the
// distance along both axes times twice the side's step time: from 8, 8 to 16, 24 that is 8 + 16 =
// 24, so 48 step times.
void SquadSetMemberTargets(int side, int slot)
{
    const Unit& u = gUnits[side][slot];
    int ps = side < 8 ? side : 0;
    double stepTime = TypeOf(u.type).stepSpeed[ps];
    ForChain(side, slot, [&](int r, int) {
        SquadMember& m = gSquadMembers[side][r];
        if ((m.startX == m.goalX && m.startY == m.goalY) || m.walkLength != 0.0) return;
        m.facing = (uint8_t)DirectionToCell((int8_t)m.startX, (int8_t)m.startY, (int8_t)m.goalX, (int8_t)m.goalY);
        m.walkTime = 0.0;
        int dx = (int8_t)m.goalX - (int8_t)m.startX, dy = (int8_t)m.goalY - (int8_t)m.startY;
        m.walkLength = (std::abs(dx) + std::abs(dy)) * stepTime * 2.0;
    });
}

void SquadSetMemberFacings(int side, int slot, int facing)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    ForChain(side, slot, [&](int r, int) { gSquadMembers[side][r].facing = (uint8_t)facing; });
}

// Moves the walking members of the current tick unit on by budget and now and then turns an idle
// one. The first draw comes before the state test, so a living squad takes a RandomGame number on
// each call even when nobody turns.
void SquadMembersTick(double budget)
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    if (!(u.hitPoints > 0)) return;
    int size = SizeOf(u);
    if (size <= 0) return;
    int r0 = RandomGame(100);
    int k = -1;
    // In state 1 about one call in a hundred picks a member by chain position. The mark goes on
    // the chain's first record, whichever member was picked.
    if (u.state == 1 && r0 < 1) {
        k = RandomGame(size);
        if (RecordOk(u.link)) gSquadMembers[side][u.link].turned = 1;
    }
    ForChain(side, slot, [&](int r, int n) {
        SquadMember& m = gSquadMembers[side][r];
        if (m.walkLength != 0.0) {
            m.walkTime += budget;
            // Start is set to the goal as well, so SquadSetMemberTargets finds nothing left to
            // walk.
            if (m.walkTime >= m.walkLength) {
                m.startX = m.posX = m.goalX;
                m.startY = m.posY = m.goalY;
                m.walkLength = 0.0;
            } else {
                // Positions are interpolated as signed values: a start byte of 240 is -16, so half
                // way to 16 the offset is 32 * 0.5 = 16 and the position 0.
                double f = m.walkTime / m.walkLength;
                int sx = (int8_t)m.startX, sy = (int8_t)m.startY, gx = (int8_t)m.goalX, gy = (int8_t)m.goalY;
                m.posX = (uint8_t)(int)(std::trunc((gx - sx) * f) + sx);
                m.posY = (uint8_t)(int)(std::trunc((gy - sy) * f) + sy);
            }
        } else if (n == k) {
            int f = m.facing + 3 * (RandomGame(3) - 1);
            if (f < 1) f = 21;
            if (f > 21) f = 1;
            m.facing = (uint8_t)f;
            m.stepCount++;
        }
    });
}

// The types of a family follow each other with sizes rising from 1, so type 12 with size 3 leads
// back to type 10. A type without a squad size is its own first type.
int SquadFamilyFirst(int unitType)
{
    const UnitType& t = TypeOf(unitType);
    if (t.squadSize <= 0) return unitType;
    int first = unitType - t.squadSize + 1;
    return first >= 1 ? first : unitType;
}

// Steps through the types after the first while the size grows by exactly one and soldierType
// stays the same. Sizes 1, 2, 3, 1 give 3. The result is a size, not a type number.
int SquadFamilyLargest(int unitType)
{
    int first = SquadFamilyFirst(unitType);
    const UnitType& f = TypeOf(first);
    int g = f.squadSize;
    for (int t = first + 1; t < MAX_UNIT_TYPES; t++) {
        const UnitType& n = gUnitTypes[t];
        if (n.squadSize != g + 1 || n.soldierType != f.soldierType) break;
        g = n.squadSize;
    }
    return g;
}

// Re-expresses a point of the cell behind in the pixels of the cell ahead, so a soldier keeps his
// place on the map while his unit record changes cell. With a back offset of -1, x 16 becomes -16,
// stored as 240; readers must cast it to int8_t.
void SquadPointShiftBack(int* x, int* y, int facing)
{
    if (facing < 0 || facing > 24) return;
    const CellOffset& o = gFacingBackOffsets[facing];
    if (o.dx == -1) *x = (uint8_t)(*x - 32);
    else if (o.dx == 1) *x = (uint8_t)(*x + 32);
    if (o.dy == -1) *y = (uint8_t)(*y - 32);
    else if (o.dy == 1) *y = (uint8_t)(*y + 32);
}

// Scratch list of the goal points in use, filled by UnitStateJoinSquad just before
// SquadFreeFormationSlot reads it. It holds nothing of value between joins.
static uint8_t sJoinX[SQUAD_MAX * 2], sJoinY[SQUAD_MAX * 2];

// Picks the first point of the five-soldier layout that no listed goal occupies, by exact
// comparison. When all five are taken, point 5 is shared.
void SquadFreeFormationSlot(int count, int* x, int* y)
{
    for (int m = 1; m <= 5; m++) {
        int px, py;
        SquadLayoutPoint(5, m, &px, &py);
        bool taken = false;
        for (int i = 0; i < count && i < SQUAD_MAX * 2; i++)
            if (sJoinX[i] == px && sJoinY[i] == py) taken = true;
        if (!taken) { *x = px; *y = py; return; }
    }
    SquadLayoutPoint(5, 5, x, y);
}

// Measures from the middle of the cell behind the facing, so the member picked is the one farthest
// forward, nearest the cell the unit faces. On equal distance the earlier member wins; an empty
// chain gives 0. Owners are not tested here, so first must be a proper chain head.
int SquadMemberFarthest(int side, int first, int facing)
{
    int cx = 16, cy = 16;
    SquadPointShiftBack(&cx, &cy, facing);
    int best = -1, pick = 0;
    for (int r = first, n = 0; RecordOk(r) && n < SQUAD_CHAIN_LIMIT; n++) {
        const SquadMember& m = gSquadMembers[side][r];
        int d = std::abs((int8_t)m.posX - (int8_t)(uint8_t)cx) + std::abs((int8_t)m.posY - (int8_t)(uint8_t)cy);
        if (d > best) { best = d; pick = r; }
        r = m.next;
    }
    return pick;
}

// Unlinks one record and frees it. Type, hit points and the category count are left to the caller,
// which must lower them to match. A record that is not in this unit's chain is left alone.
void SquadRemoveMember(int side, int slot, int member)
{
    if (!SideValid(side) || !SlotValid(slot) || !RecordOk(member)) return;
    Unit& u = gUnits[side][slot];
    SquadMember& m = gSquadMembers[side][member];
    if (u.link == member) {
        u.link = m.next;
    } else {
        int prev = 0;
        ForChain(side, slot, [&](int r, int) { if (gSquadMembers[side][r].next == member) prev = r; });
        if (!prev) return;
        gSquadMembers[side][prev].next = m.next;
    }
    m = SquadMember{};
    if (gSquadMembers[side][0].owner) gSquadMembers[side][0].owner--;
}

void SquadDropLastMember(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    int last = 0;
    ForChain(side, slot, [&](int r, int) { last = r; });
    if (last) SquadRemoveMember(side, slot, last);
}

// Raising the type number by n raises the size by n, since family types are consecutive: type 10
// with size 1 plus 2 gives type 12 with size 3. The new records must already hang on the chain, so
// that their walks start here too.
void SquadAddMembers(int side, int slot, int n, double hitPoints)
{
    Unit& u = gUnits[side][slot];
    u.type = (uint16_t)(u.type + n);
    u.hitPoints += hitPoints;
    gPlayerLimits[side].used[1] += n;   // the category follows the squad's size
    SquadSetMemberTargets(side, slot);
}

// Takes a unit off the map after its soldiers moved to another squad. The caller must relink the
// records and save the hit points first, because both link and hitPoints are zeroed here. The type
// stays, so its size and sight can still be read on the way.
void SquadUnitAbsorbed(int side, int slot)
{
    Unit& u = gUnits[side][slot];
    PathSlotFree(side, slot);
    gPlayerLimits[side].used[1] -= SizeOf(u);
    if (u.hitPoints > 0) {
        u.hitPoints = 0;
        UnitHeaderLive(side) -= 1.0;
    }
    MapCell& c = MapCellAt(u.cellX, u.cellY);
    // The cell is given back only if this unit still holds it; otherwise another occupant's entry
    // would be wiped.
    if (c.occupant == slot && (c.occupantKind & 0xF0) == OCCUPANT_UNIT) {
        c.occupant = 0;
        c.occupantKind = 0;
        gPassability[MapIndex(u.cellX, u.cellY)] = u.savedPassability;
    }
    SightRemove(side, u.cellX, u.cellY, TypeOf(u.type).sight);
    if (gGameType != GAME_CAMPAIGN) u.flags = 0;
    int cp = gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS ? gCurrentPlanet : 0;
    if (gPlayers[side].unitsOnPlanet[cp] > 0 && --gPlayers[side].unitsOnPlanet[cp] == 0) PlayerCheckDefeat(side, 0);
    u.state = 4;
    u.step = 0;
    u.link = 0;   // the member records now belong to the target's chain
    AiNoteUnitLost((uint16_t)(side | OWNER_UNIT), slot, 0);
}

// Merges the tick unit into the squad standing on its target cell. The target must be an adjacent
// unit of the same side and family in state 1, and the sum must fit the family: 2 joining 3 fits a
// largest size of 5, 3 joining 3 does not. If a condition fails, the unit goes back to state 1.
void UnitStateJoinSquad()
{
    int side = gTickSide, slot = gTickSlot;
    Unit& u = *gTickUnit;
    int n = SizeOf(u), g = SquadFamilyLargest(u.type);
    const MapCell& c = MapCellAt(u.targetCellX, u.targetCellY);
    int ts = c.occupant;
    bool ok = n > 0 && (c.occupantKind & 0xF0) == OCCUPANT_UNIT && (c.occupantKind & 0x0F) == side && SlotValid(ts) && ts != slot;
    if (ok) {
        const Unit& t = gUnits[side][ts];
        const UnitType& tt = TypeOf(t.type);
        int tcls = tt.typeClass;
        ok = t.type && tcls >= 1 && tcls <= 10 && tt.squadSize > 0 && t.state == 1 && n + tt.squadSize <= g &&
             tt.soldierType == TypeOf(u.type).soldierType && SquadFamilyFirst(t.type) == SquadFamilyFirst(u.type) &&
             MapCellsAdjacent(u.cellX, u.cellY, t.cellX, t.cellY);
    }
    if (!ok) {
        CurUnitSetState(1);
        return;
    }
    Unit& t = gUnits[side][ts];
    int w = DirectionTo(u.cellX * 32, u.cellY * 32, t.cellX * 32, t.cellY * 32);
    u.facing = (uint8_t)w;
    int count = 0;
    int last = 0;
    // Goals are collected rather than positions, because members still walking will end up on
    // their goals.
    ForChain(side, ts, [&](int r, int) {
        if (count < SQUAD_MAX * 2) { sJoinX[count] = gSquadMembers[side][r].goalX; sJoinY[count] = gSquadMembers[side][r].goalY; }
        count++;
        last = r;
    });
    int joined = 0, first = u.link;
    for (int r = first, k = 0; RecordOk(r) && k < SQUAD_CHAIN_LIMIT && gSquadMembers[side][r].owner == slot; k++) {
        SquadMember& m = gSquadMembers[side][r];
        int next = m.next;
        m.owner = (uint16_t)ts;
        // The soldier starts where he stands now, written in the target cell's pixels, and walks
        // in from there.
        int sx = m.posX, sy = m.posY;
        SquadPointShiftBack(&sx, &sy, w);
        m.startX = m.posX = (uint8_t)sx;
        m.startY = m.posY = (uint8_t)sy;
        int gx, gy;
        SquadFreeFormationSlot(count, &gx, &gy);
        m.goalX = (uint8_t)gx;
        m.goalY = (uint8_t)gy;
        // The chosen point is listed at once, so the next soldier to join gets another one.
        if (count < SQUAD_MAX * 2) { sJoinX[count] = (uint8_t)gx; sJoinY[count] = (uint8_t)gy; }
        count++;
        m.walkLength = 0.0;
        joined++;
        r = next;
    }
    // The unit's chain goes on after the target's last member.
    if (last) gSquadMembers[side][last].next = (uint16_t)first;
    else t.link = (uint16_t)first;
    // Read before SquadUnitAbsorbed sets the unit's hit points to 0.
    double hp = u.hitPoints;
    SquadUnitAbsorbed(side, slot);
    t.score += u.score;
    // Absorbed took the unit's size off the category; the target adds it back as it grows.
    SquadAddMembers(side, ts, joined, hp);
    gStepBudget = 0.0;
}

// The remaining members take the layout of the squad's new size.
static void SquadRelayout(int side, int slot, bool atOnce)
{
    // The size comes from the type, so callers lower the type before this runs.
    int size = SizeOf(gUnits[side][slot]);
    ForChain(side, slot, [&](int r, int n) {
        SquadMember& m = gSquadMembers[side][r];
        int x, y;
        SquadLayoutPoint(size, n + 1, &x, &y);
        m.goalX = (uint8_t)x;
        m.goalY = (uint8_t)y;
        m.startX = m.posX;
        m.startY = m.posY;
        m.walkLength = 0.0;
        if (atOnce) { m.posX = m.startX = m.goalX; m.posY = m.startY = m.goalY; }
    });
    if (!atOnce) SquadSetMemberTargets(side, slot);
}

// Sends soldiers out one by one onto free neighbour cells until one is left, the eight neighbours
// are tried or no unit can be spawned. Those who find no cell stay together and take the smaller
// layout.
void SquadSplitMember(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    int e = SizeOf(u), n = e;
    if (e <= 1) return;
    int one = SquadFamilyFirst(u.type);
    // Shares are fixed from the starting size, and the squad keeps the remainder: a score of 17
    // among 5 gives 3 to each leaver, and after four leave the squad holds 5.
    int share = u.score / e;
    double hpShare = u.hitPoints / e;
    for (int k = 0; k < 8 && n > 1; k++) {
        int x = (u.cellX + gNeighbourOffsets8[k].dx) & gCellMaskX, y = (u.cellY + gNeighbourOffsets8[k].dy) & gCellMaskY;
        if (gPassability[MapIndex(x, y)] == 0 || MapCellAt(x, y).occupant) continue;
        int ns = SpawnUnitAtCell(x, y, one, side);
        if (!ns) break;
        // SpawnUnitAtCell counts one soldier; the squad gives that soldier up below.
        Unit& nu = gUnits[side][ns];
        int w = DirectionTo(u.cellX * 32, u.cellY * 32, x * 32, y * 32);
        int b = SquadMemberFarthest(side, u.link, w);
        if (RecordOk(nu.link) && RecordOk(b)) {
            SquadMember& nm = gSquadMembers[side][nu.link];
            int sx = gSquadMembers[side][b].startX, sy = gSquadMembers[side][b].startY;
            SquadPointShiftBack(&sx, &sy, w);
            nm.startX = nm.posX = (uint8_t)sx;
            nm.startY = nm.posY = (uint8_t)sy;
            nm.goalX = nm.goalY = 16;
            nm.walkLength = 0.0;
        }
        // The old record is freed only after its start point was copied to the new unit's soldier.
        if (RecordOk(b)) SquadRemoveMember(side, slot, b);
        SquadSetMemberTargets(side, ns);
        u.type = (uint16_t)(u.type - 1);
        gPlayerLimits[side].used[1] -= 1;
        u.hitPoints -= hpShare;
        u.score -= share;
        nu.hitPoints = hpShare;
        nu.score = share;
        nu.step = u.step;
        nu.facing = nu.wantedFacing = (uint8_t)w;
        OutboxPost(OUT_SQUAD_SPLIT, (uint8_t)side, ns, -1, -1, slot);
        n--;
    }
    SquadRelayout(side, slot, false);
}

// Turns the squad into single units inside the building named by dock. It stops early when no unit
// can be produced, and the remaining soldiers stay one squad.
void SquadDisband(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    int n = SizeOf(u);
    int one = SquadFamilyFirst(u.type);
    while (n > 1) {
        int ns = ProduceGroundUnit(one, side, u.dock);
        if (!ns) break;
        // Dividing by the current count keeps the shares equal: 90 among 3 gives 30, then the
        // remaining 60 among 2 gives 30 again.
        double hp = u.hitPoints / n;
        gUnits[side][ns].hitPoints = hp;
        gPlayerLimits[side].used[1] += 1;   // the soldier counts on its own now
        SquadDropLastMember(side, slot);
        u.type = (uint16_t)(u.type - 1);
        gPlayerLimits[side].used[1] -= 1;
        u.hitPoints -= hp;
        n--;
    }
    SquadRelayout(side, slot, true);
}

// Stops at the first fault found and leaves its text in why, which may be null. Owner is
// range-checked before it is used as an index into units.
int SquadTableCheck(const SquadMember (*table)[SQUAD_RECORDS], const Unit (*units)[SIDE_SLOTS], const char** why)
{
    auto fail = [&](const char* w) { if (why) *why = w; return -1; };
    if (!table || !units) return fail("squad tables missing");
    for (int s = 0; s < SIDES; s++) {
        int used = 0;
        for (int r = 1; r < SQUAD_RECORDS; r++) {
            const SquadMember& m = table[s][r];
            if (!m.owner) continue;
            used++;
            if (m.owner >= SIDE_SLOTS) return fail("squad member owned by no unit slot");
            const Unit& u = units[s][m.owner];
            if (!u.type || u.type >= MAX_UNIT_TYPES || gUnitTypes[u.type].squadSize <= 0) return fail("squad member owned by a unit that is no squad");
            if (m.next >= SQUAD_RECORDS) return fail("squad member chain leaves the table");
            if (m.facing < 1 || m.facing > 24) return fail("squad member facing out of range");
            // A walk time that is not a number would never compare as having reached walkLength,
            // so the walk would not end.
            if (!std::isfinite(m.walkTime) || !std::isfinite(m.walkLength)) return fail("squad member walk time not finite");
        }
        if (table[s][0].owner != used) return fail("squad member count differs from the records");
        for (int slot = 1; slot < SIDE_SLOTS; slot++) {
            const Unit& u = units[s][slot];
            if (!u.type || u.type >= MAX_UNIT_TYPES || gUnitTypes[u.type].squadSize <= 0) continue;
            int r = u.link, n = 0;
            while (r >= 1 && r < SQUAD_RECORDS && table[s][r].owner == slot) {
                // A side has 99 usable records, so a chain of more than 100 steps must have come
                // back to one of them.
                if (++n > SQUAD_CHAIN_LIMIT) return fail("squad member chain loops");
                r = table[s][r].next;
            }
        }
    }
    return 0;
}
