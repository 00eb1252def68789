// The host's own maps on the map choice: a map that would fail at the start is refused with a
// text naming it and what is wrong; a good one passes.
#include "frontend/lobby.h"
#include "platform/plat_files.h"
#include "tests/support/session_maps.h"
#include "tests/support/test_data_dir.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

TEST(LobbyMapChoice, AHostIsToldWhichOfItsMapsCannotBeOfferedAndWhy) {
    static std::string made = TestDataDirMake("lobby_maps");
    // The program's folder is fixed by the first reader in a process: write only into this test's own.
    ASSERT_TRUE(fs::equivalent(PlatDataDir(), made)) << PlatDataDir() << " is not " << made;
    std::string dir = made + "/Maps/Own";
    fs::remove_all(dir);
    fs::create_directories(dir);
    DbMapSpec spec{64, 64, "Kam256.tlo", 16, 21, 2, 20, 10, 4, 8, "Two sides on stone.", 2};
    DbBytes good = DbMapBuild(spec);
    ASSERT_GT(good.size(), size_t(3000));
    auto write = [&](const char* name, const uint8_t* bytes, size_t n) {
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
    };
    write("Stone.mpm", good.data(), good.size());
    write("Third.mpm", good.data(), good.size() / 3);       // cut short past its header
    write("Head.mpm", good.data(), 20);                     // cut inside the header
    write("Empty.mpm", good.data(), 0);
    const struct { const char* file; int bad; const char* says; } kCases[] = {
        {"Stone.mpm",   0, ""},
        {"Third.mpm",   1, "Third: the map is damaged ("},
        {"Head.mpm",    1, "Head: the map is damaged ("},
        {"Empty.mpm",   1, "Empty: "},
        {"Missing.mpm", 1, "Missing: the map file cannot be found"},
    };
    for (const auto& c : kCases) {
        char text[300] = "untouched";
        EXPECT_EQ(LobbyMapProblem("Maps\\Own\\", c.file, text, sizeof text), c.bad) << c.file;
        EXPECT_EQ(std::string(text).rfind(c.says, 0), 0u) << c.file << ": " << text;
        // The reason is the map reader's, not the joiner's text about the host's copy.
        if (c.bad) EXPECT_EQ(strstr(text, "host"), nullptr) << text;
    }
}
