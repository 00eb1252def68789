// Parse-time section records of the definition files and the helpers shared by the parser
// and the linker. Not for other folders.
#pragma once
#include <cstddef>
#include <cstdint>

#include "defs/defs.h"

enum { CFG_NAME = 128, CFG_TEXT = 120, CFG_LINE = 256 };

// Section and statement kinds; also the parser's section state.
enum {
    CFG_TOP = 0, CFG_DEF_BANK = 2, CFG_BANK = 3, CFG_SPRITE = 4, CFG_ANIM = 5, CFG_UNIT = 6,
    CFG_BUILDING = 7, CFG_WEAPON = 8, CFG_ICON = 9, CFG_DEFINE = 10, CFG_PROGRESS = 11,
    CFG_PLANET = 12, CFG_SYSTEM = 13, CFG_UPGRADE = 14, CFG_PROJECT = 15, CFG_TEXT_KIND = 16,
    CFG_STONE = 17, CFG_TREE = 18, CFG_KINDS = 19
};

// Where a record came from, for the messages.
struct CfgHead {
    char    name[CFG_NAME];
    int32_t file;        // 0 "init\INIT.CFG", 1 "init\INITLANG.CFG"
    int32_t line;
};

struct CfgValue {        // DEFINE, DEF_BANK, SPRITE and ICON
    CfgHead head;
    int32_t value;
};

struct CfgText {
    CfgHead  head;
    char16_t text[CFG_TEXT];
};

struct CfgAnim {
    CfgHead head;
    char    sprite[CFG_NAME];
    int32_t length;
    double  time;
    int32_t step;
    int32_t repeat;
    int32_t cyclic;
    int32_t firstFrame;
};

struct CfgWeapon {
    CfgHead head;
    char    type[CFG_NAME];
    int32_t ammo;
    int32_t pocket;
    double  shortTime;
    double  longTime;
    int32_t rangeMin;
    int32_t rangeMax;
    char    fireExplo[CFG_NAME];
    char    targetExplo[CFG_NAME];
    int32_t power;
    double  speed;
    int32_t length;
    int32_t missing;
    char    bulletAnim[4][CFG_NAME];
    int32_t probability[4];
    double  fireRange;
    double  exploTime;
    double  smokeTime;
    char    smokeSprite[CFG_NAME];
    char    homing[CFG_NAME];
    char    target[CFG_NAME];
    char    soundFire[CFG_NAME];
    char    soundTarget[CFG_NAME];
};

struct CfgUnit {
    CfgHead head;
    char    type[CFG_NAME];
    char    invention[CFG_NAME];
    char    sprite[CFG_NAME];
    char    spriteShadow[CFG_NAME];
    char    spriteType[CFG_NAME];
    char    frame[CFG_NAME];
    char    frame2[CFG_NAME];
    char    equivalent[CFG_NAME];
    char    animExplo[CFG_NAME];
    char    infoTxt[CFG_NAME];
    char    infoFlc[CFG_NAME];
    double  stepSpeed;
    double  turnSpeed;
    int32_t armor;
    int32_t energy;
    int32_t p[5];
    double  buildTime;
    int32_t resAmount[7];
    char    resName[7][CFG_NAME];
    int32_t resCount;
    char    weapon[4][CFG_NAME];
    char    independent[CFG_NAME];
    int32_t sight;
    int32_t human;
    char    icon[CFG_NAME];
    char    soundExplo[CFG_NAME];
    char    soundMove[CFG_NAME];
    int32_t trace;
    char    aiUnit[CFG_NAME];
    int32_t aiLevel;
    char    soldierType[CFG_NAME];
};

struct CfgBuilding {
    CfgHead head;
    char    invention[CFG_NAME];
    char    anim[12][CFG_NAME];
    char    component[8][CFG_NAME];
    int32_t componentQuant;
    int32_t animP[8];
    int32_t spriteQuantity;
    int32_t area[10][10];          // [k][i]
    char    infoTxt[CFG_NAME];
    char    infoFlc[CFG_NAME];
    int32_t height;
    char    upgrade[CFG_NAME];
    char    weapon[CFG_NAME];
    char    frame[CFG_NAME];
    char    frame2[CFG_NAME];
    char    equivalent[CFG_NAME];
    char    type[CFG_NAME];
    char    aiBld[CFG_NAME];
    int32_t parametr;
    int32_t energy;
    int32_t electricPower;
    int32_t human;
    int32_t builder;
    int32_t resAmount[7];
    char    resName[7][CFG_NAME];
    int32_t resCount;
    double  buildTime;
    char    prodName[20][CFG_NAME];
    double  prodReal[20];
    char    storeName[20][CFG_NAME];
    double  storeReal[20];
    int32_t sight;
    char    icon[CFG_NAME];
    char    soundExplo[CFG_NAME];
    char    soundClick[CFG_NAME];
    int32_t trace;
    double  velocity;
    int32_t ability;
};

struct CfgProgress {
    CfgHead head;
    char    depend[16][CFG_NAME];
    int32_t dependCount;
    char    type[CFG_NAME];
};

struct CfgPlanet {
    CfgHead head;
    char    map[CFG_NAME];
    uint8_t bank[100];
    char    invention[CFG_NAME];
    char    icon[CFG_NAME];
    char    infoTxt[CFG_NAME];
    char    infoFlc[CFG_NAME];
    int32_t x1, y1, x2, y2;
    int32_t coordX, coordY;
    int32_t asteroids;
    int32_t turnSpeed;
    int32_t enemy;
    int32_t sourceMul[4];
    int32_t sourceAdd[4];
};

struct CfgSystem {
    CfgHead head;
    char    invention[CFG_NAME];
    char    icon[CFG_NAME];
    char    planet[32][CFG_NAME];
};

struct CfgUpgrade {
    CfgHead head;
    char    invention[CFG_NAME];
    char    type[CFG_NAME];
    char    object[16][CFG_NAME];
    int32_t rangeMin, rangeMax, power, missing, energy, sight;
    double  stepSpeed, turnSpeed;
};

struct CfgProject {
    CfgHead head;
    char    invention[CFG_NAME];
    char    icon[CFG_NAME];
    char    type[CFG_NAME];
    double  buildTime;
    char    infoTxt[CFG_NAME];
    char    infoFlc[CFG_NAME];
    int32_t resAmount[4];
    char    resName[4][CFG_NAME];
    int32_t resCount;
};

struct CfgScenery {      // STONE and TREE
    CfgHead head;
    char    sprite[CFG_NAME];
    char    third[CFG_NAME];     // no keyword sets it
    int32_t mask[5][5];
    int32_t one;
};

// One table per kind: `filled` is the next record index (records 1 .. filled - 1 hold
// definitions), `count` the number allocated.
struct CfgTable {
    void*   records;
    size_t  recordSize;
    int32_t count;
    int32_t filled;
};
extern CfgTable gCfg[CFG_KINDS];

template <typename T> inline T* CfgRec(int kind, int32_t i) {
    return static_cast<T*>(gCfg[kind].records) + i;
}

extern const char* const kCfgFileNames[2];
extern const char* const kCfgKindNames[CFG_KINDS];

// Messages: a warning is data that was bounded or ignored; a failure makes the load fail.
void DefsWarn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DefsFail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
extern int gDefsFailed;
// Why the last builder call refused (AddAnimSequence, DefineBuildingType).
extern char gDefsReason[160];

// Whole part toward zero, clamped to the i32 range (NaN gives 0).
int32_t DefsTrunc(double v);
// Bounded copy of an 8-bit name into a field of cap bytes.
void    DefsCopyName(char* dst, size_t cap, const char* src);

int  DefsLink();
void DefsClearTexts();

