// A data folder of a test's own: hard links to the demo data, so what the test writes (saves,
// planet state files, "setup.dat") stays apart from other tests and is kept to look at.
#pragma once
#include <cstdlib>
#if __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>
#endif
#include "platform/plat_files.h"
#include <filesystem>
#include <string>

// Made inside a test, the folder's name carries the test's too: ctest runs every test of a
// program as a process of its own, side by side, and two of them must not share one folder.
inline std::string TestDataDirName(const std::string& name) {
#if __has_include(<gtest/gtest.h>)
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    if (t) {
        std::string own = name + "-" + t->test_suite_name() + "." + t->name();
        for (char& c : own)
            if (c == '/') c = '_';
        return own;
    }
#endif
    return name;
}

inline std::string TestDataDirMake(const std::string& name) {
    namespace fs = std::filesystem;
    std::string dir = std::string(VM_DEMO_DIR) + "/../testdata/" + TestDataDirName(name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir + "/save/temp", ec);
    for (const auto& e : fs::directory_iterator(VM_DEMO_DIR, ec)) {
        std::string n = e.path().filename().string();
        if (n == "setup.dat" || n == "save" || n == ".built") continue;
        // A hand-run program's instance lock: a hard link would make every run share it.
        if (n.rfind(".velmora.", 0) == 0) continue;
        // Hard links: the program refuses symbolic links that lead out of its folder.
        std::error_code lec;
        fs::copy(e.path(), fs::path(dir) / n, fs::copy_options::recursive | fs::copy_options::create_hard_links, lec);
        if (lec) fs::copy(e.path(), fs::path(dir) / n, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    // The platform layer keeps the first folder it finds; a new one replaces it, so tests
    // that share one process (the whole test program run at once) each read their own.
    setenv("VELMORA_DATA", dir.c_str(), 1);
    PlatDataDirForget();
    return dir;
}
