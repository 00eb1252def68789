/*
 * Fills the simulation's global tables with small hand-made worlds and hashes the part of the
 * world that a step of the computer player must leave alone. Units and buildings are written
 * straight into their tables, so a test that wants them on the map passes the returned slot to an
 * occupy function as a second step. A digest taken before a step is compared with one taken after
 * it.
 */
#include "tests/support/ai_fixture.h"
#include <cstdint>
#include <cstring>
#include "ai/ai.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/digest.h"
#include "world/map.h"

void AiFixtureWeapon(int i, int mask, double power, int range) {
    gWeaponDefs[i].targetMask = uint8_t(mask);
    for (int s = 0; s < DEF_SIDES; s++) { gWeaponDefs[i].power[s] = power; gWeaponDefs[i].rangeMax[s] = range; }
}

int AiFixtureUnit(int side, int type, int x, int y) {
    for (int u = 1; u < SIDE_SLOTS; u++) {
        Unit& m = gUnits[side][u];
        if (m.type) continue;
        memset(&m, 0, sizeof m);
        m.type = uint16_t(type);
        m.cellX = uint8_t(x);
        m.cellY = uint8_t(y);
        m.hitPoints = 50;
        m.aiForce = AI_NO_FORCE;
        m.order = m.state = 1;
        return u;
    }
    return 0;
}

int AiFixtureBuilding(int side, int type, int x, int y) {
    for (int b = 1; b < SIDE_SLOTS; b++) {
        Building& bd = gBuildings[side][b];
        if (bd.type) continue;
        bd.type = uint16_t(type);
        bd.cellX = uint8_t(x);
        bd.cellY = uint8_t(y);
        bd.hitPoints = 100;
        bd.activity = 1;
        return b;
    }
    return 0;
}

void AiFixtureOccupyByUnit(int side, int unit, int x, int y) {
    gMapCells[MapIndex(x, y)].occupant = uint16_t(unit);
    // The high bits give the kind and the low bits the side: 0x81 is a unit of side 1, 0x41 a
    // building of side 1.
    gMapCells[MapIndex(x, y)].occupantKind = uint8_t(0x80 | side);
}

void AiFixtureOccupyByBuilding(int side, int building, int x, int y) {
    gMapCells[MapIndex(x, y)].occupant = uint16_t(building);
    gMapCells[MapIndex(x, y)].occupantKind = uint8_t(0x40 | side);
}

// The digest reads the live tables, so the AI fields are zeroed there for the computation and the
// saved copies put back afterwards.
static uint64_t Outside(bool gameStream) {
    WorldDigestParts parts;
    static Unit units[SIDES][SIDE_SLOTS];
    static Building buildings[SIDES][SIDE_SLOTS];
    memcpy(units, gUnits, sizeof units);
    memcpy(buildings, gBuildings, sizeof buildings);
    for (int s = 0; s < SIDES; s++)
        for (int i = 0; i < SIDE_SLOTS; i++) {
            Unit& u = gUnits[s][i];
            u.aiNextInForce = u.aiPrevInForce = u.aiForce = u.aiFlags = u.aiIncomingFire = u.aiFirepower = 0;
            u.aiState = 0;
            gBuildings[s][i].aiIncomingFire = 0;
        }
    WorldDigestCompute(&parts);
    memcpy(gUnits, units, sizeof units);
    memcpy(gBuildings, buildings, sizeof buildings);
    uint64_t h = 0;
    // Multiplying before each xor makes the order of the parts count, so two parts that swap
    // values change the hash.
    for (int k = 0; k < DIGEST_PARTS; k++)
        if (k != DIGEST_AI && k != DIGEST_ORDERS && (gameStream || k != DIGEST_RANDOM)) h = h * 1099511628211ull ^ parts.part[k];
    return h;
}

uint64_t AiOutsideDigest() { return Outside(true); }
uint64_t AiOutsideDigestButGameStream() { return Outside(false); }
