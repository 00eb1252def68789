// Unit type records and the start-unit lookup.
#include <cstring>

#include "defs/defs_local.h"

// Turns one parsed unit definition into a complete run-time record, and finds the unit a race
// starts with. Most of the behaviour is derived from the class number: order codes, squad or
// vehicle state, squad size and the hit-point factor. The record also announces itself in its
// research node, so the node can lead back to the unit type. The start-unit lookup reads only the
// stored class, so it must run after the types are defined.
UnitType  gUnitTypes[MAX_UNIT_TYPES];
WeaponDef gWeaponDefs[MAX_WEAPON_DEFS];
int32_t   gUnitTypeCount;
int32_t   gWeaponDefCount;

// Order codes and attack parameter by class; a class outside 1..24 gets none.
static const struct { uint8_t moveA, moveB, def; int32_t attack; } kUnitClassCodes[25] = {
    {0, 0, 0, 0},                                                              // 0 none
    {15, 10, 1, 4}, {15, 10, 1, 4}, {15, 10, 1, 4}, {15, 10, 1, 4}, {15, 10, 1, 4},  // 1-5 squads
    {15, 10, 1, 4}, {15, 10, 1, 4}, {15, 10, 1, 4}, {15, 10, 1, 4}, {15, 10, 1, 4},  // 6-10 squads
    {15, 10, 1, 1}, {15, 10, 1, 1}, {15, 10, 1, 1}, {15, 10, 1, 1},            // 11-14 ground
    {18, 11, 19, 1}, {18, 11, 19, 1},                                          // 15-16 air
    {17, 11, 19, 4}, {17, 11, 19, 4},                                          // 17-18 air
    {18, 11, 19, 1}, {18, 11, 19, 1}, {18, 11, 19, 1}, {18, 11, 19, 1},        // 19-22
    {18, 11, 19, 1}, {18, 11, 19, 1},                                          // 23-24
};

void DefineUnitType(int32_t nameText, int32_t index, int32_t node, int32_t sprite,
                    int32_t shadowSprite, int32_t spriteType, int32_t frameSprite,
                    int32_t frame2Sprite, int32_t exploAnim, int32_t trace, const char* infoText,
                    const char* infoVideo, double stepSpeed, double turnSpeed, int32_t hitPoints,
                    double buildTime, const int32_t kinds[7], const int32_t amounts[7],
                    const int32_t weapons[4], const int32_t armed[4], int32_t independent,
                    int32_t typeClass, int32_t sight, int32_t icon, int32_t human,
                    int32_t soldierType, int32_t exploSound, int32_t moveSound, int32_t aiUnit,
                    int32_t aiLevel, int32_t equivalentBuilding) {
    if (index < 1 || index >= MAX_UNIT_TYPES) return;
    UnitType* u = &gUnitTypes[index];
    // Only the low byte counts: 257 becomes class 1, and -1 becomes 255, which falls outside the
    // class ranges tested below.
    int32_t cls = typeClass & 0xFF;
    u->nameText = nameText;
    u->typeClass = cls;
    u->enablingNode = uint16_t(node);
    // Node 0 means that no research enables the unit, so there is nothing to mark.
    if (node != 0) ResearchNodeMark(node, NODE_UNIT, index);

    u->damageFlag = 1;
    // All nine entries start equal; speeds and armour can differ by side only through later
    // changes.
    for (int k = 0; k < DEF_SIDES; k++) {
        u->stepSpeed[k] = stepSpeed;
        u->turnSpeed[k] = turnSpeed;
        u->armourPercent[k] = 100;
    }

    u->classFactor = cls == 13 || cls == 14 ? 3.5 : 1.0;
    u->maxHitPoints = double(hitPoints);
    u->human = human;
    u->sight = uint8_t(sight);
    u->sprite = sprite;
    u->shadowSprite = shadowSprite;
    u->spriteType = uint8_t(spriteType);
    u->frameSprite = frameSprite;
    u->frame2Sprite = frame2Sprite;
    u->overlayA = 28;
    u->overlayB = 34;
    u->icon = icon;
    u->exploAnim = exploAnim;
    u->trace = trace;
    u->independent = uint8_t(independent);
    DefsCopyName(u->infoText, sizeof u->infoText, infoText);
    DefsCopyName(u->infoVideo, sizeof u->infoVideo, infoVideo);
    u->aiUnit = aiUnit;
    u->aiLevel = aiLevel;
    u->exploSound = exploSound;
    u->moveSound = moveSound;

    if (cls >= 1 && cls <= 24) {
        u->moveCodeA = kUnitClassCodes[cls].moveA;
        u->moveCodeB = kUnitClassCodes[cls].moveB;
        u->defaultCode = kUnitClassCodes[cls].def;
        u->attackParam = kUnitClassCodes[cls].attack;
    } else {
        u->moveCodeA = u->moveCodeB = u->defaultCode = 0;
        u->attackParam = 0;
    }
    // The same range, 1 to 10, decides the squad size and the vehicle flag further down; keep the
    // tests in step.
    u->squadFlag = cls >= 1 && cls <= 10 ? 1 : 0;

    for (int k = 0; k < 5; k++) u->slotOrder[k] = uint8_t(k);
    u->heightOffset = 0;
    u->airHeight = 96;
    u->buildTime = buildTime;

    for (int k = 0; k < 4; k++) {
        u->cost[k].amount = amounts[k];
        // A zero amount leaves the kind as it was, so in a zeroed record the kind stays 0 and ends
        // the list.
        if (amounts[k] != 0) u->cost[k].kind = kinds[k];
        if (amounts[k] != 0) u->costB[k].kind = kinds[k];
        // A fifteenth of the price plus one, cut to a whole number: an amount of 100 gives 7.67
        // and so 7. An amount of 0 still gives 1 here, so the kind and not the amount tells
        // whether the entry is used.
        u->costB[k].amount = DefsTrunc(double(amounts[k]) / 15.0 + 1.0);
    }
    // This is a fifth of the full hit points: 300 gives 60.
    u->hitPointsPart = u->maxHitPoints * 3.0 / 15.0;

    for (int k = 0; k < 4; k++) {
        // The weapon table holds 32 records: a larger index cannot come from the linker.
        int32_t w = weapons[k] >= 0 && weapons[k] < MAX_WEAPON_DEFS ? weapons[k] : 0;
        u->weapons[k].weapon = uint8_t(w);
        u->weapons[k].armed = uint8_t(armed[k]);
        // An empty slot is never left armed, even if the definition or a rejected weapon index
        // says so.
        if (w == 0) u->weapons[k].armed = 0;
    }

    if (cls >= 1 && cls <= 10) {
        // Classes 1 to 5 and 6 to 10 both run through sizes 1 to 5, so class 7 gives (7 - 1) % 5 +
        // 1 = 2.
        u->squadSize = (cls - 1) % 5 + 1;
        u->soldierType = soldierType;
        u->vehicleFlag = 0;
    } else {
        u->squadSize = 0;
        u->soldierType = 0;
        u->vehicleFlag = 1;
    }
    u->equivalentBuilding = cls >= 19 && cls <= 24 ? equivalentBuilding : 0;
}

int32_t FindStartUnitType(int32_t race) {
    // Any other race looks for -1, which matches no record filled above, since classes are stored
    // as 0 to 255.
    int32_t want = race == 2 ? 19 : race == 1 ? 20 : -1;
    for (int32_t t = 1; t < MAX_UNIT_TYPES; t++)
        if (gUnitTypes[t].typeClass == want) return t;
    return 0;
}
