// Map files: the readers fill the grids as the file says, and refuse every damaged or
// out-of-range file without changing the current map.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/session_maps.h"
#include "world/digest.h"
#include "world/map.h"

namespace {

// The seven fields stand in file order, 28 bytes an entry, and next names another entry by its
// index, with 0 ending the chain.
struct Deco { int32_t index, kind, ox, oy, next, cx, cy; };

// A file assembled from parts, so a test can place exactly what it checks.
struct RawMap {
    int w = 64, h = 32;
    std::string tileSet = "Jungle.tlo";
    std::vector<std::pair<int32_t, std::array<uint8_t, 24>>> objects;
    std::vector<Deco> decorations;
    std::vector<std::array<uint16_t, 8>> depositOverride;   // first blocks in file order
    std::vector<std::array<int32_t, 3>> starts;
    std::string description = "desc";
    // The value changes by 1 down a column and by 7 across a row, so a reader that swapped x and y
    // would show up. On the default 64 by 32 map it stays below 0x1000, which leaves the top four
    // bits free for the writer: cell (17, 9) gives 128, is written as 0xF080 and must load as
    // 0x4080.
    uint16_t tile(int x, int y) const { return uint16_t((x * 7 + y) & 0xFFFF); }

    // Sections follow one another without gaps: 5 tag bytes, a 92-byte header, tiles, passability,
    // objects, the half-size layer, decorations, deposits, starts, map tag and description. The
    // damage cases further down reach fields by byte offset, so changing the order or size of a
    // section here moves their targets.
    DbBytes Bytes() const {
        DbBytes b;
        DbPutBytes(b, "ver02", 5);
        DbPutU32(b, uint32_t(w));
        DbPutU32(b, uint32_t(h));
        // Shorter names are padded with zeros to the fixed 32 bytes; a name of 32 characters or
        // more fills the field and leaves no terminator.
        char name[32] = {0};
        memcpy(name, tileSet.data(), std::min<size_t>(tileSet.size(), 32));
        DbPutBytes(b, name, 32);
        DbPutU32(b, 0); DbPutU32(b, 0);
        DbPutU32(b, uint32_t(objects.size()));
        DbPutU32(b, uint32_t(decorations.size()));
        DbPutU32(b, 0);
        DbPutU32(b, uint32_t(starts.size()));
        for (int i = 0; i < 28; i++) DbPutU8(b, 0);
        // Cells go column by column, so cell (x, y) is entry x * h + y in this section and the
        // next. With h = 32, cell (17, 9) is entry 553, whose passability is 1 + 553 % 5 = 4.
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) { DbPutU16(b, tile(x, y) | 0xF000); DbPutU16(b, 0); }
        for (int i = 0; i < w * h; i++) DbPutU8(b, 1 + i % 5);
        for (auto& o : objects) { DbPutU32(b, uint32_t(o.first)); DbPutBytes(b, o.second.data(), 24); }
        for (int i = 0; i < (w / 2) * (h / 2); i++) DbPutU32(b, 0x01020304);
        for (const Deco& d : decorations) {
            DbPutU32(b, uint32_t(d.index));
            for (int32_t v : {d.kind, d.ox, d.oy, d.next, d.cx, d.cy}) DbPutU32(b, uint32_t(v));
        }
        // One block of eight words covers 4 by 4 cells, so the default map has 16 x 8 = 128
        // blocks. Blocks without an override are written as zeros, which keeps the section at full
        // length.
        for (int i = 0; i < (w / 4) * (h / 4); i++)
            for (int k = 0; k < 8; k++)
                DbPutU16(b, i < int(depositOverride.size()) ? depositOverride[size_t(i)][size_t(k)] : 0);
        for (auto& s : starts) for (int32_t v : s) DbPutU32(b, uint32_t(v));
        // The description has no length in front of it and runs to the end of the file, so the
        // tag's place follows only from the sizes of the sections before it.
        DbPutU32(b, 0xC0FFEE01u);
        DbPutBytes(b, description.data(), description.size());
        return b;
    }
};

// Multiplying the deposit part by 31 before the exclusive or keeps two equal parts from cancelling
// to 0. The refusal test compares this value before and after each load.
uint64_t MapTablesDigest() {
    WorldDigestParts p;
    WorldDigestCompute(&p);
    return p.part[DIGEST_MAP] ^ p.part[DIGEST_DEPOSITS] * 31;
}

TEST(MapLoad, FillsOnlyTheUsedCornerWithFogSet) {
    MapClearAll();
    // A leftover tile outside the 64 by 32 map shows whether loading clears the rest of the grid
    // as well as filling the used corner.
    gMapCells[MapIndex(100, 100)].tile = 0x1234;
    RawMap m;
    DbBytes b = m.Bytes();
    char tileSet[32];
    ASSERT_EQ(MapLoadFromMemory(b.data(), b.size(), nullptr, tileSet), 1) << MapLastError();
    EXPECT_STREQ(tileSet, "Jungle.tlo");
    EXPECT_EQ(gMapWidth, 64);
    EXPECT_EQ(gMapHeight, 32);
    EXPECT_EQ(gCellMaskX, 63);
    EXPECT_EQ(gPixelMaskY, 32 * 32 - 1);
    for (int x : {0, 17, 63})
        for (int y : {0, 9, 31}) {
            const MapCell& c = gMapCells[MapIndex(x, y)];
            EXPECT_EQ(c.tile, uint16_t((m.tile(x, y) & 0x0FFF) | 0x4000));
            EXPECT_EQ(c.seenBy, 0);
            EXPECT_EQ(gPassability[MapIndex(x, y)], 1 + (x * 32 + y) % 5);
        }
    EXPECT_EQ(gMapCells[MapIndex(64, 0)].tile, 0);   // outside the map: cleared
    EXPECT_EQ(gMapCells[MapIndex(0, 32)].tile, 0);
    EXPECT_EQ(gMapCells[MapIndex(100, 100)].tile, 0);
    // The half-size layer has 128 entries to a column, so this is the last entry of the 32 by 16
    // used part. The first byte is 0x04 because the file stores 0x01020304 with its low byte
    // first.
    EXPECT_EQ(gMapHalfLayer[31 * 128 + 15].bytes[0], 0x04);
    EXPECT_EQ(gStartPositions[0].state, -1);          // no starts: end flag first
}

TEST(MapLoad, DecorationChainMarksOnlyItsHead) {
    RawMap m;
    // Entries 5, 9 and 2 form one chain on cell (10, 20), and 30 stands alone. The cell must name
    // 5, the only one of the three that no other entry points to, while 9 and 2 are reached
    // through next.
    m.decorations = {{5, 1, 3, 4, 9, 10, 20}, {9, 2, 0, 0, 2, 10, 20}, {2, 1, 0, 0, 0, 10, 20},
                     {30, 3, 0, 0, 0, 40, 5}};
    DbBytes b = m.Bytes();
    ASSERT_EQ(MapLoadFromMemory(b.data(), b.size(), nullptr, nullptr), 1) << MapLastError();
    const MapCell& c = gMapCells[MapIndex(10, 20)];
    EXPECT_EQ(c.occupant, 5);
    EXPECT_EQ(c.occupantKind, OCCUPANT_DECORATION);
    EXPECT_EQ(gPassability[MapIndex(10, 20)], 0);
    EXPECT_EQ(gMapCells[MapIndex(40, 5)].occupant, 30);
    EXPECT_EQ(gMapDecorations[9].next, 2);
    EXPECT_EQ(gMapDecorations[5].offsetY, 4);
}

TEST(MapLoad, DepositsScaleAddAndReduce) {
    RawMap m;
    m.depositOverride = {{3, 0, 0, 0, 10, 7, 7, 9}, {5000, 0, 0, 0, 0, 0, 0, 0}};
    DbBytes b = m.Bytes();
    // The first list multiplies and the second adds, per resource. The file's first word 3 becomes
    // 3 x 2 + 1 = 7 in words[1], one place later than in the file, and the 10 in its fifth word is
    // halved by the reduction to 5 in words[5].
    MapDepositRule rule = {{2, 15, 1, 1}, {1, 0, 0, 0}};
    gDepositReduction = 0.5;
    ASSERT_EQ(MapLoadFromMemory(b.data(), b.size(), &rule, nullptr), 1);
    gDepositReduction = 0.0;
    const DepositBlock& d = gDepositMap[0];
    const uint16_t want[8] = {7, 7, 0, 0, 0, 5, 7, 7};
    for (int k = 0; k < 8; k++) EXPECT_EQ(d.words[k], want[k]) << k;
    // 5000 x 2 + 1 fits; a network multiplier of 15 saturates instead of wrapping.
    EXPECT_EQ(gDepositMap[1].words[1], 10001);
    // 5000 x 15 + 1 = 75001 does not fit in 16 bits, so the stored word must stop at 65535.
    rule.mul[0] = 15;
    ASSERT_EQ(MapLoadFromMemory(b.data(), b.size(), &rule, nullptr), 1);
    EXPECT_EQ(gDepositMap[1].words[1], 65535);
}

TEST(MapLoadInfo, ReadsTagAndDescriptionAfterTheStarts) {
    RawMap m;
    m.starts = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}};
    // Longer than the field in MapInfo, so that the expected length of 255 proves the text is cut
    // and still terminated.
    m.description = std::string(300, 'd');
    DbBytes b = m.Bytes();
    MapSetSize(256, 256);
    MapInfo info;
    memset(&info, 0, sizeof info);
    ASSERT_EQ(MapLoadInfoFromMemory(&info, b.data(), b.size()), 0);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.startCount, 4);
    EXPECT_EQ(info.mapTag, 0xC0FFEE01u);
    EXPECT_EQ(info.fileSize, int(b.size()));
    EXPECT_STREQ(info.tileSetName, "Jungle.tlo");
    EXPECT_EQ(strlen(info.description), 255u);
    EXPECT_EQ(gMapWidth, 256);   // the live size is not touched
    ASSERT_EQ(MapLoadFromMemory(b.data(), b.size(), nullptr, nullptr), 1);
    EXPECT_EQ(gStartPositions[3].x, 7);
    EXPECT_EQ(gStartPositions[4].state, -1);
}

TEST(MapLoad, BuilderMapsLoadInBothVersions) {
    for (int version : {1, 2}) {
        DbMapSpec s{128, 64, "Lod256.tlo", 16, 5, 4, 40, 10, 5, 12, "built", version};
        DbBytes b = DbMapBuild(s);
        ASSERT_EQ(MapCheck(b.data(), b.size()), 0) << MapLastError();
        ASSERT_EQ(MapLoadFromMemory(b.data(), b.size(), nullptr, nullptr), 1);
        EXPECT_EQ(gMapVersion, version);
        int starts = 0;
        while (starts < 16 && gStartPositions[starts].state != -1) starts++;
        EXPECT_EQ(starts, version == 2 ? 4 : 0);
        MapInfo info;
        ASSERT_EQ(MapLoadInfoFromMemory(&info, b.data(), b.size()), 0);
        // The expected tag is computed over all bytes in front of the stored one: the file size
        // less 5 for the text "built" and 4 for the tag itself.
        EXPECT_EQ(info.mapTag, DbMapTag(b.data(), b.size() - 5 - 4));
    }
}

// Each case damages a good file in one way; all are refused and the map in play stays.
TEST(MapLoad, DamagedFilesAreRefusedAndChangeNothing) {
    RawMap good;
    good.decorations = {{5, 1, 0, 0, 0, 3, 3}};
    good.objects = {{1, {}}};
    good.starts = {{1, 1, 0}};
    const DbBytes base = good.Bytes();
    // Offsets in the cases count from the end of the 5-byte version tag. The decorations are found
    // from the back instead: 4 bytes of description, 4 of tag, one start of 12, 128 deposit blocks
    // of 16, then the single entry of 28. Within that entry kind is at 4, next at 16 and the cell
    // column at 20.
    const size_t hdr = 5, decoAt = base.size() - 4 - 4 - 12 - (16 * 8) * 16 - 28;

    struct Case { const char* what; std::function<void(DbBytes&)> damage; };
    auto setI32 = [](DbBytes& b, size_t at, int32_t v) { memcpy(&b[at], &v, 4); };
    const Case cases[] = {
        {"no ver, no .tlo", [](DbBytes& b) { b[0] = 'x'; memset(&b[13], 'x', 20); }},
        {"wrong version digits", [](DbBytes& b) { b[4] = '7'; }},
        {"width 300", [&](DbBytes& b) { setI32(b, hdr + 0, 300); }},
        {"width 48", [&](DbBytes& b) { setI32(b, hdr + 0, 48); }},
        {"height 0", [&](DbBytes& b) { setI32(b, hdr + 4, 0); }},
        {"negative objects", [&](DbBytes& b) { setI32(b, hdr + 48, -1); }},
        {"objects past the end", [&](DbBytes& b) { setI32(b, hdr + 48, 9000); }},
        {"decorations past the end", [&](DbBytes& b) { setI32(b, hdr + 52, 5000); }},
        {"17 starts", [&](DbBytes& b) { setI32(b, hdr + 60, 17); }},
        {"unterminated tile set", [&](DbBytes& b) { memset(&b[hdr + 8], 'a', 32); }},
        {"tile set with a folder", [&](DbBytes& b) { memcpy(&b[hdr + 8], "..\\x.tlo", 9); }},
        {"cut in the sections", [](DbBytes& b) { b.resize(b.size() / 2); }},
        {"no map tag", [&](DbBytes& b) { b.resize(b.size() - 4 - 4 - 2); }},
        {"passability 200", [&](DbBytes& b) { b[hdr + 92 + 64 * 32 * 4 + 7] = 200; }},
        {"object index 0", [&](DbBytes& b) { setI32(b, hdr + 92 + 64 * 32 * 5, 0); }},
        {"object index 10000", [&](DbBytes& b) { setI32(b, hdr + 92 + 64 * 32 * 5, 10000); }},
        {"decoration index 10000", [&](DbBytes& b) { setI32(b, decoAt, 10000); }},
        {"tree kind 100", [&](DbBytes& b) { setI32(b, decoAt + 4, 100); }},
        {"decoration off the map", [&](DbBytes& b) { setI32(b, decoAt + 20, 64); }},
        {"decoration chain out of range", [&](DbBytes& b) { setI32(b, decoAt + 16, 10000); }},
        {"decoration chain to itself", [&](DbBytes& b) { setI32(b, decoAt + 16, 5); }},
        {"decoration chain to an empty entry", [&](DbBytes& b) { setI32(b, decoAt + 16, 6); }},
        {"empty file", [](DbBytes& b) { b.clear(); }},
    };
    MapDepositRule rule = {{1, 1, 1, 1}, {0, 0, 0, 0}};
    DbMapSpec s{32, 32, "Kam256.tlo", 8, 1, 2, 5, 2, 2, 4, "in play", 2};
    DbBytes inPlay = DbMapBuild(s);
    ASSERT_EQ(MapLoadFromMemory(inPlay.data(), inPlay.size(), &rule, nullptr), 1);
    // Taken after a good map is in play, so a refused load that had already written part of its
    // data would change the digest.
    const uint64_t before = MapTablesDigest();
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so one damage never carries over to the next.
        DbBytes b = base;
        c.damage(b);
        EXPECT_EQ(MapLoadFromMemory(b.data(), b.size(), &rule, nullptr), -1) << c.what;
        EXPECT_NE(MapLastError()[0], 0) << c.what;
        EXPECT_EQ(MapCheck(b.data(), b.size()), -1) << c.what;
        EXPECT_EQ(MapTablesDigest(), before) << c.what;
        EXPECT_EQ(gMapWidth, 32) << c.what;
    }
    // A cycle of two entries that no head reaches.
    RawMap loop = good;
    // Each entry is the other's next, so neither counts as a head. A check that only followed
    // chains from their heads would never visit them.
    loop.decorations = {{5, 1, 0, 0, 6, 3, 3}, {6, 1, 0, 0, 5, 3, 3}};
    DbBytes lb = loop.Bytes();
    EXPECT_EQ(MapCheck(lb.data(), lb.size()), -1);
    // Two entries chaining into one.
    loop.decorations = {{5, 1, 0, 0, 7, 3, 3}, {6, 1, 0, 0, 7, 3, 3}, {7, 1, 0, 0, 0, 3, 3}};
    lb = loop.Bytes();
    EXPECT_EQ(MapCheck(lb.data(), lb.size()), -1);
    // The undamaged file passes, which shows that the refusals above come from the damage and not
    // from the way RawMap builds files.
    EXPECT_EQ(MapCheck(base.data(), base.size()), 0) << MapLastError();
}

TEST(MapLoadInfo, RefusesPathsOutsideTheFolder) {
    MapInfo info;
    memset(&info, 0, sizeof info);
    snprintf(info.folder, sizeof info.folder, "Maps\\");
    snprintf(info.fileName, sizeof info.fileName, "..\\velmora.cfg");
    EXPECT_EQ(MapLoadInfo(&info), -1);
    snprintf(info.folder, sizeof info.folder, "\\etc\\");
    snprintf(info.fileName, sizeof info.fileName, "passwd");
    EXPECT_EQ(MapLoadInfo(&info), -1);
    char ts[32];
    // MapLoad reports a refusal with 0, unlike MapLoadInfo, which returns -1. The forward slash
    // here must be refused like the backslash above.
    EXPECT_EQ(MapLoad("Maps\\", "../x.map", ts, 0), 0);
}

}  // namespace
