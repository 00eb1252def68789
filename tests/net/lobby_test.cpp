// The lobby: its messages checked whole, the table's rules, and a host with two players over
// loopback sessions in this process: joins, chat, a colour request, a computer place, two map
// downloads (one missing, one differing copy kept under its numbered name) and the start.
#include "net/lobby.h"
#include "net/net.h"
#include "net/net_session.h"
#include "platform/plat_files.h"
#include "platform/plat_net.h"
#include "tests/support/session_maps.h"
#include "tests/support/test_data_dir.h"
#include "world/map.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

LobbySlot Slot(int type, int32_t id, int race, int colour, const char* name = "") {
    LobbySlot s;
    memset(&s, 0, sizeof s);
    s.type = uint8_t(type);
    s.id = id;
    s.race = uint8_t(race);
    s.colour = uint8_t(colour);
    snprintf(s.name, sizeof s.name, "%s", name);
    return s;
}

TEST(LobbyMessages, WrittenMessagesReadBackWithTheirFields) {
    uint8_t m[LOBBY_MSG_MAX];
    LobbyMessage d;
    const char* why = nullptr;

    LobbySlot table[LOBBY_PLACES];
    for (int i = 0; i < LOBBY_PLACES; i++) table[i] = Slot(LOBBY_OPEN, 0, 1, i);
    table[0] = Slot(LOBBY_HUMAN, 1, 2, 5, "Ann");
    table[3] = Slot(LOBBY_COMPUTER, LOBBY_COMPUTER_ID + 4, 1, 3);
    int n = LobbyWriteTable(m, LOBBY_MSG_TABLE, table);
    ASSERT_EQ(n, 461);
    ASSERT_EQ(LobbyMessageDecode(m, n, &d, &why), 0) << why;
    EXPECT_EQ(d.type, LOBBY_MSG_TABLE);
    EXPECT_EQ(memcmp(d.slots, table, sizeof table), 0);

    std::string longText(300, 'x');
    n = LobbyWriteChat(m, 7, longText.c_str());
    EXPECT_EQ(n, 10 + 255);                       // cut to 255 bytes
    ASSERT_EQ(LobbyMessageDecode(m, n, &d, &why), 0) << why;
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(strlen(d.text), 255u);

    uint8_t bytes[LOBBY_CHUNK_BYTES];
    for (int i = 0; i < LOBBY_CHUNK_BYTES; i++) bytes[i] = uint8_t(i * 7);
    n = LobbyWriteChunk(m, 605, bytes, LOBBY_CHUNK_BYTES);
    ASSERT_EQ(n, 1016);
    ASSERT_EQ(LobbyMessageDecode(m, n, &d, &why), 0) << why;
    EXPECT_EQ(d.chunk, 605);
    EXPECT_EQ(memcmp(d.chunkData, bytes, sizeof bytes), 0);

    n = LobbyWriteNotice(m, LOBBY_MSG_JOINED, 3, "Cy");
    ASSERT_EQ(LobbyMessageDecode(m, n, &d, &why), 0) << why;
    EXPECT_EQ(d.id, 3);
    EXPECT_STREQ(d.name, "Cy");
    n = LobbyWriteChunkAsk(m, -1);
    ASSERT_EQ(LobbyMessageDecode(m, n, &d, &why), 0) << why;
    EXPECT_EQ(d.chunk, -1);
    for (uint8_t type : {8, 14, 15, 21, 23}) {
        n = LobbyWriteEmpty(m, type);
        EXPECT_EQ(LobbyMessageDecode(m, n, &d, &why), 0) << int(type);
    }
    // The CRC is zlib's CRC-32 over the type byte and the payload.
    uint8_t ka[5] = {8, 0, 0, 0, 0};
    EXPECT_EQ(LobbyMessageCrc(ka, 5), 0xDCD967BFu);
}

TEST(LobbyMessages, DamagedMessagesAreRefusedWithAReason) {
    LobbySlot good[LOBBY_PLACES];
    for (int i = 0; i < LOBBY_PLACES; i++) good[i] = Slot(LOBBY_OPEN, 0, 1, i);
    good[0] = Slot(LOBBY_HUMAN, 1, 1, 0, "Ann");
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto table = [&](void (*edit)(LobbySlot*)) {
        LobbySlot t[LOBBY_PLACES];
        memcpy(t, good, sizeof t);
        edit(t);
        std::vector<uint8_t> b(LOBBY_TABLE_SIZE);
        LobbyWriteTable(b.data(), LOBBY_MSG_TABLE, t);
        return b;
    };
    auto sealed = [](std::vector<uint8_t> b) {
        LobbyMessageSeal(b.data(), int32_t(b.size()));
        return b;
    };
    std::vector<uint8_t> keep(5);
    LobbyWriteEmpty(keep.data(), 8);
    std::vector<uint8_t> badCrc = keep;
    badCrc[2] ^= 1;
    std::vector<uint8_t> chat(20);
    LobbyWriteChat(chat.data(), 2, "hello");      // 15 bytes
    std::vector<uint8_t> chunk(LOBBY_CHUNK_SIZE);
    LobbyWriteChunk(chunk.data(), 606, nullptr, 0);
    std::vector<uint8_t> notice(LOBBY_NOTICE_SIZE);
    LobbyWriteNotice(notice.data(), LOBBY_MSG_LEFT, 2, "Bob");
    memset(notice.data() + 9, 'a', 32);
    LobbyMessageSeal(notice.data(), LOBBY_NOTICE_SIZE);
    LobbySlot req = Slot(LOBBY_HUMAN, 2, 3, 1);
    std::vector<uint8_t> change(LOBBY_CHANGE_SIZE);
    LobbyWriteChange(change.data(), &req);
    std::vector<uint8_t> plain = table([](LobbySlot*) {});
    LobbyMapInfo outside = {};
    snprintf(outside.folder, sizeof outside.folder, "Maps\\..\\");
    snprintf(outside.fileName, sizeof outside.fileName, "x.mpm");
    outside.version = 1; outside.places = 2; outside.width = outside.height = 64; outside.fileSize = 100;
    std::vector<uint8_t> game(LOBBY_GAME_SIZE);
    LobbyWriteGame(game.data(), &outside, "g");
    Row rows[] = {
        {"shorter than the frame",       {8, 0, 0}},
        {"CRC differs",                  badCrc},
        {"unknown type 11",              sealed({11, 0, 0, 0, 0})},
        {"keep-alive with a payload",    sealed({8, 0, 0, 0, 0, 1})},
        {"chat longer than its count",   sealed(chat)},
        {"table one byte short",         sealed(std::vector<uint8_t>(plain.begin(), plain.end() - 1))},
        {"table place type 4",           table([](LobbySlot* t) { t[2].type = 4; })},
        {"table colour 8",               table([](LobbySlot* t) { t[1].colour = 8; })},
        {"table human race 0",           table([](LobbySlot* t) { t[0].race = 0; })},
        {"table unterminated name",      table([](LobbySlot* t) { memset(t[0].name, 'a', 32); })},
        {"table human with computer id", table([](LobbySlot* t) { t[0].id = LOBBY_COMPUTER_ID; })},
        {"table computer with player id", table([](LobbySlot* t) { t[1] = Slot(LOBBY_COMPUTER, 5, 1, 1); })},
        {"table id in two places",       table([](LobbySlot* t) { t[1] = Slot(LOBBY_HUMAN, 1, 1, 1); })},
        {"table open place with an id",  table([](LobbySlot* t) { t[1].id = 9; })},
        {"chunk index 606",              chunk},
        {"notice name unterminated",     notice},
        {"change request race 3",        change},
        {"game record outside the maps", game},
    };
    chat.resize(16);
    rows[4].bytes = sealed(chat);
    for (const Row& r : rows) {
        LobbyMessage d;
        const char* why = nullptr;
        EXPECT_EQ(LobbyMessageDecode(r.bytes.data(), int32_t(r.bytes.size()), &d, &why), -1) << r.what;
        EXPECT_NE(why, nullptr) << r.what;
    }
}

TEST(LobbyMessages, TheSeedRidesInPlaceZerosReservedBytesOfTheFinalTable) {
    LobbySlot slots[LOBBY_PLACES] = {};
    slots[0].type = LOBBY_HUMAN;
    slots[0].id = 1;
    slots[0].race = 1;
    snprintf(slots[0].name, sizeof slots[0].name, "Ann");
    NetSeedStore(reinterpret_cast<uint8_t*>(&slots[0]), 0xA1B2C3D4u);
    EXPECT_EQ(slots[0].reserved7[0], 0xD4);               // bytes 7..10, low byte first
    EXPECT_EQ(slots[0].reserved7[3], 0xA1);
    EXPECT_EQ(slots[0].type, LOBBY_HUMAN);                // its neighbours untouched
    EXPECT_EQ(slots[0].colour, 0);
    uint8_t m[LOBBY_TABLE_SIZE];
    int n = LobbyWriteTable(m, LOBBY_MSG_START, slots);
    LobbyMessage got;
    const char* why = nullptr;
    ASSERT_EQ(LobbyMessageDecode(m, n, &got, &why), 0) << why;
    EXPECT_EQ(NetSeedLoad(reinterpret_cast<const uint8_t*>(&got.slots[0])), 0xA1B2C3D4u);
    for (int i = 0; i < 50; i++) EXPECT_LE(NetSeedDraw(), 255u);
}

TEST(LobbyMaps, OnlyPlainNamesInsideTheMapsFolder) {
    struct Row { const char* folder; const char* file; int ok; } rows[] = {
        {"Maps\\",            "Duel.mpm",     1},
        {"maps\\Two\\",       "a b.MPM",      1},
        {"Maps\\..\\",        "Duel.mpm",     0},
        {"Maps\\.\\",         "Duel.mpm",     0},
        {"Maps\\a/b\\",       "Duel.mpm",     0},
        {"Maps\\Two",         "Duel.mpm",     0},   // a folder ends with '\'
        {"dane\\",            "Duel.mpm",     0},
        {"Maps\\",            "..\\x.mpm",    0},
        {"Maps\\",            "Duel.map",     0},
        {"Maps\\",            ".mpm",         0},
        {"Maps\\",            "C:x.mpm",      0},
        {"Maps\\",            "a\x01.mpm",    0},
        {"Maps\\\\",          "Duel.mpm",     0},   // an empty folder name
    };
    for (const Row& r : rows) EXPECT_EQ(LobbyMapPathOk(r.folder, r.file), r.ok) << r.folder << r.file;
    // Chunk counts at the edges, and the largest map that can be tracked.
    EXPECT_EQ(LobbyChunkCount(3 * 1009), 3u);
    EXPECT_EQ(LobbyChunkCount(3 * 1009 + 1), 4u);
    EXPECT_EQ(LobbyChunkCount(1), 1u);
    EXPECT_EQ(LobbyChunkCount(606 * 1009), 606u);
}

struct Table : ::testing::Test {
    LobbyState s;
    void SetUp() override {
        LobbyMapInfo map = {};
        map.places = 4;
        LobbyBegin(&s, nullptr, &map, "Ann", 0);
        s.isHost = 1;
        LobbySlot* t = LobbySlots(&s);
        for (int i = 0; i < LOBBY_PLACES; i++) t[i] = Slot(LOBBY_OPEN, 0, 1, i);
        t[0] = Slot(LOBBY_HUMAN, 1, 1, 0, "Ann");
        s.localPlace = 0;
    }
};

TEST_F(Table, ColoursStayUniqueAmongHumansAndPlacesFillInOrder) {
    LobbySlot* t = LobbySlots(&s);
    EXPECT_EQ(LobbySlotAssign(&s, 2, LOBBY_HUMAN), 1);
    EXPECT_EQ(LobbySlotAssign(&s, 2, LOBBY_HUMAN), 1);    // already there
    EXPECT_EQ(LobbyTypePress(&s, 2), 1);                   // open -> computer
    EXPECT_EQ(t[2].type, LOBBY_COMPUTER);
    int32_t computer = t[2].id;
    EXPECT_GE(computer, LOBBY_COMPUTER_ID);
    EXPECT_EQ(LobbySlotAssign(&s, 3, LOBBY_HUMAN), 3);
    EXPECT_EQ(LobbySlotAssign(&s, 4, LOBBY_HUMAN), -1);   // four places, all taken

    // The player in place 1 asks for colour 0, Ann's: it gets the next no human holds (1 is
    // its own, freed for the scan); the computer holding that colour takes the old one.
    t[1].colour = 1;
    t[2].colour = 2;
    t[3].colour = 3;
    EXPECT_EQ(LobbyColourNext(&s, 1, 0 + 7, 1), 1);        // 0 is Ann's, 1 is free again
    t[1].colour = 1;
    EXPECT_EQ(LobbyColourNext(&s, 1, 1, 1), 2);            // 2 held by the computer only
    EXPECT_EQ(t[2].colour, 1);                             // which takes the asker's old one
    // Place 3 asks for Ann's 0: 1 is the next no human holds; the computer there takes 7.
    EXPECT_EQ(LobbyColourNext(&s, 3, 7, 1), 1);
    EXPECT_EQ(t[2].colour, 7);
    EXPECT_EQ(t[3].colour, 1);
}

TEST_F(Table, ComputerPlacesStepAndLeaveNoEntryBehind) {
    LobbySlot* t = LobbySlots(&s);
    EXPECT_EQ(LobbyTypePress(&s, 0), 0);                   // the host's own place
    EXPECT_EQ(LobbyTypePress(&s, 1), 1);                   // open -> computer
    EXPECT_EQ(LobbyTypePress(&s, 2), 1);
    ASSERT_EQ(s.computerCount, 2);
    int32_t first = t[1].id;
    EXPECT_NE(first, t[2].id);
    EXPECT_EQ(LobbyTypePress(&s, 1), 1);                   // computer -> closed: the entry lives on
    EXPECT_EQ(t[1].type, LOBBY_CLOSED);
    EXPECT_EQ(s.computerCount, 2);
    EXPECT_EQ(LobbyTypePress(&s, 1), 1);                   // closed -> open: gone
    EXPECT_EQ(t[1].type, LOBBY_OPEN);
    EXPECT_EQ(t[1].id, 0);
    ASSERT_EQ(s.computerCount, 1);
    EXPECT_EQ(s.computers[0].id, t[2].id);                 // the last moved into the freed record
    for (int i = 0; i < 8; i++) LobbyTypePress(&s, 3);     // never human
    EXPECT_NE(t[3].type, LOBBY_HUMAN);

    // The side set-up: humans first, the local slot, every computer entry removed.
    LobbySlotSet(&s, 9, 3, LOBBY_HUMAN);
    snprintf(t[3].name, sizeof t[3].name, "Bob");
    t[3].race = 2;
    SideSetup sides[8];
    uint16_t local = 99;
    int32_t players = 0;
    EXPECT_EQ(LobbyBuildPlayers(&s, sides, &local, &players), 3);
    EXPECT_EQ(players, 2);
    EXPECT_EQ(sides[0].flags, 7);
    EXPECT_EQ(sides[1].flags, 7);
    EXPECT_EQ(sides[2].flags, 11);
    EXPECT_EQ(sides[2].netId, -1);
    EXPECT_EQ(sides[1].netId, 9);
    EXPECT_EQ(sides[1].race, 2);
    EXPECT_EQ(local, 0xFFFF);                              // no session: the local id is in no place
    EXPECT_EQ(s.computerCount, 0);
}

TEST_F(Table, SelectorsOfAJoinedPlayerWaitForTheHostsTable) {
    s.isHost = 0;
    LobbySlot* t = LobbySlots(&s);
    t[1] = Slot(LOBBY_HUMAN, 2, 1, 1, "Bob");
    s.localPlace = 1;
    EXPECT_EQ(LobbyColourPress(&s, 1), 1);
    EXPECT_EQ(t[1].colour, 1);                             // the old colour until the table comes
    EXPECT_EQ(LobbyColourPress(&s, 1), 0);                 // a second click does nothing
    EXPECT_EQ(LobbyRacePress(&s, 1), 1);
    EXPECT_EQ(LobbyRacePress(&s, 1), 0);
    EXPECT_EQ(t[1].race, 1);
    EXPECT_EQ(LobbyTypePress(&s, 2), 0);                   // the type is the host's
    EXPECT_EQ(LobbyColourPress(&s, 0), 0);                 // and others' places theirs
}

// ---- Host and players over loopback ----

template <class F>
bool Pump(std::vector<NetSession*> peers, F done, int rounds = 3000) {
    for (int i = 0; i < rounds; i++) {
        if (done()) return true;
        for (NetSession* p : peers) NetSessionPoll(p, 1);
    }
    return done();
}

struct Lobby : ::testing::Test {
    NetSession sa, sb, sc;
    LobbyState a, b, c;
    std::string dir;
    uint32_t now = 5000;
    DbBytes mapBytes;
    void SetUp() override {
        static std::string made = TestDataDirMake("net_lobby");   // once: the platform keeps it open
        dir = PlatDataDir();
        DbMapSpec spec{64, 64, "Kam256.tlo", 16, 21, 4, 20, 10, 4, 8, "Four sides on stone.", 2};
        mapBytes = DbMapBuild(spec);
        ASSERT_GT(mapBytes.size(), size_t(5 * 1009));
        for (const char* peer : {"peerA", "peerB", "peerC"}) fs::remove_all(dir + "/" + peer);
        WriteFile("peerA/Maps/Four/Stone.mpm", mapBytes);
        DbMapSpec other{32, 32, "Kam256.tlo", 16, 22, 2, 4, 2, 1, 2, "Another map, same name.", 2};
        WriteFile("peerC/Maps/Four/Stone.mpm", DbMapBuild(other));
        for (NetSession* s : {&sa, &sb, &sc}) s->endpoint = -1;
        memset(&a, 0, sizeof a);
        memset(&b, 0, sizeof b);
        memset(&c, 0, sizeof c);
        snprintf(a.root, sizeof a.root, "peerA\\");
        snprintf(b.root, sizeof b.root, "peerB\\");
        snprintf(c.root, sizeof c.root, "peerC\\");
    }
    void TearDown() override {
        for (LobbyState* s : {&a, &b, &c}) LobbyTransferClose(s);
        for (NetSession* s : {&sa, &sb, &sc}) NetSessionLeave(s);
    }
    void WriteFile(const std::string& rel, const DbBytes& bytes) {
        fs::create_directories(fs::path(dir + "/" + rel).parent_path());
        std::ofstream(dir + "/" + rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    DbBytes ReadFile(const std::string& rel) {
        std::ifstream f(dir + "/" + rel, std::ios::binary);
        return DbBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; i++) {
            now += 16;
            for (LobbyState* s : {&a, &b, &c})
                if (s->phase == LOBBY_PHASE_TABLE) LobbyFrame(s, now);
            for (NetSession* s : {&sa, &sb, &sc}) if (s->endpoint >= 0) NetSessionPoll(s, 1);
        }
    }
    template <class F>
    bool FramesUntil(F done, int n = 3000) {
        for (int i = 0; i < n && !done(); i++) Frames();
        return done();
    }
    static bool HasLine(const LobbyState& s, const char* part) {
        for (int i = 0; i < s.lineCount; i++)
            if (strstr(s.lines[i].text, part)) return true;
        return false;
    }
};

TEST_F(Lobby, PlayersJoinChatDownloadTheMapAndStart) {
    LobbyMapInfo map = {};
    snprintf(map.folder, sizeof map.folder, "Maps\\Four\\");
    snprintf(map.fileName, sizeof map.fileName, "Stone.mpm");
    ASSERT_EQ(LobbyMapLoadInfo(&map, a.root), 0);
    EXPECT_EQ(map.places, 4);
    EXPECT_EQ(map.fileSize, mapBytes.size());

    ASSERT_EQ(NetSessionCreate(&sa, "127.0.0.1", 0, "Ann", 1, 7), 0);
    ASSERT_EQ(NetSessionHost(&sa), 0);
    LobbyBegin(&a, &sa, &map, "Ann", now, "Stones");
    uint16_t port = PlatNetBoundPort(sa.endpoint);
    for (auto [s, name] : {std::pair{&sb, "Bob"}, std::pair{&sc, "Cy"}}) {
        ASSERT_EQ(NetSessionCreate(s, "127.0.0.1", 0, name, 1, 7), 0);
        ASSERT_EQ(NetSessionJoin(s, "127.0.0.1", port), 0);
    }
    ASSERT_TRUE(Pump({&sa, &sb, &sc}, [&] { return NetSessionJoined(&sb) && NetSessionJoined(&sc); }));
    // C found the game with its record and checks its copy at once: it differs, so it is moved
    // aside and a download opens. B joined at the address: the record comes from the host.
    LobbyBegin(&b, &sb, nullptr, "Bob", now);
    LobbyBegin(&c, &sc, &map, "Cy", now);
    EXPECT_EQ(LobbyStoreReceivedMap(&c), 0);
    EXPECT_TRUE(fs::exists(dir + "/peerC/Maps/Four/0Stone.mpm"));
    EXPECT_FALSE(fs::exists(dir + "/peerC/Maps/Four/Stone.mpm"));

    ASSERT_TRUE(FramesUntil([&] {
        return b.tableReceived && c.tableReceived && b.localPlace >= 0 && c.localPlace >= 0 &&
               LobbySlots(&b)[c.localPlace].type == LOBBY_HUMAN;
    }));
    EXPECT_EQ(a.occupied, 3);
    // The host's description, which a browse finds, carries the map record and the name.
    EXPECT_EQ(memcmp(sa.mapInfo, &map, sizeof map), 0);
    EXPECT_STREQ(sa.gameName, "Stones");
    EXPECT_EQ(sa.maxPlayers, 4);
    EXPECT_EQ(sa.computers, 0);
    EXPECT_TRUE(b.mapKnown);
    EXPECT_STREQ(b.gameName, "Stones");
    EXPECT_EQ(b.map.check, map.check);
    EXPECT_TRUE(HasLine(a, "Bob"));                       // the join notices
    EXPECT_TRUE(HasLine(b, "Cy"));

    // Both downloads complete; the map files are the host's, byte for byte.
    ASSERT_TRUE(FramesUntil([&] { return b.mapLocalSame && c.mapLocalSame && a.openTransfers == 0; }));
    EXPECT_EQ(ReadFile("peerB/Maps/Four/Stone.mpm"), mapBytes);
    EXPECT_EQ(ReadFile("peerC/Maps/Four/Stone.mpm"), mapBytes);
    EXPECT_FALSE(fs::exists(dir + "/peerB/Maps/Four/Stone.mpm.part"));
    EXPECT_TRUE(fs::exists(dir + "/peerC/Maps/Four/0Stone.mpm"));   // C's own copy stays
    EXPECT_EQ(a.sendFile, nullptr);

    // A chat line typed on B shows on all three.
    LobbyChatSend(&b, "hello all");
    ASSERT_TRUE(FramesUntil([&] { return HasLine(a, "hello all") && HasLine(c, "hello all"); }));
    EXPECT_TRUE(HasLine(b, "hello all"));
    EXPECT_TRUE(HasLine(c, "\x02" "Bob:"));

    // B asks for the host's colour: it gets the next one no human holds.
    int pb = b.localPlace;
    LobbySlots(&a)[0].colour = 3;
    a.pending |= 1;
    ASSERT_TRUE(FramesUntil([&] { return LobbySlots(&b)[0].colour == 3; }));
    LobbySlots(&b)[pb].colour = 2;                         // so that +1 asks for 3
    EXPECT_EQ(LobbyColourPress(&b, pb), 1);
    ASSERT_TRUE(FramesUntil([&] { return b.pending == 0 && LobbySlots(&b)[pb].colour != 2; }));
    int taken[8] = {};
    for (int i = 0; i < 4; i++)
        if (LobbySlots(&a)[i].type == LOBBY_HUMAN) taken[LobbySlots(&a)[i].colour]++;
    for (int k : taken) EXPECT_LE(k, 1);
    EXPECT_NE(LobbySlots(&b)[pb].colour, 3);

    // A makes the last place a computer place and starts.
    EXPECT_EQ(LobbyTypePress(&a, 3), 1);
    ASSERT_TRUE(FramesUntil([&] { return LobbySlots(&c)[3].type == LOBBY_COMPUTER; }));
    ASSERT_TRUE(a.startEnabled);
    LobbyStartPress(&a);
    ASSERT_EQ(LobbyStartStep(&a, now), 1);
    const uint8_t hostSeed = gLobbyGame.seed;            // drawn by the host, in place 0
    EXPECT_EQ(NetSeedLoad(reinterpret_cast<const uint8_t*>(&LobbySlots(&a)[0])), hostSeed);
    SideSetup hostSides[8];
    memcpy(hostSides, gSessionSides, sizeof hostSides);
    EXPECT_EQ(gLobbyPlayerCount, 3);
    EXPECT_EQ(gLobbyLocalSlot, 0);
    EXPECT_EQ(hostSides[0].relations[1], 2);              // the local side's relation to the others
    EXPECT_EQ(hostSides[0].relations[0], 0);
    EXPECT_EQ(a.computerCount, 0);
    ASSERT_TRUE(FramesUntil([&] { return b.phase == LOBBY_PHASE_STARTING; }));
    ASSERT_TRUE(Pump({&sa, &sb, &sc}, [&] { return LobbyStartStep(&b, now) == 1; }));
    EXPECT_EQ(gLobbyPlayerCount, 3);
    EXPECT_EQ(gLobbyGame.seed, hostSeed);                 // every peer takes the host's
    EXPECT_EQ(gSessionSides[gLobbyLocalSlot].netId, sb.localId);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gSessionSides[i].netId, hostSides[i].netId) << i;   // the same order everywhere
        EXPECT_EQ(gSessionSides[i].colour, hostSides[i].colour) << i;
    }
    EXPECT_EQ(gSessionSides[3].flags, 11);
    EXPECT_STREQ(gLobbyGame.map.fileName, "Stone.mpm");
    EXPECT_EQ(a.badMessages + b.badMessages + c.badMessages, 0);
}

TEST_F(Lobby, ARemovedPlayerIsToldAndLeavesTheSession) {
    LobbyMapInfo map = {};
    snprintf(map.folder, sizeof map.folder, "Maps\\Four\\");
    snprintf(map.fileName, sizeof map.fileName, "Stone.mpm");
    ASSERT_EQ(LobbyMapLoadInfo(&map, a.root), 0);
    ASSERT_EQ(NetSessionCreate(&sa, "127.0.0.1", 0, "Ann", 1, 7), 0);
    ASSERT_EQ(NetSessionHost(&sa), 0);
    LobbyBegin(&a, &sa, &map, "Ann", now, "Stones");
    ASSERT_EQ(NetSessionCreate(&sb, "127.0.0.1", 0, "Bob", 1, 7), 0);
    ASSERT_EQ(NetSessionJoin(&sb, "127.0.0.1", PlatNetBoundPort(sa.endpoint)), 0);
    ASSERT_TRUE(Pump({&sa, &sb}, [&] { return NetSessionJoined(&sb); }));
    LobbyBegin(&b, &sb, nullptr, "Bob", now);
    ASSERT_TRUE(FramesUntil([&] { return b.tableReceived && b.localPlace > 0; }));
    // The removal line takes the notice the front end prepared, after the player's name.
    gLobbyNotices[2] = "was sent away";
    LobbyKickPlayer(&a, b.localPlace);
    gLobbyNotices[2] = nullptr;
    EXPECT_TRUE(HasLine(a, "\x03" "Bob was sent away"));
    EXPECT_EQ(LobbySlots(&a)[1].type, LOBBY_OPEN);
    ASSERT_TRUE(FramesUntil([&] { return b.phase == LOBBY_PHASE_FAILED; }));
    EXPECT_TRUE(b.error == 705 || b.error == 782) << b.error;   // the notice, or the link first
    EXPECT_EQ(NetSessionMembers(&sa), 1);
    Frames(5);
    EXPECT_EQ(a.occupied, 1);
}

TEST_F(Lobby, HostChunksGoOutOnceThenChunkZeroAgainThenTheReport) {
    LobbyMapInfo map = {};
    snprintf(map.folder, sizeof map.folder, "Maps\\Four\\");
    snprintf(map.fileName, sizeof map.fileName, "Stone.mpm");
    ASSERT_EQ(LobbyMapLoadInfo(&map, a.root), 0) << MapLastError() << " " << dir;
    LobbyBegin(&a, nullptr, &map, "Ann", now);
    a.isHost = 1;
    LobbySlotSet(&a, 2, 1, LOBBY_HUMAN);
    LobbyHostMapAsked(&a, 1);
    ASSERT_NE(a.sendFile, nullptr);
    LobbyTransfer& t = a.transfers[1];
    uint32_t count = LobbyChunkCount(map.fileSize);
    EXPECT_EQ(t.count, count);
    while (t.next < t.count) LobbyFileSendChunks(&a, 1);
    EXPECT_EQ(t.asked, 0);                                 // chunk 0 is asked for from the start
    LobbyFileSendChunks(&a, 1);
    EXPECT_EQ(t.asked, -1);                                // sent again
    LobbyFileSendChunks(&a, 1);
    EXPECT_EQ(t.asked, -2);                                // the report is asked for
    LobbyHostChunkAsked(&a, 1, int32_t(count));
    LobbyFileSendChunks(&a, 1);
    EXPECT_EQ(t.id, 0);
    EXPECT_EQ(a.sendFile, nullptr);
    EXPECT_EQ(a.openTransfers, 0);
}

// A player the final table left out still in the session holds the start back, on the host
// and on a joined player, until it is gone; a joined player that downloaded the map long before
// the start still gets the whole wait for it.
TEST_F(Lobby, TheStartWaitsUntilTheSessionHoldsOnlyTheTablesHumans) {
    LobbyMapInfo map = {};
    snprintf(map.folder, sizeof map.folder, "Maps\\Four\\");
    snprintf(map.fileName, sizeof map.fileName, "Stone.mpm");
    ASSERT_EQ(LobbyMapLoadInfo(&map, a.root), 0);
    ASSERT_EQ(NetSessionCreate(&sa, "127.0.0.1", 0, "Ann", 1, 7), 0);
    ASSERT_EQ(NetSessionHost(&sa), 0);
    LobbyBegin(&a, &sa, &map, "Ann", now, "Stones");
    uint16_t port = PlatNetBoundPort(sa.endpoint);
    for (auto [s, name] : {std::pair{&sb, "Bob"}, std::pair{&sc, "Cy"}}) {
        ASSERT_EQ(NetSessionCreate(s, "127.0.0.1", 0, name, 1, 7), 0);
        ASSERT_EQ(NetSessionJoin(s, "127.0.0.1", port), 0);
    }
    ASSERT_TRUE(Pump({&sa, &sb, &sc}, [&] { return NetSessionJoined(&sb) && NetSessionJoined(&sc); }));
    LobbyBegin(&b, &sb, nullptr, "Bob", now);
    LobbyBegin(&c, &sc, nullptr, "Cy", now);
    ASSERT_TRUE(FramesUntil([&] { return b.mapLocalSame && c.mapLocalSame && a.openTransfers == 0; }));
    ASSERT_TRUE(FramesUntil([&] { return NetSessionMembers(&sb) == 3 && NetSessionMembers(&sc) == 3; }));
    // C's place is taken from it while it stays in the session.
    ASSERT_GT(c.localPlace, 0);
    LobbySlotClear(&a, c.localPlace);
    a.pending |= 4;
    ASSERT_TRUE(FramesUntil([&] { return LobbySlots(&b)[c.localPlace].type == LOBBY_OPEN; }));
    ASSERT_TRUE(a.startEnabled);
    // After a long talk in the lobby B reads the final table before the session's start
    // notice: its wait for that notice starts now, not at its last map request.
    now += 3 * LOBBY_WAIT_MS;
    b.phase = LOBBY_PHASE_STARTING;
    EXPECT_EQ(LobbyStartStep(&b, now), 0);
    LobbyStartPress(&a);
    EXPECT_EQ(LobbyStartStep(&a, now), 0);
    EXPECT_EQ(gLobbyPlayerCount, 2);
    ASSERT_TRUE(Pump({&sa, &sb, &sc}, [&] { return LobbyStartStep(&b, now) != 0 || b.humanSides > 0; }));
    EXPECT_EQ(b.phase, LOBBY_PHASE_COUNTDOWN);             // built, and waiting for C to go
    EXPECT_EQ(b.humanSides, 2);
    for (uint32_t t : {50u, uint32_t(LOBBY_WAIT_MS) - 50}) {
        EXPECT_EQ(LobbyStartStep(&b, now + t), 0);
        EXPECT_EQ(LobbyStartStep(&a, now + t), 0);
    }
    NetSessionLeave(&sc);
    ASSERT_TRUE(Pump({&sa, &sb}, [&] { return LobbyStartStep(&a, now + 100) == 1 && LobbyStartStep(&b, now + 100) == 1; }));
    EXPECT_EQ(a.phase, LOBBY_PHASE_GAME);
    EXPECT_EQ(b.phase, LOBBY_PHASE_GAME);
    EXPECT_EQ(gSessionSides[gLobbyLocalSlot].netId, sb.localId);
}

// The wait for a left-out player that stays ends after its bound with the start's failure.
TEST_F(Lobby, TheWaitForALeftOutPlayerIsBounded) {
    LobbyMapInfo map = {};
    snprintf(map.folder, sizeof map.folder, "Maps\\Four\\");
    snprintf(map.fileName, sizeof map.fileName, "Stone.mpm");
    ASSERT_EQ(LobbyMapLoadInfo(&map, a.root), 0);
    ASSERT_EQ(NetSessionCreate(&sa, "127.0.0.1", 0, "Ann", 1, 7), 0);
    ASSERT_EQ(NetSessionHost(&sa), 0);
    LobbyBegin(&a, &sa, &map, "Ann", now, "Stones");
    ASSERT_EQ(NetSessionCreate(&sc, "127.0.0.1", 0, "Cy", 1, 7), 0);
    ASSERT_EQ(NetSessionJoin(&sc, "127.0.0.1", PlatNetBoundPort(sa.endpoint)), 0);
    ASSERT_TRUE(Pump({&sa, &sc}, [&] { return NetSessionJoined(&sc); }));
    LobbyBegin(&c, &sc, nullptr, "Cy", now);
    ASSERT_TRUE(FramesUntil([&] { return c.mapLocalSame && a.openTransfers == 0; }));
    LobbySlotClear(&a, c.localPlace);
    EXPECT_EQ(LobbyTypePress(&a, 2), 1);                   // a computer place: two occupied
    ASSERT_TRUE(FramesUntil([&] { return a.startEnabled != 0; }));
    LobbyStartPress(&a);
    EXPECT_EQ(LobbyStartStep(&a, now), 0);
    EXPECT_EQ(LobbyStartStep(&a, now + LOBBY_WAIT_MS), 0);
    EXPECT_EQ(LobbyStartStep(&a, now + LOBBY_WAIT_MS + 1), -1);
    EXPECT_EQ(a.error, 784);
    EXPECT_EQ(a.phase, LOBBY_PHASE_FAILED);
}

}  // namespace
