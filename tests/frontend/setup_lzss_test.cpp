// "setup.dat" whose settings block has the older packing without the LZW signature loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/settings.h"
#include "frontend/frontend.h"
#include "tests/support/lzss_pack.h"
#include "tests/support/test_data_dir.h"
#include "world/setup.h"

namespace fs = std::filesystem;

// Builds a settings file by hand, a version tag followed directly by the packed gSetup, loads it
// over fresh defaults, then saves it again and copies the result out as a fuzz seed.
TEST(SetupLzss, SettingsBlockInLzssLoads) {
    std::string dir = TestDataDirMake("setup-lzss");
    SetupDefaults();
    gSetup.displayMode = 1;
    snprintf(gSetup.playerName, sizeof gSetup.playerName, "Olek");
    std::vector<uint8_t> file(VERSION_TAG_SIZE);
    VersionTagMake(5, file.data());
    std::vector<uint8_t> block = LzssPackForTest(&gSetup, sizeof gSetup);
    file.insert(file.end(), block.begin(), block.end());
    {
        std::ofstream f(dir + "/setup.dat", std::ios::binary);
        f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // Without this reset gSetup would still hold the 1 set above, and the check would pass even if
    // the load restored nothing.
    SetupDefaults();
    ASSERT_EQ(SetupLoad(), 1);
    EXPECT_EQ(gSetup.displayMode, 1);
    // Packed from gSetup.playerName, so the load must also carry the name into this global.
    EXPECT_STREQ(gPlayerName, "Olek");
    // Written again, it is LZW; the fuzz target starts from it.
    ASSERT_EQ(SetupSave(), 1);
    std::string seeds = std::string(VM_DEMO_DIR) + "/../fuzzseeds/fuzz_setup";
    fs::create_directories(seeds);
    // Without overwrite_existing a second run would throw on the seed left by the first.
    fs::copy_file(dir + "/setup.dat", seeds + "/setup.dat", fs::copy_options::overwrite_existing);
}
