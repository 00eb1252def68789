// Demo definitions: "init\INIT.CFG" (rules) and "init\INITLANG.CFG" (English texts), UTF-16LE
// with a byte-order mark, written into the bank "vl". The writer then runs the game's own
// parser and linker on what it wrote and fails on any name that does not resolve.
//
// Sprite numbers used by the definitions (global numbers = the bank's built-in first sprite
// + the index in the bank; the sprite banks are written by the graphics writer):
//
//   bank  first  names (in this order, counts in brackets)
//   0     0      cursor sprites 1..16 (used by number, not by name)
//   21-25  7300  per unit type u, in UNIT order (see kUnits), from 7300 + 100 u (bank
//                B_U_<unit>): S_<unit> [64: 24 facings by code - 1, then the second set of
//                an alternating type, the turret by code + 23 of a turret type, or the walk
//                frames 24..63 of classes 11/12; a squad's 64 member frames], S_<unit>_SH
//                [24 shadow facings]; 18 unit types: 7300..9087
//   47    17700  17727 + colour: the side-colour markers of colours 0..7
//   2     500    per building type, in BUILDING order (alien kBuildings, then human):
//                S_<bld>_BUILD [4], S_<bld>_WORK [2], S_<bld>_DEAD [4], S_<bld>_PART [1];
//                30 types: 500..829; then the tower turrets S_A_TOWER_TURRET [24] 830..853,
//                S_H_TOWER_TURRET [24] 854..877 (one per facing)
//   1     200    the extra types of classes 15/16 (35/36), alien then human, as bank 2 has
//                them: 4 types: 200..243
//   3     900    effects: S_EXPLO_S [4] 900, S_EXPLO_L [4] 904, S_MUZZLE [24] 908 (one per
//                direction), S_BULLET [4] 932, S_ROCKET [4] 936, S_BOMB [4] 940, S_SMOKE [4]
//                944, S_FIRE1..4 [4 each] 948..963, S_DYM1..4 [4 each] 964..979,
//                S_SLAD_11A..S_SLAD_44D [1 each, 20] 980..999, S_NIE_MOZNA 1000, S_MOZNA 1001,
//                selection frames S_RAMKA11, S_RAMKA11w, S_RAMKA22, S_RAMKA22w, S_RAMKA32,
//                S_RAMKA32w, S_RAMKA33, S_RAMKA33w 1002..1009, S_STONE1..2 1010..1011,
//                S_TREE1..2 1012..1013, S_SHOT [24] 1014..1037 (one per direction), S_PLASMA
//                [128] 1038..1165 (one per 128th of a turn)
//
// Icons (I_<name>) are the panel picture slots of the objects' rows: units 275 on, buildings
// 225 on and 150 on, projects 200 on, planets and the star system 303 on. Sound numbers: 20
// explosion, 21 infantry move, 22 vehicle move, 23 aircraft, 24 click, 25 gun, 26 rocket, 27
// impact, 28 building collapse. Planet maps: dane\Demo01.map
// and dane\Demo02.map (tile set Jungle.tlo, planet bank 51).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "tools/databuild.h"

namespace {

struct DemoUnit {
    const char* id;        // section and DEFINE name suffix
    const char* name;      // English name
    int  cls;
    int  energy, sight, human;
    double step, turn, buildTime;   // seconds per movement sub-step and per facing step
    int  ore, crystal;
    const char* weapon;    // "" none
    const char* builtBy;   // building that makes it available
    const char* sound;
    const char* look = "";   // a unit whose pictures it borrows ("" its own)
};

// Drawing paths of the demo types: walkers and striders carry a turret, the helicopters
// alternate between two sprite sets.
static bool TurretClass(int cls) { return cls == 13 || cls == 14; }
static bool AlternatingClass(int cls) { return cls == 15 || cls == 16; }

// Race 2 (alien) first, then race 1 (human). Each race starts with its start unit, and the
// unit after it is the army the game spawns.
const DemoUnit kUnits[] = {
    {"A_SEEDSHIP", "Seed ship", 19, 400, 6, 0, 0.03, 0.08, 20.0, 0, 0, "", "", "SND_MOVE_AIR"},
    {"A_DRONES", "Drone warriors", 3, 60, 5, 1, 0.04, 0.05, 8.0, 40, 0, "W_PLASMA", "A_TRAINING", "SND_MOVE_INF"},
    {"A_CRAWLER", "Crawler worker", 11, 120, 4, 2, 0.035, 0.06, 10.0, 60, 0, "", "A_FACTORY", "SND_MOVE_VEH"},
    {"A_SKIMMER", "Skimmer", 12, 200, 6, 2, 0.025, 0.05, 12.0, 80, 20, "W_CANNON", "A_FACTORY", "SND_MOVE_VEH"},
    {"A_STRIDER", "Strider", 13, 400, 6, 3, 0.05, 0.1, 18.0, 120, 40, "W_FLAMER", "A_FACTORY", "SND_MOVE_VEH"},
    {"A_HOVERER", "Hoverer", 15, 180, 7, 2, 0.02, 0.04, 14.0, 90, 30, "W_ROCKET", "A_HELIPAD", "SND_MOVE_AIR"},
    {"A_SPORER", "Spore bomber", 17, 260, 6, 2, 0.022, 0.05, 20.0, 140, 60, "W_BOMB", "A_AIRFIELD", "SND_MOVE_AIR"},
    {"A_DART", "Dart fighter", 18, 160, 8, 1, 0.015, 0.03, 16.0, 110, 50, "W_ROCKET", "A_AIRFIELD", "SND_MOVE_AIR"},
    {"A_CARRIER", "Void carrier", 23, 500, 5, 0, 0.025, 0.06, 25.0, 200, 80, "", "A_DOCK", "SND_MOVE_AIR"},
    {"H_LANDER", "Colony lander", 20, 400, 6, 0, 0.03, 0.08, 20.0, 0, 0, "", "", "SND_MOVE_AIR"},
    {"H_MARINES", "Marine squad", 8, 60, 5, 1, 0.04, 0.05, 8.0, 40, 0, "W_RIFLE", "H_TRAINING", "SND_MOVE_INF"},
    {"H_ENGINEER", "Engineer truck", 11, 120, 4, 2, 0.035, 0.06, 10.0, 60, 0, "", "H_FACTORY", "SND_MOVE_VEH"},
    {"H_TANK", "Battle tank", 12, 220, 6, 2, 0.025, 0.05, 12.0, 90, 20, "W_CANNON", "H_FACTORY", "SND_MOVE_VEH"},
    {"H_MECH", "Siege mech", 14, 420, 6, 3, 0.05, 0.1, 18.0, 130, 40, "W_MORTAR", "H_FACTORY", "SND_MOVE_VEH"},
    {"H_GUNSHIP", "Gunship", 16, 180, 7, 2, 0.02, 0.04, 14.0, 90, 30, "W_LASER", "H_HELIPAD", "SND_MOVE_AIR"},
    {"H_BOMBER", "Heavy bomber", 17, 280, 6, 2, 0.022, 0.05, 20.0, 150, 60, "W_BOMB", "H_AIRFIELD", "SND_MOVE_AIR"},
    {"H_INTERCEPTOR", "Interceptor", 18, 150, 8, 1, 0.015, 0.03, 16.0, 110, 50, "W_ROCKET", "H_AIRFIELD", "SND_MOVE_AIR"},
    {"H_FREIGHTER", "Star freighter", 24, 500, 5, 0, 0.025, 0.06, 25.0, 200, 80, "", "H_DOCK", "SND_MOVE_AIR"},
    // The landing pads' ships: a pad lifts off as one and one lands as a pad.
    {"A_SHUTTLE", "Void shuttle", 21, 450, 5, 0, 0.025, 0.06, 20.0, 0, 0, "", "", "SND_MOVE_AIR"},
    {"H_SHUTTLE", "Pad shuttle", 22, 450, 5, 0, 0.025, 0.06, 20.0, 0, 0, "", "", "SND_MOVE_AIR"},
    // The hands' planet's quick types (network games only, see kQuickBuildings): a ground
    // type whose rockets reach aircraft and a squad, trained in seconds, in borrowed pictures.
    {"A_QUICKGUN", "Quick skimmer", 12, 160, 6, 1, 0.025, 0.05, 3.0, 20, 0, "W_ROCKET", "A_QUICKWORKS", "SND_MOVE_VEH", "A_SKIMMER"},
    {"H_QUICKGUN", "Quick gunner", 12, 180, 6, 1, 0.025, 0.05, 3.0, 20, 0, "W_ROCKET", "H_QUICKWORKS", "SND_MOVE_VEH", "H_TANK"},
    {"A_QUICKSQUAD", "Quick drones", 3, 60, 5, 1, 0.04, 0.05, 3.0, 20, 0, "W_PLASMA", "A_QUICKWORKS", "SND_MOVE_INF", "A_DRONES"},
    {"H_QUICKSQUAD", "Quick squad", 8, 60, 5, 1, 0.04, 0.05, 3.0, 20, 0, "W_RIFLE", "H_QUICKWORKS", "SND_MOVE_INF", "H_MARINES"},
};
static const char* LookOf(const DemoUnit& u) { return u.look[0] ? u.look : u.id; }

struct DemoBuilding {
    const char* id;
    const char* name;
    int  cls;                 // alien class; the human counterpart is cls + 20
    int  w, h;                // footprint
    int  energy, power, human, builder, sight;   // power: output of plants and bases, else use
    double buildTime;
    int  ore, crystal;
    const char* depend;       // building whose node comes first ("" none)
    const char* upgrade;      // next type of the upgrade chain ("" none)
    int  aiKey = 0;           // the computer player's role key; 0: the class's own
    const char* look = "";    // a building whose pictures it borrows ("" its own)
};

// One list per race, written alien first with classes as given, then human with class + 20.
const DemoBuilding kBuildings[] = {
    {"BASE", "Base", 6, 3, 3, 2000, 100, 20, 10, 8, 40.0, 0, 0, "", ""},
    {"POWER", "Power plant", 3, 2, 2, 600, 200, 5, 4, 4, 20.0, 80, 0, "BASE", ""},
    {"HOUSING", "Housing", 4, 2, 2, 500, 10, 30, 4, 3, 15.0, 60, 0, "BASE", "HOUSING2"},
    {"HOUSING2", "Large housing", 4, 2, 2, 800, 15, 60, 4, 3, 20.0, 100, 20, "HOUSING", ""},
    {"MINE", "Mine", 2, 2, 2, 700, 20, 8, 4, 4, 25.0, 100, 0, "POWER", ""},
    {"TRAINING", "Training camp", 1, 2, 2, 600, 20, 10, 4, 4, 20.0, 80, 0, "HOUSING", ""},
    {"FACTORY", "Factory", 7, 3, 3, 1200, 40, 12, 6, 4, 35.0, 150, 20, "MINE", ""},
    {"BARRACKS", "Barracks", 8, 2, 2, 700, 15, 10, 4, 4, 20.0, 70, 0, "TRAINING", ""},
    {"AIRFIELD", "Airfield", 9, 3, 3, 1000, 40, 12, 6, 5, 35.0, 160, 40, "FACTORY", ""},
    {"HELIPAD", "Helipad", 10, 2, 2, 800, 30, 8, 4, 5, 30.0, 120, 30, "FACTORY", ""},
    {"LAB", "Laboratory", 11, 2, 2, 700, 30, 8, 4, 4, 30.0, 120, 40, "POWER", ""},
    {"DOCK", "Star dock", 12, 3, 2, 1100, 0, 10, 6, 5, 40.0, 180, 60, "LAB", ""},
    {"PAD", "Landing pad", 13, 3, 3, 900, 0, 0, 4, 5, 30.0, 120, 40, "DOCK", ""},   // needs no crew: it unloads on a planet with no people yet
    {"FORTRESS", "Fortress", 14, 3, 3, 3000, 20, 20, 8, 7, 50.0, 250, 80, "BASE", ""},
    {"TOWER", "Defence tower", 5, 1, 1, 500, 15, 2, 2, 9, 15.0, 60, 10, "BARRACKS", ""},
};

// Classes 15 and 16 (35 and 36): written after both races' lists above, so the types before
// them keep their numbers; their sprites live in bank 1 (B_BUILDINGS2).
const DemoBuilding kExtraBuildings[] = {
    {"RELAY", "Power relay", 15, 1, 1, 400, 5, 0, 2, 3, 10.0, 40, 0, "POWER", ""},
    {"DEPOT", "Storage depot", 16, 2, 2, 600, 5, 0, 4, 3, 15.0, 60, 0, "BASE", ""},
};

// The training buildings of the vehicles, helicopters and aircraft (the computer player's keys
// 17, 18 and 19 beside the infantry's 16), written after the extra types so that the types and
// nodes before them keep their numbers; they borrow the training camp's pictures.
const DemoBuilding kTrainingWorks[] = {
    {"VEHICLES", "Vehicle works", 1, 2, 2, 700, 25, 10, 4, 4, 25.0, 100, 10, "TRAINING", "", 17, "TRAINING"},
    {"ROTORS", "Rotor yard", 1, 2, 2, 700, 25, 10, 4, 4, 25.0, 110, 20, "VEHICLES", "", 18, "TRAINING"},
    {"AIRWORKS", "Aircraft works", 1, 2, 2, 800, 30, 10, 4, 4, 30.0, 120, 30, "ROTORS", "", 19, "TRAINING"},
};

// The hands' planet's quick types: a few seconds each, available once the base stands and only
// where the planets' node is granted (network games; a campaign never marks it done), with no
// role for the computer player. Written last, so every type and node before them keeps its number.
const DemoBuilding kQuickBuildings[] = {
    {"QUICKWORKS", "Quick works", 1, 2, 2, 500, 5, 2, 2, 4, 3.0, 20, 0, "BASE", "", 101, "TRAINING"},
    {"QUICKDOCK", "Quick yard", 7, 3, 3, 800, 5, 0, 2, 4, 3.0, 20, 0, "BASE", "", 107, "FACTORY"},
    {"QUICKBARRACKS", "Quick quarters", 8, 2, 2, 500, 5, 0, 2, 4, 3.0, 20, 0, "BASE", "", 108, "BARRACKS"},
    {"QUICKTOWER", "Quick tower", 5, 1, 1, 400, 5, 1, 2, 9, 3.0, 20, 0, "BASE", "", 105, "TOWER"},
};

// What a training building makes, per race (alien, human), by its id.
struct DemoProduction { const char* id; const char* units[2][3]; int seconds; };
const DemoProduction kProductions[] = {
    {"VEHICLES", {{"U_A_CRAWLER", "U_A_SKIMMER", "U_A_STRIDER"}, {"U_H_ENGINEER", "U_H_TANK", "U_H_MECH"}}, 12},
    {"ROTORS", {{"U_A_HOVERER", nullptr, nullptr}, {"U_H_GUNSHIP", nullptr, nullptr}}, 14},
    {"AIRWORKS", {{"U_A_SPORER", "U_A_DART", nullptr}, {"U_H_BOMBER", "U_H_INTERCEPTOR", nullptr}}, 16},
    {"QUICKWORKS", {{"U_A_QUICKGUN", "U_A_QUICKSQUAD", nullptr}, {"U_H_QUICKGUN", "U_H_QUICKSQUAD", nullptr}}, 1},
};

const int kMainBuildings = int(sizeof kBuildings / sizeof kBuildings[0]);
const int kExtraCount = int(sizeof kExtraBuildings / sizeof kExtraBuildings[0]);
const int kWorksCount = int(sizeof kTrainingWorks / sizeof kTrainingWorks[0]);
const int kExtraFirst = 2 * kMainBuildings;                 // the types with sprites in bank 1
const int kQuickCount = int(sizeof kQuickBuildings / sizeof kQuickBuildings[0]);
const int kWorksFirst = kExtraFirst + 2 * kExtraCount;
const int kQuickFirst = kWorksFirst + 2 * kWorksCount;
const int kBuildingTotal = kQuickFirst + 2 * kQuickCount;

// The BUILDING order: alien kBuildings, human kBuildings, the extra types alien, human, then the
// training works alien, human, the quick types alien, human.
static int BuildingRace(int i) {
    return i < kExtraFirst ? i / kMainBuildings
         : i < kWorksFirst ? (i - kExtraFirst) / kExtraCount
         : i < kQuickFirst ? (i - kWorksFirst) / kWorksCount : (i - kQuickFirst) / kQuickCount;
}
static const DemoBuilding& BuildingAt(int i) {
    return i < kExtraFirst ? kBuildings[i % kMainBuildings]
         : i < kWorksFirst ? kExtraBuildings[(i - kExtraFirst) % kExtraCount]
         : i < kQuickFirst ? kTrainingWorks[(i - kWorksFirst) % kWorksCount]
                           : kQuickBuildings[(i - kQuickFirst) % kQuickCount];
}
// The id whose pictures a row's animations show.
static const char* LookOf(const DemoBuilding& b) { return b.look[0] ? b.look : b.id; }

// The computer player's role key of a building class (by the alien number): base 1, housing 2,
// power plant 3, store 4, relay 5, training 16, docks 32-35, laboratory 49, mine 80, tower 64;
// the others get a key of no role.
static int AiRoleKey(int cls) {
    switch (cls) {
    case 6: return 1;
    case 4: return 2;
    case 3: return 3;
    case 16: return 4;
    case 15: return 5;
    case 1: return 16;
    case 8: return 32;
    case 7: return 33;
    case 10: return 34;
    case 9: return 35;
    case 11: return 49;
    case 2: return 80;
    case 5: return 64;
    default: return 100 + cls;
    }
}

// Classes whose doors open for units (docks and pads of both races, by the alien number).
static bool DockClass(int cls) { return (cls >= 7 && cls <= 10) || cls == 12 || cls == 13; }

struct DemoWeapon {
    const char* id;
    const char* name;
    const char* kind;
    const char* target;
    const char* bullet;
    const char* sound;
    int power, rangeMin, rangeMax, ammo;
    double shortTime, longTime, speed, fireRange, exploTime;   // speed: flight time per 200 pixels
    const char* homing;    // HM_DIRECT, HM_HOMING or HM_LEAD
    bool trail;
};

// One weapon of every firing kind: single and double projectiles (24 directions and the
// 128-sector kinds), instant hits with and without a separate flash, a dud and the mortar
// that fires straight ahead.
const DemoWeapon kWeapons[] = {
    {"W_RIFLE", "Assault rifle", "PK_BULLET", "TG_GROUND", "A_SHOT", "SND_FIRE_GUN", 6, 1, 5, 30, 0.5, 3.0, 0.5, 1.0, 0.0, "HM_DIRECT", false},
    {"W_PLASMA", "Plasma spitter", "PK_PLASMA", "TG_GROUND", "A_PLASMA", "SND_FIRE_GUN", 7, 1, 4, 20, 0.6, 3.0, 0.6, 1.0, 0.0, "HM_LEAD", false},
    {"W_CANNON", "Cannon", "PK_SHELL", "TG_GROUND", "A_SHOT", "SND_FIRE_GUN", 25, 1, 7, 8, 1.5, 5.0, 1.0, 1.0, 0.0, "HM_DIRECT", false},
    {"W_ROCKET", "Rockets", "PK_TWIN", "TG_ALL", "A_PLASMA", "SND_FIRE_ROCKET", 18, 1, 8, 6, 1.0, 6.0, 1.2, 1.0, 0.0, "HM_HOMING", true},
    {"W_BOMB", "Bombs", "PK_BULLET", "TG_GROUND", "A_SHOT", "SND_FIRE_ROCKET", 60, 0, 3, 4, 2.0, 8.0, 5.0, 2.0, 1.0, "HM_DIRECT", false},
    {"W_TOWER", "Tower gun", "PK_BULLET", "TG_ALL", "A_SHOT", "SND_FIRE_GUN", 20, 1, 9, 10, 1.2, 4.0, 1.0, 1.0, 0.0, "HM_DIRECT", false},
    {"W_LASER", "Laser", "PK_BEAM", "TG_ALL", "A_SHOT", "SND_FIRE_GUN", 12, 1, 6, 10, 0.8, 4.0, 1.0, 1.0, 0.0, "HM_DIRECT", false},
    {"W_FLAMER", "Flamer", "PK_FLAME", "TG_GROUND", "A_SHOT", "SND_FIRE_ROCKET", 15, 1, 3, 12, 0.7, 4.0, 1.0, 1.0, 0.0, "HM_DIRECT", false},
    {"W_MORTAR", "Mortar", "PK_MORTAR", "TG_GROUND", "A_SHOT", "SND_FIRE_ROCKET", 30, 2, 8, 6, 2.0, 6.0, 1.5, 2.0, 0.0, "HM_DIRECT", false},
    {"W_DUD", "Signal gun", "PK_DUD", "TG_GROUND", "A_SHOT", "SND_FIRE_GUN", 1, 1, 4, 1, 1.0, 1.0, 1.0, 1.0, 0.0, "HM_DIRECT", false},
};

// Texts the game names by number; the other texts get a short wording of their own.
struct KnownText { int n; const char* text; };
const KnownText kKnownTexts[] = {
    {0, "Velmora"}, {2, "Our base is under attack"}, {3, "Our buildings are under attack"},
    {5, "Not possible now"},
    {6, "No more than 89 units can be commanded"}, {7, "The game data cannot be used"},
    {10, "The squad table is full"}, {11, "The file cannot be read"}, {12, "The file cannot be written"},
    {14, "The mine is exhausted"}, {15, "No room for more ground vehicles"},
    {16, "No room for more soldiers"}, {17, "No room for more helicopters"},
    {18, "No room for more aircraft"}, {19, "That needs research first"},
    {20, "This project needs another building"}, {23, "Target out of reach"},
    {24, "Unit"}, {26, "Weapon"}, {28, "Transport launched"}, {29, "Transport arrived"},
    // The activities the building actions box names.
    {34, "repair"}, {35, "upgrade"}, {36, "production"}, {37, "squad training"}, {40, "research"},
    {106, "work cycle"}, {156, "training"},
    {41, "Capacity"}, {42, "Total"}, {43, "Free"}, {44, "In buildings"},
    {47, "Buildings"}, {49, "Buildings lost"}, {50, "Enemy buildings razed"},
    {51, "Units"}, {53, "Units lost"}, {54, "Enemy units destroyed"}, {55, "Output"}, {56, "Deposits"},
    {60, "Power is critical"}, {61, "Power is sufficient"},
    {73, "Ore"}, {74, "Crystal"}, {75, "Gas"}, {76, "Plasma"},
    {80, "Ungrouped"}, {83, "Produced"}, {84, "Used"}, {86, "Ore"}, {87, "Crystal"},
    {88, "Gas"}, {89, "Plasma"}, {90, "Not yet conquered"}, {92, "Attack in"}, {93, "Quiet"},
    {94, "current planet"}, {4, "Our base is destroyed"}, {98, "Message"},
    {105, "The colony lander is lost"},
    {115, "Our units are under attack"}, {116, "Construction complete"}, {118, "Unit ready"},
    {119, "Star system discovered"}, {120, "Planet discovered"}, {121, "Upgrade complete"},
    {122, "Project complete"}, {123, "Planet conquered"}, {124, "Star system conquered"},
    {125, "The campaign is won"}, {126, "The battle is lost"}, {127, "Build more housing"},
    {128, "Placing"}, {129, "Our building"}, {130, "Enemy building"}, {131, "Allied building"},
    {132, "Ours"}, {133, "Enemy"}, {134, "Ally"},
    {135, "Cannot carry"}, {136, "The building is damaged"},
    {137, "Not enough resources"}, {138, "Not enough ore"}, {139, "Not enough crystal"},
    {140, "Not enough gas"}, {141, "Not enough plasma"},
    {142, "speed"}, {143, "strength"}, {144, "range"}, {145, "accuracy"},
    {150, "Flight cost"}, {151, "Distance"}, {152, "Flight time"}, {153, "Cannot fly between planets"},
    {157, "Squad ready"}, {158, "Choose a place for the base"}, {160, "to all players"}, {161, "to allies"},
    {162, "to"}, {163, "to nobody"}, {164, "The game was ended by"}, {165, "Player left"},
    {166, "Player dropped"}, {167, "Player defeated"}, {168, "Network map"},
    {169, "Human commander"}, {170, "Alien overmind"}, {171, "(repeated)"},
    {172, "The enemy has landed"}, {173, "A planet is under attack"}, {175, "The squad is full"},
    {176, "Grow more hives"}, {177, "The seed ship is lost"},
    {178, "Brood:"}, {179, "Hives:"}, {575, "None"}, {576, "Guard"}, {577, "Hold"}, {578, "Alert"},
    {579, "Sniper"}, {580, "Alive"}, {581, "Chosen"}, {582, "Pistol"}, {583, "Rifle"},
    {584, "Shotgun"}, {585, "Machine gun"}, {586, "Rocket launcher"}, {587, "Flamer"},
    {588, "Grenade launcher"}, {589, "Laser"}, {590, "Plasma gun"}, {591, "Reyes"},
    {592, "Okafor"}, {593, "Lindqvist"}, {594, "Tanaka"}, {595, "Moreau"}, {596, "Novak"},
    {597, "Adeyemi"}, {598, "Castillo"}, {599, "Brandt"},
};

// Menu texts (600..805). A '&' marks the hot key of a label; "%s" and "%d" are filled in by
// the screens that show them.
const KnownText kMenuTexts[] = {
    {600, "Searching for games..."}, {601, "Network games"}, {602, "Load a game"},
    {603, "Loading..."}, {605, "Save the game"}, {606, "Saving..."},
    {608, "OK"}, {609, "&Continue"}, {610, "&Back"}, {611, "Cancel"}, {612, "Computer"},
    {613, "&Yes"}, {615, "&No"},
    // The main menu's entries, drawn as text where the menu pictures carry no words.
    {604, "New game"}, {607, "Tutorial"}, {614, "Load game"}, {616, "Credits"}, {617, "Intro"},
    {686, "Quit"}, {687, "Network game"},
    {618, "Left the game"}, {619, "has left"}, {620, "has joined"}, {621, "was removed"},
    {622, "Victory"}, {623, "Defeat"}, {624, "Planet conquered"}, {625, "Planet lost"},
    {626, "Star system conquered"}, {627, "Star system lost"},
    {628, "&Music"}, {629, "Sound &effects"}, {630, "&Display mode"}, {631, "Side &colours"},
    {632, "&Refresh"}, {633, "&Join"}, {634, "&Create"}, {635, "&Address"}, {636, "&Delete"},
    {637, "De&tails"}, {638, "&Wait"}, {639, "&Drop the player"}, {640, "&Delete"},
    {641, "&Planets"}, {642, "&Skip"}, {643, "&Next"}, {644, "OK"}, {645, "Name:"},
    {646, "&Options"}, {647, "Music, sound and display settings"}, {648, "Options"},
    {649, "Keep these settings"}, {650, "Discard the changes"},
    {651, "&Players"}, {652, "Alliances, chat and shared vision"},
    {653, "Player - alliance - shared vision - chat"}, {654, "&End the game for all"},
    {655, "&Quit to the menu"}, {656, "Leave this game for the main menu"},
    {657, "&Return"}, {658, "Back to the game"}, {659, "&Load"}, {660, "Load a saved game"},
    {661, "&Load"}, {662, "&Save"}, {663, "Save this game"}, {664, "&Save"},
    {665, "Previous page"}, {666, "Next page"}, {667, "Leave"},
    {668, "Turn the pages with the arrows"}, {669, "Quit Velmora?"},
    {670, "Quit this game and go back to the main menu?"},
    {671, "End the network game for every player?"}, {672, "Delete this saved game?"},
    {673, "Remove this player from the game?"},
    {674, "This transport is under way. Change its course?"},
    {675, "This transport is bound for another planet. Send it elsewhere?"},
    {676, "The transport is in orbit. Land it here or send it on?"},
    {677, "No dock exit is free here. Send the carrier on?"}, {678, "Travel to %s?"},
    {679, "&Move"}, {680, "&Land"}, {681, "&Cancel"}, {682, "&Cancel"}, {683, "You"},
    {684, "Opponent"}, {685, "Choose an entry"}, {689, "The tutorial is complete."},
    {690, "Tutorial"}, {691, "Game menu"}, {692, "The game could not be saved."},
    {693, "The saved game could not be loaded."}, {700, "Choose a game"},
    // Button labels of three prepared boxes of other screens, a pair each.
    {694, "&OK"}, {695, "&Cancel"}, {696, "&OK"}, {697, "&Cancel"}, {698, "&OK"}, {699, "&Cancel"},
    {701, "Addresses"}, {702, "Games at this address"}, {703, "Game set-up"},
    {704, "The game is starting..."}, {705, "You are no longer in this game."},
    {706, "No description"}, {707, "Players"}, {708, "Folder"}, {709, "Up one folder"},
    {710, "No dock of ours stands on %s: the carrier could not land there. Launch anyway?"},
    {711, "Travelling to %s..."}, {712, "Flying to"}, {713, "Taking off"}, {714, "Landing"},
    {715, "Docked"}, {716, "In orbit"}, {717, "Crew:"}, {718, "Units:"},
    {719, "light year"}, {720, "light years"}, {721, "light years"},
    {722, "There is no room on this planet for %d %s. Land anyway?"}, {723, "unit"},
    {724, "units"}, {725, "The battle is over"}, {726, "Victory! The planet is ours."},
    {727, "Defeat. The planet is lost."}, {728, "Victory! On to the next battle."},
    {730, "Victory! The star system is ours."}, {731, "Defeat. The star system is lost."},
    {732, "Victory! Every opponent is beaten."}, {733, "&Return to the game"},
    {734, "The connection to the other players was lost."}, {735, "Waiting for a player"},
    {736, "Cost:"}, {737, "Units"}, {738, "Cargo"}, {739, "Fuel"}, {740, "Damage:"},
    {741, "Trains after the upgrade:"}, {742, "Trains squads:"}, {743, "Trains:"},
    {744, "Mines:"}, {745, "Stores:"}, {746, "Holds:"}, {747, "Rate:"}, {748, "Dock places:"},
    {749, "Speed:"}, {750, "Hit points:"}, {751, "Sight:"}, {752, "Strength:"},
    {753, "Minimum range:"}, {754, "Maximum range:"}, {755, "Miss chance:"}, {756, "Bonus:"},
    {757, "Damage:"}, {758, "Production time:"}, {759, "Build time:"}, {760, "Housing:"},
    {761, "Capacity:"}, {762, "Power output:"}, {763, "Power use:"}, {764, "Upgrade:"},
    {765, "Needs research first"}, {766, "Upgrades to"}, {767, "Allows"},
    {769, "Stop the repair?"}, {770, "Stop the work in progress?"}, {771, "Stop the upgrade?"},
    {772, "Dismantle this building?"}, {773, "The base cannot be dismantled."},
    {774, "Dismantle"}, {775, "Entering the tactical mode..."},
    {776, "Leaving the tactical mode..."}, {777, "The journey cannot be made now."},
    {778, "The address cannot be used."}, {779, "No connection can be made."},
    {780, "The network game cannot be started."}, {781, "The network connection failed."},
    {782, "The connection was lost."}, {783, "The map is missing or differs from the host's."},
    {784, "The game cannot be joined."}, {785, "The game is closed to new players."},
    {786, "The game cannot be created."}, {787, "Jungle"}, {788, "Rock"}, {789, "Moon"},
    {790, "Ice"}, {791, "Metal"}, {792, "Ruins"}, {793, "Cliffs"}, {794, "Desert"},
    {795, "runs an older version and cannot join"}, {796, "GA"}, {797, "km/h"},
    {798, "per hour"}, {799, "m"}, {800, "s"}, {801, "Some buildings lack workers"},
    {802, "No more room aboard for"}, {803, "A save name may not begin with a dot, be a device name or hold * ? : < > / backslash or quote marks."},
    {804, "The stores are full"}, {805, "Campaign results"},
};

struct CfgWriter {
    std::string init, lang;
    int nextText = 400;
    std::vector<std::string> texts = std::vector<std::string>(GAME_TEXT_COUNT);

    static void Put(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(line, sizeof line, fmt, ap);
        va_end(ap);
        s += line;
        s += "\r\n";
    }
    // A DEFINE naming an object's text, with its English wording.
    void Named(const char* define, const char* english) {
        Put(init, "DEFINE \"%s\" %d", define, nextText);
        texts[nextText++] = english;
    }
    // An icon is the panel picture slot the object's rows show.
    void Icon(const char* id, int slot) { Put(init, "ICON \"I_%s\" %d", id, slot); }
};

DbBytes Utf16(const std::string& s) {
    DbBytes b;
    DbPutU16(b, 0xFEFF);
    for (unsigned char c : s) DbPutU16(b, c);
    return b;
}

std::string Lower(const char* s) {
    std::string r(s);
    for (char& c : r) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return r;
}


}  // namespace

// The info names of the demo definitions and their objects' names, for the encyclopaedia.
void DbDemoInfoNames(std::vector<std::pair<std::string, std::string>>* out) {
    for (const DemoUnit& u : kUnits) out->push_back({"info\\" + Lower(u.id) + ".txt", u.name});
    for (int i = 0; i < kBuildingTotal; i++)
        out->push_back({std::string("info\\") + (BuildingRace(i) ? "h_" : "a_") + Lower(BuildingAt(i).id) + ".txt", BuildingAt(i).name});
    out->push_back({"info\\arden.txt", "Arden"});
    out->push_back({"info\\kessa.txt", "Kessa"});
    out->push_back({"info\\mira.txt", "Mira"});
    out->push_back({"info\\torva.txt", "Torva"});
}

// Both files of the demo definitions.
void DbDefsText(DbBytes* initCfg, DbBytes* langCfg) {
    CfgWriter w;
    std::string& s = w.init;
    auto P = [&](const char* fmt, auto... a) { CfgWriter::Put(s, fmt, a...); };

    P("; Velmora demo definitions: the rules. Texts are in INITLANG.CFG.");
    P("UNIT_SPEED_MUL 1.0");
    P("WEAPON_POWER_ADD 0");
    P("");
    P("; classes, resources and the small enumerations the sections name");
    for (int c = 1; c <= 39; c++) P("DEFINE \"CLASS_%d\" %d", c, c);
    P("DEFINE \"R_ORE\" 1");
    P("DEFINE \"R_CRYSTAL\" 2");
    P("DEFINE \"R_GAS\" 3");
    P("DEFINE \"R_PLASMA\" 4");
    P("DEFINE \"SPRITE_ZWYKLY\" 0");
    P("DEFINE \"SPRITE_SQUAD\" 1");
    P("DEFINE \"SPRITE_ALTERNATE\" 1");
    P("DEFINE \"SOLDIERTYPE_UNKNOWN\" 0");
    P("DEFINE \"SOLDIERTYPE_RIFLE\" 1");
    P("DEFINE \"SOLDIERTYPE_CLAW\" 2");
    P("DEFINE \"PK_BULLET\" 1");
    P("DEFINE \"PK_SHELL\" 2");
    P("DEFINE \"PK_BEAM\" 3");
    P("DEFINE \"PK_FLAME\" 4");
    P("DEFINE \"PK_PLASMA\" 5");
    P("DEFINE \"PK_TWIN\" 6");
    P("DEFINE \"PK_DUD\" 7");
    P("DEFINE \"PK_MORTAR\" 8");
    P("DEFINE \"TG_GROUND\" 1");
    P("DEFINE \"TG_AIR\" 2");
    P("DEFINE \"TG_ALL\" 3");
    P("DEFINE \"HM_DIRECT\" 0");
    P("DEFINE \"HM_HOMING\" 1");
    P("DEFINE \"HM_LEAD\" 2");
    P("DEFINE \"IND_NO\" 0");
    P("DEFINE \"IND_YES\" 1");
    P("DEFINE \"NODE_BUILDING\" 1");
    P("DEFINE \"NODE_UNIT\" 2");
    P("DEFINE \"NODE_PROJECT\" 3");
    P("DEFINE \"NODE_PLANET\" 4");
    P("DEFINE \"NODE_SYSTEM\" 5");
    P("DEFINE \"NODE_UPGRADE\" 6");
    P("DEFINE \"UPG_UNITS\" 1");
    P("DEFINE \"UPG_WEAPONS\" 2");
    P("DEFINE \"SND_EXPLO\" 20");
    P("DEFINE \"SND_MOVE_INF\" 21");
    P("DEFINE \"SND_MOVE_VEH\" 22");
    P("DEFINE \"SND_MOVE_AIR\" 23");
    P("DEFINE \"SND_CLICK\" 24");
    P("DEFINE \"SND_FIRE_GUN\" 25");
    P("DEFINE \"SND_FIRE_ROCKET\" 26");
    P("DEFINE \"SND_HIT\" 27");
    P("DEFINE \"SND_COLLAPSE\" 28");
    for (int k = 1; k <= 8; k++) P("DEFINE \"AIU_%d\" %d", k, k);
    for (int k : {1, 2, 3, 4, 5, 16, 17, 18, 19, 32, 33, 34, 35, 49, 64, 80}) P("DEFINE \"AIB_%d\" %d", k, k);
    for (int c = 1; c <= 19; c++) P("DEFINE \"AIB_%d\" %d", 100 + c, 100 + c);
    P("");
    P("; names: every DEFINE below is the text number of an object's name");
    for (const DemoWeapon& d : kWeapons) w.Named(d.id, d.name);
    for (const DemoUnit& u : kUnits) w.Named(("U_" + std::string(u.id)).c_str(), u.name);
    for (const DemoUnit& u : kUnits)
        for (int k = 1; k <= 5 && u.cls <= 10; k++)
            if (k != (u.cls - 1) % 5 + 1)
                w.Named(("U_" + std::string(u.id) + "_" + std::to_string(k)).c_str(),
                        (std::string(u.name) + " of " + std::to_string(k)).c_str());
    for (int i = 0; i < kBuildingTotal; i++) {
        const int race = BuildingRace(i);
        const DemoBuilding& b = BuildingAt(i);
        std::string id = std::string(race ? "B_H_" : "B_A_") + b.id;
        w.Named(id.c_str(), b.name);
    }
    w.Named("J_A_CARAPACE", "Hardened carapace");
    w.Named("J_H_ARMOUR", "Composite armour");
    w.Named("PL_ARDEN", "Arden");
    w.Named("PL_KESSA", "Kessa");
    w.Named("SYS_VELA", "Vela");
    w.Named("PL_MIRA", "Mira");
    w.Named("PL_TORVA", "Torva");
    w.Named("SYS_ORIS", "Oris");
    P("");
    P("; icons");
    // Units take the unit list pictures (275 on), buildings the building list pictures (225
    // on, then the building pictures from 150), projects two unit pictures, planets and the
    // system the planet pictures.
    // A type in borrowed pictures takes its look's picture too.
    auto unitSlot = [](const char* id) {
        int n = 0;
        for (const DemoUnit& k : kUnits) {
            if (strcmp(k.id, id) == 0) return 275 + n;
            n += k.look[0] == 0;
        }
        return 275;
    };
    for (const DemoUnit& u : kUnits) w.Icon(u.id, unitSlot(LookOf(u)));
    for (int i = 0; i < kBuildingTotal; i++) {
        int look = i;
        for (int k = 0; k < kQuickFirst; k++)
            if (i >= kQuickFirst && BuildingRace(k) == BuildingRace(i) && strcmp(BuildingAt(k).id, LookOf(BuildingAt(i))) == 0) look = k;
        w.Icon((std::string(BuildingRace(i) ? "H_" : "A_") + BuildingAt(i).id).c_str(), look < 30 ? 225 + look : 150 + look - 30);
    }
    w.Icon("J_A_CARAPACE", 200);
    w.Icon("J_H_ARMOUR", 201);
    w.Icon("PL_ARDEN", 303);
    w.Icon("PL_KESSA", 304);
    w.Icon("SYS_VELA", 305);
    w.Icon("PL_MIRA", 306);
    w.Icon("PL_TORVA", 307);
    w.Icon("SYS_ORIS", 308);
    P("");
    P("; sprite banks");
    for (int u = 0, look = 0; u < int(sizeof kUnits / sizeof kUnits[0]); u++)
        if (kUnits[u].cls != 21 && kUnits[u].cls != 22 && !kUnits[u].look[0])
            P("DEF_BANK \"B_U_%s\" %d", kUnits[u].id, DB_UNIT_SPRITES + DB_UNIT_STRIDE * look++);
    P("DEF_BANK \"B_BUILDINGS2\" 200");
    P("DEF_BANK \"B_BUILDINGS\" 500");
    P("DEF_BANK \"B_EFFECTS\" 900");
    for (const DemoUnit& u : kUnits) {
        if (u.cls == 21 || u.cls == 22 || u.look[0]) continue;   // drawn with the carriers' or its look's sprites
        P("BANK \"B_U_%s\"", u.id);
        P("  SPRITE \"S_%s\" %d", u.id, int(DB_UNIT_BODY));
        P("  SPRITE \"S_%s_SH\" 24", u.id);
        P("END");
    }
    P("BANK \"B_BUILDINGS\"");
    for (int race = 0; race < 2; race++)
        for (const DemoBuilding& b : kBuildings) {
            const char* r = race ? "H" : "A";
            P("  SPRITE \"S_%s_%s_BUILD\" 4", r, b.id);
            P("  SPRITE \"S_%s_%s_WORK\" 2", r, b.id);
            P("  SPRITE \"S_%s_%s_DEAD\" 4", r, b.id);
            P("  SPRITE \"S_%s_%s_PART\" 1", r, b.id);
        }
    P("  SPRITE \"S_A_TOWER_TURRET\" 24");
    P("  SPRITE \"S_H_TOWER_TURRET\" 24");
    P("END");
    P("BANK \"B_BUILDINGS2\"");
    for (int i = kExtraFirst; i < kWorksFirst; i++) {
        const char* r = BuildingRace(i) ? "H" : "A";
        const char* id = BuildingAt(i).id;
        P("  SPRITE \"S_%s_%s_BUILD\" 4", r, id);
        P("  SPRITE \"S_%s_%s_WORK\" 2", r, id);
        P("  SPRITE \"S_%s_%s_DEAD\" 4", r, id);
        P("  SPRITE \"S_%s_%s_PART\" 1", r, id);
    }
    P("END");
    P("BANK \"B_EFFECTS\"");
    P("  SPRITE \"S_EXPLO_S\" 4");
    P("  SPRITE \"S_EXPLO_L\" 4");
    P("  SPRITE \"S_MUZZLE\" 24");
    P("  SPRITE \"S_BULLET\" 4");
    P("  SPRITE \"S_ROCKET\" 4");
    P("  SPRITE \"S_BOMB\" 4");
    P("  SPRITE \"S_SMOKE\" 4");
    for (int k = 1; k <= 4; k++) P("  SPRITE \"S_FIRE%d\" 4", k);
    for (int k = 1; k <= 4; k++) P("  SPRITE \"S_DYM%d\" 4", k);
    static const char* const kSets[5] = {"11", "22", "33", "43", "44"};
    for (const char* set : kSets)
        for (char c = 'A'; c <= 'D'; c++) P("  SPRITE \"S_SLAD_%s%c\" 1", set, c);
    P("  SPRITE \"S_NIE_MOZNA\" 1");
    P("  SPRITE \"S_MOZNA\" 1");
    for (const char* f : {"11", "22", "32", "33"}) {
        P("  SPRITE \"S_RAMKA%s\" 1", f);
        P("  SPRITE \"S_RAMKA%sw\" 1", f);
    }
    P("  SPRITE \"S_STONE1\" 1");
    P("  SPRITE \"S_STONE2\" 1");
    P("  SPRITE \"S_TREE1\" 1");
    P("  SPRITE \"S_TREE2\" 1");
    P("  SPRITE \"S_SHOT\" 24");
    P("  SPRITE \"S_PLASMA\" 128");
    P("END");
    P("");
    P("; animations");
    auto Anim = [&](const char* name, const char* sprite, int length, const char* time, int repeat,
                    bool cyclic) {
        P("ANIM \"%s\"", name);
        P("  SPRITE \"%s\"", sprite);
        P("  LENGTH %d", length);
        P("  TIME %s", time);
        if (repeat != 1) P("  REPEAT %d", repeat);
        if (cyclic) P("  CYCLIC");
        P("END");
    };
    Anim("A_EXPLO_S", "S_EXPLO_S", 4, "0.1", 1, false);
    Anim("A_EXPLO_L", "S_EXPLO_L", 4, "0.15", 1, false);
    Anim("A_MUZZLE", "S_MUZZLE", 1, "0.1", 24, false);
    Anim("A_BULLET", "S_BULLET", 4, "0.05", 1, true);
    Anim("A_ROCKET", "S_ROCKET", 4, "0.05", 1, true);
    Anim("A_BOMB", "S_BOMB", 4, "0.1", 1, true);
    Anim("A_SMOKE", "S_SMOKE", 4, "0.2", 1, false);
    Anim("A_SHOT", "S_SHOT", 1, "0.1", 24, false);        // one frame per direction
    Anim("A_PLASMA", "S_PLASMA", 1, "0.1", 128, false);   // one frame per 128th of a turn
    for (int k = 1; k <= 4; k++) {
        char a[32], sp[32];
        snprintf(a, sizeof a, "A_OGIEN%d", k);
        snprintf(sp, sizeof sp, "S_FIRE%d", k);
        Anim(a, sp, 4, "0.1", 1, true);
    }
    for (int k = 1; k <= 4; k++) {
        char a[32], sp[32];
        snprintf(a, sizeof a, "A_DYM_POJAZD%d", k);
        snprintf(sp, sizeof sp, "S_DYM%d", k);
        Anim(a, sp, 4, "0.2", 1, true);
    }
    for (const char* set : kSets)
        for (char c = 'A'; c <= 'D'; c++) {
            char a[32], sp[32];
            snprintf(a, sizeof a, "A_SLAD_%s%c", set, c);
            snprintf(sp, sizeof sp, "S_SLAD_%s%c", set, c);
            Anim(a, sp, 1, "30.0", 1, false);
        }
    Anim("A_nie_mozna_postawic", "S_NIE_MOZNA", 1, "0.0", 1, true);
    Anim("A_mozna_postawic", "S_MOZNA", 1, "0.0", 1, true);
    for (int i = 0; i < kBuildingTotal; i++) {
        const int race = BuildingRace(i);
        const DemoBuilding& b = BuildingAt(i);
        const char* r = race ? "H" : "A";
        char a[64], sp[64];
        snprintf(a, sizeof a, "A_%s_%s_BUILD", r, b.id);
        snprintf(sp, sizeof sp, "S_%s_%s_BUILD", r, LookOf(b));
        Anim(a, sp, 4, "0.5", 1, false);
        snprintf(a, sizeof a, "A_%s_%s_WORK", r, b.id);
        snprintf(sp, sizeof sp, "S_%s_%s_WORK", r, LookOf(b));
        Anim(a, sp, 2, "0.4", 1, true);
        snprintf(a, sizeof a, "A_%s_%s_DEAD", r, b.id);
        snprintf(sp, sizeof sp, "S_%s_%s_DEAD", r, LookOf(b));
        Anim(a, sp, 4, "0.2", 1, false);
        // Door phases end (they do not loop) so that the cycle can choose the next one;
        // bases and pads land and launch on their construction frames.
        if (DockClass(b.cls))
            for (int k = 2; k <= 6; k++) {
                snprintf(a, sizeof a, "A_%s_%s_DOOR%d", r, b.id, k);
                snprintf(sp, sizeof sp, "S_%s_%s_WORK", r, LookOf(b));
                Anim(a, sp, 2, "0.3", 1, false);
            }
        if (b.cls == 6 || b.cls == 13) {
            snprintf(sp, sizeof sp, "S_%s_%s_BUILD", r, b.id);
            snprintf(a, sizeof a, "A_%s_%s_LAND", r, b.id);
            Anim(a, sp, 4, "0.5", 1, false);
            snprintf(a, sizeof a, "A_%s_%s_LAUNCH", r, b.id);
            Anim(a, sp, 4, "0.5", 1, false);
        }
    }
    Anim("A_A_TOWER_TURRET", "S_A_TOWER_TURRET", 24, "0.1", 1, false);
    Anim("A_H_TOWER_TURRET", "S_H_TOWER_TURRET", 24, "0.1", 1, false);
    P("");
    P("; weapons");
    for (const DemoWeapon& d : kWeapons) {
        P("WEAPON \"%s\"", d.id);
        P("  TYPE \"%s\"", d.kind);
        P("  AMMO %d", d.ammo);
        P("  POCKET %d", strcmp(d.id, "W_MORTAR") == 0 ? 3 : -1);   // magazines; -1 never runs out
        P("  SHORT_TIME %g", d.shortTime);
        P("  LONG_TIME %g", d.longTime);
        P("  RANGE_MIN %d", d.rangeMin);
        P("  RANGE_MAX %d", d.rangeMax);
        P("  FIRE_EXPLO \"A_MUZZLE\"");
        P("  TARGET_EXPLO \"%s\"", d.power >= 40 ? "A_EXPLO_L" : "A_EXPLO_S");
        P("  POWER %d", d.power);
        P("  SPEED %g", d.speed);
        P("  MISSING 5");
        P("  BULLET_ANIM 0 \"%s\"", d.bullet);
        P("  FIRE_RANGE %g", d.fireRange);
        if (d.exploTime > 0) P("  EXPLO_TIME %g", d.exploTime);
        if (d.trail) {
            P("  SMOKE_TIME 0.1");
            P("  SMOKE_SPRITE \"A_SMOKE\"");
        }
        P("  HOMING \"%s\"", d.homing);
        P("  TARGET \"%s\"", d.target);
        P("  SOUND_FIRE \"%s\"", d.sound);
        P("  SOUND_TARGET \"SND_HIT\"");
        P("END");
    }
    P("");
    // Nodes: TYPE 1 (building) nodes come first, as the leading nodes are kept per planet.
    P("; research: building nodes first, then units, planets, the star system, projects, upgrades");
    for (int i = 0; i < kBuildingTotal; i++) {
        const int race = BuildingRace(i);
        const DemoBuilding& b = BuildingAt(i);
        const char* r = race ? "H" : "A";
        P("PROGRESS \"P_%s_%s\"", r, b.id);
        if (b.depend[0]) P("  DEPEND \"P_%s_%s\"", r, b.depend);
        if (strcmp(b.id, "HOUSING2") == 0) P("  DEPEND \"P_%s_LAB\"", r);
        if (i >= kQuickFirst) P("  DEPEND \"P_NETWORK_MAPS\"");
        P("  TYPE \"NODE_BUILDING\"");
        P("END");
    }
    for (const DemoUnit& u : kUnits) {
        P("PROGRESS \"P_%s\"", u.id);
        if (u.builtBy[0]) P("  DEPEND \"P_%s\"", u.builtBy);
        P("  TYPE \"NODE_UNIT\"");
        P("END");
    }
    P("PROGRESS \"P_PL_ARDEN\"");
    P("  TYPE \"NODE_PLANET\"");
    P("END");
    P("PROGRESS \"P_PL_KESSA\"");
    P("  DEPEND \"P_PL_ARDEN\"");
    P("  TYPE \"NODE_PLANET\"");
    P("END");
    P("PROGRESS \"P_SYS_VELA\"");
    P("  TYPE \"NODE_SYSTEM\"");
    P("END");
    P("PROGRESS \"P_J_A_CARAPACE\"");
    P("  DEPEND \"P_A_LAB\"");
    P("  TYPE \"NODE_PROJECT\"");
    P("END");
    P("PROGRESS \"P_J_H_ARMOUR\"");
    P("  DEPEND \"P_H_LAB\"");
    P("  TYPE \"NODE_PROJECT\"");
    P("END");
    P("PROGRESS \"P_UPG_A_CARAPACE\"");
    P("  DEPEND \"P_J_A_CARAPACE\"");
    P("  TYPE \"NODE_UPGRADE\"");
    P("END");
    P("PROGRESS \"P_UPG_H_ARMOUR\"");
    P("  DEPEND \"P_J_H_ARMOUR\"");
    P("  TYPE \"NODE_UPGRADE\"");
    P("END");
    P("PROGRESS \"P_UPG_ROCKETS\"");
    P("  DEPEND \"P_A_AIRFIELD\"");
    P("  TYPE \"NODE_UPGRADE\"");
    P("END");
    // The later planets and the second star system, after every older node.
    P("PROGRESS \"P_PL_MIRA\"");
    P("  DEPEND \"P_PL_KESSA\"");
    P("  TYPE \"NODE_PLANET\"");
    P("END");
    P("PROGRESS \"P_SYS_ORIS\"");
    P("  TYPE \"NODE_SYSTEM\"");
    P("END");
    P("PROGRESS \"P_PL_TORVA\"");
    P("  TYPE \"NODE_PLANET\"");
    P("END");
    // No planet names it: a network game's start grants it with the planets, a campaign never.
    P("PROGRESS \"P_NETWORK_MAPS\"");
    P("  TYPE \"NODE_PLANET\"");
    P("END");
    P("");
    P("; units");
    // The squad unit of each race stands in a family of sizes 1 to 5, the one-soldier type
    // first; its kin share its pictures and texts.
    auto writeUnit = [&](const DemoUnit& u, const char* id, int cls, int energy, bool kin) {
        bool human = u.id[0] == 'H';
        P("UNIT \"U_%s\"", id);
        P("  TYPE \"CLASS_%d\"", cls);
        if (u.builtBy[0] && !kin) P("  INVENTION \"P_%s\"", u.id);
        // The pads' ships look like their race's carrier.
        const char* look = cls == 21 ? "A_CARRIER" : cls == 22 ? "H_FREIGHTER" : LookOf(u);
        P("  SPRITE \"S_%s\"", look);
        P("  SPRITE_SHADOW \"S_%s_SH\"", look);
        if (cls <= 10) P("  SPRITE_TYPE \"SPRITE_SQUAD\"");
        if (AlternatingClass(cls)) P("  SPRITE_TYPE \"SPRITE_ALTERNATE\"");
        P("  FRAME \"S_RAMKA11\"");
        P("  FRAME_2 \"S_RAMKA11w\"");
        if (cls == 19 || cls == 20) P("  EQUIVALENT \"B_%s_BASE\"", human ? "H" : "A");
        // A carrier's flight factor after a redirection is its dock's.
        if (cls == 23 || cls == 24) P("  EQUIVALENT \"B_%s_DOCK\"", human ? "H" : "A");
        if (cls == 21 || cls == 22) P("  EQUIVALENT \"B_%s_PAD\"", human ? "H" : "A");
        P("  ANIM_EXPLO \"%s\"", cls >= 11 ? "A_EXPLO_L" : "A_EXPLO_S");
        P("  INFO_TXT \"info\\%s.txt\"", Lower(u.id).c_str());
        P("  INFO_FLC \"info\\UNITS.AVI\"");
        P("  STEP_SPEED %g", u.step);
        P("  TURN_SPEED %g", u.turn);
        P("  ENERGY %d", energy);
        P("  BUILD_TIME %g", u.buildTime);
        if (u.ore) P("  RESOURCE %d \"R_ORE\"", u.ore);
        if (u.crystal) P("  RESOURCE %d \"R_CRYSTAL\"", u.crystal);
        if (u.weapon[0]) P("  WEAPON 0 \"%s\"", u.weapon);
        P("  INDEPENDENT \"%s\"", TurretClass(cls) ? "IND_YES" : "IND_NO");
        P("  SIGHT %d", u.sight);
        P("  HUMAN %d", u.human);
        P("  ICON \"I_%s\"", u.id);
        P("  SOUND_EXPLO \"SND_EXPLO\"");
        P("  SOUND_MOVE \"%s\"", u.sound);
        if (cls <= 14) P("  TRACE %d", cls <= 10 ? 1 : cls <= 12 ? 2 : 3);
        // The computer player's kinds by category: 1 infantry, 2-5 ground vehicles,
        // 6 helicopters, 7 and 8 aircraft; start units and carriers are never produced.
        int ai = cls <= 10 ? 1 : cls <= 14 ? cls - 9 : cls <= 16 ? 6 : cls <= 18 ? 7 : 8;
        bool never = (cls >= 19 && cls <= 24) || u.look[0];
        P("  AIUNIT \"AIU_%d\"", ai);
        P("  AILEVEL %d", never ? -1 : cls <= 11 ? 1 : 2);
        if (cls <= 10) P("  SOLDIER_TYPE \"%s\"", human ? "SOLDIERTYPE_RIFLE" : "SOLDIERTYPE_CLAW");
        P("END");
    };
    for (const DemoUnit& u : kUnits) {
        if (u.cls > 10) { writeUnit(u, u.id, u.cls, u.energy, false); continue; }
        int size = (u.cls - 1) % 5 + 1, one = u.cls - size + 1, per = u.energy / size;
        for (int k = 1; k <= 5; k++) {
            std::string id = k == size ? std::string(u.id) : std::string(u.id) + "_" + std::to_string(k);
            writeUnit(u, id.c_str(), one + k - 1, per * k, k != size);
        }
    }
    P("");
    P("; buildings: alien classes 1-19, their human counterparts 20 higher");
    for (int i = 0; i < kBuildingTotal; i++) {
        const int race = BuildingRace(i);
        const DemoBuilding& b = BuildingAt(i);
        const char* r = race ? "H" : "A";
        int cls = b.cls + (race ? 20 : 0);
        P("BUILDING \"B_%s_%s\"", r, b.id);
        P("  INVENTION \"P_%s_%s\"", r, b.id);
        P("  TYPE \"CLASS_%d\"", cls);
        P("  ANIM 0 \"A_%s_%s_BUILD\"", r, b.id);
        P("  ANIM 1 \"A_%s_%s_WORK\"", r, b.id);
        P("  ANIM 7 \"A_%s_%s_DEAD\"", r, b.id);
        if (DockClass(b.cls)) {
            for (int k = 2; k <= 6; k++) P("  ANIM %d \"A_%s_%s_DOOR%d\"", k, r, b.id, k);
            if (cls == 27) P("  ANIM 8 \"A_%s_%s_WORK\"", r, b.id);
            if (b.cls == 13) {
                P("  ANIM 10 \"A_%s_%s_LAUNCH\"", r, b.id);
                P("  ANIM 11 \"A_%s_%s_WORK\"", r, b.id);
            }
        }
        if (b.cls == 6) {
            P("  ANIM 4 \"A_%s_%s_LAND\"", r, b.id);
            P("  ANIM 5 \"A_%s_%s_LAUNCH\"", r, b.id);
        }
        if (b.cls == 5) {
            P("  ANIM 2 \"A_%s_TOWER_TURRET\"", r);
            P("  SPRITE_QUANTITY 2");
            P("  WEAPON \"W_TOWER\"");
        } else if (DockClass(b.cls)) {
            P("  SPRITE_QUANTITY %d", cls == 29 ? 6 : 4);
        } else {
            P("  SPRITE_QUANTITY 1");
        }
        P("  COMPONENT 0 \"S_%s_%s_PART\"", r, LookOf(b));
        P("  COMPONENT_QUANT 1");
        for (int y = 0; y < b.h; y++) {
            std::string row = "  AREA " + std::to_string(y);
            for (int x = 0; x < b.w; x++) row += " 1";
            P("%s", row.c_str());
        }
        P("  INFO_TXT \"info\\%s_%s.txt\"", race ? "h" : "a", Lower(b.id).c_str());
        P("  INFO_FLC \"info\\BASES.AVI\"");
        if (b.upgrade[0]) P("  UPGRADE \"B_%s_%s\"", r, b.upgrade);
        P("  AIBLD \"AIB_%d\"", b.aiKey ? b.aiKey : AiRoleKey(b.cls));
        P("  ENERGY %d", b.energy);
        P("  ELECTRIC_POWER %d", b.power);
        P("  HUMAN %d", b.human);
        P("  BUILDER %d", b.builder);
        if (b.ore) P("  RESOURCE %d \"R_ORE\"", b.ore);
        if (b.crystal) P("  RESOURCE %d \"R_CRYSTAL\"", b.crystal);
        P("  BUILD_TIME %g", b.buildTime);
        P("  SIGHT %d", b.sight);
        P("  ICON \"I_%s_%s\"", r, b.id);
        P("  SOUND_EXPLO \"SND_COLLAPSE\"");
        P("  SOUND_CLICK \"SND_CLICK\"");
        P("  TRACE %d", b.w >= 3 ? 3 : b.w == 2 ? 2 : 1);
        const char* soldier = race ? "U_H_MARINES" : "U_A_DRONES";
        switch (b.cls) {
        case 6:
            P("  CAPACITY 0 \"R_ORE\" 500");
            P("  CAPACITY 1 \"R_CRYSTAL\" 200");
            P("  CAPACITY 2 \"R_GAS\" 100");
            P("  PRODUCTION_TIME 0 20");
            // Flight factors: about 30 s from one demo planet to the other.
            P("  FUEL 0 \"R_GAS\" 30");
            P("  VELOCITY 0.12");
            P("  EQUIVALENT \"%s\"", race ? "U_H_LANDER" : "U_A_SEEDSHIP");
            break;
        case 2:
            // Everything either race builds or trains is paid mostly in ore; the aliens start
            // from no prepared base, so their mines dig ore faster.
            P("  EXTRACT 0 \"R_ORE\" %d", race ? 10 : 16);
            P("  EXTRACT 1 \"R_CRYSTAL\" 10");
            P("  EXTRACT 2 \"R_GAS\" 10");
            P("  EXTRACT 3 \"R_PLASMA\" 10");
            P("  CAPACITY 0 \"R_ORE\" 300");
            P("  CAPACITY 1 \"R_CRYSTAL\" 100");
            P("  CAPACITY 2 \"R_GAS\" 100");
            P("  CAPACITY 3 \"R_PLASMA\" 50");
            break;
        case 1: {
            const DemoProduction* made = nullptr;
            for (const DemoProduction& d : kProductions)
                if (strcmp(d.id, b.id) == 0) made = &d;
            if (!made) {
                P("  PRODUCTION 0 \"%s\"", soldier);
                P("  PRODUCTION_TIME 0 8");
                break;
            }
            for (int k = 0; k < 3 && made->units[race][k]; k++) {
                P("  PRODUCTION %d \"%s\"", k, made->units[race][k]);
                P("  PRODUCTION_TIME %d %d", k, made->seconds);
            }
            break;
        }
        case 16:
            P("  CAPACITY 0 \"R_ORE\" 200");
            P("  CAPACITY 1 \"R_CRYSTAL\" 100");
            break;
        case 12:
            P("  CAPACITY 0 \"R_ORE\" 400");
            P("  FUEL 0 \"R_GAS\" 50");
            P("  PRODUCTION_TIME 0 10");
            P("  VELOCITY 0.12");
            P("  EQUIVALENT \"%s\"", race ? "U_H_FREIGHTER" : "U_A_CARRIER");
            break;
        case 13:
            P("  TRANSPORT 0 \"%s\"", race ? "U_H_FREIGHTER" : "U_A_CARRIER");
            P("  TRANSPORT_QUANT 0 2");
            // A squad family is named by its one-soldier type, which comes first.
            P("  TRANSPORT 1 \"%s_1\"", soldier);
            P("  TRANSPORT_QUANT 1 4");
            P("  FUEL 0 \"R_GAS\" 20");
            P("  ABILITY 1");
            P("  VELOCITY 0.15");
            P("  EQUIVALENT \"%s\"", race ? "U_H_SHUTTLE" : "U_A_SHUTTLE");
            break;
        default: break;
        }
        P("END");
    }
    P("");
    P("; planets and the star system (entry 0 of the list is the start planet)");
    P("PLANET \"PL_ARDEN\"");
    P("  MAP \"Demo01.map\"");
    P("  INVENTION \"P_PL_ARDEN\"");
    P("  ICON \"I_PL_ARDEN\"");
    P("  INFO_TXT \"info\\arden.txt\"");
    P("  INFO_FLC \"ARDEN.FLC\"");
    P("  TURN_SPEED 120");
    P("  COORDINATE_X 120");
    P("  COORDINATE_Y 160");
    P("  BANK 51 51");
    P("  SOURCE_MUL 1 1 1 1");
    P("  SOURCE_ADD 0 0 0 0");
    P("  ENEMY 1");
    P("END");
    P("PLANET \"PL_KESSA\"");
    P("  MAP \"Demo02.map\"");
    P("  INVENTION \"P_PL_KESSA\"");
    P("  ICON \"I_PL_KESSA\"");
    P("  INFO_TXT \"info\\kessa.txt\"");
    P("  COORDINATE_X 360");
    P("  COORDINATE_Y 220");
    P("  BANK 51 51");
    P("  SOURCE_MUL 2 2 1 1");
    P("  ASTEROIDS 1");
    P("  ENEMY 2");
    P("END");
    // Mira names no film of its own (the strategic screen shows the stand-in); it lies inside
    // the box of the other two, so their places on the screen stay.
    P("PLANET \"PL_MIRA\"");
    P("  MAP \"Demo03.map\"");
    P("  INVENTION \"P_PL_MIRA\"");
    P("  ICON \"I_PL_MIRA\"");
    P("  INFO_TXT \"info\\mira.txt\"");
    P("  COORDINATE_X 250");
    P("  COORDINATE_Y 175");
    P("  BANK 51 51");
    P("  SOURCE_MUL 1 2 1 1");
    P("  ENEMY 1");
    P("END");
    // The second star system: one planet.
    P("PLANET \"PL_TORVA\"");
    P("  MAP \"Demo04.map\"");
    P("  INVENTION \"P_PL_TORVA\"");
    P("  ICON \"I_PL_TORVA\"");
    P("  INFO_TXT \"info\\torva.txt\"");
    P("  INFO_FLC \"TORVA.FLC\"");
    P("  TURN_SPEED 150");
    P("  COORDINATE_X 300");
    P("  COORDINATE_Y 200");
    P("  BANK 51 51");
    P("  SOURCE_MUL 1 1 2 1");
    P("  ENEMY 1");
    P("END");
    P("SYSTEM \"SYS_VELA\"");
    P("  PLANET 0 \"PL_ARDEN\"");
    P("  PLANET 1 \"PL_KESSA\"");
    P("  PLANET 2 \"PL_MIRA\"");
    P("  INVENTION \"P_SYS_VELA\"");
    P("  ICON \"I_SYS_VELA\"");
    P("END");
    P("SYSTEM \"SYS_ORIS\"");
    P("  PLANET 0 \"PL_TORVA\"");
    P("  INVENTION \"P_SYS_ORIS\"");
    P("  ICON \"I_SYS_ORIS\"");
    P("END");
    P("");
    P("; projects and upgrades");
    P("PROJECT \"J_A_CARAPACE\"");
    P("  INVENTION \"P_J_A_CARAPACE\"");
    P("  ICON \"I_J_A_CARAPACE\"");
    P("  TYPE \"CLASS_11\"");
    P("  BUILD_TIME 60");
    P("  RESOURCE 150 \"R_ORE\"");
    P("  RESOURCE 50 \"R_CRYSTAL\"");
    P("END");
    P("PROJECT \"J_H_ARMOUR\"");
    P("  INVENTION \"P_J_H_ARMOUR\"");
    P("  ICON \"I_J_H_ARMOUR\"");
    P("  TYPE \"CLASS_31\"");
    P("  BUILD_TIME 60");
    P("  RESOURCE 150 \"R_ORE\"");
    P("  RESOURCE 50 \"R_CRYSTAL\"");
    P("END");
    P("UPGRADE \"UPG_A_CARAPACE\"");
    P("  INVENTION \"P_UPG_A_CARAPACE\"");
    P("  TYPE \"UPG_UNITS\"");
    P("  OBJECT 0 \"U_A_DRONES\"");
    P("  OBJECT 1 \"U_A_STRIDER\"");
    P("  ENERGY 20");
    P("END");
    P("UPGRADE \"UPG_H_ARMOUR\"");
    P("  INVENTION \"P_UPG_H_ARMOUR\"");
    P("  TYPE \"UPG_UNITS\"");
    P("  OBJECT 0 \"U_H_MARINES\"");
    P("  OBJECT 1 \"U_H_MECH\"");
    P("  ENERGY 20");
    P("  STEP_SPEED 10");
    P("END");
    P("UPGRADE \"UPG_ROCKETS\"");
    P("  INVENTION \"P_UPG_ROCKETS\"");
    P("  TYPE \"UPG_WEAPONS\"");
    P("  OBJECT 0 \"W_ROCKET\"");
    P("  RANGE_MAX 25");
    P("  POWER 15");
    P("END");
    P("");
    P("; scenery");
    P("STONE \"ST_ROCK\"");
    P("  SPRITE \"S_STONE1\"");
    P("END");
    P("STONE \"ST_BOULDER\"");
    P("  SPRITE \"S_STONE2\"");
    P("END");
    P("TREE \"TR_PALM\"");
    P("  SPRITE \"S_TREE1\"");
    P("END");
    P("TREE \"TR_FERN\"");
    P("  SPRITE \"S_TREE2\"");
    P("END");

    for (const KnownText& k : kKnownTexts)
        if (w.texts[k.n].empty()) w.texts[k.n] = k.text;
    for (const KnownText& k : kMenuTexts) w.texts[k.n] = k.text;
    for (const DbPanelText* k = kDbPanelTexts; k->text; k++)
        if (w.texts[k->n].empty()) w.texts[k->n] = k->text;
    std::string& l = w.lang;
    CfgWriter::Put(l, "; Velmora demo definitions: English texts");
    for (int n = 0; n < GAME_TEXT_COUNT; n++) {
        std::string t = w.texts[n];
        if (t.empty()) {
            char buf[48];
            snprintf(buf, sizeof buf, n >= 600 ? "Menu entry %d" : "Message %d", n);
            t = buf;
        }
        CfgWriter::Put(l, "DEFINE \"T_%03d\" %d", n, n);
        CfgWriter::Put(l, "TEXT \"T_%03d\" \"%s\"", n, t.c_str());
    }
    *initCfg = Utf16(w.init);
    *langCfg = Utf16(w.lang);
}

// Loads both files with the game's own loader; 0 when every name resolved and every table
// holds what the demo defines.
int DbCheckDefs(const DbBytes& initCfg, const DbBytes& langCfg) {
    DefsClearTables();
    ResetGameTexts();
    int quiet = gDefsQuiet;
    gDefsQuiet = 1;
    int r = DefsLoadImages(initCfg.data(), initCfg.size(), langCfg.data(), langCfg.size());
    gDefsQuiet = quiet;
    if (r != 0) {
        fprintf(stderr, "vm_databuild: demo definitions: %s\n", gDefsError);
        return -1;
    }
    // A name the loader only warns about (a misspelt TARGET or sound, a bounded list) is as
    // much a fault of the demo as one that stops it. The maps are written after the
    // definitions, so a planet whose map is not there yet is no fault here.
    int mapWarnings = 0;
    for (int32_t p = 1; p < gPlanetCount && p < NETGAME_PLANET; p++) mapWarnings += DefsPlanetMapMissing(p);
    if (gDefsWarningCount > mapWarnings) {
        if (!quiet) {   // once more aloud, so that every warning is seen
            DefsClearTables();
            ResetGameTexts();
            DefsLoadImages(initCfg.data(), initCfg.size(), langCfg.data(), langCfg.size());
        }
        fprintf(stderr, "vm_databuild: demo definitions: %d warnings besides missing maps\n",
                gDefsWarningCount - mapWarnings);
        return -1;
    }
    // Each bank's sprites stay below the first sprite of the next bank.
    const int unitTypes = DbUnitLooks(nullptr, 0);
    if (DefsFindSprite("S_H_FREIGHTER_SH") + 24 > DB_UNIT_SPRITES + DB_UNIT_STRIDE * unitTypes ||
        DB_UNIT_STRIDE * unitTypes > 400 * 5 ||   // banks 21..25
        DefsFindSprite("S_H_TOWER_TURRET") + 24 > 900 ||
        DefsFindSprite("S_H_DEPOT_PART") + 1 > 500 ||
        DefsFindSprite("S_TREE2") + 1 > 1200) {
        fprintf(stderr, "vm_databuild: demo definitions: sprites run into the next bank\n");
        return -1;
    }
    int units = int(sizeof kUnits / sizeof kUnits[0]);
    for (const DemoUnit& u : kUnits)
        if (u.cls <= 10) units += 4;   // the squad's kin
    const int buildings = kBuildingTotal;
    if (gUnitTypeCount != units + 1 || gBuildingTypeCount != buildings + 1 ||
        FindStartUnitType(1) == 0 || FindStartUnitType(2) == 0 || gStarSystems[1].planets[1] == 0) {
        fprintf(stderr, "vm_databuild: demo definitions: tables incomplete (%d units, %d buildings)\n",
                gUnitTypeCount - 1, gBuildingTypeCount - 1);
        return -1;
    }
    return 0;
}

int DbUnitLooks(DbUnitLook* out, int max) {
    int n = 0;
    for (const DemoUnit& u : kUnits) {
        if (u.cls == 21 || u.cls == 22 || u.look[0]) continue;   // the pads' ships borrow the carriers'
        if (out && n < max) out[n] = {u.cls, TurretClass(u.cls), AlternatingClass(u.cls)};
        n++;
    }
    return n;
}

int DbBuildDefs() {
    DbBytes initCfg, langCfg;
    DbDefsText(&initCfg, &langCfg);
    if (DbCheckDefs(initCfg, langCfg) != 0) return -1;
    DbBankAdd("init\\INIT.CFG", initCfg, true);
    DbBankAdd("init\\INITLANG.CFG", langCfg, true);
    DbSeed("fuzz_defs", "init.cfg", initCfg.data(), initCfg.size());
    DbSeed("fuzz_defs", "initlang.cfg", langCfg.data(), langCfg.size());
    return 0;
}
