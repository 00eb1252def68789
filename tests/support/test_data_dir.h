// A data folder of a test's own: hard links to the demo data, so what the test writes (saves,
// planet state files, "setup.dat") stays apart from other tests and is kept to look at.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string TestDataDirMake(const std::string& name) {
    namespace fs = std::filesystem;
    std::string dir = std::string(VM_DEMO_DIR) + "/../testdata/" + name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir + "/save/temp", ec);
    for (const auto& e : fs::directory_iterator(VM_DEMO_DIR, ec)) {
        std::string n = e.path().filename().string();
        if (n == "setup.dat" || n == "save" || n == ".built") continue;
        // Hard links: the program refuses symbolic links that lead out of its folder.
        std::error_code lec;
        fs::copy(e.path(), fs::path(dir) / n, fs::copy_options::recursive | fs::copy_options::create_hard_links, lec);
        if (lec) fs::copy(e.path(), fs::path(dir) / n, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    // Read once by the platform layer: the first folder set in a process is the one used.
    setenv("VELMORA_DATA", dir.c_str(), 1);
    return dir;
}
