// The save list and the name field of the save screen, on a scratch data folder.
#include "frontend/menu_save.h"
#include "frontend/menu_services.h"
#include "engine/input.h"
#include "platform/plat_files.h"
#include "tests/support/test_data_dir.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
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

static void PushKey(int scan, bool extended = false) {
    InputEvent e{};
    e.w[0] = scan;
    e.w[1] = KEV_DOWN | (extended ? KEV_EXTENDED : 0);
    gKeyEventRing.ev[gKeyEventRing.head] = e;
    gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
}

static std::string FieldText() { return gSaveName.text; }

TEST(MenuSave, ListKeepsPlainSavesNewestFirst) {
    std::string dir = SaveDirFresh("menu-save-list");
    Touch(dir + "/a.b.sav", 300);       // several dots: only the final ".sav" goes
    Touch(dir + "/new.sav", 10);
    Touch(dir + "/old.sav", 3000);
    Touch(dir + "/x.txt", 5);           // not a save
    Touch(dir + "/.hidden.sav", 1);     // a leading '.' is no plain name
    Touch(dir + "/" + std::string(40, 'n') + ".sav", 1);   // longer than the field
    fs::create_directories(dir + "/y.sav");                // a folder
    gSaveList.selected = 0;
    ASSERT_EQ(SaveListFill(), 3);
    EXPECT_STREQ(SaveListName(0), "new");
    EXPECT_STREQ(SaveListName(1), "a.b");
    EXPECT_STREQ(SaveListName(2), "old");
    EXPECT_EQ(gSaveList.selected, 0);
    EXPECT_EQ(FieldText(), "new");      // the field mirrors the selected row
    EXPECT_FALSE(gSaveDeleteItem.flagsA & 0x40);
}

TEST(MenuSave, ScrollArrowsMoveTheSelectionAndTheListFollows) {
    std::string dir = SaveDirFresh("menu-save-scroll");
    for (int i = 0; i < 20; i++) Touch(dir + "/s" + std::to_string(i) + ".sav", 100 + i);
    gSaveList.selected = 0;
    ASSERT_EQ(SaveListFill(), 20);
    EXPECT_STREQ(SaveListName(0), "s0");
    // More rows than fit: the down arrow is on, the up arrow off.
    ASSERT_NE(gSaveList.downArrow, nullptr);
    EXPECT_FALSE(gSaveList.downArrow->flagsA & 0x40);
    EXPECT_TRUE(gSaveList.upArrow->flagsA & 0x40);
    ListScrollUp();                      // already at the top
    EXPECT_EQ(gSaveList.selected, 0);
    gSaveList.selected = 7;
    ListScrollDown();                    // past the last visible row of eight
    EXPECT_EQ(gSaveList.selected, 8);
    EXPECT_EQ(gSaveList.firstVisible, 1);
    EXPECT_EQ(FieldText(), "s8");
    for (int i = 0; i < 30; i++) ListScrollDown();
    EXPECT_EQ(gSaveList.selected, 19);
    EXPECT_EQ(gSaveList.firstVisible, 20 - SAVE_LIST_VISIBLE);
    EXPECT_TRUE(gSaveList.downArrow->flagsA & 0x40);
    for (int i = 0; i < 30; i++) ListScrollUp();
    EXPECT_EQ(gSaveList.selected, 0);
    EXPECT_EQ(gSaveList.firstVisible, 0);
    EXPECT_TRUE(gSaveList.upArrow->flagsA & 0x40);
}

TEST(MenuSave, EmptyFolderListsNothing) {
    SaveDirFresh("menu-save-empty");
    EXPECT_EQ(SaveListFill(), 0);
    EXPECT_EQ(gSaveList.selected, -1);
    EXPECT_EQ(FieldText(), "");
    EXPECT_TRUE(gSaveDeleteItem.flagsA & 0x40);
}

TEST(MenuSave, NameFieldKeys) {
    // Each row: the keys pressed, then the text and caret, and whether the edit ended.
    EditFieldSetAnsi(&gSaveNameItem, "ab");
    struct { std::vector<int> scans; const char* after; int caret; int ended; } kCases[] = {
        {{0x2E}, "abc", 3, 0},                   // typed at the caret (the end)
        {{199, 0x20}, "dabc", 1, 0},             // Home, then typed
        {{207, 14}, "dab", 3, 0},                // End, Backspace
        {{203, 203, 211}, "db", 1, 0},           // left twice, Delete
        {{205, 205, 205}, "db", 2, 0},           // right stops at the end
        {{1}, "ab", 2, 1},                       // Escape: the text as editing began
    };
    gMenuActivated = &gSaveNameItem;
    for (const auto& c : kCases) {
        InputFlush();
        for (int s : c.scans) PushKey(s & 0x7F, s >= 128);
        int r = EditFieldInput();
        EXPECT_EQ(r, c.ended) << c.after;
        EXPECT_EQ(FieldText(), c.after);
        EXPECT_EQ(gSaveName.caret, c.caret) << c.after;
    }
    // A full field takes no more; Enter ends the edit asking for the screen's default item.
    gMenuActivated = &gSaveNameItem;
    EditFieldSetAnsi(&gSaveNameItem, "");
    InputFlush();
    for (int i = 0; i < SAVE_NAME_MAX + 5; i++) PushKey(0x1E);
    EditFieldInput();
    EXPECT_EQ(FieldText().size(), size_t(SAVE_NAME_MAX));
    gMenuDisplayFlags = 0;
    PushKey(28);
    EXPECT_EQ(EditFieldInput(), 1);
    EXPECT_EQ(gMenuDisplayFlags & 0x05, 0x05);   // keyboard back on, default item asked for
    gMenuActivated = nullptr;
}

// The name a row offers goes at the first key that writes; a key that moves the caret keeps
// it for editing. Each row: the keys pressed into a freshly offered "good", then the text.
TEST(MenuSave, AnOfferedNameIsReplacedByTheFirstKeyTyped) {
    struct { std::vector<int> scans; const char* after; } kCases[] = {
        {{0x30, 0x12}, "be"},                    // typed: the offer goes, the keys stay
        {{14}, ""},                              // Backspace clears it whole
        {{211, 0x30}, "b"},                      // so does Delete, then typing goes on
        {{207, 0x30}, "goodb"},                  // End first: the name is kept and edited
        {{203, 14}, "god"},                      // left, Backspace: an ordinary edit
    };
    for (const auto& c : kCases) {
        EditFieldOffer(&gSaveNameItem, u"good");
        gMenuActivated = &gSaveNameItem;
        InputFlush();
        for (int s : c.scans) PushKey(s & 0x7F, s >= 128);
        EditFieldInput();
        EXPECT_EQ(FieldText(), c.after);
    }
    // Escape puts the offer back.
    EditFieldOffer(&gSaveNameItem, u"good");
    InputFlush();
    PushKey(0x30);
    PushKey(1);
    EXPECT_EQ(EditFieldInput(), 1);
    EXPECT_EQ(FieldText(), "good");
    // Up or Down offers the new row's name the same way.
    std::string dir = SaveDirFresh("menu-save-offer");
    Touch(dir + "/one.sav", 30);
    Touch(dir + "/two.sav", 20);
    gSaveList.selected = 0;
    ASSERT_EQ(SaveListFill(), 2);
    gMenuActivated = &gSaveNameItem;
    InputFlush();
    PushKey(0x50, true);                 // Down: "one"
    EXPECT_EQ(EditFieldInput(), 1);
    gMenuActivated = &gSaveNameItem;
    PushKey(0x30);
    EditFieldInput();
    EXPECT_EQ(FieldText(), "b");
    gMenuActivated = nullptr;
}

TEST(MenuSave, UpOrDownInTheFieldWalksTheList) {
    std::string dir = SaveDirFresh("menu-save-walk");
    Touch(dir + "/one.sav", 30);
    Touch(dir + "/two.sav", 20);
    gSaveList.selected = 0;
    ASSERT_EQ(SaveListFill(), 2);
    EXPECT_EQ(FieldText(), "two");
    gMenuActivated = &gSaveNameItem;
    gMenuDisplayFlags = 0;
    InputFlush();
    PushKey(0x50, true);                 // Down
    EXPECT_EQ(EditFieldInput(), 1);      // the edit ends, keyboard on
    EXPECT_EQ(gMenuDisplayFlags & 0x01, 0x01);
    EXPECT_EQ(gSaveList.selected, 1);
    EXPECT_EQ(FieldText(), "one");
    gMenuActivated = nullptr;
}

TEST(MenuSave, DeleteRemovesTheFileThenItsRow) {
    std::string dir = SaveDirFresh("menu-save-delete");
    Touch(dir + "/one.sav", 30);
    Touch(dir + "/two.sav", 20);
    Touch(dir + "/three.sav", 10);
    gSaveList.selected = 0;
    ASSERT_EQ(SaveListFill(), 3);    // three, two, one
    gSaveList.selected = 2;          // the last row
    ASSERT_EQ(SaveRowDelete(2), 1);
    EXPECT_FALSE(fs::exists(dir + "/one.sav"));
    EXPECT_EQ(gSaveList.count, 2);
    EXPECT_EQ(gSaveList.selected, 1);  // the selection moves up onto the new last row
    EXPECT_EQ(FieldText(), "two");
    // A file gone behind the list's back: its row stays, and the box says which file, in
    // the words of the other file errors.
    fs::remove(dir + "/two.sav");
    EXPECT_EQ(SaveRowDelete(1), 0);
    EXPECT_EQ(gSaveList.count, 2);
    EXPECT_STREQ(SaveListName(1), "two");
    std::u16string prefix = u"File error";
    std::copy(prefix.begin(), prefix.end() + 1, gMsgsTexts[8]);
    gSaveList.selected = 1;
    SaveDelete();
    EXPECT_EQ(gMenuPopup, &MessageBoxScreen);
    EXPECT_EQ(std::u16string(OneButtonBox.text), u"File error: save\\two.sav");
    EXPECT_EQ(gSaveList.count, 2);
    gMenuPopup = nullptr;
    gMsgsTexts[8][0] = 0;
    ASSERT_EQ(SaveListFill(), 1);
    ASSERT_EQ(SaveRowDelete(0), 1);  // the only row
    EXPECT_EQ(gSaveList.count, 0);
    EXPECT_EQ(gSaveList.selected, -1);
    EXPECT_EQ(FieldText(), "");
    EXPECT_TRUE(gSaveDeleteItem.flagsA & 0x40);
    EXPECT_EQ(SaveRowDelete(0), 0);
}
