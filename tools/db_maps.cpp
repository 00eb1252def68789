// Map files of the demo planets: one 64 x 64 map per planet of the definitions and two
// 256 x 256 maps for network games, each with start positions, deposits, obstacles, stones
// and trees. Written from a seed, so the same build gives the same bytes.
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <string>

#include "defs/defs.h"
#include "tests/support/session_maps.h"
#include "tools/databuild.h"

namespace {

struct Lcg {
    uint32_t s;
    uint32_t Next() { s = s * 1664525u + 1013904223u; return s >> 8; }
    int Below(int n) { return n > 0 ? int(Next() % uint32_t(n)) : 0; }
};

void PutI32(DbBytes& b, int32_t v) { DbPutU32(b, uint32_t(v)); }

// A 4 x 4 grid of rooms (56 x 56 cells inside walls 8 thick): corridors 3 wide join the rooms
// of each row and the rooms of the first column, never across the map's edges; pillars stand
// in the rooms, and room (2, 2) holds a walled island that no ground unit can reach.
void RoomsLayout(int w, int h, std::vector<uint8_t>& pass, std::vector<uint16_t>& tileIx, int tiles)
{
    auto at = [&](int x, int y) -> uint8_t& { return pass[size_t((x + w) % w) * h + size_t((y + h) % h)]; };
    auto fill = [&](int x0, int y0, int x1, int y1, uint8_t v) {
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++) {
                at(x, y) = v;
                if (!v) tileIx[size_t((x + w) % w) * h + size_t((y + h) % h)] = uint16_t((tiles - 1) % tiles);
            }
    };
    const int room = w / 4;
    fill(0, 0, w - 1, h - 1, 0);
    for (int rx = 0; rx < 4; rx++)
        for (int ry = 0; ry < 4; ry++) {
            int bx = rx * room, by = ry * (h / 4);
            fill(bx + 4, by + 4, bx + room - 5, by + h / 4 - 5, 1);
            for (int k = 0; k < 3; k++) fill(bx + 14 + 14 * k, by + 18 + 8 * k, bx + 16 + 14 * k, by + 22 + 8 * k, 0);
            if (rx < 3) fill(bx + room - 5, by + 30, bx + room + 4, by + 32, 1);
            if (rx == 0 && ry < 3) fill(bx + 30, by + h / 4 - 5, bx + 32, by + h / 4 + 4, 1);
        }
    int ix = 2 * room + 36, iy = 2 * (h / 4) + 36;
    fill(ix - 2, iy - 2, ix + 11, iy + 11, 0);
    fill(ix, iy, ix + 9, iy + 9, 1);
}

}  // namespace

uint32_t DbMapTag(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

DbBytes DbMapBuild(const DbMapSpec& spec) {
    const int w = spec.width, h = spec.height;
    const int version = spec.version == 1 ? 1 : 2;
    Lcg rng{spec.seed * 2654435761u + 17u};
    const int tiles = spec.tileCount > 1 ? spec.tileCount : 1;

    // Terrain: tiles and movement costs; obstacle patches are blocked.
    std::string tile(size_t(w) * h * 2, '\0');
    std::vector<uint16_t> tileIx(size_t(w) * h);
    std::vector<uint8_t> pass(size_t(w) * h);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            int band = ((x / 8) + (y / 8)) % 3;
            tileIx[size_t(x) * h + y] = uint16_t((band * 3 + rng.Below(3)) % tiles);
            pass[size_t(x) * h + y] = uint8_t(band == 2 ? 3 : 1);
        }
    if (spec.layout == 1) RoomsLayout(w, h, pass, tileIx, tiles);
    if (spec.layout == 2)   // a post every fourth cell both ways: the most small regions to merge
        for (int x = 0; x < w; x += 4)
            for (int y = 0; y < h; y += 4) {
                pass[size_t(x) * h + y] = 0;
                tileIx[size_t(x) * h + y] = uint16_t((tiles - 1) % tiles);
            }
    // Start cells and their surroundings stay open.
    const int starts = spec.starts < 0 ? 0 : spec.starts > 16 ? 16 : spec.starts;
    std::vector<int> sx(static_cast<size_t>(starts)), sy(static_cast<size_t>(starts));
    for (int i = 0; i < starts; i++) {
        int pair = i / 2, side = i % 2;
        int ring = (pair * 5) % 8;
        sx[i] = (w / 8 + ring * (w / 16) + side * (w / 2)) % w;
        sy[i] = (h / 8 + (pair % 4) * (h / 8) + side * (h / 2)) % h;
        if (spec.startCells) {
            sx[i] = ((spec.startCells[2 * i] % w) + w) % w;
            sy[i] = ((spec.startCells[2 * i + 1] % h) + h) % h;
        }
    }
    if (spec.layout == 1)   // a start in a wall gets a clearing
        for (int i = 0; i < starts; i++)
            for (int dx = -2; dx <= 2; dx++)
                for (int dy = -2; dy <= 2; dy++) pass[size_t((sx[i] + dx + w) % w) * h + size_t((sy[i] + dy + h) % h)] = 1;
    auto nearStart = [&](int x, int y) {
        for (int i = 0; i < starts; i++) {
            int dx = std::abs(x - sx[i]), dy = std::abs(y - sy[i]);
            if (dx > w / 2) dx = w - dx;
            if (dy > h / 2) dy = h - dy;
            if (dx + dy < 6) return true;
        }
        return false;
    };
    for (int o = 0; o < spec.obstacles; o++) {
        int cx = rng.Below(w), cy = rng.Below(h), r = 1 + rng.Below(2);
        for (int dx = -r; dx <= r; dx++)
            for (int dy = -r; dy <= r; dy++) {
                int x = (cx + dx + w) % w, y = (cy + dy + h) % h;
                if (nearStart(x, y)) continue;
                pass[size_t(x) * h + y] = 0;
                tileIx[size_t(x) * h + y] = uint16_t((tiles - 1) % tiles);
            }
    }
    // Stones: blocked single cells, recorded in the (opaque) object list.
    std::vector<std::pair<int, int>> stones;
    for (int i = 0; i < spec.stones && i < 9999; i++) {
        int x = rng.Below(w), y = rng.Below(h);
        if (nearStart(x, y)) continue;
        pass[size_t(x) * h + y] = 0;
        stones.push_back({x, y});
    }
    // Trees: decorations, every fourth one with a second tree drawn from the same cell.
    struct Tree { int32_t kind, ox, oy, next, cx, cy; };
    std::vector<std::pair<int, Tree>> trees;
    int index = 1;
    for (int i = 0; i < spec.trees && index < 9998; i++) {
        int x = rng.Below(w), y = rng.Below(h);
        if (nearStart(x, y)) continue;
        bool chain = i % 4 == 3;
        Tree t{1 + rng.Below(3), rng.Below(16), rng.Below(16), chain ? index + 1 : 0, x, y};
        trees.push_back({index++, t});
        if (chain) {
            Tree t2{1 + rng.Below(3), rng.Below(16), rng.Below(16), 0, x, y};
            trees.push_back({index++, t2});
        }
    }

    DbBytes b;
    if (version == 2) DbPutBytes(b, "ver02", 5);
    // Header.
    PutI32(b, w);
    PutI32(b, h);
    char name[32] = {0};
    snprintf(name, sizeof name, "%s", spec.tileSet ? spec.tileSet : "Jungle.tlo");
    DbPutBytes(b, name, 32);
    PutI32(b, 0);
    PutI32(b, 0);
    PutI32(b, int32_t(stones.size()));
    PutI32(b, int32_t(trees.size()));
    PutI32(b, 0);
    PutI32(b, version == 2 ? starts : 0);
    for (int i = 0; i < 28; i++) DbPutU8(b, 0);
    // 1 cells, 2 passability.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) { DbPutU16(b, tileIx[size_t(x) * h + y]); DbPutU16(b, 0); }
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) DbPutU8(b, pass[size_t(x) * h + y]);
    // 3 object list.
    for (size_t i = 0; i < stones.size(); i++) {
        PutI32(b, int32_t(i + 1));
        PutI32(b, stones[i].first);
        PutI32(b, stones[i].second);
        PutI32(b, 1 + int(i % 3));          // stone definition
        for (int k = 0; k < 12; k++) DbPutU8(b, 0);
    }
    // 4 half layer.
    for (int bx = 0; bx < w / 2; bx++)
        for (int by = 0; by < h / 2; by++) for (int k = 0; k < 4; k++) DbPutU8(b, 0);
    // 5 decorations.
    for (auto& e : trees) {
        PutI32(b, e.first);
        const Tree& t = e.second;
        PutI32(b, t.kind); PutI32(b, t.ox); PutI32(b, t.oy);
        PutI32(b, t.next); PutI32(b, t.cx); PutI32(b, t.cy);
    }
    // 6 deposits: a few rich blocks of each kind, the rest empty.
    std::vector<uint16_t> dep(size_t(w / 4) * (h / 4) * 8, 0);
    for (int d = 0; d < spec.deposits; d++) {
        int bx = rng.Below(w / 4), by = rng.Below(h / 4);
        int kind = d % 4;
        dep[(size_t(bx) * (h / 4) + by) * 8 + kind] = uint16_t(200 + rng.Below(800));
    }
    // Every start has each of the four kinds six cells away, within a first mine's reach.
    static const int kNear[4][2] = {{6, 0}, {0, 6}, {-6, 0}, {0, -6}};
    for (int i = 0; i < starts; i++)
        for (int kind = 0; kind < 4; kind++) {
            int cx = ((sx[i] + kNear[kind][0]) % w + w) % w, cy = ((sy[i] + kNear[kind][1]) % h + h) % h;
            dep[(size_t(cx / 4) * (h / 4) + cy / 4) * 8 + kind] = uint16_t(600 + 100 * kind);
        }
    // And two blocks with all four kinds, rich enough to be a computer side's mine sites: a side
    // plans its mines only on such blocks until the first one yields, and both entries of its
    // opening list are mines.
    for (int i = 0; i < starts; i++)
        for (int dx : {8, -8}) {
            int cx = ((sx[i] + dx) % w + w) % w, cy = (sy[i] + 8) % h;
            for (int kind = 0; kind < 4; kind++) dep[(size_t(cx / 4) * (h / 4) + cy / 4) * 8 + kind] = 1000;
        }
    for (uint16_t v : dep) DbPutU16(b, v);
    // 7 start positions.
    if (version == 2)
        for (int i = 0; i < starts; i++) { PutI32(b, sx[i]); PutI32(b, sy[i]); PutI32(b, 0); }
    DbPutU32(b, DbMapTag(b.data(), b.size()));
    const char* desc = spec.description ? spec.description : "";
    DbPutBytes(b, desc, strlen(desc));
    return b;
}

static void AddMap(const char* folder, const char* name, const DbBytes& bytes) {
    std::string full = std::string(folder) + name;
    DbBankAdd(full.c_str(), bytes, true);
    if (full != name) DbBankAdd(name, bytes, true);
}

int DbBuildMaps() {
    // One 64 x 64 map per planet that the definitions name (their check has just filled the
    // planet table); the demo's two planet maps when it did not.
    int written = 0;
    for (int p = 1; p < MAX_PLANETS - 1; p++) {
        const Planet& pl = gPlanets[p];
        if (!pl.mapName[0]) continue;
        DbMapSpec spec{64, 64, "Jungle.tlo", 64, uint32_t(p), 4, 60, 30, 10, 24,
                       "A planet of the demo campaign.", 2};
        AddMap(pl.mapFolder[0] ? pl.mapFolder : "dane\\", pl.mapName, DbMapBuild(spec));
        written++;
    }
    if (written == 0) {
        static const char* const kDemoMaps[] = {"Demo01.map", "Demo02.map"};
        for (int i = 0; i < 2; i++) {
            DbMapSpec spec{64, 64, "Jungle.tlo", 64, uint32_t(i + 1), 4, 60, 30, 10, 24,
                           "A planet of the demo campaign.", 2};
            AddMap("dane\\", kDemoMaps[i], DbMapBuild(spec));
        }
    }
    // The tutorial's map: the player and one computer side.
    DbMapSpec tutorial{64, 64, "Jungle.tlo", 64, 21, 2, 60, 30, 10, 24, "The tutorial's planet.", 2};
    DbBankAdd("Dane\\TUTORIAL.MP", DbMapBuild(tutorial), true);
    // Network maps: in the banks and as files of the map folder the lobby lists.
    DbMapSpec big{256, 256, "Jungle.tlo", 64, 7, 8, 900, 400, 120, 300,
                  "Eight sides on a wide jungle planet.", 2};
    DbBytes bigMap = DbMapBuild(big);
    AddMap("dane\\", "Wide256.map", bigMap);
    if (DbWriteLoose("Maps\\Wide256.map", bigMap.data(), bigMap.size()) != 0) return -1;
    DbMapSpec rooms{256, 256, "Jungle.tlo", 64, 11, 4, 60, 20, 0, 40,
                    "Rooms and corridors round a walled island.", 2, 1};
    DbBytes roomsMap = DbMapBuild(rooms);
    AddMap("dane\\", "Rooms256.map", roomsMap);
    if (DbWriteLoose("Maps\\Rooms256.map", roomsMap.data(), roomsMap.size()) != 0) return -1;
    DbSeed("fuzz_map", "rooms", roomsMap.data(), roomsMap.size());
    DbMapSpec duel{128, 64, "Diuna256.tlo", 64, 9, 2, 120, 60, 20, 40, "Two sides, one desert.", 2};
    DbBytes duelMap = DbMapBuild(duel);
    if (DbWriteLoose("Maps\\Duel.map", duelMap.data(), duelMap.size()) != 0) return -1;
    DbSeed("fuzz_map", "duel", duelMap.data(), duelMap.size());
    // The planet of the hands' run: the two starts close together a few cells from the right
    // edge, so boxes and moves cross the wrap at once and the other side is in sight.
    static const int kInputStarts[4] = {60, 32, 56, 33};
    DbMapSpec input{64, 64, "Jungle.tlo", 64, 41, 2, 24, 8, 3, 16,
                    "Two sides by the edge of a small jungle.", 2, 0, kInputStarts};
    DbBytes inputMap = DbMapBuild(input);
    if (DbWriteLoose("Maps\\Input.mpm", inputMap.data(), inputMap.size()) != 0) return -1;
    DbMapSpec posts{256, 256, "Jungle.tlo", 64, 13, 0, 0, 0, 0, 0, "posts", 2, 2};
    DbBytes postsMap = DbMapBuild(posts);
    DbSeed("fuzz_map", "posts", postsMap.data(), postsMap.size());
    DbMapSpec small{16, 16, "Kam256.tlo", 4, 3, 2, 6, 3, 2, 4, "tiny", 2};
    DbBytes smallMap = DbMapBuild(small);
    DbSeed("fuzz_map", "small", smallMap.data(), smallMap.size());
    DbMapSpec v1{16, 8, "Lod256.tlo", 4, 4, 0, 4, 2, 1, 2, "old", 1};
    DbBytes v1Map = DbMapBuild(v1);
    DbSeed("fuzz_map", "v1", v1Map.data(), v1Map.size());
    return 0;
}
