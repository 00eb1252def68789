// Map grids and map files. A map file comes from the banks, the disk or a peer's map
// transfer, so the reader checks the whole file against the table sizes before it changes
// anything of the current game.
#include "world/map.h"
#include "world/region.h"

#include <cstdio>
#include <cstring>

#include "defs/planets.h"
#include "engine/base.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/files.h"

// Holds the live map tables and fills them from a map file in memory. MapReadWhole fetches the
// bytes, MapLayoutHeader turns the header into section offsets, MapLayoutCheck walks the sections,
// and only then does MapCommit write the tables and build the region graph. The info and check
// calls share the front of that path and stop before the commit. Failure text goes to sMapError,
// with sMapReadWhy holding the reason a file could not be read. These buffers and the staging
// arrays are static, so calls must not overlap.
MapCell        gMapCells[MAP_CELLS];
uint8_t        gPassability[MAP_CELLS];
MapHalfEntry   gMapHalfLayer[MAP_HALF_DIM * MAP_HALF_DIM];
MapObjectEntry gMapObjectList[MAP_OBJECTS];
MapDecoration  gMapDecorations[MAP_DECORATIONS];
DepositBlock   gDepositMap[MAP_DEPOSIT_DIM * MAP_DEPOSIT_DIM];
StartPosition  gStartPositions[MAP_STARTS];

// The starting values agree with what MapSizeDerive gives for 256 x 256, so the masks are usable
// before a map is loaded.
int32_t gMapWidth = 256, gMapHeight = 256;
int32_t gCellMaskX = 255, gCellMaskY = 255;
int32_t gMapPixelWidth = 256 * 32, gMapPixelHeight = 256 * 32;
int32_t gPixelMaskX = 256 * 32 - 1, gPixelMaskY = 256 * 32 - 1;
int32_t gMapVersion;
double  gDepositReduction;

static char sMapError[256];

// Returns the shared buffer itself, so the text changes with the next call that clears or sets it;
// copy it to keep it.
const char* MapLastError() { return sMapError; }

// The masks wrap a coordinate with a bitwise AND, which works only for power-of-two sizes: width
// 128 gives mask 127, and cell 130 wraps to 2. The pixel mask is then 4095.
void MapSizeDerive() {
    gCellMaskX = gMapWidth - 1;
    gCellMaskY = gMapHeight - 1;
    gMapPixelWidth = gMapWidth * 32;
    gMapPixelHeight = gMapHeight * 32;
    gPixelMaskX = gMapPixelWidth - 1;
    gPixelMaskY = gMapPixelHeight - 1;
}

// Does not check its arguments; MapCommit passes sizes that MapLayoutHeader has already limited to
// powers of two.
void MapSetSize(int width, int height) {
    gMapWidth = width;
    gMapHeight = height;
    MapSizeDerive();
}

// Clears tables only: the size, masks and gMapVersion keep their values. Start positions become 0,
// which is not the end-of-list state -1, so MapCommit refills them afterwards.
void MapClearAll() {
    memset(gMapCells, 0, sizeof gMapCells);
    memset(gPassability, 0, sizeof gPassability);
    memset(gMapHalfLayer, 0, sizeof gMapHalfLayer);
    memset(gMapObjectList, 0, sizeof gMapObjectList);
    memset(gMapDecorations, 0, sizeof gMapDecorations);
    memset(gDepositMap, 0, sizeof gDepositMap);
    memset(gStartPositions, 0, sizeof gStartPositions);
}

// ---- The checked layout of one file ----

struct MapLayout {
    int           version;
    MapFileHeader header;
    // Byte offsets from the start of the file, in the order the sections follow each other; each
    // one ends where the next begins.
    size_t        cells, passability, objects, half, decorations, deposits, starts, trailer;
    size_t        size;
    uint32_t      mapTag;
    int           maxTile;       // highest tile index the cells use
};

// v & (v - 1) drops the lowest set bit, so only a single-bit value leaves 0: 8 & 7 is 0, 6 & 5 is
// 4. Zero would pass that test too, so lo has to be above 0.
static bool IsPow2In(int v, int lo, int hi) { return v >= lo && v <= hi && (v & (v - 1)) == 0; }

// Returns -1 so that a check can fail in one return statement. The arguments are always passed as
// a string and then a long, so a format with conversions must use %s before %ld.
static int MapFail(const char* fmt, const char* what = nullptr, long value = 0) {
    snprintf(sMapError, sizeof sMapError, fmt, what ? what : "", value);
    return -1;
}

// Gives 0 for an unknown format. The marker is searched for in the first 32 bytes, but the digits
// are taken from bytes 3 and 4 whatever its position, so a file starting with "ver02" gives 2.
static int MapVersionOf(const uint8_t* data, size_t size) {
    size_t head = size < 32 ? size : 32;
    for (size_t i = 0; i + 3 <= head; i++)
        if (memcmp(data + i, "ver", 3) == 0) {
            if (size < 5) return 0;
            int d3 = data[3] - '0', d4 = data[4] - '0';
            if (d3 < 0 || d3 > 9 || d4 < 0 || d4 > 9) return 0;
            return 10 * d3 + d4;
        }
    // A version 1 file has no marker and starts with the header itself, whose tile-set name begins
    // at byte 8 after width and height; the ".tlo" in that name identifies it.
    for (size_t i = 8; i + 4 <= head; i++)
        if (memcmp(data + i, ".tlo", 4) == 0) return 1;
    return 0;
}

// Header and section bounds only (what MapLoadInfo needs).
static int MapLayoutHeader(const uint8_t* data, size_t size, MapLayout* lay) {
    memset(lay, 0, sizeof *lay);
    lay->size = size;
    lay->version = MapVersionOf(data, size);
    if (lay->version != 1 && lay->version != 2)
        return MapFail("not a map file of a known version (%s%ld)", "", lay->version);
    ByteReader r = RdOpen(data, size);
    // Steps over the five marker bytes, so the sections start at 97 in version 2 and at 92 in
    // version 1.
    if (lay->version == 2) RdSkip(&r, 5);
    RdBytes(&r, &lay->header, sizeof lay->header);
    if (!RdOk(&r)) return MapFail("the map header is cut short");
    const MapFileHeader& h = lay->header;
    // The lower limit of 4 leaves at least one deposit block per axis, and the upper one keeps
    // MapIndex inside the grids.
    if (!IsPow2In(h.width, 4, MAP_DIM))
        return MapFail("map width %s%ld is not a power of two from 4 to 256", "", h.width);
    if (!IsPow2In(h.height, 4, MAP_DIM))
        return MapFail("map height %s%ld is not a power of two from 4 to 256", "", h.height);
    if (h.objects < 0 || h.objects > MAP_OBJECTS)
        return MapFail("object count %s%ld out of range", "", h.objects);
    if (h.decorations < 0 || h.decorations > MAP_DECORATIONS)
        return MapFail("decoration count %s%ld out of range", "", h.decorations);
    // Version 1 files have no start section, so their count field is ignored rather than checked.
    if (lay->version == 2 && (h.starts < 0 || h.starts > MAP_STARTS))
        return MapFail("start position count %s%ld out of range (at most 16)", "", h.starts);
    size_t nameLen = strnlen(h.tileSet, sizeof h.tileSet);
    if (nameLen == 0 || nameLen > 15)
        return MapFail("the tile-set name is empty, unterminated or longer than 15 characters");
    for (size_t i = 0; i < nameLen; i++) {
        unsigned char c = (unsigned char)h.tileSet[i];
        if (c < 32 || c > 126 || c == '\\' || c == '/' || c == ':')
            return MapFail("the tile-set name holds a character that is not allowed");
    }
    size_t w = size_t(h.width), hh = size_t(h.height);
    size_t pos = r.pos;
    // Sizes and counts were limited above, so these sums cannot overflow. Object and decoration
    // records take 28 bytes, a 4-byte index and a 24-byte entry. A 4 x 4 version 2 map with no
    // records has 64 + 16 + 16 + 16 bytes after byte 97, which puts the trailer at 209.
    lay->cells = pos;        pos += w * hh * 4;
    lay->passability = pos;  pos += w * hh;
    lay->objects = pos;      pos += size_t(h.objects) * 28;
    lay->half = pos;         pos += (w / 2) * (hh / 2) * 4;
    lay->decorations = pos;  pos += size_t(h.decorations) * 28;
    lay->deposits = pos;     pos += (w / 4) * (hh / 4) * 16;
    lay->starts = pos;       pos += lay->version == 2 ? size_t(h.starts) * 12 : 0;
    lay->trailer = pos;
    // The four tag bytes must be present too; this also lets MapLoadInfoFromMemory subtract the
    // description's start from the size without going below zero.
    if (pos + 4 > size)
        return MapFail("the map sections are longer than the file (%s%ld bytes missing)", "",
                       long(pos + 4 - size));
    ByteReader t = RdOpen(data, size);
    RdSeek(&t, pos);
    lay->mapTag = RdU32(&t);
    return 0;
}

// Every index and value of the sections.
static int MapLayoutCheck(const uint8_t* data, size_t size, MapLayout* lay) {
    if (MapLayoutHeader(data, size, lay) < 0) return -1;
    const MapFileHeader& h = lay->header;
    int w = h.width, hh = h.height;
    ByteReader r = RdOpen(data, size);
    RdSeek(&r, lay->cells);
    int maxTile = 0;
    for (int i = 0; i < w * hh; i++) {
        // Masked just as MapCommit does it, so maxTile covers the indices that will really be
        // stored.
        int tile = RdU16(&r) & MAP_TILE_MASK;
        RdU16(&r);
        if (tile > maxTile) maxTile = tile;
    }
    lay->maxTile = maxTile;
    for (int i = 0; i < w * hh; i++)
        if (RdU8(&r) > 127) return MapFail("a passability byte is above 127");
    for (int i = 0; i < h.objects; i++) {
        int32_t k = RdI32(&r);
        // Entry 0 is refused because index 0 is kept to mean none.
        if (k < 1 || k >= MAP_OBJECTS) return MapFail("object index %s%ld out of range", "", k);
        RdSkip(&r, 24);
    }
    RdSkip(&r, size_t(w / 2) * (hh / 2) * 4);
    // Decorations: staged so the chains can be checked as a whole.
    static MapDecoration stage[MAP_DECORATIONS];
    static uint8_t seen[MAP_DECORATIONS];
    memset(stage, 0, sizeof stage);
    for (int i = 0; i < h.decorations; i++) {
        int32_t k = RdI32(&r);
        if (k < 1 || k >= MAP_DECORATIONS)
            return MapFail("decoration index %s%ld out of range", "", k);
        MapDecoration d;
        RdBytes(&r, &d, sizeof d);
        // A repeated index overwrites the earlier record, and MapCommit does the same, so the
        // chains checked here are the ones that go live.
        stage[k] = d;
    }
    if (!RdOk(&r)) return MapFail("the map sections are cut short");
    memset(seen, 0, sizeof seen);
    for (int j = 1; j < MAP_DECORATIONS; j++) {
        const MapDecoration& d = stage[j];
        // Kind 0 marks an empty entry; its other fields are not looked at, and the test below
        // keeps chains from leading into one.
        if (d.kind == 0) continue;
        if (d.kind < 0 || d.kind >= MAX_TREES)
            return MapFail("decoration %s%ld names a tree kind out of range", "", j);
        if (d.cellX < 0 || d.cellX >= w || d.cellY < 0 || d.cellY >= hh)
            return MapFail("decoration %s%ld lies outside the map", "", j);
        if (d.next < 0 || d.next >= MAP_DECORATIONS)
            return MapFail("decoration %s%ld chains to an index out of range", "", j);
        if (d.next) {
            if (stage[d.next].kind == 0)
                return MapFail("decoration %s%ld chains to an empty entry", "", j);
            // With a second predecessor ruled out, each chain is either a plain list or a closed
            // loop, which the reachability pass below depends on.
            if (seen[d.next]) return MapFail("two decorations chain to entry %s%ld", "", d.next);
            seen[d.next] = 1;
        }
    }
    // Every entry has at most one predecessor; a member that no head reaches is in a loop.
    static uint8_t reached[MAP_DECORATIONS];
    memset(reached, 0, sizeof reached);
    for (int j = 1; j < MAP_DECORATIONS; j++) {
        // Starts only from heads, the entries nothing chains to. If 5 leads to 6 and 6 back to 5,
        // both are seen, neither is a head, and both stay unreached.
        if (stage[j].kind == 0 || seen[j]) continue;
        for (int k = j; k && !reached[k]; k = stage[k].next) reached[k] = 1;
    }
    for (int j = 1; j < MAP_DECORATIONS; j++)
        if (stage[j].kind != 0 && !reached[j])
            return MapFail("decoration chain through entry %s%ld loops", "", j);
    return 0;
}

// Runs the full check and drops the layout, so only the result and the error text remain.
int MapCheck(const void* data, size_t size) {
    MapLayout lay;
    sMapError[0] = 0;
    if (!data) return MapFail("no map data");
    return MapLayoutCheck(static_cast<const uint8_t*>(data), size, &lay);
}

// Writes a checked file into the live tables.
static void MapCommit(const uint8_t* data, size_t size, const MapLayout& lay,
                      const MapDepositRule* rule) {
    // Does no checking of its own: lay must come from a successful MapLayoutCheck of the same
    // bytes, since the file's indices are used directly as array positions.
    const MapFileHeader& h = lay.header;
    int w = h.width, hh = h.height;
    MapClearAll();
    gMapVersion = lay.version;
    MapSetSize(w, hh);
    ByteReader r = RdOpen(data, size);
    // One seek is enough, because the loops below read the sections in file order; a loop moved or
    // shortened would shift everything after it.
    RdSeek(&r, lay.cells);
    // The file stores cells column by column, y running fastest, and a small map fills only the
    // first part of each 256-entry column.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < hh; y++) {
            MapCell& c = gMapCells[MapIndex(x, y)];
            // Drops whatever view bits the file holds and starts each cell fogged: 0x8123 becomes
            // 0x4123.
            c.tile = uint16_t((RdU16(&r) & MAP_TILE_MASK) | MAP_TILE_FOGGED);
            c.seenBy = 0;
            c.occupant = RdU16(&r);
        }
    for (int x = 0; x < w; x++)
        for (int y = 0; y < hh; y++) gPassability[MapIndex(x, y)] = RdU8(&r);
    for (int i = 0; i < h.objects; i++) {
        int32_t k = RdI32(&r);
        RdBytes(&r, &gMapObjectList[k], sizeof(MapObjectEntry));
    }
    for (int bx = 0; bx < w / 2; bx++)
        for (int by = 0; by < hh / 2; by++)
            RdBytes(&r, &gMapHalfLayer[bx * MAP_HALF_DIM + by], sizeof(MapHalfEntry));
    for (int i = 0; i < h.decorations; i++) {
        int32_t k = RdI32(&r);
        RdBytes(&r, &gMapDecorations[k], sizeof(MapDecoration));
    }
    static uint8_t isNext[MAP_DECORATIONS];
    memset(isNext, 0, sizeof isNext);
    // Chain ends mark slot 0, which does no harm as the next loop starts at 1.
    for (int j = 1; j < MAP_DECORATIONS; j++)
        if (gMapDecorations[j].kind) isNext[gMapDecorations[j].next] = 1;
    for (int j = 1; j < MAP_DECORATIONS; j++) {
        const MapDecoration& d = gMapDecorations[j];
        // Only the head of a chain is entered in its cell; the others are found through next.
        if (!d.kind || isNext[j]) continue;
        MapCell& c = gMapCells[MapIndex(d.cellX, d.cellY)];
        c.occupant = uint16_t(j);
        c.occupantKind = OCCUPANT_DECORATION;
        // Has to come after the passability section was read, since it replaces the file's value
        // for this cell.
        gPassability[MapIndex(d.cellX, d.cellY)] = 0;
    }
    // gDepositReduction is the share taken off word 5 of each block, so it must be set before
    // loading. At 0.25 an amount of 1000 becomes 750.
    double keep = 1.0 - gDepositReduction;
    for (int bx = 0; bx < w / 4; bx++)
        for (int by = 0; by < hh / 4; by++) {
            uint16_t f[8];
            for (int k = 0; k < 8; k++) f[k] = RdU16(&r);
            DepositBlock& b = gDepositMap[bx * MAP_DEPOSIT_DIM + by];
            // The file's first seven words land in words 1 to 7 and its eighth is dropped; word 0
            // is rebuilt below from the scaled amounts.
            for (int k = 1; k <= 7; k++) b.words[k] = f[k - 1];
            b.words[0] = 0;
            for (int k = 1; k <= 4; k++) {
                int64_t mul = rule ? rule->mul[k - 1] : 1;
                int64_t add = rule ? rule->add[k - 1] : 0;
                // Saturated: a network map's multiplier of 15 would wrap amounts above 4369.
                int64_t v = int64_t(b.words[k]) * mul;
                // Limits the product before the addend is applied, which changes the result: 10000
                // times 15 is cut to 65535, and an addend of -100 then gives 65435.
                if (v < 0) v = 0;
                if (v > 0xFFFF) v = 0xFFFF;
                // The addend applies only where something is left after multiplying, so an empty
                // block does not gain a deposit.
                if (v) { v += add; if (v < 0) v = 0; if (v > 0xFFFF) v = 0xFFFF; }
                b.words[k] = uint16_t(v);
                b.words[0] |= b.words[k];
            }
            b.words[5] = uint16_t(double(b.words[5]) * keep);
        }
    // Makes each field -1, so the slots after the file's last start end the list. A file with all
    // 16 starts leaves no end entry, so a loop over them also needs the MAP_STARTS limit.
    memset(gStartPositions, 0xFF, sizeof gStartPositions);
    if (lay.version == 2)
        for (int i = 0; i < h.starts; i++) {
            gStartPositions[i].x = RdI32(&r);
            gStartPositions[i].y = RdI32(&r);
            gStartPositions[i].state = RdI32(&r);
        }
    // Runs last, once the size, cells and passability are final.
    RegionGraphBuild();
}

int MapLoadFromMemory(const void* data, size_t size, const MapDepositRule* rule, char* tileSetOut) {
    MapLayout lay;
    sMapError[0] = 0;
    if (!data) return MapFail("no map data");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (MapLayoutCheck(p, size, &lay) < 0) return -1;
    MapCommit(p, size, lay, rule);
    // Written only on success; zeroing 32 bytes and copying at most 15 leaves the name terminated.
    if (tileSetOut) {
        memset(tileSetOut, 0, 32);
        memcpy(tileSetOut, lay.header.tileSet, strnlen(lay.header.tileSet, 15));
    }
    return 1;
}

// Names that reach the disk stay inside their folder.
static bool MapNameSafe(const char* folder, const char* name) {
    // The limits keep the joined path inside the 400-byte buffer of MapReadWhole: 227 + 127
    // characters and the terminator make 355.
    if (!name || !*name || strlen(name) >= 128) return false;
    if (strchr(name, '\\') || strchr(name, '/') || strchr(name, ':') || strstr(name, "..")) return false;
    if (folder) {
        // Separators within the folder are allowed, only a leading one is refused. Folder and name
        // are joined as they are, so the folder must bring its own final separator.
        if (folder[0] == '\\' || folder[0] == '/' || strchr(folder, ':') || strstr(folder, ".."))
            return false;
        if (strlen(folder) >= 228) return false;
    }
    return true;
}

// The whole file from the banks (folder + name, then the name alone) or from the disk.
// Caller frees. Null when found nowhere.
static char sMapReadWhy[256];   // why MapReadWhole found nothing it could use; "" when missing

static uint8_t* MapReadWhole(const char* folder, const char* name, size_t* size, bool* fromBank) {
    *size = 0;
    sMapReadWhy[0] = 0;
    *fromBank = true;
    // Leaves sMapReadWhy empty, so a refused name is reported in the same way as a missing file.
    if (!MapNameSafe(folder, name)) return nullptr;
    char full[400];
    snprintf(full, sizeof full, "%s%s", folder ? folder : "", name);
    uint32_t sz = 0;
    void* block = nullptr;
    if (folder && *folder) block = ResLoad(full, &sz);
    if (!block) block = ResLoad(name, &sz);
    if (block) { *size = sz; return static_cast<uint8_t*>(block); }
    *fromBank = false;
    // An entry that the banks list but could not load counts as damaged, and the disk is not tried
    // in its place.
    if (ResBankFind(full) || ResBankFind(name)) {
        snprintf(sMapReadWhy, sizeof sMapReadWhy, "damaged in the banks (%.200s)", gResError);
        return nullptr;
    }
    FILE* f = GameFileOpen(full, "rb");
    if (!f) {
        // Plain absence leaves the reason empty, which is how callers tell it from a file that
        // exists but cannot be used.
        if (strcmp(GameFileError(), "missing") != 0) snprintf(sMapReadWhy, sizeof sMapReadWhy, "%s", GameFileError());
        return nullptr;
    }
    int64_t fsz = GameFileSize(f);
    const int64_t limit = 16 << 20;     // far above the largest possible map
    if (fsz < 0 || fsz > limit) {
        snprintf(sMapReadWhy, sizeof sMapReadWhy, "larger than any map (%lld bytes)", (long long)fsz);
        fclose(f);
        return nullptr;
    }
    // The extra byte keeps the request above zero for an empty file, which then fails the version
    // test.
    uint8_t* buf = static_cast<uint8_t*>(MemAllocZeroed(size_t(fsz) + 1, 1));
    if (!buf) AppFatal("out of memory reading the map file %s", full);
    // The size handed back is the count actually read, so after a short read the layout check
    // judges only the bytes that arrived.
    size_t got = fread(buf, 1, size_t(fsz), f);
    fclose(f);
    *size = got;
    return buf;
}

// The whole file, or null with the reason in sMapError.
static uint8_t* MapReadReporting(const char* folder, const char* fileName, size_t* size, bool* fromBank) {
    sMapError[0] = 0;
    uint8_t* data = MapReadWhole(folder, fileName, size, fromBank);
    if (!data && sMapReadWhy[0])
        snprintf(sMapError, sizeof sMapError, "map %.100s%.60s refused: %.200s", folder ? folder : "",
                 fileName ? fileName : "", sMapReadWhy);
    else if (!data)
        snprintf(sMapError, sizeof sMapError, "map %s%s not found", folder ? folder : "",
                 fileName ? fileName : "");
    return data;
}

// Returns 0 for any file that could not be read, damaged ones included; only MapLastError tells
// those cases apart. Past that point fileName cannot be null, because MapReadWhole gives no data
// for a null name.
int MapLoad(const char* folder, const char* fileName, char* tileSetOut, int planet) {
    size_t size = 0;
    bool fromBank = true;
    uint8_t* data = MapReadReporting(folder, fileName, &size, &fromBank);
    if (!data) return 0;
    // Version 1 is accepted from disk only.
    if (fromBank && MapVersionOf(data, size) != 2) {
        MemFree(data);
        snprintf(sMapError, sizeof sMapError, "map %s from the banks is not of version 2", fileName);
        return -1;
    }
    MapDepositRule rule;
    const MapDepositRule* pr = nullptr;
    // A planet outside the table, such as -1, leaves the rule null, so the amounts load unscaled.
    if (planet >= 0 && planet < MAX_PLANETS) {
        for (int k = 0; k < 4; k++) {
            rule.mul[k] = gPlanets[planet].sourceMul[k];
            rule.add[k] = gPlanets[planet].sourceAdd[k];
        }
        pr = &rule;
    }
    int rc = MapLoadFromMemory(data, size, pr, tileSetOut);
    MemFree(data);
    if (rc < 0) {
        // The text is copied first because snprintf must not read from the buffer it is writing
        // to.
        char why[256];
        snprintf(why, sizeof why, "%s", sMapError);
        snprintf(sMapError, sizeof sMapError, "map %.40s refused: %.200s", fileName, why);
    }
    return rc;
}

// Always returns 0; a width of 0 is the sign of failure, and the other fields then keep their old
// contents. The section contents are not checked, so a map described here can still be refused by
// MapLoad.
int MapLoadInfoFromMemory(MapInfo* info, const void* data, size_t size) {
    MapLayout lay;
    sMapError[0] = 0;
    info->width = 0;
    if (!data || MapLayoutHeader(static_cast<const uint8_t*>(data), size, &lay) < 0) return 0;
    info->width = lay.header.width;
    info->height = lay.header.height;
    info->startCount = lay.version == 2 ? lay.header.starts : 0;
    info->fileSize = int32_t(size);
    info->mapTag = lay.mapTag;
    memset(info->tileSetName, 0, sizeof info->tileSetName);
    memcpy(info->tileSetName, lay.header.tileSet, strnlen(lay.header.tileSet, 15));
    size_t start = lay.trailer + 4;
    // What follows the tag is the description, cut to 255 bytes to leave room for the terminator;
    // it may be empty.
    size_t n = size - start;
    if (n > 255) n = 255;
    memcpy(info->description, static_cast<const uint8_t*>(data) + start, n);
    info->description[n] = 0;
    return 0;
}

int MapLoadInfo(MapInfo* info) {
    // The record's arrays may be full to the last byte with no terminator, so each is copied into
    // a buffer one byte longer.
    char folder[229], name[33];
    memcpy(folder, info->folder, 228); folder[228] = 0;
    memcpy(name, info->fileName, 32); name[32] = 0;
    size_t size = 0;
    bool fromBank = true;
    uint8_t* data = MapReadWhole(folder, name, &size, &fromBank);
    if (!data) { info->width = 0; return sMapReadWhy[0] ? 0 : -1; }   // there, but unusable: not missing
    int rc = 0;
    if (fromBank && MapVersionOf(data, size) != 2) info->width = 0;
    else rc = MapLoadInfoFromMemory(info, data, size);
    MemFree(data);
    return rc;
}

// Stays 0 until a first MapCheckFile succeeds; a failed check leaves the previous value in place.
static int32_t sCheckedVersion;
int MapCheckedVersion() { return sCheckedVersion; }

int MapCheckFile(const char* folder, const char* fileName, char* tileSetOut, int* maxTile) {
    size_t size = 0;
    bool fromBank = true;
    uint8_t* data = MapReadReporting(folder, fileName, &size, &fromBank);
    if (!data) return 0;
    MapLayout lay;
    int rc = 1;
    if (fromBank && MapVersionOf(data, size) != 2) rc = MapFail("the bank map is not of version 2");
    else if (MapLayoutCheck(data, size, &lay) < 0) rc = -1;
    // The file can be freed here because lay holds its own copy of the header. On failure lay may
    // be unfilled, so the return below has to come before it is used.
    MemFree(data);
    if (rc < 0) {
        char why[256];
        snprintf(why, sizeof why, "%s", sMapError);
        snprintf(sMapError, sizeof sMapError, "map %.40s refused: %.200s", fileName, why);
        return -1;
    }
    if (tileSetOut) {
        memset(tileSetOut, 0, 32);
        memcpy(tileSetOut, lay.header.tileSet, strnlen(lay.header.tileSet, 15));
    }
    if (maxTile) *maxTile = lay.maxTile;
    sCheckedVersion = lay.version;
    return 1;
}
