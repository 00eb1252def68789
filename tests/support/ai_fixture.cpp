#include "tests/support/ai_fixture.h"
#include <cstdint>
#include <cstring>
#include "ai/ai.h"
#include "defs/units.h"
#include "objects/tables.h"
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
    gMapCells[MapIndex(x, y)].occupantKind = uint8_t(0x80 | side);
}

void AiFixtureOccupyByBuilding(int side, int building, int x, int y) {
    gMapCells[MapIndex(x, y)].occupant = uint16_t(building);
    gMapCells[MapIndex(x, y)].occupantKind = uint8_t(0x40 | side);
}
