// The session runner's tables as the program's save of them, copied into an end-to-end run's
// data folder as "save/<name>.sav" (scratch: the test's own data folder, where SaveGame wrote).
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>

#include "tests/support/prog_run.h"
#include "world/save.h"

inline void SaveInto(ProgRun* run, const std::string& scratch, const char* name) {
    ASSERT_EQ(SaveGame(name), 1) << gSaveError;
    std::ifstream in(scratch + "/save/" + name + ".sav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::filesystem::create_directories(run->DataPath("save/temp"));
    run->WriteData((std::string("save/") + name + ".sav").c_str(), bytes);
}
