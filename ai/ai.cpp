// The computer player's records, its shared circle table and the hooks the game calls. The
// scheduler and the strategy come with the computer player itself; until then the records
// are kept, saved and loaded, and the hooks keep their bookkeeping.
#include "ai/ai.h"
#include "world/block.h"
#include <algorithm>
#include <cstring>

int32_t  gAiEnabled;
int32_t  gAiPlayerCount;
AiPlayer gAiPlayers[AI_SIDES];

int8_t  gAiCircle[AI_CIRCLE_MAX][2];
int32_t gAiCircleCount;
int32_t gAiCircleReach[AI_CIRCLE_RADIUS + 1];

static int8_t sAiRelation[AI_SIDES][AI_SIDES];
static double sAiIncome[AI_SIDES][4];

void AiBuildCircleTable() {
    struct Pair { int8_t a, b; int32_t d2; int32_t order; };
    static Pair pairs[AI_CIRCLE_MAX];
    int n = 0;
    const int r2max = AI_CIRCLE_RADIUS * AI_CIRCLE_RADIUS;
    for (int da = -AI_CIRCLE_RADIUS; da <= AI_CIRCLE_RADIUS; da++)
        for (int db = -AI_CIRCLE_RADIUS; db <= AI_CIRCLE_RADIUS; db++) {
            int d2 = da * da + db * db;
            if (d2 > r2max || n >= AI_CIRCLE_MAX) continue;
            pairs[n] = {int8_t(da), int8_t(db), d2, n};
            n++;
        }
    // Equal lengths keep the generation order, so every machine builds the same table.
    std::sort(pairs, pairs + n, [](const Pair& x, const Pair& y) {
        return x.d2 != y.d2 ? x.d2 < y.d2 : x.order < y.order;
    });
    for (int i = 0; i < n; i++) {
        gAiCircle[i][0] = pairs[i].a;
        gAiCircle[i][1] = pairs[i].b;
    }
    gAiCircleCount = n;
    int i = 0;
    for (int r = 0; r <= AI_CIRCLE_RADIUS; r++) {
        while (i < n && pairs[i].d2 <= r * r) i++;
        gAiCircleReach[r] = i;
    }
}

void AiUpdate(double) {}

void AiInitMap() {
    if (gAiCircleCount == 0) AiBuildCircleTable();
    gAiPlayerCount = 0;
}

static bool AiSideOk(int side) { return side >= 0 && side < AI_SIDES; }

void AiInitPlayer(int side, int, int, int) {
    if (!AiSideOk(side)) return;
    memset(&gAiPlayers[side], 0, sizeof gAiPlayers[side]);
    memset(sAiIncome[side], 0, sizeof sAiIncome[side]);
    gAiPlayerCount++;
}

int AiInitPlayerEx(int side, int raceFlag, int x, int y, int) {
    if (!AiSideOk(side)) return 0;
    AiInitPlayer(side, raceFlag, x, y);
    return 1;
}

void AiInitObserver(int side, int) {
    if (!AiSideOk(side)) return;
    memset(&gAiPlayers[side], 0, sizeof gAiPlayers[side]);
}

int AiSaveState(FILE* f) {
    int r = WriteBlock(&gAiPlayerCount, sizeof gAiPlayerCount, f);
    return r + WriteBlock(gAiPlayers, sizeof gAiPlayers, f);
}

int AiLoadState(FILE* f) {
    int32_t count = 0;
    int r = ReadBlock(&count, sizeof count, f);
    if (r == 0 && (count < 0 || count > AI_SIDES)) r = 1;
    if (r == 0) gAiPlayerCount = count;
    return r + ReadBlock(gAiPlayers, sizeof gAiPlayers, f);
}

void AiShutdown() {}
void AiDebugOverlay(int, uint16_t*, int) {}
void AiReadScript(const char*) {}
void AiLoadBaseLayout(int, const char*) {}

void AiNoteTargetFirepower(int, int, int) {}
void AiNoteUnitState(int, int, int) {}
void AiNoteBuildingEvent(int, int, int, int, int, int) {}
void AiNoteAttack(int, uint16_t, int, uint16_t, int) {}
void AiReassignUnit(int, int, int, int) {}
void AiNoteUnitLost(uint16_t, int, int) {}
void AiNoteResearch(int, int) {}
void AiNoteUnitCreated(int, int, int, int) {}

void AiNoteIncome(int side, int kind, double amount) {
    if (!AiSideOk(side) || kind < 1 || kind > 4 || !(amount > 0)) return;
    sAiIncome[side][kind - 1] += amount;
}

void AiUnitStepAside(int, int) {}
void AiNoteConstruction(int, int, int) {}

int AiSetRelation(int side, int otherSide, int value) {
    if (!AiSideOk(side) || !AiSideOk(otherSide)) return 0;
    int old = sAiRelation[side][otherSide];
    sAiRelation[side][otherSide] = int8_t(value < -1 ? -1 : value > 1 ? 1 : value);
    return old;
}

void GridMarkCircle(uint8_t* g, int A, int B, int a0, int b0, int r)
{
    if (r < 0 || r > 127 || r > AI_CIRCLE_RADIUS) return;
    int n = gAiCircleReach[r];
    if (n > gAiCircleCount) n = gAiCircleCount;
    for (int k = 0; k < n; k++) {
        int a = (a0 + gAiCircle[k][0]) & (A - 1);
        int b = (b0 + gAiCircle[k][1]) & (B - 1);
        g[a * 256 + b] |= 0x40;
    }
}
