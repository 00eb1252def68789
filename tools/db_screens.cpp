// The data of the screens over and after a battle: the encyclopaedia's info text and the
// tutorial's script, with their readers in the data check. (The menu pictures these screens
// use, the results and strategic backgrounds among them, are tools/db_menu.cpp's.)
#include "tools/databuild.h"
#include "engine/base.h"
#include "engine/infotext.h"
#include "engine/tutscript.h"
#include "tools/db_films.h"
#include <cstring>
#include <algorithm>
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
// tutorial map allows: the lander deployed, the buildings a squad needs standing one by one, the
// computer side's attack beaten off; the last step is the closing word under the end screen.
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
    "Reakcje:\r\n"
    "  exist: MATKA\r\n"
    "2 Power\r\n"
    "Tekst: \"Your base stands. Open the buildings tab, pick the power plant from the build list and place it near the base. Workers put it up: wait until it stands.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: ELEKTROWNIA\r\n"
    "  card_limit: BUDOWLE\r\n"
    "Reakcje:\r\n"
    "  exist: ELEKTROWNIA\r\n"
    "3 Housing\r\n"
    "Tekst: \"The plant gives power. Your people need homes: place housing and wait until it stands.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: OSIEDLE\r\n"
    "Reakcje:\r\n"
    "  exist: OSIEDLE\r\n"
    "4 Training camp\r\n"
    "Tekst: \"Soldiers are trained in a training camp. Place one and wait until it stands.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: AKADEMIA\r\n"
    "Reakcje:\r\n"
    "  exist: AKADEMIA\r\n"
    "5 Barracks\r\n"
    "Tekst: \"Trained squads leave through a barracks, which also houses them. Place a barracks and wait until it stands.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: KOSZARYz\r\n"
    "Reakcje:\r\n"
    "  exist: KOSZARYz\r\n"
    "6 The attack\r\n"
    "Tekst: \"The enemy has found you! Train a marine squad at the training camp with +, let it out of the barracks with RELEASE and send it against the intruder with a right click.\"\r\n"
    "Panel:\r\n"
    "  bld_limit: NONE\r\n"
    "Komenda: ai_attack:\r\n"
    "Reakcje:\r\n"
    "  killed: aZALOGA1\r\n"
    "7 Well done\r\n"
    "Tekst: \"The intruder is beaten off and your colony stands. You are ready for the campaign.\"\r\n";

static int DbCheckTutorial(const char*, const uint8_t* data, size_t size, std::string* why) {
    int steps = TutorialParseFile(data, size);
    if (steps <= 0) { *why = "no step"; return 1; }
    return 0;
}
static int sDbTutorialReg = DbCheckAddReader("tutorial.txt", DbCheckTutorial);

// A planet of the strategic screen turning: a red-brown disc whose bands drift a step a frame
// and a polar cap; colour 0 around it is see-through.
static DbBytes DbPlanetFlc(int w, int frames, int red, int green, int blue) {
    uint8_t pal[256][3];
    memset(pal, 0, sizeof(pal));
    for (int i = 1; i < 40; i++) {
        pal[i][0] = uint8_t(std::min(63, red * i / 40 + 14));
        pal[i][1] = uint8_t(std::min(63, green * i / 40 + 8));
        pal[i][2] = uint8_t(std::min(63, blue * i / 40 + 4));
    }
    pal[60][0] = pal[60][1] = pal[60][2] = 60;
    std::vector<std::vector<uint8_t>> pics(static_cast<size_t>(frames));
    int r = w / 2 - 2;
    for (int f = 0; f < frames; f++) {
        pics[size_t(f)].assign(size_t(w) * size_t(w), 0);
        for (int y = 0; y < w; y++)
            for (int x = 0; x < w; x++) {
                int dx = x - w / 2, dy = y - w / 2;
                if (dx * dx + dy * dy >= r * r) continue;
                int shade = 10 + (r - dx) * 28 / (2 * r);
                int band = ((x + f * 2) / 5 + (y / 7)) % 3;
                int c = y < w / 6 + 2 ? 60 : std::max(1, std::min(39, shade - band * 4));
                pics[size_t(f)][size_t(y) * size_t(w) + size_t(x)] = uint8_t(c);
            }
    }
    std::vector<DbBytes> out;
    out.push_back(DbFlcFrame({DbFlcPalette(4, pal), DbFlcByteRun(pics[0], w, w)}));
    for (int f = 1; f < frames; f++) out.push_back(DbFlcFrame({DbFlcByteDelta(pics[size_t(f - 1)], pics[size_t(f)], w, w)}));
    out.push_back(DbFlcFrame({DbFlcByteDelta(pics[size_t(frames - 1)], pics[0], w, w)}));   // ring frame
    return DbFlcFile(w, w, out, false);
}

int DbBuildScreens() {
    // The encyclopaedia's looping films, one for the unit types and one for the buildings.
    const DbFilmSpec kInfoFilms[] = {
        // title     w    h    fps frames key sound     seed
        {"UNITS",    320, 240, 8,  16,    8,  0, 8, 1,  5},
        {"BASES",    320, 240, 8,  16,    8,  0, 8, 1,  6},
    };
    const char* const kInfoFilmFiles[] = {"res\\info\\UNITS.AVI", "res\\info\\BASES.AVI"};
    for (int i = 0; i < 2; i++) {
        DbBytes avi = DbAviFile(kInfoFilms[i]);
        if (DbWriteLoose(kInfoFilmFiles[i], avi) != 0) return 1;
    }
    // The planets that name an animation of their own; the others show menu\BLUE1.FLC.
    DbBytes arden = DbPlanetFlc(40, 12, 60, 28, 14);
    DbBankAdd("menu\\ARDEN.FLC", arden, true);
    DbSeed("fuzz_flc", "arden", arden.data(), arden.size());
    DbBankAdd("menu\\TORVA.FLC", DbPlanetFlc(36, 10, 20, 50, 30), true);
    {
        DbBytes b;
        DbPutU16(b, 0xFEFF);
        for (const char* p = kTutorialScript; *p; p++) DbPutU16(b, uint8_t(*p));
        DbBankAdd("info\\TUTORIAL.TXT", b, true);
        DbSeed("fuzz_tutorial", "tutorial", b.data(), b.size());
    }
    DbBytes info = DbInfoText();
    DbBankAdd("INFO\\Info.Txt", info, true);
    // Its seeds: the first byte picks the objects, then the file's head of a few sections, and
    // one section whose body is a statistics page in positioned marks.
    for (int cut = 0, at = 2, found = 0; at + 12 < int(info.size()); at += 2) {
        if (info[size_t(at)] == '<' && info[size_t(at) + 2] == 'F' && info[size_t(at) + 4] == 'I' && ++found == 4) cut = at;
        if (!cut) continue;
        DbBytes seed = {uint8_t(0)};
        seed.insert(seed.end(), info.begin(), info.begin() + cut);
        DbSeed("fuzz_infotext", "head", seed.data(), seed.size());
        break;
    }
    {
        const char* text = "<FILE info\\u_h_tank.txt>\r\n#80FF00$1~0,0~Speed~110,0~   12~0,12~Hit points~110,12~  300^$1"
                           "~254,0~Laser~339,0~   40  1-6  G~0,72~Cost:  Ore $S0 150, Crystal $S1 40\r\n";
        DbBytes seed = {uint8_t(5)};
        DbPutU16(seed, 0xFEFF);
        for (const char* c = text; *c; c++) DbPutU16(seed, uint8_t(*c));
        DbSeed("fuzz_infotext", "stats", seed.data(), seed.size());
    }
    return 0;
}
