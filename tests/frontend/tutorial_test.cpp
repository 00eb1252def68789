// The tutorial's script reader: a table of scripts, values cut at their records' sizes.
#include "frontend/tutorial.h"
#include <string>
#include <gtest/gtest.h>

namespace {

int Parse(const std::string& s) {
    std::u16string t(s.begin(), s.end());
    return TutorialParse(t.data(), uint32_t(t.size()));
}

TEST(TutorialScript, StepsTextsListsAndColours) {
    ASSERT_EQ(Parse("; comment\r\n"
                    "Welcome: \"Hello there\"\r\n"
                    "Colors:\r\n 1 2 3\r\n4 5 6\r\nnot a colour\r\n"
                    "1 First\r\n"
                    "Tekst: \"Do it\"\r\n"
                    "Panel:\r\n  bld_limit: NONE\r\n  card_limit: BUDOWLE MATKA\r\n"
                    "Reakcje:\r\n  exist: MATKA KOPALNIA\r\n  killed: aZALOGA1 bogus MATKA\r\n"
                    "2 Second\r\n"
                    "Komenda: ai_attack: ai_attack:\r\n"
                    "   3   Third with spaces\r\n"),
              3);
    EXPECT_EQ(std::u16string(gTutorialWelcome), u"Hello there");
    EXPECT_EQ(gTutorialColours[0][0], 1);
    EXPECT_EQ(gTutorialColours[1][2], 6);
    EXPECT_EQ(gTutorialColours[2][0], 200);   // the defaults stay past the block
    const TutorialStep& a = gTutorialSteps[0];
    EXPECT_EQ(std::u16string(a.title), u"First");
    EXPECT_EQ(std::u16string(a.text), u"Do it");
    EXPECT_EQ(a.limits[0].kind, 3);
    EXPECT_EQ(a.limits[0].objects[0], -1);    // NONE
    EXPECT_EQ(a.limits[1].kind, 4);
    EXPECT_EQ(a.limits[1].objects[0], 1);
    EXPECT_EQ(a.limits[1].objects[1], 26);
    EXPECT_EQ(a.reactions[0].kind, 10);
    EXPECT_EQ(a.reactions[0].objects[1], 22);  // two numbers: both must hold
    EXPECT_EQ(a.reactions[1].kind, 9);
    EXPECT_EQ(a.reactions[1].objects[0], 1);   // aZALOGA1
    EXPECT_EQ(a.reactions[1].objects[1], 0);   // the list ends at the first unknown word
    EXPECT_EQ(gTutorialSteps[1].commands[0].kind, 14);
    EXPECT_EQ(gTutorialSteps[1].commands[1].kind, 14);
    EXPECT_EQ(gTutorialSteps[1].reactions[0].kind, 0);   // no reactions: advances at once
    EXPECT_EQ(std::u16string(gTutorialSteps[2].title), u"Third with spaces");
    EXPECT_EQ(gTutorialCuts, 0);
}

TEST(TutorialScript, OversizedValuesAreCutAtTheirRecords) {
    std::string s = "Welcome: " + std::string(400, 'w') + "\r\n";
    for (int i = 0; i < 20; i++) s += std::to_string(i + 1) + " " + std::string(100, 't') + "\r\nTekst: " + std::string(700, 'x') + "\r\n";
    s += "Reakcje:\r\n";
    for (int i = 0; i < 6; i++) s += "  exist: MATKA MATKA MATKA MATKA MATKA MATKA MATKA MATKA MATKA MATKA\r\n";
    EXPECT_EQ(Parse(s), TUT_STEPS);
    EXPECT_EQ(std::u16string(gTutorialWelcome).size(), size_t(TUT_WELCOME - 1));
    EXPECT_EQ(std::u16string(gTutorialSteps[0].title).size(), size_t(TUT_TITLE - 1));
    EXPECT_EQ(std::u16string(gTutorialSteps[15].text).size(), size_t(TUT_TEXT - 1));
    const TutorialStep& last = gTutorialSteps[TUT_STEPS - 1];
    // The four entries of the last step kept, with their objects ended before the record's end.
    EXPECT_EQ(last.reactions[3].kind, 0);   // later steps were cut: the reactions went nowhere
    EXPECT_GT(gTutorialCuts, 20);
    EXPECT_EQ(Parse(""), 0);
    EXPECT_EQ(TutorialParse(nullptr, 10), 0);
}

TEST(TutorialScript, EntriesAndObjectsStopAtTheirCounts) {
    std::string s = "1 One\r\nReakcje:\r\n";
    for (int i = 0; i < 6; i++) s += "  exist: MATKA MATKA MATKA MATKA MATKA MATKA MATKA MATKA MATKA MATKA\r\n";
    Parse(s);
    const TutorialStep& st = gTutorialSteps[0];
    for (int e = 0; e < TUT_ENTRIES; e++) {
        EXPECT_EQ(st.reactions[e].kind, 10);
        EXPECT_EQ(st.reactions[e].objects[TUT_OBJECTS - 2], 26);
        EXPECT_EQ(st.reactions[e].objects[TUT_OBJECTS - 1], 0);   // the list's end stays
    }
    EXPECT_GT(gTutorialCuts, 0);
}

}  // namespace
