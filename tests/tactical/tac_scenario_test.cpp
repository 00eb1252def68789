// The scenario reader: snippets to records, or to the refusal with its line and reason; the
// demo scenarios; the interior map's checks; the first soldier rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/clock.h"
#include "tactical/tac_rules.h"
#include "tools/databuild.h"
#include "world/map.h"
#include "world/planetswitch.h"

DbBytes DbTileSet(int variant);

namespace {

// The first SetUp fills these and they stay for the rest of the run. TestLoad hands out copies, so
// freeing a loaded file leaves them whole for the next parse.
DbBytes gMap, gGround, gPortrait;

// Stands in for the file loader. The choice rests on the extension alone, so the head's made-up
// "x.tac" gets the interior map, and so would another .tac name. A name with none of the three
// extensions gives null and leaves the size unset.
void* TestLoad(const char* name, uint32_t* size) {
    const DbBytes* b = nullptr;
    if (strstr(name, ".tac")) b = &gMap;
    else if (strstr(name, ".tlo")) b = &gGround;
    else if (strstr(name, ".gfx")) b = &gPortrait;
    if (!b) return nullptr;
    // The block comes from malloc because TestFree, installed beside this loader, releases it with
    // free. The two must be changed together.
    void* p = malloc(b->size());
    memcpy(p, b->data(), b->size());
    *size = uint32_t(b->size());
    return p;
}
void TestFree(void* p) { free(p); }

// The tests' clock. SetUp puts it at 1000 and no test moves it, so time stands still while a test
// runs.
uint32_t gTick = 0;
uint32_t TestTick() { return gTick; }

// Turns line feeds into CR LF pairs before the reader sees the text. Each line keeps one line
// feed, so line numbers are the same before and after.
std::string Crlf(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += "\r\n";
        else r += c;
    }
    return r;
}

// The valid start put before every body given to Parse. It defines character 1 and gun 1 in full,
// so a body can place soldiers at once, and a second CHARACTER 1 is refused as a duplicate. The
// doubled escapes leave two backslashes in the text itself.
const char* kHead =
    "MAP \"dane\\\\x.tac\"\n"
    "GROUND \"Interior.tlo\"\n"
    "CHARACTER 1\n"
    "  NAME \"1 MARINE\"\n"
    "  WHO 0\n"
    "  ANGLE SEE 90\n"
    "  DISTANCE SEE 10\n"
    "  NUMBER GUN1 1\n"
    "  ENERGY 100\n"
    "  SPEED 0.02\n  ROTATE 0.03\n  KNEEL   0.02\n  DEATH 0.01\n  MINE 0.02\n  RUN 2\n"
    "  FRAMES { 4, 4, 8, 4, 8, 8 }\n"
    "GUN 1\n"
    "  SPEED  0.002\n  BULLETS 20\n  MAGAZINES 4\n  FRAMES 1\n";
const int kHeadLines = 21;

class TacScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // Building the map and ground is done once. The non-empty map marks all three as ready, so
        // they must be filled together.
        if (gMap.empty()) {
            gMap = DbTacInteriorMap();
            gGround = DbTileSet(4);
            DbCanvas c = DbCanvasNew(8, 8, 0x1234);
            gPortrait = DbGfxBytes(c);
        }
        // The hooks have to be in place before a parse, because the head names a map and a ground
        // file to load.
        gTacLoadFile = TestLoad;
        gTacFreeFile = TestFree;
        gTick = 1000;
        ClockSetTickSource(TestTick);
        TimerStart(100);
        // Starts each test with eight filled entries, values 1 to 8 in the third field, and the
        // rest zero. Player lines draw on these, so a test that needs a shortage clears them
        // again.
        memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
        for (int k = 0; k < 8; k++) gTransferSlots[k] = TransferSlot{1, 100, k + 1, 0};
        // A fixed seed makes whatever draws on these random numbers repeat from run to run.
        TacRandSeed(7);
    }
    void TearDown() override { ClockSetTickSource(nullptr); }
    // Reads head and body as one scenario and returns 0 when it was read, 1 when it was refused.
    // The results are in the global tables, or in gTacError after a refusal, and the next call
    // replaces them.
    int Parse(const std::string& body) {
        std::string t = Crlf(std::string(kHead) + body);
        return TacScenarioParseText("poz0l.dat", reinterpret_cast<const uint8_t*>(t.data()), t.size());
    }
};

struct Case {
    // Shown when a check fails, and also compared in the loop to pick out the DETONATION case, so
    // that name must not change alone.
    const char* name;
    const char* body;
    int line;                       // 0: read; else the refusal's line within body (1 up)
    // A part of the reason is enough; the rest of its wording may change.
    const char* reason;
    // Runs right after its own parse, as the next case overwrites the tables. It may be empty.
    std::function<void()> check;
};

TEST_F(TacScenario, SnippetsGiveRecordsOrRefusals) {
    // The cases run in one test with no reset between them. Several define CHARACTER 2 or DOOR 1
    // again, so they also need each parse to begin with empty tables. A ";" stands for -1, which
    // the byte field of the gun holds as 255.
    const Case cases[] = {
        {"kneel gun1 is not the kneel step", "CHARACTER 2\n  KNEEL GUN1 30\n", 0, nullptr, [] {
             // GUN1 fills index 0. The longer keyword must win over plain KNEEL, whose step stays
             // at 0.
             EXPECT_EQ(gTacCharacters[2].kneelGun[0], 30);
             EXPECT_EQ(gTacCharacters[2].kneel, 0.0);
         }},
        {"semicolon gives -1", "GUN 3\n  PRECISE  ;\n  SPEED  1\n  BULLETS 1\n  FRAMES 1\n", 0, nullptr,
         [] { EXPECT_EQ(gTacGuns[3].precise, 255); }},
        {"energy ; is refused by the field check", "CHARACTER 2\n  ENERGY ;\n  SPEED 1\n  ROTATE 1\n  KNEEL   1\n  DEATH 1\n"
         "  MINE 1\n  RUN 1\n  FRAMES { 1, 1, 1, 1, 1, 1 }\nDISPOSITION\n  2 {4,4}\n", 11, "ENERGY", nullptr},
        {"glued number is not read", "TIME 5\nGUN 4\n  BULLETS5\n", 3, "number is expected", nullptr},
        {"frames brace glued", "CHARACTER 3\n  FRAMES {4, 4, 8, 4, 8, 8 }\n", 2, "FRAMES", nullptr},
        {"left list 10-13 by 2", "DOOR 1\n  SPEED 0.1\n  LEFT {2, 10-13}\n  X,Y {8,12}\n", 0, nullptr, [] {
             // The first number is the run and the range gives the tiles: 10-13 is four tiles, and
             // four in runs of 2 make 2 frames. The next case asks for runs of 3, which do not
             // divide four, and is refused.
             EXPECT_EQ(gTacDoors[1].left.run, 2);
             EXPECT_EQ(gTacDoors[1].left.frames, 2);
             EXPECT_EQ(gTacDoors[1].left.tiles[0], 10);
             EXPECT_EQ(gTacDoors[1].left.tiles[3], 13);
         }},
        {"left list 10-13 by 3", "DOOR 1\n  LEFT {3, 10-13}\n", 2, "multiple", nullptr},
        {"unindented LEFT", "DOOR 1\nLEFT {2, 10-13}\n", 2, "LEFT or RIGHT", nullptr},
        {"list of 17 tiles", "DOOR 1\n  LEFT {1, 1-17}\n", 2, "16 tiles", nullptr},
        {"character twice", "CHARACTER 1\n", 1, "defined twice", nullptr},
        {"comment ends at */ line", "/* note */\nGUN 9\n*/ GUN 10\nGUN 11\n  SPEED  1\n  BULLETS 1\n  FRAMES 1\n", 0, nullptr,
         [] {
             // Number 0 marks a gun that was not defined. GUN 9 is inside the comment, and GUN 10
             // shares the line of the closing mark, the whole of which is skipped.
             EXPECT_EQ(gTacGuns[9].number, 0);
             EXPECT_EQ(gTacGuns[10].number, 0);
             EXPECT_EQ(gTacGuns[11].number, 11);
         }},
        {"character 16", "CHARACTER 16\n", 1, "maximum", nullptr},
        {"gun 32", "GUN 32\n", 1, "maximum", nullptr},
        {"bank 50", "BANK 50\n", 1, "maximum", nullptr},
        {"colision 32", "GUN 5\n  COLISION1 32\n", 2, "maximum", nullptr},
        {"cell 128", "QUIT {128,3}\n", 1, "0..127", nullptr},
        {"speed 0", "CHARACTER 4\n  SPEED 0\nDISPOSITION\n  4 {4,4}\n", 4, "SPEED", nullptr},
        {"gun speed 0", "GUN 6\n  BULLETS 3\n  FRAMES 1\n", 1, "SPEED", nullptr},
        {"frames 17", "CHARACTER 5\n  ENERGY 5\n  SPEED 1\n  ROTATE 1\n  KNEEL   1\n  DEATH 1\n  MINE 1\n  RUN 1\n"
                      "  FRAMES { 17, 4, 8, 4, 8, 8 }\nDISPOSITION\n  5 {4,4}\n", 11, "FRAMES", nullptr},
        {"detonation frames 0", "DETONATION\n  TIMER 5\n", 0 - 0, nullptr, nullptr},
        {"long line", nullptr, 1, "127", nullptr},
        {"stop ends the reading", "STOP\nGUN 32\n", 0, nullptr, nullptr},
        {"missing quote", "GROUND \"Interior.tlo\n", 1, "quote", nullptr},
        {"door run leaves the area", "DOOR 2\n  SPEED 1\n  RIGHT {4, 1-4}\n  X,Y {126,3}\nDISPOSITION\n", 5, "leaves", nullptr},
        {"soldiers, orders, the view", "DISPOSITION\n  1 {4,4} DIRECT:5 DEFENSE:NONE\n  - REPEAT 2\n  - MOVE 10,5\n"
                                       "  - MOVE 4,4\n  1 {5,4}\n", 0, nullptr, [] {
             EXPECT_EQ(gTac.playerLines, 2);
             EXPECT_EQ(gTacSoldiers[1].character, 1);
             EXPECT_EQ(gTacSoldiers[1].facing, 5);
             EXPECT_EQ(gTacSoldiers[2].facing, 5);     // carried from the line before
             // Lines starting with "-" belong to the soldier above them and fill its orders from
             // index 0, here REPEAT, MOVE 10,5 and MOVE 4,4.
             EXPECT_EQ(gTacSoldiers[1].cmd[0].code, TC_REPEAT);
             EXPECT_EQ(gTacSoldiers[1].cmd[1].code, TC_MOVE);
             EXPECT_EQ(gTacSoldiers[1].cmd[1].p1, 10);
             EXPECT_EQ(gTacSoldiers[1].cmd[2].p2, 4);
             EXPECT_EQ(gTacViewX, 0);
         }},
        {"soldier on a wall", "DISPOSITION\n  1 {0,0}\n", 2, "blocked", nullptr},
        {"an order with five numbers", "DISPOSITION\n  1 {4,4}\n  - MOVE 1,2,3,4,5\n", 3, "four", nullptr},
        {"defence 5", "DISPOSITION\n  1 {4,4}\n  - DEFENSE:GUARD2 3\n", 3, "defence", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a body gets "GUN 7 " and 130 letters, 136 characters in all, which is
        // over the limit of 127.
        std::string body = c.body ? c.body : std::string("GUN 7 ") + std::string(130, 'x') + "\n";
        int r = Parse(body);
        // This case is refused although its line is 0, so it has to be taken out before the test
        // on the line. Its reason is compared, its line is not.
        if (strcmp(c.name, "detonation frames 0") == 0) {
            EXPECT_EQ(r, 1);
            EXPECT_NE(strstr(gTacError.reason, "DETONATION"), nullptr);
            continue;
        }
        if (c.line == 0) {
            EXPECT_EQ(r, 0) << TacErrorText();
            if (c.check) c.check();
            EXPECT_EQ(TacTablesSane(), 1);
        } else {
            // Stops the whole test, because after a parse that went through the error record would
            // not describe this case.
            ASSERT_EQ(r, 1);
            // For "cell 128" this expects 21 + 1 = 22, counted from the top of the joined text.
            EXPECT_EQ(gTacError.line, kHeadLines + c.line) << TacErrorText();
            EXPECT_NE(strstr(gTacError.reason, c.reason), nullptr) << gTacError.reason;
            EXPECT_STREQ(gTacError.file, "poz0l.dat");
        }
    }
}

// Three player lines meet two transfer entries, which are used in slot order. The line that finds
// none still counts as a player line but places no soldier.
TEST_F(TacScenario, PlayerLinesTakeTransferEntries) {
    // Removes the eight entries of SetUp, which would have served the third line too.
    memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
    gTransferSlots[0] = TransferSlot{1, 50, 1, 0};
    gTransferSlots[1] = TransferSlot{1, 80, 2, 1};   // a CLAW unit: character 7
    std::string body = "CHARACTER 7\n  WHO 0\n  ENERGY 80\n  SPEED 1\n  ROTATE 1\n  KNEEL   1\n  DEATH 1\n  MINE 1\n  RUN 1\n"
                       "  FRAMES { 1, 1, 1, 1, 1, 1 }\nDISPOSITION\n  1 {4,4}\n  1 {5,4}\n  1 {6,4}\n  - WAIT 5\n";
    ASSERT_EQ(Parse(body), 0) << TacErrorText();
    EXPECT_EQ(gTac.playerLines, 3);
    // The entry's second value works as a percentage of the character's ENERGY: 50 of 100 gives 50
    // here, and 80 of 80 gives the 64 below.
    EXPECT_EQ(gTacSoldiers[1].energy, 50);
    EXPECT_EQ(gTacSoldiers[2].character, 7);
    EXPECT_EQ(gTacSoldiers[2].energy, 64);
    EXPECT_EQ(gTacSoldiers[3].character, 0);          // no transfer entry left
    EXPECT_EQ(gTacSoldiers[2].cmd[0].code, TC_WAIT);  // the order goes to the soldier placed before
}

// Holds the scenario generator and the reader to each other for four systems in both variants,
// eight texts in all. The map and ground they name come from TestLoad, so the sizes and doors
// checked here are those of the interior map.
TEST_F(TacScenario, DemoScenariosRead) {
    for (int sys = 0; sys < 4; sys++)
        for (int h = 0; h < 2; h++) {
            std::string t = DbTacScenario(sys, h == 1);
            ASSERT_EQ(TacScenarioParseText("demo", reinterpret_cast<const uint8_t*>(t.data()), t.size()), 0) << TacErrorText();
            EXPECT_EQ(TacTablesSane(), 1);
            EXPECT_GE(gTac.defenders, 3);
            EXPECT_EQ(gTac.playerLines, 8);
            EXPECT_EQ(gTac.mapWidth, 32);
            EXPECT_EQ(gTac.mapHeight, 26);
            EXPECT_EQ(TacCellByte(8, 12, TCB_DOOR), 1);
            EXPECT_EQ(TacCellByte(9, 11, TCB_DOOR), 1);
            EXPECT_EQ(TacCellPass(0, 0), 0);
            EXPECT_EQ(TacCellPass(32, 3), 0);   // the column past the used width
        }
}

TEST_F(TacScenario, InteriorMapChecks) {
    DbBytes m = gMap;
    // A null result means the map is good; otherwise the result is the reason for refusing it.
    EXPECT_EQ(TacMapCheck(m.data(), m.size()), nullptr);
    EXPECT_NE(TacMapCheck(m.data(), m.size() - 1), nullptr);
    DbBytes bad = m;
    // The two bytes form one 16-bit value, low byte first, so the entry becomes 50.
    bad[10] = 50; bad[11] = 0;   // a layer entry below 100
    EXPECT_NE(TacMapCheck(bad.data(), bad.size()), nullptr);
    // Starts again from the good map, so the next refusal can come from the ground word alone.
    bad = m;
    // The odd offset is the high byte of a word, so 0x40 there sets bit 14.
    bad[264192 + 1] = 0x40;      // a ground word past the wall bit
    EXPECT_NE(TacMapCheck(bad.data(), bad.size()), nullptr);
}

// Directions go up by 3 for each eighth of a turn: 1 is towards larger y, 7 smaller x, 13 smaller
// y and 19 larger x, with the diagonals between. Two equal points give 1.
TEST(TacVision, DirectionTo) {
    struct { int x1, y1, x2, y2, f; } t[] = {
        {5, 5, 5, 5, 1}, {0, 0, 0, 10, 1}, {0, 10, 0, 0, 13}, {10, 0, 0, 0, 7}, {0, 0, 10, 0, 19},
        {0, 0, -10, 10, 4}, {0, 0, -10, -10, 10}, {0, 0, 10, -10, 16}, {0, 0, 10, 10, 22},
    };
    for (auto& c : t) EXPECT_EQ(TacDirectionTo(c.x1, c.y1, c.x2, c.y2), c.f) << c.x2 << "," << c.y2;
}

TEST_F(TacScenario, ConeStopsAtWallsAndCountsFog) {
    // The head gives character 1 an angle of 90 and a distance of 10, so cell (10,5), four cells
    // ahead, lies well inside the cone.
    std::string body = "DISPOSITION\n  1 {10,9} DIRECT:13\n";   // looking up, towards the wall at y 0
    ASSERT_EQ(Parse(body), 0) << TacErrorText();
    EXPECT_GT(TacCellByte(10, 5, TCB_SEEN), 0);
    EXPECT_EQ(TacCellTile(10, 5) & 0xC000, 0x8000);    // explored and visible
    EXPECT_EQ(TacCellByte(10, 13, TCB_SEEN), 0);       // behind the soldier, past the wall
    // The seen byte is a count that this call takes back. With one soldier on the map it falls to
    // 0, and the tile gains bit 0x4000 while keeping 0x8000 as explored.
    TacVisionRemove(1);
    EXPECT_EQ(TacCellByte(10, 5, TCB_SEEN), 0);
    EXPECT_EQ(TacCellTile(10, 5) & 0xC000, 0xC000);
}

TEST_F(TacScenario, RingOrders) {
    ASSERT_EQ(Parse("DISPOSITION\n  1 {4,4}\n"), 0) << TacErrorText();
    TacSoldier& s = gTacSoldiers[1];
    EXPECT_EQ(TacSoldierCommand(1, TC_MOVE, 0, 6, 6, 0, 0), 1);
    EXPECT_EQ(TacSoldierCommand(1, TC_WAIT, 1, 5, 0, 0, 0), 0);   // a player order is current
    EXPECT_EQ(TacSoldierCommand(1, TC_FLUSH, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(s.flags & TSF_FLUSH);
    // The clock stands still, so the deadline cannot pass before the next call. It is set back to
    // 0 afterwards to leave the later orders unaffected.
    gTac.chargeDeadline = ClockSeconds() + 5;
    EXPECT_EQ(TacSoldierCommand(1, TC_CHARGE, 0, 0, 0, 0, 0), 0);   // a second charge is refused
    gTac.chargeDeadline = 0;
    EXPECT_EQ(TacSoldierCommand(1, TC_HOLD, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(s.flags & TSF_HOLD_REQ);
    // MOVE holds index 0. Hold, like flush before it, only raises a flag and takes no place in the
    // ring.
    EXPECT_EQ(s.cmd[1].code, 0);
    EXPECT_EQ(TacSoldierCommand(1, TC_RESUME, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(s.flags & (TSF_HOLD_REQ | TSF_HOLDING));
    // More orders than the ring can take. Results are ignored here, since the later ones are
    // already refused.
    for (int k = 0; k < 200; k++) TacSoldierCommand(1, TC_KNEEL, 0, 0, 0, 0, 0);
    EXPECT_EQ(TacSoldierCommand(1, TC_KNEEL, 0, 0, 0, 0, 0), 0);   // the ring is full
}

}  // namespace
