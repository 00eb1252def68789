// Save games and planet state files in a headless session on the demo data: a round trip gives
// the same digest and the same bytes, older versions load, damaged files are refused whole.
#include <gtest/gtest.h>

#include "objects/panel_lists.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "engine/sprites.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "tests/support/lzss_pack.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "view/view.h"
#include "world/block.h"
#include "world/digest.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/rules.h"
#include "defs/defs.h"
#include "objects/create.h"
#include "objects/docking.h"
#include "objects/handlers.h"
#include "objects/weapons.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"
#include "world/setup.h"

namespace fs = std::filesystem;

namespace {

std::string TestDataDir() {
    static std::string dir;
    if (dir.empty()) dir = TestDataDirMake(std::string("save-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    return dir;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = uint8_t(v >> (8 * k));
}

// A save game cut into its parts: the tag, the 19 blocks, the embedded planet files.
struct SaveParts {
    std::vector<uint8_t> tag;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t> planets;   // the rest: length words and planet files
};
SaveParts Split(const std::vector<uint8_t>& file) {
    SaveParts p;
    p.tag.assign(file.begin(), file.begin() + 40);
    size_t at = 40;
    for (int n = 0; n < 19; n++) {
        size_t len = 8 + U32(file, at);
        p.blocks.emplace_back(file.begin() + long(at), file.begin() + long(at + len));
        at += len;
    }
    p.planets.assign(file.begin() + long(at), file.end());
    return p;
}
std::vector<uint8_t> Join(const SaveParts& p) {
    std::vector<uint8_t> f = p.tag;
    for (const auto& b : p.blocks) f.insert(f.end(), b.begin(), b.end());
    f.insert(f.end(), p.planets.begin(), p.planets.end());
    return f;
}
std::vector<uint8_t> PackedBlock(const void* data, uint32_t size) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    EXPECT_EQ(WriteBlock(data, size, f), 0);
    fclose(f);
    std::vector<uint8_t> b(buf, buf + len);
    free(buf);
    return b;
}
std::vector<uint8_t> Tag(int version) {
    std::vector<uint8_t> t(VERSION_TAG_SIZE);
    VersionTagMake(version, t.data());
    return t;
}

}  // namespace

// The digest parts a planet state file holds (the sides, the session and the random stream
// are the save game's).
uint64_t PlanetDigest() {
    WorldDigestParts p;
    WorldDigestCompute(&p);
    uint64_t h = 0;
    const int parts[] = {DIGEST_UNITS, DIGEST_BUILDINGS, DIGEST_MAP, DIGEST_DEPOSITS, DIGEST_ORDERS, DIGEST_SIGHT, DIGEST_PATHS, DIGEST_TIME};
    for (int k : parts) h = h * 1099511628211ull ^ p.part[k];
    return h;
}

namespace {

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TestDataDir();
        ASSERT_EQ(SessionRunnerInit(), 0);
        SessionRunConfig cfg;
        cfg.computerPlayers = true;   // as after every load: a loaded game runs its computer sides
        ASSERT_EQ(SessionRunnerStart(cfg), 0);
        SessionRunnerSteps(30);
    }
    std::string SavePath(const char* name) const { return dir_ + "/save/" + name + ".sav"; }
    std::string dir_;
};

TEST_F(SaveTest, RoundTripGivesTheSameDigestAndTheSameBytes) {
    // A control group and a unit in it: the group survives the save as a player expects.
    int unit = 0;
    for (int i = 1; i < SIDE_SLOTS && !unit; i++) if (gUnits[0][i].type) unit = i;
    ASSERT_GT(unit, 0);
    gControlGroups[3].count = 1;
    gControlGroups[3].members[0] = uint16_t(unit);
    gUnits[0][unit].group = 3;
    // A transit in flight with a unit of group 3 in its cargo.
    TransitRecord& t = gTransits[0][2];
    t.carrierType = gUnits[0][unit].type;
    t.state = TRANSIT_IN_FLIGHT;
    t.destination = 2;
    t.remaining = t.duration = 500.0;
    t.cargo[0].typeGroup = uint16_t(gUnits[0][unit].type | 3 << 12);
    t.cargo[0].hitPoints = 12.5;

    ASSERT_EQ(SaveGame("round"), 1) << gSaveError;
    const uint64_t atSave = WorldDigest();
    SessionRunnerSteps(40);
    const uint64_t later = WorldDigest();
    gControlGroups[3].count = 0;
    gUnits[0][unit].group = 0;
    memset(gTransits, 0, sizeof gTransits);

    ASSERT_EQ(LoadGame("round"), 1) << gSaveError;
    EXPECT_EQ(WorldDigest(), atSave);
    EXPECT_EQ(gTransits[0][2].cargo[0].typeGroup >> 12, 3);
    EXPECT_EQ(gControlGroups[3].count, 1);
    EXPECT_EQ(gUnits[0][unit].group, 3);
    SessionRunnerSteps(40);
    EXPECT_EQ(WorldDigest(), later);

    ASSERT_EQ(LoadGame("round"), 1) << gSaveError;
    ASSERT_EQ(SaveGame("again"), 1) << gSaveError;
    EXPECT_EQ(ReadAll(SavePath("round")), ReadAll(SavePath("again")));

    // The embedded planets: those of the system with a state, and the current one.
    std::vector<uint8_t> file = ReadAll(SavePath("round"));
    SaveParts parts = Split(file);
    ASSERT_GE(parts.planets.size(), 4u);
    EXPECT_EQ(U32(parts.planets, 0) + 4, parts.planets.size());
}

TEST_F(SaveTest, DamagedFilesAreRefusedWholeAndTheGameGoesOn) {
    ASSERT_EQ(SaveGame("good"), 1) << gSaveError;
    const std::vector<uint8_t> good = ReadAll(SavePath("good"));
    const SaveParts parts = Split(good);

    // Files damaged through the live tables, saved and then put back.
    auto savedWith = [&](const char* name, auto change) {
        std::vector<uint8_t> unitsBefore(reinterpret_cast<uint8_t*>(gUnits), reinterpret_cast<uint8_t*>(gUnits) + sizeof gUnits);
        std::vector<uint8_t> buildingsBefore(reinterpret_cast<uint8_t*>(gBuildings), reinterpret_cast<uint8_t*>(gBuildings) + sizeof gBuildings);
        int32_t orders = gOrderCount;
        change();
        EXPECT_EQ(SaveGame(name), 1) << gSaveError;
        memcpy(gUnits, unitsBefore.data(), sizeof gUnits);
        memcpy(gBuildings, buildingsBefore.data(), sizeof gBuildings);
        gOrderCount = orders;
        EXPECT_EQ(SaveGame("good"), 1);
        return ReadAll(SavePath(name));
    };
    int unit = 0, building = 0, freeBuilding = 0;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        if (!unit && gUnits[0][i].type) unit = i;
        if (!building && gBuildings[0][i].type) building = i;
        else if (!freeBuilding && !gBuildings[0][i].type) freeBuilding = i;
    }
    ASSERT_GT(unit, 0);

    struct Case { const char* name; std::vector<uint8_t> file; };
    std::vector<Case> cases;
    auto edit = [&](const char* name, auto change) {
        SaveParts p = parts;
        change(p);
        cases.push_back({name, Join(p)});
    };
    edit("wrong tag", [](SaveParts& p) { p.tag[1] = 'X'; });
    edit("tag one padding blank off", [](SaveParts& p) { p.tag[33] = 0; });
    edit("wrong raw size", [](SaveParts& p) { SetU32(p.blocks[0], 4, U32(p.blocks[0], 4) + 1); });
    edit("packed size 600 001", [](SaveParts& p) { SetU32(p.blocks[1], 0, 600001); });
    {
        std::vector<uint8_t> f(good.begin(), good.begin() + 40 + long(parts.blocks[0].size()) + 100);
        cases.push_back({"truncated block", f});
    }
    cases.push_back({"truncated planet file", std::vector<uint8_t>(good.begin(), good.end() - 100)});
    edit("current planet file of length 0", [](SaveParts& p) { p.planets.assign(4, 0); });
    edit("bad session: planet 40", [](SaveParts& p) {
        uint8_t session[SESSION_BLOCK_SIZE];
        SessionBlockPack(session);
        int32_t planet = 40;
        memcpy(session + 34, &planet, 4);
        p.blocks[11] = PackedBlock(session, SESSION_BLOCK_SIZE);
    });
    edit("bad transit state", [](SaveParts& p) {
        static TransitRecord t[8][TRANSIT_RECORDS];
        memset(t, 0, sizeof t);
        t[2][4].state = 199;
        p.blocks[9] = PackedBlock(t, sizeof t);
    });
    cases.push_back({"order count past its table", savedWith("bad_count", [] { gOrderCount = ORDER_QUEUE_MAX + 1; })});
    cases.push_back({"unit path slot 150", savedWith("bad_path", [&] { gUnits[0][unit].path = 150; })});
    if (building && freeBuilding) {
        cases.push_back({"sub-slot of another building", savedWith("bad_subslot", [&] {
            gBuildings[0][building].subSlot = 3;
            gBuildings[0][freeBuilding] = gBuildings[0][building];
            gBuildings[0][freeBuilding].slot = uint16_t(freeBuilding);
        })});
    }
    cases.push_back({"unit of type 120", savedWith("bad_type", [&] { gUnits[0][unit].type = 120; })});
    edit("unit type animation past the frames", [](SaveParts& p) {
        std::vector<UnitType> types(gUnitTypes, gUnitTypes + MAX_UNIT_TYPES);
        types[1].exploAnim = MAX_ANIM_FRAMES + 5;
        p.blocks[0] = PackedBlock(types.data(), uint32_t(types.size() * sizeof(UnitType)));
    });
    // The last entry of each array in a type record counts too.
    edit("building type's last animation past the frames", [](SaveParts& p) {
        std::vector<BuildingType> types(gBuildingTypes, gBuildingTypes + MAX_BUILDING_TYPES);
        types[3].anims[11] = MAX_ANIM_FRAMES + 5;
        p.blocks[1] = PackedBlock(types.data(), uint32_t(types.size() * sizeof(BuildingType)));
    });
    edit("building type's last component sprite out of range", [](SaveParts& p) {
        std::vector<BuildingType> types(gBuildingTypes, gBuildingTypes + MAX_BUILDING_TYPES);
        types[3].componentSprites[6] = SPRITE_CAPACITY;
        p.blocks[1] = PackedBlock(types.data(), uint32_t(types.size() * sizeof(BuildingType)));
    });
    edit("star system's last planet out of range", [](SaveParts& p) {
        std::vector<StarSystem> systems(gStarSystems, gStarSystems + MAX_STAR_SYSTEMS);
        systems[1].planets[31] = MAX_PLANETS;
        p.blocks[3] = PackedBlock(systems.data(), uint32_t(systems.size() * sizeof(StarSystem)));
    });
    edit("bytes after the last planet file", [](SaveParts& p) { p.planets.push_back(0); });
    edit("placement marker past the frames", [](SaveParts& p) {
        int32_t m[2] = {gPlacementMarkers[0], MAX_ANIM_FRAMES + 1};
        p.blocks[15] = PackedBlock(m, sizeof m);
    });
    // The panel's id lists: out of range, a gap before a filled slot, an id twice.
    auto listsSaved = [&](const char* name, auto change) {
        std::vector<int32_t> b(&gPanelBuildLists[0][0], &gPanelBuildLists[0][0] + 8 * PANEL_LIST_ENTRIES);
        std::vector<int32_t> q(&gPanelProjectLists[0][0][0], &gPanelProjectLists[0][0][0] + 16 * PANEL_LIST_ENTRIES);
        change();
        std::vector<uint8_t> f = savedWith(name, [] {});
        memcpy(gPanelBuildLists, b.data(), sizeof gPanelBuildLists);
        memcpy(gPanelProjectLists, q.data(), sizeof gPanelProjectLists);
        EXPECT_EQ(SaveGame("good"), 1);
        return f;
    };
    cases.push_back({"project 500", listsSaved("bad_project", [] { gPanelProjectLists[1][0][0] = 500; })});
    cases.push_back({"project list gap", listsSaved("bad_gap", [] {
        gPanelProjectLists[2][1][0] = 0;
        gPanelProjectLists[2][1][1] = 3;
    })});
    cases.push_back({"building type 500", listsSaved("bad_btype", [] { gPanelBuildLists[0][0] = 500; })});
    cases.push_back({"building type twice", listsSaved("bad_twice", [] {
        gPanelBuildLists[3][0] = 5;
        gPanelBuildLists[3][1] = 5;
    })});

    SessionRunnerSteps(5);
    const uint64_t before = WorldDigest();
    const double time = gGameTime;
    for (const Case& c : cases) {
        WriteAll(SavePath("damaged"), c.file);
        gSaveError[0] = 0;
        EXPECT_EQ(LoadGame("damaged"), 0) << c.name;
        EXPECT_NE(gSaveError[0], 0) << c.name;
        EXPECT_EQ(WorldDigest(), before) << c.name << ": " << gSaveError;
        EXPECT_EQ(gGameTime, time) << c.name;
    }
    // The files stay as written; the good one still loads.
    EXPECT_EQ(LoadGame("good"), 1) << gSaveError;
    // The sides' relations go with the save: a change after it is undone by the load.
    {
        ASSERT_EQ(SaveGame("relations"), 1) << gSaveError;
        const uint8_t was = gAlliances[0][1];
        AllianceSet(0, 1, was == 1 ? 2 : 1);
        ASSERT_EQ(LoadGame("relations"), 1) << gSaveError;
        EXPECT_EQ(gAlliances[0][1], was);
        EXPECT_EQ(gSessionSides[0].relations[1], was);
    }
    // The placement markers go with the save; a blank block (an older save of ours) keeps the
    // looked-up ones.
    const int32_t markers[2] = {gPlacementMarkers[0], gPlacementMarkers[1]};
    EXPECT_EQ(memcmp(Split(good).blocks[15].data(), PackedBlock(markers, sizeof markers).data(), Split(good).blocks[15].size()), 0);
    {
        SaveParts p = parts;
        const int32_t blank[2] = {0, 0};
        p.blocks[15] = PackedBlock(blank, sizeof blank);
        WriteAll(SavePath("blank_markers"), Join(p));
        EXPECT_EQ(LoadGame("blank_markers"), 1) << gSaveError;
        EXPECT_EQ(gPlacementMarkers[0], markers[0]);
        EXPECT_EQ(gPlacementMarkers[1], markers[1]);
    }

    // A save whose packed block would pass the reader's limit fails cleanly and keeps the old file.
    std::vector<uint8_t> ai(reinterpret_cast<uint8_t*>(gAiPlayers), reinterpret_cast<uint8_t*>(gAiPlayers) + sizeof gAiPlayers);
    uint32_t x = 99;
    for (size_t i = 0; i < sizeof gAiPlayers; i++) { x = x * 1664525u + 1013904223u; reinterpret_cast<uint8_t*>(gAiPlayers)[i] = uint8_t(x >> 24); }
    EXPECT_EQ(SaveGame("good"), 0);
    EXPECT_NE(strstr(gSaveError, "limit"), nullptr) << gSaveError;
    memcpy(gAiPlayers, ai.data(), ai.size());
    EXPECT_EQ(ReadAll(SavePath("good")), good);
}

TEST_F(SaveTest, OlderVersionsLoad) {
    ASSERT_EQ(SaveGame("v5"), 1) << gSaveError;
    const uint64_t atSave = WorldDigest();
    const SaveParts parts = Split(ReadAll(SavePath("v5")));
    // Version 4: a 3 600-byte ANSI log, no timer blocks.
    std::vector<uint8_t> ansi(3600, 0);
    memcpy(ansi.data(), "base under attack", 17);
    SaveParts v4 = parts;
    v4.tag = Tag(4);
    v4.blocks[12] = PackedBlock(ansi.data(), 3600);
    v4.blocks.erase(v4.blocks.begin() + 16, v4.blocks.begin() + 18);
    WriteAll(SavePath("v4"), Join(v4));
    ASSERT_EQ(LoadGame("v4"), 1) << gSaveError;
    EXPECT_EQ(WorldDigest(), atSave);
    // Version 1: besides, the old research table after the weapons.
    SaveParts v1 = v4;
    v1.tag = Tag(1);
    std::vector<uint8_t> old(30900, 7);
    v1.blocks.insert(v1.blocks.begin() + 3, PackedBlock(old.data(), 30900));
    WriteAll(SavePath("v1"), Join(v1));
    ASSERT_EQ(LoadGame("v1"), 1) << gSaveError;
    EXPECT_EQ(WorldDigest(), atSave);
    // A version 4 file with the version 5 blocks is refused (the sizes do not fit).
    SaveParts wrong = parts;
    wrong.tag = Tag(4);
    WriteAll(SavePath("wrong"), Join(wrong));
    EXPECT_EQ(LoadGame("wrong"), 0);
}

TEST_F(SaveTest, PlanetFileOfTheCurrentPlanet) {
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    EXPECT_NE(gPlanetState[gCurrentPlanet], 0);
    const uint64_t atSave = PlanetDigest();
    char name[64];
    ASSERT_EQ(PlanetFileName(gCurrentPlanet, name, sizeof name), 1);
    std::string path = dir_ + "/save/temp/save0" + std::to_string(gCurrentPlanet) + ".dat";
    std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GT(file.size(), 1000u);
    SessionRunnerSteps(20);
    ASSERT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
    EXPECT_EQ(PlanetDigest(), atSave);
    EXPECT_EQ(PlanetFileCheck(file.data(), file.size()), 0) << gSaveError;
    EXPECT_EQ(PlanetFileCheck(file.data(), file.size() - 1), 1);
    EXPECT_EQ(PlanetFileName(32, name, sizeof name), 0);
    // The seeds of the fuzz targets: the files this test wrote.
    std::string seeds = std::string(VM_DEMO_DIR) + "/../fuzzseeds/";
    fs::create_directories(seeds + "fuzz_planet");
    fs::copy_file(path, seeds + "fuzz_planet/planet.dat", fs::copy_options::overwrite_existing);
    ASSERT_EQ(SaveGame("seed"), 1);
    fs::create_directories(seeds + "fuzz_save");
    fs::copy_file(SavePath("seed"), seeds + "fuzz_save/seed.sav", fs::copy_options::overwrite_existing);

    // At the end the temp folder loses its files; a folder planted there stays.
    fs::create_directories(dir_ + "/save/temp/kept");
    TempFolderClear();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(dir_ + "/save/temp/kept"));
}

// The sides' next group-move tags come back with the planet; a planet file of ours written
// before they were kept (it ends after the bookmarks) still loads, with the tags started anew.
TEST_F(SaveTest, GroupTagsGoWithThePlanetFile) {
    for (int s = 0; s < 8; s++) gGroupTagCounter[s] = uint8_t(40 + s);
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    const uint64_t atSave = WorldDigest();
    std::string path = dir_ + "/save/temp/save0" + std::to_string(gCurrentPlanet) + ".dat";
    std::vector<uint8_t> file = ReadAll(path);
    memset(gGroupTagCounter, 9, sizeof gGroupTagCounter);
    ASSERT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
    for (int s = 0; s < 8; s++) EXPECT_EQ(gGroupTagCounter[s], 40 + s) << s;
    EXPECT_EQ(WorldDigest(), atSave);

    std::vector<uint8_t> tags = PackedBlock(gGroupTagCounter, sizeof gGroupTagCounter);
    ASSERT_GT(file.size(), tags.size());
    ASSERT_TRUE(std::equal(tags.begin(), tags.end(), file.end() - long(tags.size())));
    std::vector<uint8_t> older(file.begin(), file.end() - long(tags.size()));
    EXPECT_EQ(PlanetFileCheck(older.data(), older.size()), 0) << gSaveError;
    WriteAll(path, older);
    ASSERT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
    for (int s = 0; s < 8; s++) EXPECT_EQ(gGroupTagCounter[s], 0) << s;
}

// A mine that fell gave its record back and keeps the stale number; a new mine takes that
// record. Such a planet file is sound and loads.
TEST_F(SaveTest, ARuinsStaleRecordIsNoForgery) {
    int mineType = 0;
    for (int t = 1; t < gBuildingTypeCount && !mineType; t++)
        if (gBuildingTypes[t].typeClass == 22 || gBuildingTypes[t].typeClass == 2)
            if ((gBuildingTypes[t].typeClass == 22) == (gPlayers[0].race == 1)) mineType = t;
    ASSERT_GT(mineType, 0);
    int x = gPlayers[0].startX[gCurrentPlanet], y = gPlayers[0].startY[gCurrentPlanet];
    int first = 0;
    for (int d = 6; d < 30 && !first; d += 3) first = SpawnBuilding(0, mineType, (x + d) & gCellMaskX, (y + d) & gCellMaskY);
    ASSERT_GT(first, 0);
    const int record = gBuildings[0][first].subSlot;
    DamageBuilding(0, first, 1e6, 1 | 0x80, 1);
    SessionRunnerSteps(10);
    ASSERT_EQ(gBuildings[0][first].activity, 4) << "the mine lies in ruins";
    int second = 0;
    for (int d = 6; d < 30 && !second; d += 3) second = SpawnBuilding(0, mineType, (x - d) & gCellMaskX, (y + d) & gCellMaskY);
    ASSERT_GT(second, 0);
    ASSERT_EQ(gBuildings[0][second].subSlot, record) << "the record the ruin gave back";
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    std::string path = dir_ + "/save/temp/save0" + std::to_string(gCurrentPlanet) + ".dat";
    std::vector<uint8_t> file = ReadAll(path);
    EXPECT_EQ(PlanetFileCheck(file.data(), file.size()), 0) << gSaveError;
    EXPECT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
}

// A vehicle rolling out of a factory's door counts its steps up from -32: such a planet file
// is sound and loads.
TEST_F(SaveTest, AUnitRollingOutOfADockIsSaved) {
    int factory = DefsFindBuilding("B_H_FACTORY"), tank = DefsFindUnit("U_H_TANK");
    ASSERT_GT(factory, 0);
    ASSERT_GT(tank, 0);
    int x = gPlayers[0].startX[gCurrentPlanet], y = gPlayers[0].startY[gCurrentPlanet];
    int b = 0;
    for (int d = 6; d < 30 && !b; d += 3) b = SpawnBuilding(0, factory, (x + d) & gCellMaskX, (y - d) & gCellMaskY);
    ASSERT_GT(b, 0);
    Building& bd = gBuildings[0][b];
    bd.flags = 3;          // working: powered and staffed, its door cycle running
    bd.animSet = 2;
    bd.activity = 140;
    int dock = bd.subSlot;
    int u = UnitSlotFindFree(0, CREATE_LIMIT_ORDERS);
    ASSERT_GT(u, 0);
    InitUnitRecord(u, tank, 0);
    RegisterAtProductionSite(0, u, dock);
    ASSERT_EQ(gUnits[0][u].state, 31) << "docked";
    gPopulation[0].free += 10;   // its crew comes out of the side's people
    DockUnitLeave(0, u);
    // The door's first step out, as the unit's tick takes it.
    gTickSide = 0;
    gTickSlot = uint16_t(u);
    gTickUnit = &gUnits[0][u];
    gStepBudget = 1.0;
    UnitStateDockExit();
    gTickUnit = nullptr;
    ASSERT_EQ(gUnits[0][u].state, 33) << "rolling out";
    ASSERT_LT(gUnits[0][u].step, 0);
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    std::string path = dir_ + "/save/temp/save0" + std::to_string(gCurrentPlanet) + ".dat";
    std::vector<uint8_t> file = ReadAll(path);
    EXPECT_EQ(PlanetFileCheck(file.data(), file.size()), 0) << gSaveError;
    EXPECT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
}

TEST(SaveName, OneCheck) {
    struct Case { const char* name; int ok; } cases[] = {
        {"campaign 1", 1}, {"a", 1}, {"1234567890123456789012345678901", 1}, {"Con quest", 1}, {"comet", 1},
        {"", 0}, {"12345678901234567890123456789012", 0}, {"../x", 0}, {"a..b", 0}, {".hidden", 0},
        {"a/b", 0}, {"a\\b", 0}, {"c:x", 0}, {"CON", 0}, {"nul.txt", 0}, {"com1", 0}, {"LPT9", 0},
        {"tab\there", 0}, {"\x7f", 0},
    };
    for (const Case& c : cases) {
        const char* why = nullptr;
        EXPECT_EQ(SaveNameCheck(c.name, &why), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_NE(why, nullptr) << c.name;
        }
    }
    EXPECT_EQ(SaveGame("../escape"), 0);
    EXPECT_EQ(LoadGame("../escape"), 0);
}

TEST(BlockLimit, PackedSize600000IsRead) {
    // An LZSS stream padded to exactly 600 000 packed bytes; one more byte is refused.
    std::vector<uint8_t> s = {0x00, 0x00, 1, 2, 3, 4};
    s.resize(600000, 0);
    std::vector<uint8_t> block = LzssBlockForTest(s, 4);
    FILE* f = fmemopen(block.data(), block.size(), "rb");
    uint8_t out[4] = {0};
    EXPECT_EQ(ReadBlock(out, 4, f), 0);
    fclose(f);
    EXPECT_EQ(out[3], 4);
    s.push_back(0);
    block = LzssBlockForTest(s, 4);
    f = fmemopen(block.data(), block.size(), "rb");
    EXPECT_EQ(ReadBlock(out, 4, f), 1);
    fclose(f);
}

}  // namespace
