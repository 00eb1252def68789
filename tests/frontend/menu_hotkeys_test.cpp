// The main menu's hot keys against the data's labels: a language's letters are taken only when
// every label shows its letter; otherwise the built-in letters come back.
#include "frontend/frontend.h"
#include "defs/texts.h"
#include <string>
#include <gtest/gtest.h>

namespace {

// Entry order of the hot keys: new, tutorial, quit, load, credits, intro, network; the labels'
// text numbers in the same order.
const int kLabels[MAIN_MENU_ENTRIES] = {604, 607, 686, 614, 616, 617, 687};

std::string Keys() {
    std::string k;
    for (int i = 0; i < MAIN_MENU_ENTRIES; i++) k += char(MainMenuEntries[i].hotKey);
    return k;
}

TEST(MainMenuHotKeys, ALanguagesLettersMustBeInTheLabels) {
    const char16_t* keep[MAIN_MENU_ENTRIES];
    for (int i = 0; i < MAIN_MENU_ENTRIES; i++) keep[i] = gTextTable[kLabels[i]];
    const char16_t* const english[MAIN_MENU_ENTRIES] = {u"New game", u"Tutorial", u"Quit", u"Load game", u"Credits", u"Intro", u"Network game"};
    const char16_t* const german[MAIN_MENU_ENTRIES] = {u"Neues Spiel", u"Tutorial", u"Ende", u"Laden", u"Mitwirkende", u"Intro", u"Netzwerkspiel"};
    struct Case { const char* what; const char16_t* const* labels; const char* keys; int ok; const char* after; };
    const Case kCases[] = {
        {"built-in over English", english, "gtqlcin", 1, "gtqlcin"},
        {"DE over English", english, "ntelmin", 0, "gtqlcin"},   // "Quit" has no 'e', "Credits" no 'm'
        {"FR over English", english, "ntqcrin", 0, "gtqlcin"},   // "Load game" has no 'c'
        {"DE over German", german, "ntelmin", 1, "ntelmin"},
        {"built-in over German", german, "gtqlcin", 1, "gtqlcin"},   // the built-in letters always stand
    };
    for (const Case& c : kCases) {
        for (int i = 0; i < MAIN_MENU_ENTRIES; i++) {
            gTextTable[kLabels[i]] = c.labels[i];
            MainMenuEntries[i].hotKey = c.keys[i];
        }
        EXPECT_EQ(MainMenuHotKeysCheck(), c.ok) << c.what;
        EXPECT_EQ(Keys(), c.after) << c.what;
    }
    for (int i = 0; i < MAIN_MENU_ENTRIES; i++) {
        gTextTable[kLabels[i]] = keep[i];
        MainMenuEntries[i].hotKey = "gtqlcin"[i];
    }
}

}  // namespace
