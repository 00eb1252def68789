// Unit and building tables: 8 sides x 100 slots each, slot 0 of a side is its header.
// Objects are named by id side << 12 | slot; an owner word carries the side in bits 0-3
// and the kind in bits 4-7.
#pragma once
#include <cstdint>
#include <cstring>

enum {
    SIDES       = 8,
    SIDE_SLOTS  = 100,           // slot 0 is the header, 1..99 hold objects
    GROUPS      = 10,            // 0 selection, 1..8 control groups, 9 stays empty
    GROUP_MAX   = 200,
    UNIT_LIMIT  = 90,

    OWNER_SIDE_MASK = 0x0F,
    OWNER_KIND_MASK = 0xF0,
    OWNER_SIDE      = 0x00,      // side-level order
    OWNER_UNIT_ALT  = 0x20,      // accepted as a unit when comparing references
    OWNER_BUILDING  = 0x40,
    OWNER_UNIT      = 0x80,
    OWNER_SPECIAL   = 0xF0,
    OWNER_UNIT_BITS = 0xA0,      // owner byte names a unit when one of these is set

    WEAPON_CHOICE_ANY  = 4,
    WEAPON_CHOICE_NONE = 100,
    UNIT_STEP_REST     = 31,
    UNIT_PATH_NONE     = 255,
};

inline uint16_t ObjectId(int side, int slot) { return uint16_t(side << 12 | slot); }
inline int ObjectIdSide(uint16_t id) { return id >> 12; }
inline int ObjectIdSlot(uint16_t id) { return id & 0x0FFF; }
inline int OwnerSide(uint16_t owner) { return owner & OWNER_SIDE_MASK; }
inline int OwnerKind(uint16_t owner) { return owner & OWNER_KIND_MASK; }
inline bool OwnerIsUnit(uint16_t owner) { return (owner & OWNER_UNIT_BITS) != 0; }

#pragma pack(push, 1)
struct WeaponSlot {
    uint8_t weaponDef;          // WeaponDef number, 0 = empty
    uint8_t active;
    uint8_t loaded;
    double  reloadLeft;
    int32_t roundsLeft;
    int32_t magazinesLeft;
};
static_assert(sizeof(WeaponSlot) == 19);

struct Unit {
    uint16_t link;              // squad chain / next flying unit in cell / own slot. Header: occupied slots
    uint16_t type;              // 0 = free slot
    uint16_t order;             // Header: units counted against the 90-unit limit
    uint16_t state;
    double   stepTime;          // Header: time of the last hit by another side
    double   turnTime;
    double   hitPoints;         // Header: live units
    double   pendingDamage;
    int32_t  score;
    uint8_t  facing;
    uint8_t  wantedFacing;
    uint8_t  orderWaiting;
    uint8_t  group;             // local control group: UI state, kept out of the digest
    uint8_t  dock;
    uint8_t  transit;
    int32_t  altitude;
    uint8_t  weaponChoice;
    WeaponSlot weapons[4];
    uint8_t  reserved131;
    uint8_t  cellX;
    uint8_t  cellY;
    uint8_t  targetCellX;
    uint8_t  targetCellY;
    uint8_t  orderStartX;
    uint8_t  orderStartY;
    uint16_t targetSlot;
    uint16_t targetOwner;
    int32_t  targetPixelX;
    int32_t  targetPixelY;
    uint16_t followSlot;
    uint16_t followOwner;
    int32_t  followOffsetX;
    int32_t  followOffsetY;
    int32_t  step;              // 0..31 inside the cell, 31 at rest
    int32_t  pathPos;
    uint8_t  path;              // PathSlot, 255 none
    uint8_t  blockedCount;
    uint8_t  stepRow;
    uint8_t  savedPassability;
    double   terrainFactor;
    int32_t  animActive;
    double   animTime;
    int32_t  animFrame;
    int32_t  orderTag;
    uint8_t  reserved202[6];
    uint16_t ai208;
    uint16_t ai210;
    uint16_t aiNextInForce;     // computer player: next member of its task force
    uint16_t aiPrevInForce;
    uint16_t flags;             // bit n: member of control group n (bit 0 selected); orders 52/53 only
    uint8_t  reserved218[2];
    uint16_t aiForce;
    uint16_t ai222;
    uint8_t  reserved224[2];
    uint16_t aiFlags;
    uint16_t aiIncomingFire;    // summed firepower of the units attacking this one
    uint16_t aiFirepower;       // this unit's firepower against its target
    uint8_t  aiState;
};
static_assert(sizeof(Unit) == 233);

struct Building {
    uint16_t slot;              // own slot. Header: occupied slots
    uint16_t type;              // 0 = free slot
    uint8_t  flags;             // bit 0 powered, bit 1 staffed; 3 = operating
    double   stepTime;          // Header: time of the last hit by another side
    uint16_t activity;          // 100..140. Header: second occupied-slot count
    double   progress;          // Header: time of the last base warning
    uint16_t animSet;
    double   hitPoints;         // Header: live buildings
    double   pendingDamage;
    double   progressFraction;
    uint16_t workers;
    double   cycleTimers[12];
    int32_t  cycleFrames[12];
    uint8_t  cellX;
    uint8_t  cellY;
    uint8_t  transit;
    uint8_t  subSlot;
    int32_t  damageMarks;
    int32_t  damageFrames[4];
    double   damageTimes[4];
    int32_t  damageLevels[4];
    int32_t  ai267;
    uint16_t aiIncomingFire;
};
static_assert(sizeof(Building) == 273);

struct ControlGroup {
    int32_t  count;
    uint16_t members[GROUP_MAX];     // unit slots of the local side
};
static_assert(sizeof(ControlGroup) == 404);

struct PlayerLimits {
    int32_t used[4];
    int32_t capacity[4];
    int32_t contributions[4];
    int32_t siteCursor[4];
};
static_assert(sizeof(PlayerLimits) == 64);
#pragma pack(pop)

extern Unit         gUnits[SIDES][SIDE_SLOTS];
extern Building     gBuildings[SIDES][SIDE_SLOTS];
extern ControlGroup gControlGroups[GROUPS];
extern PlayerLimits gPlayerLimits[SIDES];

// The slot-0 headers under their own names. The tables are packed, so these fields may sit at
// any address: they are reached through a copy, never through a reference.
template <class T> class PackedField {
public:
    explicit PackedField(void* at) : at_(at) {}
    operator T() const { T v; memcpy(&v, at_, sizeof v); return v; }
    PackedField& operator=(T v) { memcpy(at_, &v, sizeof v); return *this; }
    PackedField& operator+=(T d) { return *this = T(T(*this) + d); }
    PackedField& operator-=(T d) { return *this = T(T(*this) - d); }
    PackedField& operator++() { return *this += T(1); }
    PackedField& operator--() { return *this -= T(1); }
    T operator++(int) { T v = *this; *this += T(1); return v; }
    T operator--(int) { T v = *this; *this -= T(1); return v; }
private:
    void* at_;
};
inline PackedField<uint16_t> UnitHeaderSlots(int side)      { return PackedField<uint16_t>(&gUnits[side][0].link); }
inline PackedField<uint16_t> UnitHeaderLimitCount(int side) { return PackedField<uint16_t>(&gUnits[side][0].order); }
inline PackedField<double>   UnitHeaderLastHit(int side)    { return PackedField<double>(&gUnits[side][0].stepTime); }
inline PackedField<double>   UnitHeaderLive(int side)       { return PackedField<double>(&gUnits[side][0].hitPoints); }
inline PackedField<uint16_t> BuildingHeaderSlots(int side)  { return PackedField<uint16_t>(&gBuildings[side][0].slot); }
inline PackedField<uint16_t> BuildingHeaderSlots2(int side) { return PackedField<uint16_t>(&gBuildings[side][0].activity); }
inline PackedField<double>   BuildingHeaderLastHit(int side){ return PackedField<double>(&gBuildings[side][0].stepTime); }
inline PackedField<double>   BuildingHeaderBaseWarn(int side){ return PackedField<double>(&gBuildings[side][0].progress); }
inline PackedField<double>   BuildingHeaderLive(int side)   { return PackedField<double>(&gBuildings[side][0].hitPoints); }

inline bool SideValid(int side) { return side >= 0 && side < SIDES; }
inline bool SlotValid(int slot) { return slot >= 1 && slot < SIDE_SLOTS; }

// Zeroes both tables, the control groups and the limits (world reset).
void TablesClear();

int    TargetKind(uint8_t owner, uint16_t slot);            // 2 airborne unit, else 1
int    UnitWeaponCanReach(uint16_t side, uint16_t slot, int x, int y, int kind);
int    UnitWeaponCanReachFromNext(uint16_t side, uint16_t slot, int x, int y, int kind);
bool   IsOutsideRange(int minD, int maxD, int x1, int y1, int x2, int y2);
double StepLengthFactor(int transition);
void   BuildingCentrePixel(uint16_t side, uint16_t slot, int* x, int* y);
void   BuildingScatterPointGame(uint16_t side, uint16_t slot, int* x, int* y);   // stream 0: simulation only
void   BuildingScatterPointOther(uint16_t side, uint16_t slot, int* x, int* y);  // stream 1
int    BuildingTrainingQueued(uint16_t side, uint16_t slot, int unitType);
int    BuildingActivityProgress(uint16_t side, uint16_t slot, int* percent);
int    BuildingTrainingUnitType(uint16_t side, uint16_t slot);
int    BuildingResearchProject(uint16_t side, uint16_t slot);
int    GroupCount(int n);
int    UngroupedUnitCount(uint16_t side);
int    NextLiveUnit(int slot);
int    NthUngroupedUnit(int n);
void   GroupRemoveUnit(uint16_t slot, ControlGroup* group, int n);
// Orders 52 (set) and 53 (clear) of a group bit for one of the local side's units.
void   GroupFlagOrder(uint16_t slot, int code, int bit);
void   AssignSelectionToGroup(int n);
void   SetUnitFlag(uint16_t side, uint16_t slot, int bit);
void   ClearUnitFlag(uint16_t side, uint16_t slot, int bit);
// World pixels, wrapped into the map for every class.
void   UnitPixelPosition(uint16_t side, uint16_t slot, int* x, int* y);
void   SetViewCellX(int x);
void   SetViewCellY(int y);
int    UnitCategory(int unitType);                           // 0..3, -1 not counted
void   PlayerUnitCountAdd(uint16_t side, int unitType);
void   PlayerUnitCountSub(uint16_t side, int unitType);

// The view's origin (left column, top row) and its pixel values; saved with the planet.
extern int32_t gViewCellX, gViewCellY, gViewPixelX, gViewPixelY;
