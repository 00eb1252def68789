// Prepared base layouts: the buildings of a finished base and a start army, laid out for a
// computer side when its base building completes.
#pragma once
#include <cstddef>
#include <cstdint>

enum { AI_LAYOUT_MAX = 1024 };

struct AiLayoutEntry { uint16_t type; uint8_t x, y; };
struct AiBaseLayout {
    int32_t nBuildings, nUnits;
    AiLayoutEntry buildings[AI_LAYOUT_MAX];
    AiLayoutEntry units[AI_LAYOUT_MAX];
    int32_t skipped;        // entries with a bad type or cell, left out
};

// Reads a layout file into out. race 1 or 2 limits the building types to that race's classes
// (0: any). Types are checked against the loaded definitions and cells against the map when
// those are set. 1 when taken (bad entries skipped and counted), 0 when the counts do not fit
// the size: why names the fault.
int  AiParseBaseLayout(const void* data, size_t size, int race, AiBaseLayout* out, const char** why);
// Lays the parsed layout out for the side: requests created at once, mine sites reserved,
// the units created; marks the side's layout as loaded.
void AiApplyBaseLayout(int side, const AiBaseLayout* layout);
// 1 when the layout's base entry (if it has one) lies at one of the side's standing bases:
// every map of the network planet shares its layout names, and a layout made for another
// map's start would be laid out at the wrong places.
int  AiLayoutFitsBase(int side, const AiBaseLayout* layout);
