// Building type records: the builder called by the linker, the upgrade chain counts and the
// completion that needs the loaded sprites.
#include <cstdio>
#include <cstring>

#include "defs/defs_local.h"
#include "engine/sprites.h"
#include "defs/anims.h"
#include "world/movetab.h"
#include "engine/tiles.h"

// Builds the building type records in stages that depend on each other. DefineBuildingType fills
// one record from its parsed arguments and stretches its construction animation;
// BuildingChainCount then adds up the upgrade links across the records; FinishBuildingTypes
// derives the positions that need sprite data. The stages share gBuildingTypes and the animation
// frame table, so the animations must be appended before a type that names them is defined. Class
// numbers 21 to 39 mostly repeat the treatment of 1 to 19.
BuildingType gBuildingTypes[MAX_BUILDING_TYPES];
int32_t      gBuildingTypeCount;

uint8_t BuildingFootprintSizeA(int32_t type) {
    return type >= 0 && type < MAX_BUILDING_TYPES ? gBuildingTypes[type].sizeA : 0;
}

uint8_t BuildingFootprintSizeB(int32_t type) {
    return type >= 0 && type < MAX_BUILDING_TYPES ? gBuildingTypes[type].sizeB : 0;
}

// Resource kinds index ten-entry arrays; a kind from the files outside 0..9 is dropped.
static int KindOk(const BuildingTypeArgs* a, int32_t kind) {
    if (kind >= 0 && kind < 10) return 1;
    DefsWarn("building text %d: resource kind %d outside 0..9; ignored", a->nameText, kind);
    return 0;
}

// Reads the first ten store entries. The amount is tested before the kind, so an unused entry
// raises no warning. If a kind is listed twice, the later amount replaces the earlier.
static void StoreCapacity(BuildingType* b, const BuildingTypeArgs* a) {
    for (int j = 0; j < 10; j++)
        if (a->storeReals[j] != 0.0 && KindOk(a, a->storeKinds[j]))
            b->capacity[a->storeKinds[j]] = DefsTrunc(a->storeReals[j]);
}

// Cargo comes from store entries 10 to 13. The kind is only stored here, not used as an index, so
// it passes without the range check.
static void StoreCargo(BuildingType* b, const BuildingTypeArgs* a) {
    for (int j = 0; j < 4; j++) {
        b->cargo[j].kind = a->storeKinds[10 + j];
        b->cargo[j].amount = DefsTrunc(a->storeReals[10 + j]);
    }
}

// Records for each occupied cell how far it is from the next occupied part of the footprint, once
// along the rows and once along the columns. It needs the sizes and the filler values to be set
// beforehand, because empty cells are left untouched.
static void FootprintLayers(BuildingType* b) {
    const int sa = b->sizeA, sb = b->sizeB;
    for (int x = 0; x < 10; x++)
        for (int y = sb - 1; y >= 0; y--) {
            if (!b->footprint[x][y]) continue;
            int passed = 0, blocked = 0;
            // Looks through the rows after y for an occupied cell at column x or beyond, counting
            // the empty rows on the way.
            for (int y2 = y + 1; y2 < sb && !blocked; y2++) {
                for (int x2 = x; x2 < sa; x2++)
                    if (b->footprint[x2][y2]) { blocked = 1; break; }
                if (!blocked) passed++;
            }
            // 120 means no later row blocks the cell. In a full 2 x 2 footprint the cells of row 1
            // get 120 and those of row 0 get 0, as the next row blocks at once.
            b->rowLayer[x][y] = uint8_t(blocked ? b->rowLayer[x][y] + passed : 120);
        }
    for (int y = 9; y >= 0; y--) {
        int first = 1, free = 0;
        for (int x = 0; x < 10; x++) {
            if (!b->footprint[x][y]) { free++; continue; }
            // The first occupied cell of a row gets 120, a later one the number of empty cells
            // since the previous one. A row occupied at columns 0 and 3 gives 120 and 2, while the
            // two cells between keep 119.
            b->columnLayer[x][y] = uint8_t(first ? 120 : free);
            first = 0;
            free = 0;
        }
    }
}

// An index outside the table returns 0 and changes nothing. A bad construction animation returns
// -1 with the text in gDefsReason, and by then the record is already partly filled.
int DefineBuildingType(int32_t index, const BuildingTypeArgs* a) {
    if (index < 1 || index >= MAX_BUILDING_TYPES) return 0;
    BuildingType* b = &gBuildingTypes[index];
    const int32_t cls = uint8_t(a->typeClass);    // the record keeps the low byte; so do its class values

    b->typeClass = uint8_t(cls);
    b->nameText = a->nameText;
    b->aiBuilding = uint16_t(a->aiBuilding);
    b->upgradeNext = a->upgradeNext;
    // The type counts itself; BuildingChainCount adds the types that lead to it. Defining a type
    // again resets this count.
    b->chainCount = 1;
    b->enablingNode = uint16_t(a->node);
    if (a->node != 0) ResearchNodeMark(a->node, NODE_BUILDING, index);

    b->maxHitPoints = double(a->hitPoints);
    b->human = a->human;
    b->builder = a->builder;
    b->power = a->power;
    b->sight = uint8_t(a->sight);
    b->reward = 10;
    for (int k = 0; k < 12; k++) b->anims[k] = a->anims[k];
    b->spriteQuantity = uint8_t(a->spriteQuantity);
    b->componentCount = a->componentCount;
    for (int k = 0; k < 7; k++) b->componentSprites[k] = a->componentSprites[k];
    b->icon = a->icon;
    b->trace = a->trace;
    DefsCopyName(b->infoText, sizeof b->infoText, a->infoText);
    DefsCopyName(b->infoVideo, sizeof b->infoVideo, a->infoVideo);

    // 119 stays in cells the footprint leaves empty, so this has to come before FootprintLayers.
    memset(b->columnLayer, 119, sizeof b->columnLayer);
    memset(b->rowLayer, 0, sizeof b->rowLayer);
    int maxX = -1, maxY = -1;
    for (int k = 0; k < 10; k++)
        for (int i = 0; i < 10; i++) {
            // The source area is indexed row first and the footprint column first, so the indices
            // swap here.
            b->footprint[i][k] = uint8_t(a->area[k][i]);
            if (b->footprint[i][k]) {
                if (i > maxX) maxX = i;
                if (k > maxY) maxY = k;
            }
        }
    // The size is the highest occupied index plus one, so empty leading rows or columns count.
    // Occupied cells (1,0) and (2,3) give 3 x 4, and an empty area gives 0 x 0.
    b->sizeA = uint8_t(maxX + 1);
    b->sizeB = uint8_t(maxY + 1);

    b->frameSprite = a->frame;
    b->frame2Sprite = a->frame2;
    // Without a frame sprite of its own the type takes one named after its size, S_RAMKA23 for 2 x
    // 3, and the same name with "w" for the second. If the first name is missing the given value
    // stays; if the second is missing it becomes 0, whatever the arguments held.
    if (a->frame < 1) {
        char name[32];
        snprintf(name, sizeof name, "S_RAMKA%d", b->sizeA * 10 + b->sizeB);
        int32_t s = DefsFindSprite(name);
        if (s != -1) b->frameSprite = s;
        strcat(name, "w");
        s = DefsFindSprite(name);
        b->frame2Sprite = s != -1 ? s : 0;
    }
    b->barOffsetA = b->sizeA + 27;
    b->barOffsetB = b->sizeA + 33;
    b->explodeSound = a->explodeSound;
    b->clickSound = a->clickSound;

    for (int k = 0; k < 7; k++) {
        int32_t n = a->resourceAmounts[k];
        b->cost[k].amount = n;
        // costB holds a fortieth of the cost, so 80 gives 2. The kind is written only for a
        // nonzero amount.
        b->costB[k].amount = DefsTrunc(double(n) / 40.0);
        if (n != 0) b->cost[k].kind = b->costB[k].kind = a->resourceKinds[k];
    }

    // The construction animation is scaled to last the build time. It may be shared by
    // several types: a build time of 0 or less leaves it as it is, so that the next type
    // still finds a sequence with a duration.
    int32_t anim0 = a->anims[0];
    // Loops are refused before measuring, because AnimTotalDuration walks a loop once and would
    // return a plausible length.
    if (AnimLoops(anim0)) {
        snprintf(gDefsReason, sizeof gDefsReason, "its construction animation (ANIM 0) loops");
        return -1;
    }
    double total = AnimTotalDuration(anim0);
    // Written as a negation so that a NaN total is refused as well. It also keeps zero out of the
    // division below.
    if (!(total > 0)) {
        snprintf(gDefsReason, sizeof gDefsReason,
                 "its construction animation (ANIM 0) has no duration");
        return -1;
    }
    if (a->buildTime > 0) {
        // A 2 s animation with a build time of 10 has each frame multiplied by 5. The build time
        // is then read back from the frames, so it agrees with their sum after rounding.
        AnimScaleDurations(anim0, a->buildTime / total);
        b->buildTime = AnimTotalDuration(anim0);
    } else {
        DefsWarn("building text %d: BUILD_TIME %g is not above 0; the construction is instant",
                 a->nameText, a->buildTime);
        b->buildTime = 0.0;
    }
    // Construction runs in twentieths: 10 s and 100 hit points give steps of 0.5 s and 5 points.
    b->buildStep = b->buildTime / 20.0;
    b->hitPointsStep = b->maxHitPoints / 20.0;

    FootprintLayers(b);

    // The class cases below write only their own fields, so the class-dependent ones are reset
    // first. Anything set by a case must stay after this block.
    memset(b->productionTimes, 0, sizeof b->productionTimes);
    b->workA = b->defaultActivity = b->workB = b->labActivity = 0;
    memset(b->mineKinds, 0, sizeof b->mineKinds);
    memset(b->mineAmounts, 0, sizeof b->mineAmounts);
    memset(b->capacity, 0, sizeof b->capacity);
    memset(b->mineTotals, 0, sizeof b->mineTotals);
    // 255 ends a path, so both paths start empty.
    b->entryPath[0] = b->exitPath[0] = 255;
    memset(b->unitBytes, 0, sizeof b->unitBytes);
    memset(b->capacityCopy, 0, sizeof b->capacityCopy);
    b->transitValue = 0;
    b->velocity = 0.0;
    b->ability = 0;
    b->labMarker = -1;
    b->workParam = 50;
    b->weapon = a->weapon;
    b->cycleStep = 0.1;

    // Folds 21 to 39 onto 1 to 19, so class 22 is filled like class 2. Class 20 stays as it is and
    // reaches the default case.
    const int32_t base = cls >= 21 && cls <= 39 ? cls - 20 : cls;
    switch (base) {
    case 1:
        for (int j = 0; j < 20; j++) {
            int32_t u = a->productionUnits[j];
            if (u >= 0 && u < MAX_UNIT_TYPES) b->productionTimes[u] = a->productionReals[j];
        }
        // Entries naming unit 0 have written here, and slot 0 must hold no production time.
        b->productionTimes[0] = 0.0;
        break;
    case 2: {
        int n = 0;
        // Up to four usable entries are packed to the front of the mine lists, skipping zero
        // amounts and bad kinds. A kind listed twice keeps two entries but one sum: 5 and 3 give a
        // total of 8.
        for (int j = 10; j < 20 && n < 4; j++) {
            double r = a->storeReals[j];
            int32_t kind = a->storeKinds[j];
            if (r == 0.0 || !KindOk(a, kind)) continue;
            b->mineKinds[n] = kind;
            b->mineAmounts[n] = DefsTrunc(r);
            b->mineTotals[kind] = DefsTrunc(double(b->mineTotals[kind]) + r);
            n++;
        }
        StoreCapacity(b, a);
        break;
    }
    case 6:
    case 12:
        StoreCapacity(b, a);
        // The copy has to follow StoreCapacity, or it would hold the zeros written by the reset.
        memcpy(b->capacityCopy, b->capacity, sizeof b->capacity);
        StoreCargo(b, a);
        b->transitValue = DefsTrunc(a->productionReals[0]);
        b->velocity = a->velocity;
        b->ability = 1;
        break;
    case 13:
        for (int j = 0; j < 20; j++) {
            int32_t u = a->productionUnits[j];
            if (u >= 0 && u < MAX_UNIT_TYPES) b->unitBytes[u] = uint8_t(DefsTrunc(a->productionReals[j]));
        }
        StoreCargo(b, a);
        b->transitValue = 1000;
        b->ability = a->ability;
        b->velocity = a->velocity;
        break;
    case 16: StoreCapacity(b, a); break;
    case 11:
    case 17: b->labMarker = 0; break;
    default: break;
    }

    // This switch and the next test the unfolded class, so both numbers of a pair, such as 5 and
    // 25, must be listed.
    switch (cls) {
    case 1: case 2: case 3: case 5: case 11: case 21: case 22: case 23: case 25: case 31:
        b->usesPeople = 1;
        break;
    default: b->usesPeople = 0; break;
    }
    switch (cls) {
    case 6: case 12: case 13: case 26: case 32: case 33: b->equivalentUnit = a->equivalentUnit; break;
    default: b->equivalentUnit = 0; break;
    }
    return 0;
}

// Walks the upgrade links from each type and adds one to each type reached. For 1 to 2 to 3 the
// counts become 1, 2 and 3. It needs the records fresh from DefineBuildingType, since a second run
// would add to the counts again.
int BuildingChainCount() {
    for (int32_t i = 1; i < gBuildingTypeCount && i < MAX_BUILDING_TYPES; i++) {
        int32_t j = gBuildingTypes[i].upgradeNext, steps = 0;
        while (j != 0) {
            // A chain back to its start is caught by j == i; the step limit catches a loop further
            // along that never returns to i. A link outside the table is reported the same way.
            if (j < 0 || j >= MAX_BUILDING_TYPES || j == i || ++steps >= MAX_BUILDING_TYPES) {
                DefsFail("the UPGRADE chain of building type %d (text %d) loops", i,
                         gBuildingTypes[i].nameText);
                return -1;
            }
            gBuildingTypes[j].chainCount++;
            j = gBuildingTypes[j].upgradeNext;
        }
    }
    return 0;
}

// Dock places and paths by class; classes not listed keep zeros.
static const struct DockRow {
    uint8_t cls;
    // Signed, since class 27 has an exit column of -1.
    int8_t  entryX, exitX, entryY, exitY;
    int16_t drawX, drawY;
    uint8_t exitPath[4], entryPath[4];     // 255 ends
} kDockTable[] = {
    { 7, 3,  5, 2, 4,   0,  0, {255},           {255}},
    { 8, 3,  4, 2, 3,   0,  0, {255},           {255}},
    { 9, 4,  1, 0, 3,   0,  0, {6, 6, 6, 255},  {4, 4, 4, 255}},
    {10, 1,  2, 0, 1,   8,  8, {5, 255},        {7, 255}},
    {12, 3,  3, 2, 2,  23, 18, {255},           {2, 255}},
    {13, 2,  3, 2, 3,   0,  0, {255},           {255}},
    {27, 1, -1, 1, 3,   0,  0, {255},           {255}},
    {28, 1,  0, 2, 3,   0,  0, {255},           {255}},
    {29, 2,  5, 3, 0, -35, 15, {4, 4, 4, 255},  {6, 6, 6, 255}},
    {30, 1,  1, 1, 1,   0,  0, {1, 255},        {3, 255}},   // draw point from ANIM 4
    {32, 2,  2, 2, 0,  16,  0, {0, 0, 255},     {2, 2, 2, 255}},
    {33, 2,  0, 2, 0,   0,  0, {255},           {255}},
};

// Returns a static array of zero points when there is no usable frame or sprite, so callers can
// read the points without a null check. Zero points also select the centred overlay in
// FinishBuildingTypes.
static const SpritePoint* FirstFramePoints(int32_t anim) {
    static const SpritePoint kNone[SPRITE_POINTS] = {};
    if (anim < 0 || anim >= gAnimFrameCount) return kNone;
    int32_t s = gAnimFrames[anim].sprite;
    return s >= 0 && s < SPRITE_CAPACITY ? gSpritePoints[s] : kNone;
}

// Classes without a case, such as 17 and 37, return -1, and the caller then keeps the activity
// already in the record.
static int16_t DefaultActivity(int32_t cls) {
    switch (cls) {
    case 1: case 11: case 14: case 15: case 16: case 18:
    case 21: case 31: case 34: case 35: case 36: case 38: return 1;
    case 2: case 22: return 114;
    case 3: case 23: return 134;
    case 4: case 24: return 135;
    case 5: case 25: return 122;
    case 6: case 26: return 138;
    case 7: case 8: case 9: case 10: case 12: case 13:
    case 27: case 28: case 29: case 30: case 32: case 33: return 119;
    default: return -1;    // unchanged
    }
}

// Needs the animation table, the sprites and their points, and gStepTable to be ready. It covers
// the whole table rather than gBuildingTypeCount, and passes over records whose class is 0.
void FinishBuildingTypes() {
    for (int32_t t = 1; t < MAX_BUILDING_TYPES; t++) {
        BuildingType* b = &gBuildingTypes[t];
        const int32_t cls = b->typeClass;
        if (cls == 0) continue;
        b->workA = 100;
        b->workB = 130;
        int16_t act = DefaultActivity(cls);
        if (act >= 0) b->defaultActivity = act;
        if (cls == 11 || cls == 31) b->labActivity = 137;
        // Overrides the builder value that DefineBuildingType took from the arguments.
        if (cls == 6 || cls == 26) b->builder = 0;

        int32_t ox = 0, oy = 0, dx = 0, dy = 0;
        BldSpriteOrigin(t, &ox, &oy);
        BldSpriteDelta(t, &dx, &dy);
        b->spriteOriginX = ox;
        b->spriteOriginY = oy;
        b->spriteShiftX = ox - dx;
        b->spriteShiftY = oy - dy;

        for (const DockRow& d : kDockTable) {
            if (d.cls != cls) continue;
            b->dockEntryX = d.entryX;
            b->dockExitX = d.exitX;
            b->dockEntryY = d.entryY;
            b->dockExitY = d.exitY;
            b->dockDrawX = d.drawX;
            b->dockDrawY = d.drawY;
            for (int k = 0; k < 4; k++) {
                b->exitPath[k] = d.exitPath[k];
                // The break comes after the store, so the 255 itself is copied and the path stays
                // terminated.
                if (d.exitPath[k] == 255) break;
            }
            for (int k = 0; k < 4; k++) {
                b->entryPath[k] = d.entryPath[k];
                if (d.entryPath[k] == 255) break;
            }
            // Replaces the draw point just copied from the table, and reads the exit cell copied
            // with it, so it must stay after those assignments. With point x 50, origin 4, exit
            // column 1 and a step shift of 2, the result is 50 + 4 - 32 - 2 = 20.
            if (cls == 30) {
                // Row 1 of the step table is movement state 1; its first sub-step is the shift.
                const SpritePoint* p = FirstFramePoints(b->anims[4]);
                b->dockDrawX = p[1].x + ox - b->dockExitX * 32 - gStepTable[1][0].x;
                b->dockDrawY = p[1].y + oy - b->dockExitY * 32 - gStepTable[1][0].y;
            }
        }

        const SpritePoint* pts = FirstFramePoints(b->anims[0]);
        if (cls == 6 || cls == 26 || cls == 13 || cls == 33) {
            b->slotBase = cls == 6 || cls == 26 ? 6 : 0;
            // Makes the point relative to the middle cell. The halving is in integers, so sizes 3
            // and 4 both subtract one cell of 32 pixels.
            int32_t cx = pts[0].x + ox - ((b->sizeA - 1) / 2) * 32;
            int32_t cy = pts[0].y + oy - ((b->sizeB - 1) / 2) * 32;
            for (int a = 0; a < 8; a++) {
                // For each of the eight directions, rows 0 and 1 hold x and y less the first
                // sub-step of the movement, and rows 2 and 3 the same less sub-step 31.
                b->slotPoints[0][a] = cx - gStepTable[a][0].x;
                b->slotPoints[1][a] = cy - gStepTable[a][0].y;
                b->slotPoints[2][a] = cx - gStepTable[a][31].x;
                b->slotPoints[3][a] = cy - gStepTable[a][31].y;
            }
        }

        // Without a usable point 1 a single overlay goes to the middle of the footprint, 16 being
        // half a 32-pixel cell.
        if (pts[1].x < 1 || pts[1].y < 1) {
            b->overlayCount = 1;
            b->overlayPoints[0].x = b->sizeA * 16;
            b->overlayPoints[0].y = b->sizeB * 16;
        } else {
            int n = 0;
            b->overlayPoints[n].x = pts[1].x + ox;
            b->overlayPoints[n].y = pts[1].y + oy;
            n++;
            // Points 2 to 4 are taken until the first one with a coordinate of 0 or less, so a
            // later point after a gap is ignored and the count is at most four.
            for (int k = 2; k <= 4 && pts[k].x > 0 && pts[k].y > 0; k++, n++) {
                b->overlayPoints[n].x = pts[k].x + ox;
                b->overlayPoints[n].y = pts[k].y + oy;
            }
            b->overlayCount = n;
        }
    }
}

// ---- Building sprite measures ----

static const RleSpriteHeader* SpriteHeader(int n) {
    return reinterpret_cast<const RleSpriteHeader*>(SpriteData(n));
}

// Returns null for a type outside the table or a construction animation index of 0 or less; the
// two measures below then give zeros.
static const RleSpriteHeader* BuildingMainSprite(int t) {
    if (t <= 0 || t >= MAX_BUILDING_TYPES) return nullptr;
    int k = gBuildingTypes[t].anims[0];
    if (k <= 0 || k >= MAX_ANIM_FRAMES) return nullptr;
    return SpriteHeader(gAnimFrames[k].sprite);
}

// Centres the sprite's box on the footprint and takes off the box's own offset. A width of 2 cells
// is 64 pixels, so a box 50 wide starting at 3 gives (64 - 50) / 2 - 3 = 4. A box wider than the
// footprint can give a negative origin. Either output may be null.
void BldSpriteOrigin(int t, int32_t* outX, int32_t* outY) {
    const RleSpriteHeader* s = BuildingMainSprite(t);
    int32_t x = 0, y = 0;
    if (s) {
        x = (gBuildingTypes[t].sizeA * 32 - int(s->boxWidth)) / 2 - int(s->boxLeft);
        y = (gBuildingTypes[t].sizeB * 32 - int(s->boxHeight)) / 2 - int(s->boxTop);
    }
    if (outX) *outX = x;
    if (outY) *outY = y;
}

// Half the difference between the frame sprite's size and the main sprite's: widths 70 and 64 give
// 3. The casts keep the difference signed when the main sprite is the larger.
void BldSpriteDelta(int t, int32_t* outDx, int32_t* outDy) {
    const RleSpriteHeader* a = BuildingMainSprite(t);
    int32_t dx = 0, dy = 0;
    if (a) {
        const RleSpriteHeader* m = SpriteHeader(gBuildingTypes[t].frameSprite);
        dx = (int(m->frameWidth) - int(a->frameWidth)) / 2;
        dy = (int(m->frameHeight) - int(a->frameHeight)) / 2;
    }
    if (outDx) *outDx = dx;
    if (outDy) *outDy = dy;
}
