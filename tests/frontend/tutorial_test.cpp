// The tutorial's script reader: a table of scripts, values cut at their records' sizes; a step's
// panel limits and the placing and build reactions.
#include "frontend/tutorial.h"
#include "frontend/frontend.h"
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/session.h"
#include <algorithm>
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

// A step's panel limits as the panel reads them: the building class, the cards kept (up to the
// list's room), the right-button limit; NONE allows no class and does not refresh the panel.
TEST(TutorialLimits, AStepsLimitsReachThePanel) {
    ASSERT_EQ(Parse("1 A\r\nPanel:\r\n  bld_limit: ELEKTROWNIA\r\n  card_limit: BUDOWLE\r\n  rmb_limit: MATKA\r\n  sel_limit: MATKA\r\n"
                    "2 B\r\nPanel:\r\n  bld_limit: NONE\r\n  card_limit: ZALOGA1\r\n  card_limit: MATKA\r\n  card_limit: OSIEDLE\r\n"),
              2);
    TutorialLimitsClear();
    gPanelMode = 2;
    TutorialApplyLimits(gTutorialSteps[0]);
    EXPECT_EQ(gPanelTutorialClass, 23);
    EXPECT_EQ(gPanelMode, 1);                     // refreshed: the buildings card
    EXPECT_EQ(gPanelTutorialModes[0], 1);
    EXPECT_EQ(gPanelTutorialModes[1], 0);
    EXPECT_EQ(gTutRightButtonLimit, 26);
    gPanelMode = 2;
    TutorialApplyLimits(gTutorialSteps[1]);
    EXPECT_EQ(gPanelTutorialClass, -1);
    EXPECT_EQ(gPanelMode, 2);                     // NONE: no refresh
    EXPECT_EQ(gTutRightButtonLimit, 0);           // cleared with the new step
    EXPECT_EQ(gPanelTutorialModes[1], 6);
    EXPECT_EQ(gPanelTutorialModes[2], 26);
    EXPECT_EQ(gPanelTutorialModes[3], 0);         // full: the third card of the step is dropped
    TutorialLimitsClear();
    EXPECT_EQ(gPanelTutorialClass, 0);
    EXPECT_EQ(gPanelTutorialModes[0], 0);
    EXPECT_EQ(gTutRightButtonLimit, 0);
}

// The placing reaction holds while the panel has a type of the class armed and keeps it armed;
// the build reaction counts a building under construction, clears the armed type, exist does not.
TEST(TutorialLimits, PlacingAndBuildReactions) {
    const int type = 5, slot = 3;
    BuildingType keepType = gBuildingTypes[type];
    Building keep = gBuildings[0][slot];
    gBuildingTypes[type].typeClass = 23;
    ASSERT_EQ(Parse("1 A\r\nReakcje:\r\n  placing: ELEKTROWNIA\r\n"
                    "2 B\r\nReakcje:\r\n  build: ELEKTROWNIA\r\n"
                    "3 C\r\nReakcje:\r\n  exist: ELEKTROWNIA\r\n"),
              3);
    gLocalSide = 0;
    gTutorialStep = 1;
    gOptionSlots[12] = 0;
    EXPECT_EQ(TutorialPendingCount(), 1);
    gOptionSlots[12] = type;
    EXPECT_EQ(TutorialPendingCount(), 0);
    EXPECT_EQ(gPanelPlaceTypeTutorial, type);
    gBuildings[0][slot] = {};
    gBuildings[0][slot].type = type;
    gBuildings[0][slot].activity = 100;           // being built
    gBuildings[0][slot].workers = 1;
    gTutorialStep = 2;
    EXPECT_EQ(TutorialPendingCount(), 0);
    EXPECT_EQ(gPanelPlaceTypeTutorial, 0);
    gTutorialStep = 3;
    EXPECT_EQ(TutorialPendingCount(), 1);
    gBuildings[0][slot].activity = 101;
    EXPECT_EQ(TutorialPendingCount(), 0);
    gTutorialStep = 0;
    gOptionSlots[12] = 0;
    gBuildings[0][slot] = keep;
    gBuildingTypes[type] = keepType;
    TutorialLimitsClear();
}

// A building chosen for a select reaction is selected again, with its page on the panel, after
// the player selects something else; a building going down is forgotten, and so is the choice
// once an exist reaction is met.
TEST(TutorialLimits, ASelectReactionKeepsItsBuildingSelected) {
    const int type = 5, slot = 3;
    BuildingType keepType = gBuildingTypes[type];
    Building keep = gBuildings[0][slot];
    gBuildingTypes[type].typeClass = 22;
    gBuildings[0][slot] = {};
    gBuildings[0][slot].type = type;
    gBuildings[0][slot].activity = 114;
    ASSERT_EQ(Parse("1 A\r\nReakcje:\r\n  select: KOPALNIA\r\n"
                    "2 B\r\nReakcje:\r\n  exist: KOPALNIA\r\n"),
              2);
    gLocalSide = 0;
    gTutorialStep = 1;
    gSelectedBuilding = 0;
    EXPECT_EQ(TutorialPendingCount(), 1);
    TutorialSelectionKeep();
    EXPECT_EQ(gSelectedBuilding, 0) << "nothing chosen yet";
    gSelectedBuilding = slot;
    EXPECT_EQ(TutorialPendingCount(), 0);
    gSelectedBuilding = 0;
    gPanelMode = 2;
    TutorialSelectionKeep();
    EXPECT_EQ(gSelectedBuilding, slot);
    EXPECT_EQ(gPanelMode, 1) << "the building's page is not on the panel";
    gSelectedBuilding = 0;
    gBuildings[0][slot].activity = 4;             // going down
    TutorialSelectionKeep();
    EXPECT_EQ(gSelectedBuilding, 0);
    gBuildings[0][slot].activity = 114;
    TutorialSelectionKeep();
    EXPECT_EQ(gSelectedBuilding, 0) << "a forgotten choice came back";
    gSelectedBuilding = slot;
    EXPECT_EQ(TutorialPendingCount(), 0);         // chosen again
    gTutorialStep = 2;
    EXPECT_EQ(TutorialPendingCount(), 0);         // exist met: the choice is let go
    gSelectedBuilding = 0;
    TutorialSelectionKeep();
    EXPECT_EQ(gSelectedBuilding, 0);
    gTutorialStep = 0;
    gBuildings[0][slot] = keep;
    gBuildingTypes[type] = keepType;
}

// Steps advance once nothing is pending; the script's last step is the closing word: the end
// screen comes when the next step would be the last, whose commands never run.
TEST(TutorialSteps, TheLastStepIsTheClosingWordUnderTheEndScreen) {
    ASSERT_EQ(Parse("1 A\r\nReakcje:\r\n  exist: MATKA\r\n"
                    "2 B\r\n"
                    "3 C\r\nKomenda: ai_attack:\r\nReakcje:\r\n  exist: MATKA\r\n"),
              3);
    for (int s = 1; s < SIDE_SLOTS; s++) gBuildings[0][s] = {};
    gLocalSide = 0;
    gAiEnabled = 0;
    gMenuHead = nullptr;
    gTutorialStep = 1;
    EXPECT_EQ(TutorialAdvance(), 0) << "advanced with the base not standing";
    EXPECT_EQ(gTutorialStep, 1);
    for (int t = 1; t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].typeClass == 26) {
            gBuildings[0][1].type = uint16_t(t);
            break;
        }
    gBuildings[0][1].activity = 101;
    if (gBuildings[0][1].type == 0) {   // no definitions loaded: a type of the class will do
        gBuildingTypes[1].typeClass = 26;
        gBuildings[0][1].type = 1;
    }
    EXPECT_EQ(TutorialAdvance(), 1);
    EXPECT_EQ(gTutorialStep, 2);
    EXPECT_EQ(gMenuHead, nullptr);
    EXPECT_EQ(TutorialAdvance(), 2) << "a step without reactions did not lead on";
    EXPECT_EQ(gTutorialStep, 3);
    EXPECT_NE(gMenuHead, nullptr) << "no end screen";
    EXPECT_EQ(gAiEnabled, 0) << "the closing word's commands ran";
    EXPECT_EQ(TutorialAdvance(), 0) << "went on past the end screen";
    EXPECT_EQ(gTutorialStep, 3);
    gMenuHead = nullptr;
    gTutorialStep = 0;
    gBuildings[0][1] = {};
    TutorialLimitsClear();
}

// The demo's lesson, walked on its own definitions: each step waits for what its text asks
// (a building standing, not its site; the attacker beaten off), so no step is passed by what
// the earlier ones left behind, and the attack comes with a step that waits for it.
class TutorialDemo : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SessionRunnerInit(), 0); }
    void SetUp() override {
        for (int side = 0; side < 2; side++)
            for (int s = 1; s < SIDE_SLOTS; s++) {
                gBuildings[side][s] = {};
                gUnits[side][s] = {};
            }
        gLocalSide = 0;
        gSelectedBuilding = 0;
    }
    void TearDown() override {
        SetUp();
        gTutorialStep = 0;
        TutorialLimitsClear();
    }
    static int TypeOfClass(int cls) {
        for (int t = 1; t < MAX_BUILDING_TYPES; t++)
            if (gBuildingTypes[t].typeClass == cls) return t;
        return 0;
    }
};

TEST_F(TutorialDemo, EachStepWaitsForWhatItAsks) {
    ASSERT_EQ(TutorialLoadScript(), 0);
    ASSERT_GE(gTutorialStepCount, 3);
    int slot = 1, attackStep = 0;
    for (gTutorialStep = 1; gTutorialStep < gTutorialStepCount; gTutorialStep++) {
        const TutorialStep& st = gTutorialSteps[gTutorialStep - 1];
        SCOPED_TRACE(testing::Message() << "step " << gTutorialStep);
        for (const TutorialEntry& c : st.commands)
            if (c.kind == 14) attackStep = gTutorialStep;
        EXPECT_GT(TutorialPendingCount(), 0) << "met as soon as it opens";
        for (const TutorialEntry& e : st.reactions) {
            if (!e.kind) break;
            for (int k = 0; k < TUT_OBJECTS && e.objects[k]; k++) {
                int v = e.objects[k];
                switch (e.kind) {
                case 10: {   // exist: the site first, then the building standing
                    int t = TypeOfClass(v);
                    ASSERT_GT(t, 0) << "no building of class " << v;
                    Building& b = gBuildings[0][slot++];
                    b.type = uint16_t(t);
                    b.activity = 100;
                    b.workers = 1;
                    EXPECT_GT(TutorialPendingCount(), 0) << "met by the site of class " << v;
                    b.activity = uint16_t(std::max(101, int(gBuildingTypes[t].defaultActivity)));
                    break;
                }
                case 9: {    // killed: the unit the attack sends, alive, then down
                    ASSERT_EQ(gUnitTypes[2].typeClass, v) << "the attack sends no unit of the class the step waits for";
                    Unit& u = gUnits[1][1];
                    u.type = 2;
                    u.state = 1;
                    EXPECT_GT(TutorialPendingCount(), 0) << "met while the attacker stands";
                    u.state = 4;
                    break;
                }
                default:
                    ADD_FAILURE() << "the demo lesson has a reaction of kind " << int(e.kind) << " this walk does not play";
                }
            }
        }
        EXPECT_EQ(TutorialPendingCount(), 0) << "not met by what its text asks";
    }
    EXPECT_GT(attackStep, 0) << "the lesson has no attack";
    for (const TutorialEntry& e : gTutorialSteps[attackStep - 1].reactions)
        if (e.kind == 9) attackStep = -1;
    EXPECT_EQ(attackStep, -1) << "the attack's step does not wait for the attacker";
}

// The camp trains its soldiers as soon as it stands: the soldiers' node follows the camp's,
// so a player who builds one finds something to train, for either race.
TEST_F(TutorialDemo, ATrainingCampListsItsSoldiersOnceItStands) {
    for (const char* camp : {"B_H_TRAINING", "B_A_TRAINING"}) {
        SCOPED_TRACE(camp);
        int t = DefsFindBuilding(camp);
        ASSERT_GT(t, 0);
        ResearchStatesClear();
        EXPECT_EQ(PanelNthTrainable(0, t), 0) << "trainable before the camp stands";
        // What stands: the camp and the buildings before it, no barracks.
        auto stand = [](auto& self, int n) -> void {
            if (n <= 0 || n >= MAX_RESEARCH_NODES || ResearchDone(0, n)) return;
            ResearchMarkDone(0, n);
            for (uint16_t p : gResearchNodes[n].prerequisites) self(self, p);
        };
        stand(stand, gBuildingTypes[t].enablingNode);
        ResearchUpdateAvailable(0);
        int barracks = DefsFindBuilding(camp[2] == 'H' ? "B_H_BARRACKS" : "B_A_BARRACKS");
        ASSERT_GT(barracks, 0);
        ASSERT_FALSE(ResearchDone(0, gBuildingTypes[barracks].enablingNode));
        int u = PanelNthTrainable(0, t);
        ASSERT_GT(u, 0) << "the new camp lists nothing to train";
        EXPECT_GT(gUnitTypes[u].squadSize, 0);
    }
    ResearchStatesClear();
}
