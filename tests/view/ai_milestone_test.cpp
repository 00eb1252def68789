// A skirmish on the network planet with two computer sides: their records at set-up, the
// scheduler's steps over ten game minutes while side 0 attacks, the records' invariants after
// every step, the same digests in a second process, the records through a planet save and
// load, and side 1's debug picture.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "ai/ai.h"
#include "ai/ai_layout.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/tiles.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "tests/support/twin_run.h"
#include "tests/support/test_data_dir.h"
#include "view/ai_overlay.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"

namespace {

enum { STEPS = 6000 };   // ten minutes of 0.1 s steps

int UnitTypeOfClass(int cls, bool last) {
    int found = 0;
    for (int t = 1; t < gUnitTypeCount && t < MAX_UNIT_TYPES; t++)
        if (gUnitTypes[t].typeClass == cls) { found = t; if (!last) break; }
    return found;
}
int BuildingTypeOfClass(int cls) {
    for (int t = 1; t < gBuildingTypeCount && t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].typeClass == cls) return t;
    return 0;
}

int StartSkirmish() {
    SessionNetConfig cfg;
    int flags[8] = {7, 11, 11, 0, 0, 0, 0, 0};
    int races[8] = {1, 2, 1, 1, 1, 1, 1, 1};
    memcpy(cfg.flags, flags, sizeof flags);
    memcpy(cfg.races, races, sizeof races);
    cfg.computerPlayers = true;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) cfg.alliances[i][j] = i == j ? 0 : 2;
    return SessionRunnerStartNetwork(cfg);
}

// Every chain walks first to last in nUnits links through units naming their force, and no
// unit is in two forces; every count within its table.
std::string Invariants() {
    for (int s = 0; s < gAiPlayerCount; s++) {
        const AiPlayer& p = gAiPlayers[s];
        if (p.nTaskForces < 0 || p.nTaskForces > AI_FORCES || p.nAttackers < 0 || p.nAttackers > AI_ATTACKERS ||
            p.nBuildQueue < 0 || p.nBuildQueue > AI_REQUESTS || p.nSites < 0 || p.nSites > AI_SITES)
            return "side " + std::to_string(s) + ": a count out of its table";
        int seen[SIDE_SLOTS] = {};
        for (int f = 0; f < p.nTaskForces; f++) {
            const AiTaskForce& t = p.taskForce[f];
            if (t.nOrders > AI_ORDERS) return "order count";
            int n = 0, prev = 0;
            for (int u = t.firstUnit; u; u = gUnits[s][u].aiNextInForce) {
                if (n >= SIDE_SLOTS || seen[u]++) return "side " + std::to_string(s) + ": a unit twice";
                if (gUnits[s][u].aiForce != f || gUnits[s][u].aiPrevInForce != prev) return "links of force " + std::to_string(f);
                prev = u;
                n++;
            }
            if (n != t.nUnits || (n && t.lastUnit != prev)) return "side " + std::to_string(s) + ": force " + std::to_string(f) + " count";
        }
        for (int u = 1; u < SIDE_SLOTS && p.nActive; u++)
            if (gUnits[s][u].type && gUnits[s][u].aiForce != AI_NO_FORCE && !seen[u])
                return "side " + std::to_string(s) + ": unit " + std::to_string(u) + " names a force it is not in";
    }
    return "";
}

// Units and buildings for every side come from the creation calls the console orders use (a
// network game refuses those orders); side 0's units then attack the computer sides in turn.
void Orders(int64_t step, bool army) {
    const int planet = NETGAME_PLANET;
    if (step == 5) {
        for (int s = 0; s < 3; s++) {
            int race = gPlayers[s].race;
            int tank = DefsFindUnit(race == 1 ? "U_H_TANK" : "U_A_SKIMMER"), infantry = UnitTypeOfClass(race == 1 ? 8 : 3, false);
            int x = gPlayers[s].startX[planet], y = gPlayers[s].startY[planet];
            for (int k = 0; k < 4; k++) UnitSpawnByClass(x + 3 + k, y - 3, k % 2 ? tank : infantry, s);
        }
    }
    // In the army run side 2 gets an army far stronger than anyone's: it turns to attack.
    if (army && step == 20) {
        int tank = DefsFindUnit("U_H_TANK");
        int x = gAiPlayers[2].nBaseX + 8, y = gAiPlayers[2].nBaseY - 10;   // clear of the base site
        for (int k = 0; k < 32; k++) UnitSpawnByClass(x + k % 8, y + k / 8, tank, 2);
        PlayerCmdPopulationAddDirect(2, 300);   // the crews come on top of the base's people
    }
    if (step == 15) {
        for (int s = 0; s < 3; s++) {
            int race = gPlayers[s].race, off = race == 1 ? 20 : 0;
            int x = gPlayers[s].startX[planet], y = gPlayers[s].startY[planet];
            SpawnBuilding(s, BuildingTypeOfClass(4 + off), x - 6, y + 4);
            SpawnBuilding(s, BuildingTypeOfClass(3 + off), x + 4, y + 5);
            if (s == 0) SpawnBuilding(s, BuildingTypeOfClass(25), x + 2, y + 2);
        }
    }
    // Every 200 steps side 0's units are sent at the nearest ground unit out on the map (its
    // guns reach neither aircraft nor a dock's inside) or building of the victim, which changes
    // every 2000 steps: long enough to cross the map to it.
    if (step >= 100 && step % 200 == 0) {
        int victim = 1 + int(step / 2000) % 2;
        for (int u = 1; u < SIDE_SLOTS; u++) {
            if (!gUnits[0][u].type || gUnitTypes[gUnits[0][u].type].typeClass >= 19) continue;
            int x = gUnits[0][u].cellX, y = gUnits[0][u].cellY;
            int target = 0;
            uint32_t best = 0;
            for (int v = 1; v < SIDE_SLOTS; v++) {
                const Unit& m = gUnits[victim][v];
                if (!m.type || m.hitPoints <= 0 || gUnitTypes[m.type].typeClass >= 15 || AiUnitAtDock(victim, v)) continue;
                uint32_t d = TorusDistSq(x, y, m.cellX, m.cellY);
                if (!target || d < best) { target = v; best = d; }
            }
            if (target && (step / 200) % 3) UnitCmdAttackDirect(0, u, victim, target, -1);
            else {
                target = 0;
                for (int b = 1; b < SIDE_SLOTS; b++) {
                    const Building& bd = gBuildings[victim][b];
                    if (!bd.type || bd.hitPoints <= 0) continue;
                    uint32_t d = TorusDistSq(x, y, bd.cellX, bd.cellY);
                    if (!target || d < best) { target = b; best = d; }
                }
                if (target) UnitCmdAttackBuildingDirect(0, u, victim, target, -1);
            }
        }
    }
}

struct RunOut {
    std::vector<uint64_t> digests;
    std::string fault;
    int members = 0, units = 0;   // side 1's force members and live units at step 100
    int64_t firstMine[3] = {-1, -1, -1};   // step at which a mine of sides 1 and 2 first stood
    int kindsSeen[3] = {};                 // bit k: a task force of kind k existed
    int64_t firstForce[3][AIK_COUNT] = {};  // step + 1 at which each kind first existed
    int64_t firstBuildingHit = 0;          // step + 1 at which a building of side 0 first lost hit points
    double hpAtStart[8][SIDE_SLOTS] = {};
};

// Finished mines: the test spawns none, so each came through the side's own economy.
int StandingMines(int s) {
    int n = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        const Building& bd = gBuildings[s][b];
        int cls = bd.type ? gBuildingTypes[bd.type].typeClass : 0;
        n += (cls == 2 || cls == 22) && bd.hitPoints > 0 && bd.activity != 100;
    }
    return n;
}

void RunSkirmish(RunOut* out, int64_t steps = STEPS, bool army = false) {
    for (int64_t i = 0; i < steps; i++) {
        Orders(i, army);
        SessionRunnerSteps(1);
        out->digests.push_back(SessionRunnerDigest());
        if (i == 100)
            for (int u = 1; u < SIDE_SLOTS; u++) {
                // The start unit (class 19 or 20) joins no force.
                int cls = gUnits[1][u].type ? gUnitTypes[gUnits[1][u].type].typeClass : 0;
                if (cls == 0 || cls == 19 || cls == 20) continue;
                out->units++;
                out->members += gUnits[1][u].aiForce != AI_NO_FORCE;
            }
        for (int s = 1; s < 3; s++) {
            if (out->firstMine[s] < 0 && i % 10 == 0 && StandingMines(s)) out->firstMine[s] = i;
            const AiPlayer& p = gAiPlayers[s];
            for (int f = 5; f < p.nTaskForces; f++) {
                int k = p.taskForce[f].nKind;
                if (k > 0 && k < AIK_COUNT && !out->firstForce[s][k]) out->firstForce[s][k] = i + 1;
                if (k > 0 && k < AIK_COUNT) out->kindsSeen[s] |= 1 << k;
            }
        }
        // A building of side 0 that lost hit points: in the army run, to side 2's army (side 1
        // forms no attack of its own and the test's orders come from side 0).
        if (i == 30)
            for (int s = 0; s < 2; s++)
                for (int b = 1; b < SIDE_SLOTS; b++) out->hpAtStart[s][b] = gBuildings[s][b].type ? gBuildings[s][b].hitPoints : 0;
        if (i > 30 && !out->firstBuildingHit && i % 10 == 0)
            for (int b = 1; b < SIDE_SLOTS && !out->firstBuildingHit; b++)
                if (gBuildings[0][b].type && out->hpAtStart[0][b] > 0 && gBuildings[0][b].hitPoints < out->hpAtStart[0][b])
                    out->firstBuildingHit = i + 1;
        if (out->fault.empty()) {
            std::string f = Invariants();
            if (!f.empty()) out->fault = "step " + std::to_string(i) + ": " + f;
        }
    }
}

void WritePicture(const std::string& path, const std::vector<uint16_t>& px, int w, int h) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (uint16_t c : px) {
        uint8_t rgb[3] = {uint8_t((c >> 11) << 3), uint8_t(((c >> 5) & 63) << 2), uint8_t((c & 31) << 3)};
        f.write(reinterpret_cast<const char*>(rgb), 3);
    }
}

TEST(AiMilestone, SkirmishWithTwoComputerSides) {
    std::string dir = TestDataDirMake("ai-milestone");
    ASSERT_EQ(SessionRunnerInit(), 0);
    // The second run, in a process of its own.
    TwinRun twin;
    ASSERT_TRUE(TwinRunFork(&twin));
    // Each process reads the banks through files of its own: a file shared across the fork
    // shares its read position too.
    ResBankCloseAll();
    ResBankOpen("vl_ex");
    ASSERT_EQ(ResBankOpen("vl"), 0);
    if (TwinRunIsChild(twin)) {
        RunOut o;
        if (StartSkirmish() == 0) RunSkirmish(&o);
        TwinRunSend(twin, o.digests);
    }

    ASSERT_EQ(StartSkirmish(), 0) << gSessionError;
    ASSERT_EQ(gAiPlayerCount, 3);
    const AiPlayer& p1 = gAiPlayers[1];
    const AiPlayer& p2 = gAiPlayers[2];
    EXPECT_EQ(gAiPlayers[0].nActive, 0);
    EXPECT_EQ(p1.nActive, 1);
    EXPECT_EQ(p1.nAlien, 1);
    EXPECT_EQ(p2.nAlien, 0);
    EXPECT_FLOAT_EQ(p1.fTimeStrategy, 1.25f);
    EXPECT_FLOAT_EQ(p2.fTimeTactic, 1.25f);
    EXPECT_FLOAT_EQ(p2.fTimeMove, 0.25f);
    EXPECT_EQ(p1.relation[0], -1);
    EXPECT_EQ(p1.relation[2], -1);
    EXPECT_EQ(p1.relation[1], 1);
    for (const AiPlayer* p : {&p1, &p2}) {
        EXPECT_EQ(p->nTaskForces, 5);
        EXPECT_EQ(p->taskForce[0].nKind, AIK_DEFA);
        EXPECT_EQ(p->taskForce[1].nKind, AIK_TRSH);
        EXPECT_EQ(p->taskForce[4].nKind, AIK_BAYF);
        EXPECT_GT(p->nSites, 0);
        for (int i = 0; i + 1 < p->nSites; i++)
            EXPECT_LE(TorusDistSq(p->nBaseX, p->nBaseY, p->sites[i].bx * 4, p->sites[i].by * 4),
                      TorusDistSq(p->nBaseX, p->nBaseY, p->sites[i + 1].bx * 4, p->sites[i + 1].by * 4));
        // The opening: two mines, housing, power plant, training building, dock.
        EXPECT_EQ(p->nOpeningCount, 6);
        for (int e : {0, 1, 2, 6, 13, 20}) EXPECT_GT(p->typeIds[e], 0) << "entry " << e;
        EXPECT_EQ(p->openingTypes[0], p->typeIds[6]);
        EXPECT_EQ(p->openingTypes[2], p->typeIds[1]);
        EXPECT_EQ(p->openingTypes[5], p->typeIds[20]);
        int cls = gBuildingTypes[p->typeIds[0]].typeClass;
        EXPECT_EQ(cls, p->nAlien ? 6 : 26);
    }

    RunOut mine;
    RunSkirmish(&mine);
    EXPECT_EQ(mine.fault, "");
    // The steps ran at their times: side 1 from 1.25 s every 10 s, side 2 moves from 0.25 s.
    EXPECT_EQ(gAiStepCounts[1][0], 60);
    EXPECT_EQ(gAiStepCounts[2][2], 600);
    EXPECT_EQ(gAiStepCounts[0][3], 601);    // from 0.0: 0 .. 600
    EXPECT_EQ(gAiStepCounts[0][0], 0);
    // The hooks saw the fight and the units.
    EXPECT_GT(p1.attacksBy[0] + p2.attacksBy[0], 0);
    EXPECT_GT(mine.units, 0);
    EXPECT_EQ(mine.members, mine.units);
    // Each side placed its start unit and, by itself, worked through its opening list: a mine
    // found by the deposit search stands, its housing and further requests followed.
    for (int s = 1; s < 3; s++) {
        const AiPlayer& p = gAiPlayers[s];
        printf("side %d: first mine at %.1f s, opening %d of %d, %d in the queue, workers %.2f\n", s,
               double(mine.firstMine[s]) * 0.1, p.nOpeningNext, p.nOpeningCount & 0x7FFFFFFF, p.nBuildQueue,
               p.dWorkerRatio);
        for (int b = 1; b < SIDE_SLOTS; b++)
            if (gBuildings[s][b].type)
                printf("  building %d: type %d class %d activity %d workers %d\n", b, gBuildings[s][b].type,
                       gBuildingTypes[gBuildings[s][b].type].typeClass, gBuildings[s][b].activity, gBuildings[s][b].workers);
        printf("  forces formed:");
        for (int k = 1; k < AIK_COUNT; k++)
            if (mine.firstForce[s][k]) printf(" %s at %.1f s", gAiForceKindNames[k], double(mine.firstForce[s][k] - 1) * 0.1);
        printf("; %d attack orders\n", p.nAttackOrders);
        EXPECT_EQ(p.nPlaced, 1);
        EXPECT_GE(mine.firstMine[s], 0) << "side " << s;
        EXPECT_GE(p.nOpeningNext, 3) << "side " << s;
        EXPECT_GT(p.dWorkerRatio, 0.0);
        EXPECT_EQ(p.relation[s], 1);
    }

    // The other process's digests, step by step.
    TwinDigests other = TwinRunCollect(&twin);
    ASSERT_TRUE(other.countRead);
    ASSERT_EQ(other.digests.size(), mine.digests.size());
    for (size_t i = 0; i < other.digests.size(); i++)
        if (other.digests[i] != mine.digests[i]) { ADD_FAILURE() << "digests differ from step " << i; break; }

    // Saved with the planet and loaded back: the records byte for byte.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(gAiPlayers), reinterpret_cast<uint8_t*>(gAiPlayers) + sizeof gAiPlayers);
    int32_t count = gAiPlayerCount;
    ASSERT_EQ(SavePlanetState(NETGAME_PLANET), 1) << gSaveError;
    gAiPlayers[1].nBaseX = 3;
    ASSERT_EQ(LoadPlanetState(NETGAME_PLANET), 1) << gSaveError;
    EXPECT_EQ(gAiPlayerCount, count);
    EXPECT_EQ(memcmp(before.data(), gAiPlayers, before.size()), 0);
    // A file whose records fail their check is refused whole, naming the block; nothing changes.
    gAiPlayers[2].taskForce[1].nKind = 40;
    ASSERT_EQ(SavePlanetState(NETGAME_PLANET), 1) << gSaveError;
    gAiPlayers[2].taskForce[1].nKind = AIK_TRSH;
    EXPECT_EQ(LoadPlanetState(NETGAME_PLANET), 0);
    EXPECT_NE(strstr(gSaveError, "computer player block, side 2"), nullptr) << gSaveError;
    EXPECT_EQ(memcmp(before.data(), gAiPlayers, before.size()), 0);

    // The demo's prepared bases name buildings of race 1 and units the definitions hold, on
    // cells of the map.
    for (const char* name : {"init\\H_3100.DMP", "init\\H_3101.DMP"}) {
        uint32_t size = 0;
        void* data = ResLoad(name, &size);
        ASSERT_NE(data, nullptr) << name;
        static AiBaseLayout layout;
        const char* why = nullptr;
        EXPECT_EQ(AiParseBaseLayout(data, size, 1, &layout, &why), 1) << name;
        EXPECT_EQ(layout.skipped, 0) << name;
        EXPECT_EQ(layout.nBuildings, 6);
        EXPECT_EQ(layout.nUnits, 3);
        for (int i = 0; i < layout.nUnits; i++) {
            int cls = gUnitTypes[layout.units[i].type].typeClass;
            EXPECT_TRUE(cls == 8 || cls == 12) << name << " unit " << i << " class " << cls;
        }
        MemFree(data);
    }

    // Side 1's picture: its base rings, the deposit blocks, the disc of side 0's tower.
    const int W = 512, H = 256;
    std::vector<uint16_t> px(size_t(W) * H, 0x1234);
    EXPECT_EQ(AiOverlayDraw(-1, px.data(), W, W, H), 0);
    EXPECT_EQ(AiOverlayDraw(0, px.data(), W, W, H), 0);   // side 0 has no active record
    EXPECT_EQ(AiOverlayDraw(1, px.data(), W, W, H), W * H);
    WritePicture(dir + "/ai_side1.ppm", px, W, H);
    int white = 0, rings = 0, threat = 0;
    uint16_t red = PixFromRgb(128, 0, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < 256; x++) {
            uint16_t c = px[size_t(y) * W + x];
            white += c == PixFromRgb(255, 255, 255);
            rings += c == PixFromRgb(0, 64, 0) || c == PixFromRgb(0, 32, 0);
            threat += (c & red) == red && c != PixFromRgb(255, 255, 255);
        }
    EXPECT_GT(white, 16);
    EXPECT_GT(rings, 100);
    EXPECT_GT(threat, 50);
}

// Given an army, a computer side turns to attack: its base attack gathers the army from its
// pools, marches on the weakest enemy's base and its members fire on what they find there;
// the second process computes the same digests.
TEST(AiMilestone, ComputerSideGathersAndAttacks) {
    enum { ARMY_STEPS = 3300 };   // five and a half minutes
    ASSERT_EQ(SessionRunnerInit(), 0);
    TwinRun twin;
    ASSERT_TRUE(TwinRunFork(&twin));
    ResBankCloseAll();
    ResBankOpen("vl_ex");
    ASSERT_EQ(ResBankOpen("vl"), 0);
    if (TwinRunIsChild(twin)) {
        RunOut o;
        if (StartSkirmish() == 0) RunSkirmish(&o, ARMY_STEPS, true);
        TwinRunSend(twin, o.digests);
    }
    ASSERT_EQ(StartSkirmish(), 0) << gSessionError;
    RunOut mine;
    RunSkirmish(&mine, ARMY_STEPS, true);
    EXPECT_EQ(mine.fault, "");
    const AiPlayer& p = gAiPlayers[2];
    printf("side 2: base attack formed at %.1f s, %d attack orders, first enemy building hit at %.1f s\n",
           double(mine.firstForce[2][AIK_BREV] - 1) * 0.1, p.nAttackOrders, double(mine.firstBuildingHit - 1) * 0.1);
    EXPECT_GT(mine.firstForce[2][AIK_BREV], 0) << "a base attack formed";
    EXPECT_GT(p.nAttackOrders, 0);
    EXPECT_GT(mine.firstBuildingHit, mine.firstForce[2][AIK_BREV]) << "side 0's base was hit after it formed";
    TwinDigests other = TwinRunCollect(&twin);
    ASSERT_TRUE(other.countRead);
    ASSERT_EQ(other.digests.size(), mine.digests.size());
    for (size_t i = 0; i < other.digests.size(); i++)
        if (other.digests[i] != mine.digests[i]) { ADD_FAILURE() << "digests differ from step " << i; break; }
}

TEST(AiOverlay, PixelsOfA128Map) {
    gMapWidth = gMapHeight = 128;
    memset(gAiPlayers, 0, sizeof gAiPlayers);
    gAiPlayers[2].nActive = 1;
    gAiPlayers[2].grid[5 * 256 + 6] = 0x80 | 3;    // deposit: white whatever the level
    gAiPlayers[2].grid[7 * 256 + 6] = 0x40;        // threatened level 0: pure dark red
    gAiPlayers[2].grid[8 * 256 + 6] = 7;
    std::vector<uint8_t> tiles(40 * 30, 0);
    uint8_t* keepTiles = gDirtyTiles;
    int keepCols = gTileColumns, keepRows = gTileRows;
    gDirtyTiles = tiles.data();
    gTileColumns = 40;
    gTileRows = 30;
    std::vector<uint16_t> px(640 * 480, 0x1111);
    EXPECT_EQ(AiOverlayDraw(2, px.data(), 640, 640, 480), 256 * 128);
    EXPECT_EQ(px[6 * 640 + 5], PixFromRgb(255, 255, 255));
    EXPECT_EQ(px[6 * 640 + 7], PixFromRgb(128, 0, 0));
    EXPECT_EQ(px[6 * 640 + 8], PixFromRgb(255, 0, 0));
    EXPECT_EQ(px[6 * 640 + 9], PixFromRgb(0, 0, 0));
    EXPECT_EQ(px[128 * 640 + 5], 0x1111);          // below the picture
    EXPECT_EQ(px[6 * 640 + 256], 0x1111);          // right of it
    int dirty = 0;
    for (uint8_t t : tiles) dirty += t;
    EXPECT_EQ(dirty, 4 * 8);
    // Clipped to a small screen; nothing at all for side -1.
    std::vector<uint16_t> small(100 * 50, 0x2222);
    EXPECT_EQ(AiOverlayDraw(2, small.data(), 100, 100, 50), 100 * 50);
    std::vector<uint16_t> same(px);
    EXPECT_EQ(AiOverlayDraw(-1, px.data(), 640, 640, 480), 0);
    EXPECT_EQ(px, same);
    gDirtyTiles = keepTiles;
    gTileColumns = keepCols;
    gTileRows = keepRows;
}

}  // namespace
