// The data of the screens over and after a battle: the encyclopaedia's info text and the
// tutorial's script, with their readers in the data check. (The menu pictures these screens
// use, the results and strategic backgrounds among them, are tools/db_menu.cpp's.)
#include "tools/databuild.h"
#include "engine/base.h"
#include "engine/infotext.h"
#include "engine/tutscript.h"
#include <cstdio>

// "INFO\Info.Txt": a section for every info name of the demo definitions, with each kind of
// markup (colour, font, icon, positioned text, page break); the units' sections run over
// several pages.
static DbBytes DbInfoText() {
    std::vector<std::pair<std::string, std::string>> names;
    DbDemoInfoNames(&names);
    std::string all;
    for (size_t i = 0; i < names.size(); i++) {
        const std::string& n = names[i].second;
        all += "<FILE " + names[i].first + ">\r\n";
        all += "The " + n + " is part of the demo forces. #FFD040 Its makers $S1 keep it supplied with ore "
               "and crystal, and its crews know their work well.\r\n";
        all += "$2 Field notes: the " + n + " does best when it is not alone, and when the base behind it "
               "is powered and staffed. Commanders who forget this learn it the hard way.\r\n";
        if (names[i].first.find("info\\h_") == 0 || names[i].first.find("info\\a_") == 0) {
            all += "$1 A longer account follows for those who want it: where the " + n + " was first built, "
                   "how it was tried in the field, and what the engineers changed after the first battles. "
                   "The record is long, and it runs on over the next page of this book.\r\n";
        }
        all += "^$1~10,20~History~10,40~The " + n + " came into service early.\r\n";
    }
    DbBytes b;
    DbPutU16(b, 0xFEFF);
    for (char c : all) DbPutU16(b, uint8_t(c));
    return b;
}

// The check reads it as the game does: the section index, and a section for every info name.
static int DbCheckInfoText(const char*, const uint8_t* data, size_t size, std::string* why) {
    char16_t* text = nullptr;
    static InfoTextIndex index;
    const char* w = nullptr;
    if (InfoTextLoad(data, size, &text, &index, &w) != 0) { *why = w; return 1; }
    int count = index.count;
    MemFree(text);
    if (count == 0) { *why = "no section"; return 1; }
    return 0;
}
static int sDbInfoReg = DbCheckAddReader("info.txt", DbCheckInfoText);

// "info\TUTORIAL.TXT": the tutorial's script in its fixed keywords, steps whose reactions the
// tutorial map allows: the lander deployed, a power plant built, the computer side's attack.
static const char* const kTutorialScript =
    "; The tutorial of the demo\r\n"
    "Welcome: \"Welcome, commander. This short lesson shows how a colony begins. Press OK to start.\"\r\n"
    "Colors:\r\n"
    "  255 255 255\r\n"
    "  230 220 60\r\n"
    "  230 60 40\r\n"
    "  20 20 120\r\n"
    "  0 0 0\r\n"
    "1 The lander\r\n"
    "Tekst: \"Select your colony lander with the mouse and send it to open ground with a right click: it lands and becomes your base.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: NONE\r\n"
    "Reakcje:\r\n"
    "  exist: MATKA\r\n"
    "2 Power\r\n"
    "Tekst: \"Your base stands. Open the buildings tab and build a power plant from the build list.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: ELEKTROWNIA\r\n"
    "  card_limit: BUDOWLE\r\n"
    "Reakcje:\r\n"
    "  build: ELEKTROWNIA\r\n"
    "3 The attack\r\n"
    "Tekst: \"The enemy has found you. Keep your base standing.\"\r\n"
    "Komenda: ai_attack:\r\n"
    "Reakcje:\r\n"
    "  exist: MATKA\r\n";

static int DbCheckTutorial(const char*, const uint8_t* data, size_t size, std::string* why) {
    int steps = TutorialParseFile(data, size);
    if (steps <= 0) { *why = "no step"; return 1; }
    return 0;
}
static int sDbTutorialReg = DbCheckAddReader("tutorial.txt", DbCheckTutorial);

int DbBuildScreens() {
    {
        DbBytes b;
        DbPutU16(b, 0xFEFF);
        for (const char* p = kTutorialScript; *p; p++) DbPutU16(b, uint8_t(*p));
        DbBankAdd("info\\TUTORIAL.TXT", b, true);
    }
    DbBankAdd("INFO\\Info.Txt", DbInfoText(), true);
    return 0;
}
