// The demo data builder: every writer adds what it makes to the pending banks or as loose
// files; the bank pairs are written once all writers ran. Tests use the same writers to make
// their fixtures.
//
// A test fixture in a folder of its own:
//     DbReset();
//     gDbOutDir = dir;                       // any existing folder
//     DbBankAdd("init\\INIT.CFG", bytes, true);          // LZW-packed into "vl"
//     DbBankAdd("menu\\X.GFX", other, false, "vl_ex");   // plain, into "vl_ex"
//     ASSERT_EQ(DbFlushBanks(), 0);          // writes dir/vl.nam, vl.rsr, vl_ex.nam, vl_ex.rsr
//     ResBankOpenIn(dir, "vl_ex"); ResBankOpenIn(dir, "vl");   // or ResBankOpen with the data
//     ...                                    // folder pointed at dir (VELMORA_DATA)
//     ResBankCloseAll();
// gDbOutDir and gDbSeedDir stay as set until changed; DbReset only forgets pending entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> DbBytes;

// Output folder of the current run ("" while no run is open).
extern std::string gDbOutDir;
extern std::string gDbSeedDir;   // fuzz seeds folder, "" when seeds are not wanted

// Adds an entry to the pending bank (base name "vl" unless given); pack = LZW-pack it. Names
// are game names ("menu\\LOADBAR.GFX", '/' is taken as '\\'), at most 51 characters; a
// later entry of the same name (ignoring ASCII case) in the same bank replaces the earlier
// one. A bad name is reported and makes DbFlushBanks fail.
void DbBankAdd(const char* name, const void* data, size_t size, bool pack, const char* bank = "vl");
inline void DbBankAdd(const char* name, const DbBytes& b, bool pack, const char* bank = "vl") {
    DbBankAdd(name, b.data(), b.size(), pack, bank);
}
// Writes a file outside the banks, relative to the output folder ('\' or '/' separators),
// making its folders. Absolute names and ".." are refused. 0 on success.
int  DbWriteLoose(const char* relPath, const void* data, size_t size);
inline int DbWriteLoose(const char* relPath, const DbBytes& b) { return DbWriteLoose(relPath, b.data(), b.size()); }
// Keeps a fuzz seed for the fuzz target of that name (gDbSeedDir/<fuzzer>/<name>); nothing
// when gDbSeedDir is empty.
void DbSeed(const char* fuzzer, const char* name, const void* data, size_t size);
// Writes every pending bank pair into the output folder and forgets them. 0 on success.
int  DbFlushBanks();
// Forgets the pending banks without writing them.
void DbReset();
// Writes a whole file (a plain file-system path) through a temporary file. 0 on success.
int  DbWriteFile(const std::string& path, const void* data, size_t size);

// Little-endian appenders for the writers.
inline void DbPutU8(DbBytes& b, uint32_t v) { b.push_back(uint8_t(v)); }
inline void DbPutU16(DbBytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void DbPutU32(DbBytes& b, uint32_t v) { for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i))); }
inline void DbPutBytes(DbBytes& b, const void* p, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(p); b.insert(b.end(), s, s + n);
}

// Pictures drawn by code: an RGB565 canvas, its .GFX form (i16 width, i16 height, pixels).
struct DbCanvas {
    int w = 0, h = 0;
    std::vector<uint16_t> px;
};
inline uint16_t DbRgb(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }
DbCanvas DbCanvasNew(int w, int h, uint16_t fill);
void     DbCanvasRect(DbCanvas& c, int x, int y, int w, int h, uint16_t colour);   // clipped
void     DbCanvasFrame(DbCanvas& c, int x, int y, int w, int h, int thick, uint16_t colour);
// Vertical blend from top to bottom colour over the rectangle.
void     DbCanvasGradient(DbCanvas& c, int x, int y, int w, int h, uint16_t top, uint16_t bottom);
// Text in the builder's 5 x 7 font (A-Z, 0-9 and a little punctuation), each dot scale pixels,
// one dot between letters. Returns the width drawn. DbTextWidth measures without drawing.
int      DbCanvasText(DbCanvas& c, int x, int y, const char* text, int scale, uint16_t colour);
int      DbTextWidth(const char* text, int scale);
DbBytes  DbGfxBytes(const DbCanvas& c);

// The demo unit types' sprites: type u (the definitions' UNIT order, squad kin share their
// type's) owns the 100 numbers from DB_UNIT_SPRITES + 100 u: a body run of DB_UNIT_BODY
// (24 facings, then a second set, the turret, or the walk frames; a squad's 64 member
// frames), then 24 shadows. Four types fill each bank from DB_UNIT_FIRST_BANK on.
enum { DB_UNIT_SPRITES = 7300, DB_UNIT_STRIDE = 100, DB_UNIT_BODY = 64, DB_UNIT_FIRST_BANK = 21 };
struct DbUnitLook { int cls; bool turret; bool alternates; };
// Fills up to max looks (none when out is null) of the demo unit types with sprites of their
// own, in order; returns how many there are.
int DbUnitLooks(DbUnitLook* out, int max);

// The writers, run in this order. Each returns 0 on success.
int DbBuildShell();     // start-up texts, settings file, loading images, splash
int DbBuildScreens();   // the info text and the tutorial script of the screens over a battle
// The demo definitions' info names with their objects' names (tools/db_defs.cpp).
void DbDemoInfoNames(std::vector<std::pair<std::string, std::string>>* out);   // the pictures of the screens over and after a battle (results)
// The two definition files of the demo (rules, texts), as the builder writes them.
void DbDefsText(DbBytes* initCfg, DbBytes* langCfg);
int DbBuildPanel();     // the side panel's pictures
// The run-length sprite of a canvas of palette indices (0 clear, 0x100 + level a shadow).
DbBytes DbRleFromCanvas(const int* px, int w, int h);
// Panel sprite n (1..14) drawn for its use, with its size; empty for any other n.
DbBytes DbPanelIconRle(int n, int* width, int* height);
struct DbPanelText { int n; const char* text; };
extern const DbPanelText kDbPanelTexts[];   // the panel's wording, ended by a null text
int DbBuildDefs();      // definition files and texts
int DbBuildGfx();       // sprite banks, tile sets, fonts, blend tables
int DbBuildMaps();      // planet and network maps
int DbBuildSound();     // sound.cfg, samples, menu sounds, ambient sets
int DbBuildFilms();     // films, subtitles, FLC animations, music tracks
int DbBuildTactical();  // assault scenarios, interior maps and tile set, portraits
// The demo interior map (296960 bytes) and the text of a demo scenario.
DbBytes DbTacInteriorMap();
std::string DbTacScenario(int system, bool humanAssault);
int DbBuildAi();        // the computer player's tuning scripts
int DbBuildMenu();      // the menus' pictures, masks and credits text (after the shell's)
std::vector<DbBytes> DbMenuSprites();   // bank 47: menu sprites 1..88
int DbBuildLobby();     // the network maps ("Maps\*.mpm")
std::string DbAiScriptName(int planet);   // "init\\AI%02d.SCR"
int DbBuildLayouts();   // prepared base layouts "init\\H_%02d%02d.DMP"

// Runs every writer into dir (fuzz seeds into seedDir when not empty). 0 on success.
int DbBuildAll(const char* dir, const char* seedDir);

// The data checker: opens the banks "vl_ex" (when present) and "vl" in dir with the game's
// readers, loads every entry, and runs the format reader registered for its name's ending.
// Prints every entry that cannot be read, with its name. Returns the count of failures (a
// missing "vl" counts as one).
int DbCheck(const char* dir);
// The saves, planet state files and "setup.dat" in the folder (banks open).
int DbCheckSaves(const char* dir);
// A format check for the entries whose names end in suffix (ASCII case ignored, e.g. ".gfx"):
// returns 0 when the data reads, else non-zero with a reason in why. Other writers register
// theirs from a static initialiser in the file of their DbBuildXxx (so that it is linked):
//     static int sReg = DbCheckAddReader(".xyz", CheckXyz);
// ".gfx" pictures are checked here already (header and pixel count).
typedef int (*DbCheckFn)(const char* name, const uint8_t* data, size_t size, std::string* why);
int DbCheckAddReader(const char* suffix, DbCheckFn fn);
int DbCheckReaderCount();
const char* DbCheckReaderSuffix(int i);   // lower-cased
DbCheckFn DbCheckReaderFn(int i);
// The ".gfx" reader (header and pixel count), for loose pictures too.
int DbCheckGfxImage(const char* name, const uint8_t* data, size_t size, std::string* why);
