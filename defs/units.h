// Unit types and weapons: run-time definitions, saved raw with the game.
#pragma once
#include <cstdint>

// Fixes the byte layout of the unit and weapon records that the definition code fills and the game
// keeps in two global tables. Packing removes all padding, so the order and width of the fields
// are part of the saved data. Units refer to weapons by table index, not by pointer, which lets a
// record be written out and read back as it is. Index 0 is kept free in both tables to mean none.
enum { MAX_UNIT_TYPES = 100, MAX_WEAPON_DEFS = 32, DEF_SIDES = 9 };

#pragma pack(push, 1)
struct DefCost {          // one cost entry; kind 0 ends a list
    int32_t kind;
    int32_t amount;
};
// UnitType holds fourteen of these entries and ProjectDef seven, so a change of size moves the
// fields behind them in both records.
static_assert(sizeof(DefCost) == 8);

// The packed doubles are not aligned: shortTime begins at byte 2. Read them through the record and
// do not pass their addresses on as plain double pointers.
struct WeaponDef {
    uint8_t projectileKind;
    uint8_t targetMask;
    double  shortTime;
    double  longTime;
    int32_t rangeMin[DEF_SIDES];      // entry 8 the defined value, 0..7 per side
    int32_t rangeMax[DEF_SIDES];
    int32_t missing[DEF_SIDES];
    int32_t nameText;
    int32_t ammo;
    int32_t pocket;
    int32_t fireEffect;
    int32_t hitEffect;
    double  power[DEF_SIDES];
    double  fireRange[DEF_SIDES];
    double  speed;
    double  smokeTime;
    double  exploTime;
    double  exploExtra;
    int32_t smokeAnim;
    int32_t length;
    int32_t blastRings;
    int32_t powerWhole;
    uint8_t aimMode;
    uint8_t aimFlag;
    int32_t bulletAnim;
    int32_t fireSound;
    int32_t hitSound;
    uint8_t reserved[12];
};
static_assert(sizeof(WeaponDef) == 364);

struct UnitWeaponSlot {
    // One byte is enough as long as MAX_WEAPON_DEFS stays at or below 256.
    uint8_t weapon;    // WeaponDef index, 0 = none
    uint8_t armed;
};

struct UnitType {
    // Research node that makes the unit available, 0 for none.
    uint16_t enablingNode;
    int32_t  frameSprite;
    int32_t  frame2Sprite;
    int32_t  overlayA;
    int32_t  overlayB;
    UnitWeaponSlot weapons[4];
    uint8_t  sight;
    double   stepSpeed[DEF_SIDES];
    double   turnSpeed[DEF_SIDES];
    double   classFactor;
    int32_t  armourPercent[DEF_SIDES];
    uint8_t  slotOrder[5];
    int32_t  typeClass;
    double   buildTime;
    uint8_t  independent;
    uint8_t  moveCodeA;
    uint8_t  moveCodeB;
    uint8_t  defaultCode;
    double   maxHitPoints;
    int32_t  sprite;
    int32_t  shadowSprite;
    int32_t  exploAnim;
    int32_t  trace;
    uint8_t  spriteType;
    // Set for every class outside 1 to 10, so aircraft and class 0 carry it too; squadFlag is its
    // opposite.
    int32_t  vehicleFlag;
    int32_t  damageFlag;
    int32_t  nameText;
    char     infoText[64];
    char     infoVideo[64];
    int32_t  exploSound;
    int32_t  moveSound;
    int32_t  airHeight;
    int32_t  heightOffset;
    // Kept only for classes 19 to 24, otherwise 0.
    int32_t  equivalentBuilding;
    DefCost  cost[7];
    // Second price list with the kinds of cost, each amount being about a fifteenth of the full
    // one.
    DefCost  costB[7];
    double   hitPointsPart;
    int32_t  icon;
    int32_t  human;
    // 1 to 5 for squad classes, 0 for the others.
    int32_t  squadSize;
    int32_t  soldierType;
    int32_t  attackParam;
    int32_t  squadFlag;
    int32_t  aiUnit;
    int32_t  aiLevel;
    uint8_t  reserved[2];
};
// The check catches a changed size but not two swapped fields of equal width, which would still
// make older saved records read wrongly.
static_assert(sizeof(UnitType) == 575);
#pragma pack(pop)

extern UnitType  gUnitTypes[MAX_UNIT_TYPES];
extern WeaponDef gWeaponDefs[MAX_WEAPON_DEFS];
extern int32_t   gUnitTypeCount;     // UNIT sections linked + 1 (at most 100)
extern int32_t   gWeaponDefCount;    // WEAPON sections linked + 1 (at most 32)

// Fills unit type `index` (1..99); marks its research node as a unit node.
void DefineUnitType(int32_t nameText, int32_t index, int32_t node, int32_t sprite,
                    int32_t shadowSprite, int32_t spriteType, int32_t frameSprite,
                    int32_t frame2Sprite, int32_t exploAnim, int32_t trace, const char* infoText,
                    const char* infoVideo, double stepSpeed, double turnSpeed, int32_t hitPoints,
                    double buildTime, const int32_t kinds[7], const int32_t amounts[7],
                    const int32_t weapons[4], const int32_t armed[4], int32_t independent,
                    int32_t typeClass, int32_t sight, int32_t icon, int32_t human,
                    int32_t soldierType, int32_t exploSound, int32_t moveSound, int32_t aiUnit,
                    int32_t aiLevel, int32_t equivalentBuilding);

// The first unit type of class 19 (race 2) or 20 (race 1); 0 when there is none.
int32_t FindStartUnitType(int32_t race);
