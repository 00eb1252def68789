// Definition texts for the tests: ASCII written as UTF-16LE, loaded with the game's loader.
#pragma once
#include <string>

#include "defs/defs.h"
#include "tools/databuild.h"

inline DbBytes DefsU16(const std::string& s, bool bom = true) {
    DbBytes b;
    if (bom) DbPutU16(b, 0xFEFF);
    for (unsigned char c : s) DbPutU16(b, c);
    return b;
}

// Names every unit, weapon and building of the fixtures can refer to.
inline const char* kDefsPrelude =
    "DEFINE \"SPRITE_ZWYKLY\" 0\n"
    "DEFINE \"SOLDIERTYPE_UNKNOWN\" 0\n"
    "DEF_BANK \"B\" 500\n"
    "BANK \"B\"\n"
    "  SPRITE \"S1\" 10\n"
    "  SPRITE \"S2\" 10\n"
    "END\n"
    "ANIM \"A0\"\n"
    "  SPRITE \"S1\"\n"
    "  LENGTH 2\n"
    "  TIME 0.5\n"
    "END\n";

// 0 or -1 as DefsLoadImages; the tables are cleared first. lang null: no language file.
inline int DefsLoadText(const std::string& init, const char* lang = nullptr, bool bomInit = true,
                        bool bomLang = true) {
    DefsClearTables();
    ResetGameTexts();
    gDefsQuiet = 1;
    DbBytes a = DefsU16(init, bomInit);
    DbBytes b = DefsU16(lang ? lang : "", bomLang);
    return DefsLoadImages(a.data(), a.size(), lang ? b.data() : nullptr, lang ? b.size() : 0);
}

void DbDefsText(DbBytes* initCfg, DbBytes* langCfg);
int  DbCheckDefs(const DbBytes& initCfg, const DbBytes& langCfg);
