// Definition linker: resolves the names of the section records, applies the global
// modifiers and calls the record builders, kind by kind in a fixed order.
// A name that resolves to nothing stops its kind at that section, as the game always did,
// but the load then fails with the name, file and line instead of going on silently.
#include <cstdio>
#include <cstring>

#include "defs/defs_local.h"

// Turns the section records stored by the parser into the game's run-time tables. DefsLink runs
// the passes one after another; a pass walks its records from 1, turns names into numbers with the
// DefsFind lookups and hands the result to a builder or writes it into its table. Units, weapons
// and buildings are found by record index, so a record may refer to one further on. Animations are
// found by a frame number that DefsLinkAnims itself stores, so that pass must run first. Failure
// travels through gDefsFailed, not through the return values of the passes.
int32_t gFireAnims[8];
// DefsLinkAnims fills slots 1 to 4; slot 0 is not written there.
int32_t gSmokeAnims[5];
// Six groups of four, of which DefsLinkAnims fills groups 1 to 5 (slots 4 to 23). The TRACE checks
// of units and buildings accept the same group numbers, 0 to 5.
int32_t gGroundMarkAnims[24];

// Reports the failure but does not leave the pass; the caller has to return by itself, as REF
// does. The & 1 keeps the file number inside the two-entry name table.
static void LinkStop(int kind, const CfgHead* h, const char* what, const char* name) {
    DefsFail("%s line %d: %s \"%s\": %s \"%s\" is not defined", kCfgFileNames[h->file & 1],
             h->line, kCfgKindNames[kind], h->name, what, name);
}

// A reference whose -1 does not stop its kind: stored as 0 (none).
static int32_t LinkSoft(int kind, const CfgHead* h, const char* what, const char* name, int32_t v) {
    // An empty name has already become 0 in the lookup, so it passes here without a warning. A
    // DEFINE whose own value is -1 can't be told from an undefined name.
    if (v != -1) return v;
    DefsWarn("%s line %d: %s \"%s\": %s \"%s\" is not defined; none is used",
             kCfgFileNames[h->file & 1], h->line, kCfgKindNames[kind], h->name, what, name);
    return 0;
}

// Declares var in the caller's scope and leaves the enclosing function with the record number when
// the lookup gives -1. It needs KIND, h and i to be in scope, and it expands to two statements, so
// it can't stand as the unbraced body of an if or a loop. An empty name yields 0 and goes through,
// which is what makes optional references work.
#define REF(var, expr, what, nm)                     \
    int32_t var = (expr);                            \
    if (var == -1) {                                 \
        LinkStop(KIND, h, what, nm);                 \
        return i;                                    \
    }

static int DefsLinkAnims() {
    enum { KIND = CFG_ANIM };
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgAnim* s = CfgRec<CfgAnim>(KIND, i);
        const CfgHead* h = &s->head;
        REF(sprite, DefsFindSprite(s->sprite), "SPRITE", s->sprite);
        int32_t first = AddAnimSequence(sprite, s->length, s->time, s->repeat, s->step, s->cyclic);
        // A negative result means the sequence was refused; the text in gDefsReason goes into the
        // message as the cause.
        if (first < 0) {
            DefsFail("%s line %d: ANIM \"%s\": %s", kCfgFileNames[h->file & 1], h->line, h->name,
                     gDefsReason);
            return i;
        }
        // DefsFindAnim returns this field, not the record index. Weapons, units and buildings
        // resolved before this line ran would get a wrong frame number.
        s->firstFrame = first;
    }
    static const char* const kFire[4] = {"A_OGIEN1", "A_OGIEN2", "A_OGIEN3", "A_OGIEN4"};
    static const char* const kSmoke[4] = {"A_DYM_POJAZD1", "A_DYM_POJAZD2", "A_DYM_POJAZD3",
                                          "A_DYM_POJAZD4"};
    static const char* const kSets[5] = {"11", "22", "33", "43", "44"};
    // These results are stored unchecked: a name that is not defined leaves -1 in its slot and the
    // pass goes on. A_OGIEN1 lands in slot 4, A_OGIEN4 in slot 7.
    for (int k = 0; k < 4; k++) gFireAnims[4 + k] = DefsFindAnim(kFire[k]);
    for (int k = 0; k < 4; k++) gSmokeAnims[1 + k] = DefsFindAnim(kSmoke[k]);
    for (int set = 0; set < 5; set++)
        for (int k = 0; k < 4; k++) {
            char name[16];
            snprintf(name, sizeof name, "A_SLAD_%s%c", kSets[set], 'A' + k);
            // Set 2 with k = 1 builds A_SLAD_33B and goes to slot 4 + 8 + 1 = 13; the last name,
            // A_SLAD_44D, goes to slot 23, the end of the array.
            gGroundMarkAnims[4 + set * 4 + k] = DefsFindAnim(name);
        }
    return 0;
}

// The weapon values that the firing code divides by, draws with or indexes with. A weapon
// without a TYPE (kind 0) never fires. The direction runs of its sequences are bounded where
// they are used.
static const char* WeaponValuesBad(const WeaponDef& w) {
    // Returns the text of the first broken rule, or null when the weapon passes; DefsLinkWeapons
    // puts that text in its error message.
    if (w.projectileKind > 8) return "TYPE must name a projectile kind 1 to 8";
    if (w.length <= 0) return "LENGTH must be above 0";
    if (w.speed < 0) return "SPEED must not be negative";
    // One side is enough to test, because DefsLinkWeapons has just given all sides the same
    // values.
    if (w.missing[8] < 0) return "MISSING must not be negative";
    if (w.fireRange[8] < 0) return "FIRE_RANGE must not be negative";
    // Tests the truncated number of rings, so an EXPLO_TIME of -0.5 has become 0 and passes, while
    // -1 is refused.
    if (w.blastRings < 0) return "EXPLO_TIME must not be negative";
    if (w.ammo < -1 || w.pocket < -1) return "AMMO and POCKET must be -1 or more";
    // Refuses any bit other than 1 and 2. A value of 4 fails; 0 passes, and that is what an empty
    // or undefined TARGET is stored as.
    if (w.targetMask & ~3) return "TARGET must be 1 (ground), 2 (air) or 3";
    return nullptr;
}

// Writes into gWeaponDefs[i] as it goes, so a stop halfway leaves that weapon partly filled;
// gDefsFailed then makes the load fail. The record index is also the weapon number, which is why
// DefsFindWeapon can return the index directly.
static int DefsLinkWeapons() {
    enum { KIND = CFG_WEAPON };
    const DefsModifiers& m = gDefsModifiers;
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgWeapon* s = CfgRec<CfgWeapon>(KIND, i);
        const CfgHead* h = &s->head;
        WeaponDef* w = &gWeaponDefs[i];
        REF(type, DefsFindDefine(s->type), "TYPE", s->type);
        w->projectileKind = uint8_t(type);
        // The section's own name must also be a DEFINE. Its number is kept as nameText, and
        // DefsLinkTexts uses the same kind of number to place a TEXT.
        REF(name, DefsFindDefine(h->name), "name DEFINE", h->name);
        w->nameText = name;
        // LinkSoft has to come before the cast: -1 squeezed into eight bits would turn into 255
        // and no longer look like a missing name.
        w->targetMask = uint8_t(LinkSoft(KIND, h, "TARGET", s->target, DefsFindDefine(s->target)));
        w->ammo = s->ammo;
        w->pocket = s->pocket;
        w->shortTime = s->shortTime;
        w->longTime = s->longTime;
        // The modifiers work in double: a power of 10 with a multiplier of 1.25 and an addition of
        // 2 gives 14.5.
        double power = double(s->power) * m.weaponPowerMul + m.weaponPowerAdd;
        // All sides start with the same values.
        for (int k = 0; k < DEF_SIDES; k++) {
            w->rangeMin[k] = s->rangeMin;
            w->rangeMax[k] = s->rangeMax;
            w->missing[k] = s->missing;
            w->power[k] = power;
            w->fireRange[k] = s->fireRange;
        }
        // Cut toward zero, so 14.5 becomes 14.
        w->powerWhole = DefsTrunc(power);
        REF(fire, DefsFindAnim(s->fireExplo), "FIRE_EXPLO", s->fireExplo);
        w->fireEffect = fire;
        REF(hit, DefsFindAnim(s->targetExplo), "TARGET_EXPLO", s->targetExplo);
        w->hitEffect = hit;
        w->speed = s->speed;
        w->length = s->length;
        REF(bullet, DefsFindAnim(s->bulletAnim[0]), "BULLET_ANIM 0", s->bulletAnim[0]);
        w->bulletAnim = bullet;
        w->exploTime = s->exploTime;
        // Whole part of EXPLO_TIME, so 2.9 gives 2 rings.
        w->blastRings = DefsTrunc(s->exploTime);
        w->smokeTime = s->smokeTime;
        REF(smoke, DefsFindAnim(s->smokeSprite), "SMOKE_SPRITE", s->smokeSprite);
        w->smokeAnim = smoke;
        REF(homing, DefsFindDefine(s->homing), "HOMING", s->homing);
        w->aimMode = uint8_t(homing);
        w->aimFlag = 0;
        // A sound that is not defined costs a warning and is stored as 0; it does not stop the
        // weapons, unlike the animations above.
        w->fireSound = LinkSoft(KIND, h, "SOUND_FIRE", s->soundFire, DefsFindDefine(s->soundFire));
        w->hitSound = LinkSoft(KIND, h, "SOUND_TARGET", s->soundTarget, DefsFindDefine(s->soundTarget));
        // Comes last because it tests the converted values in the weapon, not the raw ones in the
        // record.
        if (const char* bad = WeaponValuesBad(*w)) {
            DefsFail("%s line %d: WEAPON \"%s\": %s", kCfgFileNames[h->file & 1], h->line, h->name, bad);
            return i;
        }
    }
    // Counts slot 0 as well: three WEAPON sections give 4, so loops run from 1 to below the count.
    // It is set after the last record, so a stopped pass leaves the former count.
    gWeaponDefCount = gCfg[KIND].filled;
    return 0;
}

// The values the building and economy code index or divide by: a type that would break them
// is refused at the load, not met at play.
static bool CostKindsRefused(const DefCost* list, const char* what) {
    // The list must have seven entries. Entries with amount 0 are passed over, since an unused
    // slot has kind 0 and would otherwise be refused. On refusal the cause is left in gDefsReason
    // for the caller's message.
    for (int k = 0; k < 7; k++)
        if (list[k].amount != 0 && (list[k].kind < 1 || list[k].kind > 9)) {
            snprintf(gDefsReason, sizeof gDefsReason, "%s kind %d outside 1..9", what, list[k].kind);
            return true;
        }
    return false;
}

// Collects all numbers of a unit in locals and passes them to DefineUnitType in one call, so a
// unit with an unresolved name never reaches the builder.
static int DefsLinkUnits() {
    enum { KIND = CFG_UNIT };
    const DefsModifiers& m = gDefsModifiers;
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgUnit* s = CfgRec<CfgUnit>(KIND, i);
        const CfgHead* h = &s->head;
        REF(name, DefsFindDefine(h->name), "name DEFINE", h->name);
        REF(node, DefsFindProgress(s->invention), "INVENTION", s->invention);
        REF(sprite, DefsFindSprite(s->sprite), "SPRITE", s->sprite);
        REF(shadow, DefsFindSprite(s->spriteShadow), "SPRITE_SHADOW", s->spriteShadow);
        REF(spriteType, DefsFindDefine(s->spriteType), "SPRITE_TYPE", s->spriteType);
        REF(frame, DefsFindSprite(s->frame), "FRAME", s->frame);
        REF(frame2, DefsFindSprite(s->frame2), "FRAME_2", s->frame2);
        REF(explo, DefsFindAnim(s->animExplo), "ANIM_EXPLO", s->animExplo);
        // Slots 4 to 6 stay 0 here: the loop below fills the first four.
        int32_t kinds[7] = {}, amounts[7] = {};
        for (int k = 0; k < 4; k++) {
            REF(kind, DefsFindDefine(s->resName[k]), "RESOURCE", s->resName[k]);
            kinds[k] = kind;
            // 25 units of a resource at a multiplier of 0.5 give 12.5, stored as 12.
            amounts[k] = DefsTrunc(double(s->resAmount[k]) * m.unitResourceMul + m.unitResourceAdd);
        }
        int32_t weapons[4], armed[4];
        for (int k = 0; k < 4; k++) {
            REF(wpn, DefsFindWeapon(s->weapon[k]), "WEAPON", s->weapon[k]);
            weapons[k] = wpn;
            // Set for all four slots, also for one without a weapon, whose weapon number is then
            // 0.
            armed[k] = 1;
        }
        REF(independent, DefsFindDefine(s->independent), "INDEPENDENT", s->independent);
        REF(aiUnit, DefsFindDefine(s->aiUnit), "AIUNIT", s->aiUnit);
        REF(soldier, DefsFindDefine(s->soldierType), "SOLDIER_TYPE", s->soldierType);
        REF(typeClass, DefsFindDefine(s->type), "TYPE", s->type);
        // Class 0, the result of an empty TYPE, raises no warning. A class out of range is
        // reported but the unit is still built.
        if (typeClass < 0 || typeClass > 24)
            DefsWarn("%s line %d: UNIT \"%s\": class %d outside 1..24; it gets no class values",
                     kCfgFileNames[h->file & 1], h->line, h->name, typeClass);
        REF(exploSound, DefsFindDefine(s->soundExplo), "SOUND_EXPLO", s->soundExplo);
        REF(moveSound, DefsFindDefine(s->soundMove), "SOUND_MOVE", s->soundMove);
        REF(icon, DefsFindIcon(s->icon), "ICON", s->icon);
        // Buildings are not linked yet, but DefsFindBuilding needs nothing more than the record
        // index, known since the fill pass.
        int32_t equivalent = LinkSoft(KIND, h, "EQUIVALENT", s->equivalent, DefsFindBuilding(s->equivalent));
        // The same pair of speed modifiers acts on both walking and turning.
        double step = s->stepSpeed * m.unitSpeedMul + m.unitSpeedAdd;
        double turn = s->turnSpeed * m.unitSpeedMul + m.unitSpeedAdd;
        int32_t energy = DefsTrunc(double(s->energy) * m.unitEnergyMul + m.unitEnergyAdd);
        int32_t sight = DefsTrunc(double(s->sight) * m.unitSightMul + m.unitSightAdd);
        double buildTime = s->buildTime * m.unitBuildTimeMul + m.unitBuildTimeAdd;
        // Checked before the builder is called, so a bad ground-mark set is not built into a unit.
        if (s->trace < 0 || s->trace > 5) {
            DefsFail("%s line %d: UNIT \"%s\": TRACE must be a ground-mark set 0 to 5",
                     kCfgFileNames[h->file & 1], h->line, h->name);
            return i;
        }
        DefineUnitType(name, i, node, sprite, shadow, spriteType, frame, frame2, explo, s->trace,
                       s->infoTxt, s->infoFlc, step, turn, energy, buildTime, kinds, amounts,
                       weapons, armed, independent, typeClass, sight, icon, s->human, soldier,
                       exploSound, moveSound, aiUnit, s->aiLevel, equivalent);
        // The cost is read back from the built type, so this has to follow DefineUnitType. The
        // bound on i keeps the read inside the table.
        if (i < MAX_UNIT_TYPES && CostKindsRefused(gUnitTypes[i].cost, "RESOURCE")) {
            DefsFail("%s line %d: UNIT \"%s\": %s", kCfgFileNames[h->file & 1], h->line, h->name, gDefsReason);
            return i;
        }
    }
    gUnitTypeCount = gCfg[KIND].filled;
    return 0;
}

// Looks at the finished building type, not at the record, and leaves the cause in gDefsReason.
static bool BuildingValuesRefused(const BuildingType& t) {
    if (CostKindsRefused(t.cost, "RESOURCE")) return true;
    for (int k = 0; k < 4; k++)
        if (t.mineKinds[k] < 0 || t.mineKinds[k] > 7) {
            snprintf(gDefsReason, sizeof gDefsReason, "EXTRACT kind %d outside 1..7", t.mineKinds[k]);
            return true;
        }
    if (t.trace < 0 || t.trace > 5) {
        snprintf(gDefsReason, sizeof gDefsReason, "TRACE %d outside 0..5", t.trace);
        return true;
    }
    return false;
}

// Gathers everything in one argument block, then builds and checks the type. Unresolved names stop
// the pass before DefineBuildingType is called.
static int DefsLinkBuildings() {
    enum { KIND = CFG_BUILDING };
    const DefsModifiers& m = gDefsModifiers;
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgBuilding* s = CfgRec<CfgBuilding>(KIND, i);
        const CfgHead* h = &s->head;
        // Zeroed per building, so nothing carries over from the one before.
        BuildingTypeArgs a{};
        REF(name, DefsFindDefine(h->name), "name DEFINE", h->name);
        a.nameText = name;
        REF(node, DefsFindProgress(s->invention), "INVENTION", s->invention);
        a.node = node;
        for (int k = 0; k < 12; k++) {
            REF(anim, DefsFindAnim(s->anim[k]), "ANIM", s->anim[k]);
            a.anims[k] = anim;
        }
        for (int k = 0; k < 8; k++) {
            REF(comp, DefsFindSprite(s->component[k]), "COMPONENT", s->component[k]);
            // All eight names must resolve, but the block takes seven; the eighth is looked up and
            // then dropped.
            if (k < 7) a.componentSprites[k] = comp;
        }
        REF(weapon, DefsFindWeapon(s->weapon), "WEAPON", s->weapon);
        a.weapon = weapon;
        // May name a building that stands later in the text, since the lookup needs the record
        // index alone.
        REF(upgrade, DefsFindBuilding(s->upgrade), "UPGRADE", s->upgrade);
        a.upgradeNext = upgrade;
        REF(frame, DefsFindSprite(s->frame), "FRAME", s->frame);
        a.frame = frame;
        REF(frame2, DefsFindSprite(s->frame2), "FRAME_2", s->frame2);
        a.frame2 = frame2;
        REF(typeClass, DefsFindDefine(s->type), "TYPE", s->type);
        if (typeClass < 0 || typeClass > 39)
            DefsWarn("%s line %d: BUILDING \"%s\": class %d outside 1..39; it gets no class values",
                     kCfgFileNames[h->file & 1], h->line, h->name, typeClass);
        a.typeClass = typeClass;
        REF(aiBld, DefsFindDefine(s->aiBld), "AIBLD", s->aiBld);
        a.aiBuilding = aiBld;
        for (int k = 0; k < 7; k++) {
            REF(kind, DefsFindDefine(s->resName[k]), "RESOURCE", s->resName[k]);
            a.resourceKinds[k] = kind;
            // Taken as written: unlike unit costs, building costs have no resource modifier.
            a.resourceAmounts[k] = s->resAmount[k];
        }
        for (int k = 0; k < 20; k++) {
            REF(unit, DefsFindUnit(s->prodName[k]), "PRODUCTION unit", s->prodName[k]);
            // PRODUCTION and TRANSPORT write to the same list in the parser, so both arrive here.
            a.productionUnits[k] = unit;
            a.productionReals[k] = s->prodReal[k];
        }
        // Entries 0 to 9 come from CAPACITY, 10 to 19 from EXTRACT and FUEL.
        for (int k = 0; k < 20; k++) {
            REF(kind, DefsFindDefine(s->storeName[k]), "store kind", s->storeName[k]);
            a.storeKinds[k] = kind;
            a.storeReals[k] = s->storeReal[k];
        }
        REF(exploSound, DefsFindDefine(s->soundExplo), "SOUND_EXPLO", s->soundExplo);
        a.explodeSound = exploSound;
        REF(click, DefsFindDefine(s->soundClick), "SOUND_CLICK", s->soundClick);
        a.clickSound = click;
        REF(icon, DefsFindIcon(s->icon), "ICON", s->icon);
        a.icon = icon;
        a.equivalentUnit = LinkSoft(KIND, h, "EQUIVALENT", s->equivalent, DefsFindUnit(s->equivalent));
        a.infoText = s->infoTxt;
        a.infoVideo = s->infoFlc;
        a.componentCount = s->componentQuant;
        a.spriteQuantity = s->spriteQuantity;
        memcpy(a.area, s->area, sizeof a.area);
        a.parametr = s->parametr;
        // Whole numbers after the modifiers, cut toward zero and held within 32 bits by DefsTrunc;
        // the build time further down keeps its fraction.
        a.hitPoints = DefsTrunc(double(s->energy) * m.buildingEnergyMul + m.buildingEnergyAdd);
        a.power = DefsTrunc(double(s->electricPower) * m.buildingPowerMul + m.buildingPowerAdd);
        a.human = DefsTrunc(double(s->human) * m.buildingHumanMul + m.buildingHumanAdd);
        a.builder = DefsTrunc(double(s->builder) * m.buildingBuilderMul + m.buildingBuilderAdd);
        a.sight = DefsTrunc(double(s->sight) * m.buildingSightMul + m.buildingSightAdd);
        a.buildTime = s->buildTime * m.buildingBuildTimeMul + m.buildingBuildTimeAdd;
        a.trace = s->trace;
        a.velocity = s->velocity;
        a.ability = s->ability;
        // The order matters: the second check reads the type that the first call has just built
        // and is skipped if that call failed. Both cases print gDefsReason.
        if (DefineBuildingType(i, &a) != 0 || BuildingValuesRefused(gBuildingTypes[i])) {
            DefsFail("%s line %d: BUILDING \"%s\": %s", kCfgFileNames[h->file & 1], h->line,
                     h->name, gDefsReason);
            return i;
        }
    }
    gBuildingTypeCount = gCfg[KIND].filled;
    return 0;
}

// The sixteen prerequisites become node numbers, 0 for an empty entry. A node may depend on one
// defined later, because record indices are already fixed.
static int DefsLinkProgress() {
    enum { KIND = CFG_PROGRESS };
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgProgress* s = CfgRec<CfgProgress>(KIND, i);
        const CfgHead* h = &s->head;
        int32_t pre[16];
        for (int k = 0; k < 16; k++) {
            REF(p, DefsFindProgress(s->depend[k]), "DEPEND", s->depend[k]);
            pre[k] = p;
        }
        REF(kind, DefsFindDefine(s->type), "TYPE", s->type);
        DefineResearchNode(i, kind, pre);
    }
    gResearchNodeCount = gCfg[KIND].filled;
    return 0;
}

static int DefsLinkPlanets() {
    enum { KIND = CFG_PLANET };
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgPlanet* s = CfgRec<CfgPlanet>(KIND, i);
        const CfgHead* h = &s->head;
        REF(name, DefsFindDefine(h->name), "name DEFINE", h->name);
        REF(icon, DefsFindIcon(s->icon), "ICON", s->icon);
        REF(node, DefsFindProgress(s->invention), "INVENTION", s->invention);
        DefinePlanet(name, s->map, "dane\\", node, icon, s->x1, s->y1, s->x2, s->y2, s->infoTxt,
                     s->infoFlc, s->sourceMul, s->sourceAdd, s->coordX, s->coordY, s->asteroids,
                     s->turnSpeed, s->enemy, i);
        // Sends all hundred flags, the zeros too, so a bank the section does not name is
        // explicitly cleared. Runs after DefinePlanet for the same planet.
        for (int b = 0; b < 100; b++) SetPlanetBankFlag(s->bank[b], b, i);
    }
    gPlanetCount = gCfg[KIND].filled;
    return 0;
}

// Builds the systems of the text from record 1 on, then adds system 0 by hand for the network
// game.
static int DefsLinkSystems() {
    enum { KIND = CFG_SYSTEM };
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgSystem* s = CfgRec<CfgSystem>(KIND, i);
        const CfgHead* h = &s->head;
        REF(name, DefsFindDefine(h->name), "name DEFINE", h->name);
        REF(icon, DefsFindIcon(s->icon), "ICON", s->icon);
        REF(node, DefsFindProgress(s->invention), "INVENTION", s->invention);
        int32_t planets[32];
        for (int k = 0; k < 32; k++) {
            REF(p, DefsFindPlanet(s->planet[k]), "PLANET", s->planet[k]);
            planets[k] = p;
        }
        DefineSystem(name, planets, node, icon, i);
    }
    gStarSystemCount = gCfg[KIND].filled;
    int32_t net[32] = {NETGAME_PLANET};
    // System 0 holds the single planet NETGAME_PLANET and borrows the icon of system 1, so it has
    // to be made after the loop.
    DefineSystem(0, net, 0, gStarSystems[1].icon, 0);
    gPlanets[NETGAME_PLANET].starSystem = 0;
    return 0;
}

// The type decides what the OBJECT names mean, so it is resolved before them: 1 looks among the
// units, any other value among the weapons.
static int DefsLinkUpgrades() {
    enum { KIND = CFG_UPGRADE };
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgUpgrade* s = CfgRec<CfgUpgrade>(KIND, i);
        const CfgHead* h = &s->head;
        REF(node, DefsFindProgress(s->invention), "INVENTION", s->invention);
        REF(type, DefsFindDefine(s->type), "TYPE", s->type);
        int32_t targets[16];
        for (int k = 0; k < 16; k++) {
            const char* what = type == 1 ? "OBJECT unit" : "OBJECT weapon";
            REF(t, type == 1 ? DefsFindUnit(s->object[k]) : DefsFindWeapon(s->object[k]), what,
                s->object[k]);
            targets[k] = t;
        }
        DefineUpgrade(node, type, targets, s->rangeMin, s->rangeMax, s->power, s->missing,
                      DefsTrunc(s->stepSpeed), DefsTrunc(s->turnSpeed), s->energy, s->sight, i);
    }
    gUpgradeDefCount = gCfg[KIND].filled;
    return 0;
}

static int DefsLinkProjects() {
    enum { KIND = CFG_PROJECT };
    for (int32_t i = 1; i < gCfg[KIND].filled; i++) {
        CfgProject* s = CfgRec<CfgProject>(KIND, i);
        const CfgHead* h = &s->head;
        REF(name, DefsFindDefine(h->name), "name DEFINE", h->name);
        REF(node, DefsFindProgress(s->invention), "INVENTION", s->invention);
        REF(icon, DefsFindIcon(s->icon), "ICON", s->icon);
        REF(type, DefsFindDefine(s->type), "TYPE", s->type);
        int32_t kinds[4], amounts[4];
        for (int k = 0; k < 4; k++) {
            REF(kind, DefsFindDefine(s->resName[k]), "RESOURCE", s->resName[k]);
            kinds[k] = kind;
            amounts[k] = s->resAmount[k];
        }
        DefineProject(name, node, icon, type, s->buildTime, s->infoTxt, s->infoFlc, kinds, amounts, i);
        // Same reading back as for units: the cost list exists after DefineProject has run.
        if (i < MAX_PROJECT_DEFS && CostKindsRefused(gProjectDefs[i].cost, "RESOURCE")) {
            DefsFail("%s line %d: PROJECT \"%s\": %s", kCfgFileNames[h->file & 1], h->line, h->name, gDefsReason);
            return i;
        }
    }
    gProjectDefCount = gCfg[KIND].filled;
    return 0;
}

static int DefsLinkTexts() {
    for (int32_t i = 1; i < gCfg[CFG_TEXT_KIND].filled; i++) {
        const CfgText* s = CfgRec<CfgText>(CFG_TEXT_KIND, i);
        int32_t n = DefsFindDefine(s->head.name);
        // A text without a usable number is skipped and the loop goes on, so one bad entry does
        // not cost the others. The range test keeps n inside the game's text numbers.
        if (n == -1 || n < 0 || n >= GAME_TEXT_COUNT) {
            DefsWarn("%s line %d: TEXT \"%s\" %s; ignored", kCfgFileNames[s->head.file & 1],
                     s->head.line, s->head.name,
                     n == -1 ? "names no DEFINE" : "has a number outside 0..805");
            continue;
        }
        TextPoolAdd(n, s->text);
    }
    // Resources 1 to 4 take their names from texts 73 to 76. It stands after the loop so that
    // those texts have been added first.
    for (int k = 1; k <= 4; k++) gResourceNames[k] = gTextTable[72 + k];
    return 0;
}

// Serves both STONE and TREE, with the kind as an argument; the two differ in the builder called
// and the count set.
static int DefsLinkScenery(int kind) {
    for (int32_t i = 1; i < gCfg[kind].filled; i++) {
        CfgScenery* s = CfgRec<CfgScenery>(kind, i);
        const CfgHead* h = &s->head;
        int32_t sprite = DefsFindSprite(s->sprite);
        if (sprite == -1) {
            LinkStop(kind, h, "SPRITE", s->sprite);
            return i;
        }
        // Not tested: a -1 is handed to the builder as it is.
        int32_t value = DefsFindDefine(s->third);
        if (kind == CFG_STONE) DefineStone(i, sprite, value);
        else DefineTree(i, sprite, value, s->mask);
    }
    (kind == CFG_STONE ? gStoneCount : gTreeCount) = gCfg[kind].filled;
    return 0;
}

// Goes through all the passes even after one has stopped, so a single load can report several
// problems; gDefsError keeps the first. The result comes from gDefsFailed, which also covers
// failures raised before linking.
int DefsLink() {
    DefsLinkAnims();
    DefsLinkWeapons();
    DefsLinkUnits();
    DefsLinkBuildings();
    DefsLinkProgress();
    DefsLinkPlanets();
    DefsLinkSystems();
    DefsLinkUpgrades();
    DefsLinkProjects();
    DefsLinkTexts();
    DefsLinkScenery(CFG_STONE);
    DefsLinkScenery(CFG_TREE);
    return gDefsFailed ? -1 : 0;
}
