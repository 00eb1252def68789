// The save list and the name field of the save screen, on a scratch data folder.
#include "frontend/menu_save.h"
#include "platform/plat_files.h"
#include "tests/support/test_data_dir.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// A folder of each test's own: ctest runs them side by side.
static std::string SaveDirFresh(const char* name) {
    std::string dir = TestDataDirMake(name) + "/save";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() != "" || e.is_directory()) fs::remove_all(e.path(), ec);
    fs::create_directories(dir + "/temp", ec);
    return dir;
}

static void Touch(const std::string& path, int secondsAgo) {
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST(MenuSave, ListKeepsPlainSavesNewestFirst) {
    std::string dir = SaveDirFresh("menu-save-list");
    Touch(dir + "/a.b.sav", 300);       // several dots: only the final ".sav" goes
    Touch(dir + "/new.sav", 10);
    Touch(dir + "/old.sav", 3000);
    Touch(dir + "/x.txt", 5);           // not a save
    Touch(dir + "/.hidden.sav", 1);     // a leading '.' is no plain name
    Touch(dir + "/" + std::string(40, 'n') + ".sav", 1);   // longer than the field
    fs::create_directories(dir + "/y.sav");                // a folder
    ASSERT_EQ(SaveListBuild(), 3);
    EXPECT_STREQ(gSaveRows[0].name, "new");
    EXPECT_STREQ(gSaveRows[1].name, "a.b");
    EXPECT_STREQ(gSaveRows[2].name, "old");
    EXPECT_EQ(gSaveRowSelected, 0);
}

TEST(MenuSave, ScrollStaysInsideTheList) {
    std::string dir = SaveDirFresh("menu-save-scroll");
    for (int i = 0; i < 20; i++) Touch(dir + "/s" + std::to_string(i) + ".sav", 100 + i);
    ASSERT_EQ(SaveListBuild(), 20);
    SaveListScroll(-1);
    EXPECT_EQ(gSaveRowTop, 0);
    SaveListScroll(7);
    EXPECT_EQ(gSaveRowTop, 7);
    SaveListScroll(50);
    EXPECT_EQ(gSaveRowTop, 20 - SAVE_LIST_VISIBLE);
    // The arrows move the selection and the list follows it at both ends.
    gSaveRowTop = 0;
    gSaveRowSelected = 7;
    for (int i = 0; i < 5; i++) SaveListStep(1);
    EXPECT_EQ(gSaveRowSelected, 12);
    EXPECT_EQ(gSaveRowTop, 12 - SAVE_LIST_VISIBLE + 1);
    for (int i = 0; i < 30; i++) SaveListStep(1);
    EXPECT_EQ(gSaveRowSelected, 19);
    EXPECT_EQ(gSaveRowTop, 20 - SAVE_LIST_VISIBLE);
    for (int i = 0; i < 30; i++) SaveListStep(-1);
    EXPECT_EQ(gSaveRowSelected, 0);
    EXPECT_EQ(gSaveRowTop, 0);
}

TEST(MenuSave, EmptyFolderListsNothing) {
    SaveDirFresh("menu-save-empty");
    EXPECT_EQ(SaveListBuild(), 0);
    EXPECT_EQ(gSaveRowSelected, -1);
}

TEST(MenuSave, NameFieldKeys) {
    gSaveNameField[0] = 0;
    struct { int scan, ch, taken; const char* after; } kCases[] = {
        {0x1E, 'a', 1, "a"},
        {0x30, 'b', 1, "ab"},
        {28, 13, 0, "ab"},       // Enter stays with the Save button
        {1, 27, 0, "ab"},        // Escape with Cancel
        {14, 8, 1, "a"},         // Backspace
        {14, 8, 1, ""},
        {14, 8, 1, ""},          // on an empty field
        {0x39, ' ', 1, " "},
        {0, 0xE9, 0, " "},       // outside the plain characters
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SaveFieldKey(c.scan, c.ch), c.taken) << c.scan;
        EXPECT_STREQ(gSaveNameField, c.after) << c.scan;
    }
    gSaveNameField[0] = 0;
    for (int i = 0; i < SAVE_NAME_MAX + 5; i++) SaveFieldKey(0x1E, 'a');
    EXPECT_EQ(strlen(gSaveNameField), size_t(SAVE_NAME_MAX));   // a full field takes no more
}

TEST(MenuSave, DeleteRemovesTheFileThenItsRow) {
    std::string dir = SaveDirFresh("menu-save-delete");
    Touch(dir + "/one.sav", 30);
    Touch(dir + "/two.sav", 20);
    Touch(dir + "/three.sav", 10);
    ASSERT_EQ(SaveListBuild(), 3);   // three, two, one
    gSaveRowSelected = 2;            // the last row
    ASSERT_EQ(SaveRowDelete(2), 1);
    EXPECT_FALSE(fs::exists(dir + "/one.sav"));
    EXPECT_EQ(gSaveRowCount, 2);
    EXPECT_EQ(gSaveRowSelected, 1);  // the selection moves up onto the new last row
    // A file gone behind the list's back: its row stays and says so.
    fs::remove(dir + "/two.sav");
    EXPECT_EQ(SaveRowDelete(1), 0);
    EXPECT_EQ(gSaveRowCount, 2);
    EXPECT_STREQ(gSaveRows[1].name, "two");
    ASSERT_EQ(SaveListBuild(), 1);
    ASSERT_EQ(SaveRowDelete(0), 1);  // the only row
    EXPECT_EQ(gSaveRowCount, 0);
    EXPECT_EQ(gSaveRowSelected, -1);
    EXPECT_EQ(SaveRowDelete(0), 0);
}
