// The side panel through the real program: a new game, the start unit deploys its base, then
// only clicks on the panel and the map: the build list, a type armed from it and placed, the
// buildings list, the planet and units tabs, a bookmark, the chat line. The shots stay in the
// build's test output for a person to look at.
#include "tests/support/prog_run.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

#include "engine/settings.h"
#include "world/block.h"
#include "world/setup.h"

namespace {

const uint8_t* Px(const ProgImage& img, int x, int y) { return &img.rgb[(size_t(y) * img.width + x) * 3]; }

int Count(const ProgImage& img, int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1 && y < img.height; y++)
        for (int x = x0; x < x1 && x < img.width; x++) n += pred(Px(img, x, y));
    return n;
}

bool NotBlack(const uint8_t* p) { return p[0] + p[1] + p[2] > 0; }

// "setup.dat" as the settings writer makes it, with the display mode and target markers on.
void WriteSettings(ProgRun* run, int mode) {
    SetupBlock b{};
    b.displayMode = mode;
    b.musicOn = 0;
    b.effectsOn = 0;
    b.effectsVolume = 50;
    b.musicVolume = 50;
    b.flags = 1;
    snprintf(b.playerName, sizeof b.playerName, "tester");
    std::string path = run->DataPath("setup.dat");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    uint8_t tag[VERSION_TAG_SIZE];
    VersionTagMake(5, tag);
    ASSERT_EQ(fwrite(tag, 1, sizeof tag, f), sizeof tag);
    ASSERT_EQ(WriteBlock(&b, sizeof b, f), 0);
    fclose(f);
}


// The game reads the mouse by its motion: every move goes from the last position in steps.
int sX, sY;
void Click(ProgRun* run, const std::string& at, int step, int x, int y, const char* button = "left") {
    std::string xs = std::to_string(x), ys = std::to_string(y);
    MoveTo(run, at + "+" + std::to_string(step), sX, sY, x, y);
    sX = x;
    sY = y;
    run->Script(at + "+" + std::to_string(step + 2) + " down " + xs + " " + ys + " " + button);
    run->Script(at + "+" + std::to_string(step + 4) + " up " + xs + " " + ys + " " + button);
}

TEST(PanelE2e, BuildStartedFromThePanel) {
    ProgRun run("panel_build");
    WriteSettings(&run, 2);
    const int w = 1024, vw = w - 160, cx = vw / 2, cy = (768 - 32) / 2;
    run.Script("@state=3+5 key Escape");
    run.Script("@state=3+42 key G");
    run.Script("@state=3+50 key H");        // the human race
    run.Script("@state=3+60 key Escape");
    run.Script("@state=2+3 move 0 0");
    MoveTo(&run, "@state=2+3", 0, 0, cx - 120, cy - 164);
    run.Script("@state=2+10 down " + std::to_string(cx - 120) + " " + std::to_string(cy - 164) + " left");
    MoveTo(&run, "@state=2+14", cx - 120, cy - 164, cx + 120, cy + 76);
    run.Script("@state=2+18 up " + std::to_string(cx + 120) + " " + std::to_string(cy + 76) + " left");
    MoveTo(&run, "@selected=1+4", cx + 120, cy + 76, cx, cy + 144);
    run.Script("@selected=1+6 keydown 225");
    run.Script("@selected=1+7 down " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run.Script("@selected=1+9 up " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run.Script("@selected=1+10 keyup 225");
    const std::string at = "@building_done=1";
    sX = cx;
    sY = cy + 144;
    Click(&run, at, 10, vw + 25, 180);                 // the buildings tab
    Click(&run, at, 20, vw + 40, 210);                 // the build-list button
    run.Script(at + "+30 shot buildlist.ppm");
    Click(&run, at, 32, vw + 50, 270);                 // the first type of the list: armed
    MoveTo(&run, at + "+40", vw + 50, 270, cx + 130, cy + 90);
    sX = cx + 130;
    sY = cy + 90;
    run.Script(at + "+44 shot armed.ppm");
    // Placed on the map; a refused cell keeps the type armed, so a second try follows.
    Click(&run, at, 46, cx + 130, cy + 90);
    Click(&run, at, 51, cx - 130, cy + 60);
    Click(&run, at, 56, vw + 120, 210);                // the buildings-list button
    run.Script(at + "+66 shot buildings.ppm");
    Click(&run, at, 68, vw + 50, 320);                 // the second building's row: its page
    run.Script(at + "+78 shot building.ppm");
    Click(&run, at, 80, vw + 130, 180);                // the planet tab
    run.Script(at + "+88 shot planet.ppm");
    Click(&run, at, 90, vw + 80, 180);                 // the units tab
    run.Script(at + "+98 shot units.ppm");
    Click(&run, at, 100, vw + 140, 10, "right");        // bookmark 0 stored
    Click(&run, at, 108, vw + 140, 10);                 // and jumped to
    run.Script(at + "+116 keydown 225");
    run.Script(at + "+117 key Return");
    run.Script(at + "+118 keyup 225");
    run.Script(at + "+120 key Q");
    run.Script(at + "+122 key W");
    run.Script(at + "+124 shot chat.ppm");
    run.Script(at + "+126 key Return");
    run.Script(at + "+132 key Escape");               // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");              // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");              // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(90000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    if (getenv("PANEL_E2E_TRACE"))
        for (const ProgTraceLine& l : r.trace)
            if (l.key != "present" && l.key != "local_buildings" && l.key != "map_effects" && l.key != "selcell")
                fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
    EXPECT_TRUE(r.Has("panel_mode", 100)) << "the build list was not shown";
    EXPECT_TRUE(r.HasKey("panel_arm")) << "no type was armed from the build list";
    EXPECT_TRUE(r.HasKey("panel_placed")) << "the armed type was not placed";
    EXPECT_TRUE(r.Has("panel_mode", 110)) << "the buildings list was not shown";
    bool planet = false;   // mode word 0xx: the planet mode
    for (const ProgTraceLine* l : r.Lines("panel_mode")) planet |= l->value < 100;
    EXPECT_TRUE(planet) << "the planet tab was not shown";
    EXPECT_TRUE(r.HasKey("panel_building")) << "no building page was opened from the list";
    EXPECT_TRUE(r.Has("bookmark_store", 0));
    EXPECT_TRUE(r.Has("bookmark_jump", 0));
    std::filesystem::path out = std::filesystem::current_path() / "panel_shots";
    std::filesystem::create_directories(out);
    for (const char* shot : {"buildlist.ppm", "armed.ppm", "buildings.ppm", "building.ppm", "planet.ppm", "units.ppm", "chat.ppm"}) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/" + shot, &img)) << shot;
        std::filesystem::copy_file(run.Dir() + "/frames/" + shot, out / shot,
                                   std::filesystem::copy_options::overwrite_existing);
        // The panel below the minimap is drawn, not blank.
        EXPECT_GT(Count(img, vw, 168, w, 768, NotBlack), 160 * 600 / 2) << shot;
    }
}

// The panel's doors and requests through the real program: the base's row on the buildings
// list takes a worker and gives one back, a right click on a group button stores the selection
// there, the menu button opens the in-game menu, the base's sell button reaches the building
// actions, and a right click on a build-list row asks for the type's information.
TEST(PanelE2e, DoorsPeopleAndGroupButtons) {
    ProgRun run("panel_doors");
    WriteSettings(&run, 2);
    const int w = 1024, vw = w - 160, cx = vw / 2, cy = (768 - 32) / 2;
    run.Script("@state=3+5 key Escape");
    run.Script("@state=3+42 key G");
    run.Script("@state=3+50 key H");        // the human race
    run.Script("@state=3+60 key Escape");
    run.Script("@state=2+3 move 0 0");
    MoveTo(&run, "@state=2+3", 0, 0, cx - 120, cy - 164);
    run.Script("@state=2+10 down " + std::to_string(cx - 120) + " " + std::to_string(cy - 164) + " left");
    MoveTo(&run, "@state=2+14", cx - 120, cy - 164, cx + 120, cy + 76);
    run.Script("@state=2+18 up " + std::to_string(cx + 120) + " " + std::to_string(cy + 76) + " left");
    MoveTo(&run, "@selected=1+4", cx + 120, cy + 76, cx, cy + 144);
    run.Script("@selected=1+6 keydown 225");
    run.Script("@selected=1+7 down " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run.Script("@selected=1+9 up " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run.Script("@selected=1+10 keyup 225");
    const std::string at = "@building_done=1";
    sX = cx;
    sY = cy + 144;
    Click(&run, at, 10, vw + 25, 180);                 // the buildings tab
    Click(&run, at, 20, vw + 40, 210);                 // the build-list button
    Click(&run, at, 40, vw + 120, 210);                // the buildings-list button
    run.Script(at + "+50 shot doors_list.ppm");
    Click(&run, at, 52, vw + 8, 264);                  // the base's row: a worker in
    Click(&run, at, 60, vw + 20, 264);                 // and out again
    Click(&run, at, 68, vw + 80, 180);                 // the units tab
    Click(&run, at, 78, vw + 10, 236, "right");        // group button 1: the selection stored
    run.Script(at + "+88 shot doors_units.ppm");
    Click(&run, at, 90, vw + 110, 154);                // the menu button
    run.Script("@ingame_menu=1+5 key R");              // back to the game
    const std::string back = "@ingame_menu=1";
    Click(&run, back, 12, vw + 25, 180);               // the buildings tab again
    Click(&run, back, 22, vw + 120, 210);              // the buildings list
    Click(&run, back, 32, vw + 14, 295);               // the base's sell button
    run.Script("@door_actions=1+6 key Escape");        // the actions box closed
    Click(&run, "@door_actions=1", 12, vw + 40, 210);  // the build-list button
    Click(&run, "@door_actions=1", 22, vw + 120, 270, "right");   // a row's information
    run.Script("@door_actions=1+60 close");
    run.TimeoutMs(90000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    if (getenv("PANEL_E2E_TRACE"))
        for (const ProgTraceLine& l : r.trace)
            if (l.key == "panel_mode" || l.key == "ingame_menu" || l.key == "state" || l.key == "script" || l.key == "door_menu")
                fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
    bool info = false;
    for (const ProgTraceLine* l : r.Lines("door_info")) info |= l->value > 1000 && l->value < 2000;
    EXPECT_TRUE(info) << "the build-list row's information was not asked for";
    EXPECT_TRUE(r.Has("panel_people", 1)) << "no worker went in";
    EXPECT_TRUE(r.Has("panel_people", -1)) << "no worker came out";
    EXPECT_TRUE(r.HasKey("door_actions")) << "the sell button did not reach the building actions";
    EXPECT_TRUE(r.HasKey("group_assign")) << "the group button's right click stored nothing";
    EXPECT_TRUE(r.Has("door_menu", 1));
    EXPECT_TRUE(r.Has("ingame_menu", 1)) << "the menu button did not open the in-game menu";
    std::filesystem::path out = std::filesystem::current_path() / "panel_shots";
    std::filesystem::create_directories(out);
    for (const char* shot : {"doors_list.ppm", "doors_units.ppm"}) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/" + shot, &img)) << shot;
        std::filesystem::copy_file(run.Dir() + "/frames/" + shot, out / shot, std::filesystem::copy_options::overwrite_existing);
        EXPECT_GT(Count(img, vw, 168, w, 768, NotBlack), 160 * 600 / 2) << shot;
    }
}

}  // namespace
