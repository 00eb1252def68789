/*
 * Sets up the battle in the global object tables and saves it. FortressLayoutFind fills the
 * layout, the order makers turn it into runner orders, and once a run has carried those out
 * FortressPowered and FortressSquads read the result back by type. FortressSaveWrite comes last,
 * since it stores whatever the tables hold then. Coordinates built from the start cell go through
 * the cell masks, so a start near the map's edge wraps round.
 */
#include "tests/support/fortress_save.h"

#include <fstream>
#include <iterator>

#include "defs/defs.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"

int FortressLayoutFind(int planet, FortressLayout* f) {
    f->marines = DefsFindUnit("U_H_MARINES");
    f->fortress = DefsFindBuilding("B_A_FORTRESS");
    f->sx = gPlayers[0].startX[planet];
    f->sy = gPlayers[0].startY[planet];
    return f->marines > 0 && f->fortress > 0;
}

SessionRunOrder FortressOrder(const FortressLayout& f, int64_t step) {
    SessionRunOrder o = SessionUnitOrder(step, 0, 1, 242, 0);
    o.params[0] = f.fortress;
    o.params[4] = (f.sx + 3) & gCellMaskX;
    o.params[5] = f.sy & gCellMaskY;
    return o;
}

void FortressSquadOrders(const FortressLayout& f, int64_t step, std::vector<SessionRunOrder>* orders) {
    for (int i = 0; i < 2; i++) {
        SessionRunOrder o = SessionUnitOrder(step, 0, 0, 235, 0);
        o.params[1] = f.marines;
        o.params[4] = (f.sx - 1) & gCellMaskX;
        o.params[5] = (f.sy + 2 * i) & gCellMaskY;
        orders->push_back(o);
    }
}

int FortressPowered(const FortressLayout& f) {
    int fort = 0;
    // Slot 0 is skipped, which leaves 0 free to mean none; with several fortresses the highest
    // slot wins.
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (gBuildings[1][b].type == f.fortress) fort = b;
    if (fort) gBuildings[1][fort].flags |= 1;
    return fort;
}

int FortressSquads(const FortressLayout& f) {
    int n = 0;
    for (int u = 1; u < SIDE_SLOTS; u++) n += gUnits[0][u].type == f.marines && gUnits[0][u].hitPoints > 0;
    return n;
}

int FortressSaveWrite(const FortressLayout& f, const std::string& dir, const char* name, std::string* bytes) {
    gViewCellX = (f.sx - 5) & gCellMaskX;
    gViewCellY = (f.sy - 5) & gCellMaskY;
    if (SaveGame(name) != 1) return 0;
    // A file that cannot be opened reads as empty, so the length test below turns it into 0.
    std::ifstream in(dir + "/save/" + name + ".sav", std::ios::binary);
    *bytes = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes->size() > 1000u;
}
