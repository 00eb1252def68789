// Map files for the demo data and the tests, written by the data builder's map writer
// (tools/db_maps.cpp).
#pragma once
#include <cstdint>

#include "tools/databuild.h"

struct DbMapSpec {
    int         width;          // power of two, 4..256
    int         height;
    const char* tileSet;        // e.g. "Jungle.tlo"
    int         tileCount;      // tile indices used stay below this
    uint32_t    seed;           // the same values always give the same layout
    int         starts;         // start positions, 0..16 (pairs face each other)
    int         trees;          // decorations (some in chains of two)
    int         stones;         // blocked cells recorded in the object list
    int         obstacles;      // blocked terrain patches
    int         deposits;       // deposit blocks
    const char* description;
    int         version;        // 2 (default when 0) or 1
    int         layout;         // 0 open terrain; 1 rooms, corridors and a walled island (256 x 256);
                                // 2 a blocked post every fourth cell
    const int*  startCells;     // null: the starts' usual spread; else `starts` (x, y) pairs
};

// A complete map file.
DbBytes DbMapBuild(const DbMapSpec& spec);
// The map tag: a CRC-32 of every byte before the tag.
uint32_t DbMapTag(const uint8_t* data, size_t size);
