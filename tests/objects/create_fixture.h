// Small world for the movement tests: an open map, a ground and a flying unit type, the
// movement tables and the unit state handlers, and a step loop over the unit ticks.
#pragma once
#include <cstring>

#include "defs/handlers.h"
#include "engine/fast.h"
#include "defs/units.h"
#include "objects/create.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/region.h"

enum { FX_GROUND = 1, FX_FLYER = 2 };

inline void FxDefineTypes()
{
    UnitType& g = gUnitTypes[FX_GROUND];
    std::memset(&g, 0, sizeof g);
    g.typeClass = 3;
    g.moveCodeA = 15;
    g.moveCodeB = 10;
    g.defaultCode = 1;
    g.sight = 3;
    g.maxHitPoints = 100.0;
    for (int s = 0; s < DEF_SIDES; s++) {
        g.stepSpeed[s] = 0.01;
        g.turnSpeed[s] = 0.01;
    }
    UnitType& f = gUnitTypes[FX_FLYER];
    std::memset(&f, 0, sizeof f);
    f.typeClass = 15;
    f.moveCodeA = 18;
    f.moveCodeB = 11;
    f.defaultCode = 19;
    f.sight = 4;
    f.maxHitPoints = 100.0;
    f.airHeight = 96;
    for (int s = 0; s < DEF_SIDES; s++) {
        f.stepSpeed[s] = 0.01;
        f.turnSpeed[s] = 0.01;
    }
}

inline void FxSetHandlers()
{
    static const struct { int code; StateHandler h; } kRows[] = {
        {1, UnitStateStand},       {10, UnitStatePlanGroundMove}, {11, UnitStatePlanMove},
        {12, UnitStateStartMove},  {15, UnitStateWalkGround},     {16, UnitStatePatrolTurn},
        {17, UnitStateWalk},       {18, UnitStateWalk},           {19, UnitStateSidestep},
        {31, UnitStateWait},       {44, UnitStateWalk},           {45, UnitStateShortPath},
        {46, UnitStateCircle},     {47, UnitStateCircle},         {54, UnitStateStepToCell},
        {55, UnitStateCircle},
    };
    for (int i = 0; i < STATE_HANDLER_COUNT; i++) gUnitStateHandlers[i] = UnitStateIdle;
    for (const auto& r : kRows) gUnitStateHandlers[r.code] = r.h;
}

// The region graph of the current grid, and every cell seen by every side, so that group
// moves route to the goal they are given. Run again after changing the grid.
inline void FxMapReady()
{
    RegionGraphBuild();
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++) SightEverSeen(x, y) = 0xFF;
}

inline void FxWorld(int w, int h)
{
    MoveTablesInit();
    MapClearAll();
    MapSetSize(w, h);
    for (int i = 0; i < MAP_CELLS; i++) {
        gPassability[i] = 1;
        gMapCells[i].tile = MAP_TILE_FOGGED;
    }
    TablesClear();
    FogClear();
    PathStoreClear();
    gShownSides = 1;
    gGameTime = 0.0;
    gUnitStateRefused = 0;
    FxDefineTypes();
    FxSetHandlers();
    RandomSeed(1234);
    FxMapReady();
}

// What the order executor writes for a move order.
inline void FxMove(int side, int slot, int x, int y, int tag)
{
    Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[u.type];
    u.order = t.moveCodeA;
    u.state = t.moveCodeB;
    u.targetCellX = (uint8_t)x;
    u.targetCellY = (uint8_t)y;
    u.orderStartX = u.cellX;
    u.orderStartY = u.cellY;
    u.orderTag = tag;
}

inline void FxStep(double dt = 0.1)
{
    gGameTime += dt;
    for (int s = 0; s < 8; s++) UnitTickSide(s);
}

// Two units of the side never share a cell, and every ground unit is its cell's occupant.
inline bool FxOnePerCell(int side)
{
    for (int a = 1; a < SIDE_SLOTS; a++) {
        const Unit& u = gUnits[side][a];
        if (u.type != FX_GROUND) continue;
        const MapCell& c = MapCellAt(u.cellX, u.cellY);
        if (c.occupant != a || c.occupantKind != (side | OCCUPANT_UNIT)) return false;
        for (int b = a + 1; b < SIDE_SLOTS; b++) {
            const Unit& v = gUnits[side][b];
            if (v.type == FX_GROUND && v.cellX == u.cellX && v.cellY == u.cellY) return false;
        }
    }
    return true;
}
