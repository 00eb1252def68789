// Combat tables from the input: projectile, effect and tower records go through the checks a
// save or planet file's reader calls; an accepted set is stepped a few game seconds of a
// battle whose weapons also come from the input, with the table walk after every step.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/handlers.h"
#include "defs/units.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/unittick.h"
#include "world/exec.h"
#include "world/issue_unit.h"
#include "world/orders.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/session.h"

#include "tests/support/world_check.cpp"

namespace {

// Input bytes become weapon and unit definitions first, then raw records staged in these three
// tables, so that a refused set never touches the live ones. Each kind is judged on its own, and
// the battle runs whichever of them were accepted. Units, a tower and attack commands are then
// added, and every step runs orders, units, buildings, projectiles and effects in that order
// before WorldCheck looks at the result. All draws share one Input, so adding or moving a draw
// changes what every later byte means.
Projectile      sProjectiles[PROJECTILES];
MapEffect       sEffects[MAP_EFFECTS];
TowerWeaponSlot sTowers[8][TOWER_SLOTS];

struct Input {
    const uint8_t* d;
    size_t n, k = 0;
    // The cursor wraps at the end, so a short input still supplies as many bytes as are asked for;
    // an empty one reads as zeros.
    uint8_t U8() { return n ? d[k++ % n] : 0; }
    void Bytes(void* out, size_t len) { for (size_t i = 0; i < len; i++) static_cast<uint8_t*>(out)[i] = U8(); }
};

void Definitions(Input& in)
{
    gAnimFrameCount = 200;
    // Frames 1 to 199 get a pattern that mixes zero and non-zero values: frame 3 becomes {1, 1, 0}
    // and frame 4 becomes {1, 0, 0.05}.
    for (int i = 1; i < 200; i++) gAnimFrames[i] = {1, (i % 4) ? 1 : 0, 0.05 * (i % 3)};
    WeaponDef& w = gWeaponDefs[1];
    w = WeaponDef{};
    w.projectileKind = uint8_t(in.U8() % 9);
    w.targetMask = uint8_t(in.U8() % 4);
    w.shortTime = (in.U8() % 20) * 0.1;
    w.longTime = (in.U8() % 20) * 0.1;
    // Gives -1 to 4, so negative and zero values are tried as well as positive ones.
    w.ammo = in.U8() % 6 - 1;
    w.pocket = in.U8() % 4 - 1;
    w.length = 1 + in.U8();
    w.speed = (in.U8() % 50) * 0.1;
    w.aimMode = uint8_t(in.U8() % 3);
    // Gives 1 to 190, while the other animation numbers may also be 0; all stay below the 200
    // frames set up above.
    w.bulletAnim = 1 + in.U8() % 190;
    w.fireEffect = in.U8() % 190;
    w.hitEffect = in.U8() % 190;
    w.smokeAnim = in.U8() % 190;
    w.smokeTime = (in.U8() % 5) * 0.05;
    w.exploTime = (in.U8() % 4) * 0.3;
    w.exploExtra = (in.U8() % 4) * 0.1;
    w.blastRings = in.U8() % 20;
    w.powerWhole = in.U8();
    for (int s = 0; s < 9; s++) {
        w.rangeMin[s] = in.U8() % 3;
        // Built on top of the minimum, so the maximum is never below it: bytes 7 and 13 give a
        // range of 1 to 4.
        w.rangeMax[s] = w.rangeMin[s] + in.U8() % 10;
        w.missing[s] = in.U8() % 60;
        w.power[s] = in.U8();
        w.fireRange[s] = (in.U8() % 40) * 0.5;
    }
    for (int t = 1; t <= 2; t++) {
        UnitType& u = gUnitTypes[t];
        u = UnitType{};
        // Type 1 is the ground unit and type 2 the air unit, with a class from 15 to 18; the
        // spawning code below relies on this split.
        u.typeClass = t == 1 ? 12 : 15 + in.U8() % 4;
        u.weapons[0] = {1, 1};
        u.moveCodeA = t == 1 ? 15 : 17;
        u.moveCodeB = t == 1 ? 10 : 11;
        u.defaultCode = t == 1 ? 1 : 19;
        u.maxHitPoints = 20 + in.U8();
        u.sight = uint8_t(in.U8() % 5);
        u.trace = in.U8() % 6;
        u.exploAnim = in.U8() % 190;
        u.airHeight = t == 1 ? 0 : 64;
        u.attackParam = in.U8() % 4;
        u.independent = uint8_t(in.U8() % 3);
        for (int s = 0; s < 9; s++) {
            // The 0.01 keeps both speeds above zero, from 0.01 to 0.08, whatever the input.
            u.stepSpeed[s] = 0.01 + (in.U8() % 8) * 0.01;
            u.turnSpeed[s] = 0.01 + (in.U8() % 8) * 0.01;
            u.armourPercent[s] = in.U8() % 150;
        }
    }
    // A tower type, built: the building tick steps its scan and track.
    BuildingType& b = gBuildingTypes[1];
    b = BuildingType{};
    b.typeClass = 5;
    b.sizeA = b.sizeB = 1;
    b.footprint[0][0] = 1;
    b.weapon = 1;
    b.cycleStep = 0.1;
    b.spriteQuantity = 1;
    b.sight = 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        MoveTablesInit();
        RegisterOrderHandlers();
        ready = true;
    }
    if (size < 64) return 0;
    Input in{data, size};
    MapClearAll();
    MapSetSize(64, 64);
    TablesClear();
    PathStoreClear();
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) gPassability[MapIndex(x, y)] = 1;
    gCurrentPlanet = 1;
    gGameTime = 100.0;
    for (int s = 0; s < 2; s++) {
        gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE;
        for (int o = 0; o < 2; o++) gAlliances[s][o] = s == o ? 1 : 2;
    }
    // Run for every input, unlike the move tables and handlers, because the definitions themselves
    // depend on its bytes. It must come before the spawns, which use these types.
    Definitions(in);

    // Records from the input through the checks.
    memset(sProjectiles, 0, sizeof sProjectiles);
    memset(sEffects, 0, sizeof sEffects);
    memset(sTowers, 0, sizeof sTowers);
    int np = in.U8() % 4, ne = in.U8() % 4;
    for (int i = 1; i <= np; i++) in.Bytes(&sProjectiles[i], sizeof(Projectile));
    for (int i = 1; i <= ne; i++) in.Bytes(&sEffects[i], sizeof(MapEffect));
    // Drawn apart from np and ne, so the number in record 0 can disagree with the records filled
    // in, for instance 3 records under a header of 1. The checks have to cope with that.
    int32_t hp = in.U8() % 5, he = in.U8() % 5;
    memcpy(&sProjectiles[0].inUse, &hp, 4);
    memcpy(&sEffects[0].inUse, &he, 4);
    const char* why = nullptr;
    bool projOk = ProjectilesCheck(sProjectiles, PROJECTILES, &why) == 0;
    bool effOk = EffectsCheck(sEffects, MAP_EFFECTS, &why) == 0;
    // After a refusal the live table stays as TablesClear left it and the battle still goes ahead.
    if (projOk) memcpy(gProjectiles, sProjectiles, sizeof sProjectiles);
    if (effOk) memcpy(gMapEffects, sEffects, sizeof sEffects);

    // A battle: a few units a side and a tower.
    int units[2][6] = {};
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < 6; i++) {
            int t = 1 + (in.U8() & 1);
            int x = 20 + in.U8() % 16, y = 20 + in.U8() % 16;
            // A spawn can give 0 instead of a slot, so the attack commands below test both units
            // first. Positions fall in 20 to 35 on each axis, which keeps the two sides close
            // together.
            units[s][i] = t == 1 ? SpawnUnitNear(x, y, t, s, CREATE_LIMIT_SETUP) : SpawnAirUnit(x, y, t, s, CREATE_LIMIT_SETUP);
        }
    int tower = PlaceBuilding(20 + in.U8() % 16, 20 + in.U8() % 16, 1, 0, 0, CREATE_LIMIT_SETUP);
    if (tower) {
        gBuildings[0][tower].activity = 122;
        gBuildings[0][tower].flags = 3;
        gBuildings[0][tower].progressFraction = 1.0;
        TowerWeaponSlot* t = TowerOf(0, tower);
        if (t) {
            // The tower's record from the input as well, through its check.
            memcpy(sTowers, gTowerSlots, sizeof sTowers);
            TowerWeaponSlot r = *t;
            in.Bytes(&r, sizeof r);
            // The link to the building is kept from the live record, so that the other bytes are
            // what the check has to judge. The rest of the staged table is a copy of the live one,
            // which lets the whole table be written back on success.
            r.building = t->building;
            sTowers[0][gBuildings[0][tower].subSlot] = r;
            if (TowersCheck(&sTowers[0][0], 8, &why) == 0) memcpy(gTowerSlots, sTowers, sizeof sTowers);
        }
    }
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < 6; i++)
            if (units[s][i] && units[1 - s][i]) UnitCmdAttackDirect(s, units[s][i], 1 - s, units[1 - s][i], 4);
    for (int step = 0; step < 40; step++) {
        gGameTime += 0.1;
        // Must match the advance of gGameTime above; 40 steps take the clock from 100 to about
        // 104.
        gStepTime = 0.1;
        if (gOrderCount > 0) OrderQueueExecute();
        for (int s = 0; s < 2; s++) {
            UnitTickSide(s);
            // The number of buildings still to be met, read once before the walk. Empty slots do
            // not lower it, and the loop ends as soon as it reaches 0 instead of going through the
            // remaining slots.
            int left = BuildingHeaderSlots(s);
            for (int b = 1; b < SIDE_SLOTS && left > 0; b++) {
                if (!gBuildings[s][b].type) continue;
                left--;
                // BuildingTick takes no arguments and is told its building through these globals,
                // so all three must be set before each call.
                gTickSide = uint16_t(s);
                gTickSlot = uint16_t(b);
                gTickBuilding = &gBuildings[s][b];
                BuildingTick();
            }
        }
        ProjectilesStep();
        EffectsStep();
        // An empty string means the tables are consistent; otherwise the text is printed before
        // the abort so that the log says what broke.
        std::string f = WorldCheck();
        if (!f.empty()) {
            fprintf(stderr, "fuzz_combat: %s\n", f.c_str());
            abort();
        }
    }
    return 0;
}
