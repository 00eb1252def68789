// Linker and record builders: values that reach the tables, and the order of the kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/defs/defs_fixture.h"
#include "view/view.h"
#include "tests/support/packed_value.h"

// Loads small definition texts through DefsLoadText and compares the records the linker and the
// builders write into the global tables. WithPrelude puts the shared prelude in front, so that the
// sprites S1 and S2 and the animation A0 exist before a section refers to them. Each load clears
// the tables first, so the tests do not lean on one another, but within a test the order counts:
// expectations read the tables left by the latest load. Sections fill slots from 1 in text order,
// and a reference between records is checked as that slot, not as the DEFINE number. The last
// tests call the animation and text pool builders directly.
static std::string WithPrelude(const std::string& s) { return std::string(kDefsPrelude) + s; }

// The DEFINE numbers of the units, the building and the weapon start at 401, far from any slot, so
// a field that holds a DEFINE number where a slot belongs, or the reverse, fails here.
TEST(DefsLink, UnitTypes) {
    std::string t = WithPrelude(
        "DEFINE \"C3\" 3\nDEFINE \"C8\" 8\nDEFINE \"C12\" 12\nDEFINE \"C20\" 20\nDEFINE \"R2\" 2\n"
        "DEFINE \"U1\" 401\nDEFINE \"U2\" 402\nDEFINE \"U3\" 403\nDEFINE \"U4\" 404\nDEFINE \"BB\" 405\n"
        "DEFINE \"W1\" 406\n"
        "WEAPON \"W1\"\n FIRE_EXPLO \"A0\"\nEND\n"
        "BUILDING \"BB\"\n ANIM 0 \"A0\"\n BUILD_TIME 4\nEND\n"
        "UNIT \"U1\"\n TYPE \"C3\"\n RESOURCE 30 \"R2\"\n WEAPON 1 \"W1\"\n ENERGY 45\n SIGHT 6\n EQUIVALENT \"BB\"\nEND\n"
        "UNIT \"U2\"\n TYPE \"C8\"\nEND\n"
        "UNIT \"U3\"\n TYPE \"C12\"\n EQUIVALENT \"BB\"\nEND\n"
        "UNIT \"U4\"\n TYPE \"C20\"\n EQUIVALENT \"BB\"\n STEP_SPEED 2.5\nEND\n");
    ASSERT_EQ(DefsLoadText(t), 0) << gDefsError;
    const UnitType& a = gUnitTypes[1];
    // The first UNIT lands in slot 1, while nameText keeps the DEFINE number 401, by which its
    // text is found.
    EXPECT_EQ(Val(a.nameText), 401);
    EXPECT_EQ(Val(a.squadSize), 3);
    EXPECT_EQ(Val(a.vehicleFlag), 0);
    EXPECT_EQ(Val(a.moveCodeA), 15);
    EXPECT_EQ(Val(a.attackParam), 4);
    EXPECT_EQ(Val(a.cost[0].kind), 2);
    EXPECT_EQ(Val(a.cost[0].amount), 30);
    // costB holds a derived amount, not a copy: 30 gives 3 here, and 100 gives 2 for a building
    // further down. Entries without a RESOURCE keep kind 0 but amount 1.
    EXPECT_EQ(Val(a.costB[0].kind), 2);
    EXPECT_EQ(Val(a.costB[0].amount), 3);
    for (int k = 1; k < 4; k++) {
        EXPECT_EQ(Val(a.costB[k].kind), 0);
        EXPECT_EQ(Val(a.costB[k].amount), 1);
    }
    // The WEAPON number picks the entry, so WEAPON 1 leaves entry 0 empty and unarmed. The stored
    // 1 is the slot of W1, whose DEFINE is 406.
    EXPECT_EQ(Val(a.weapons[0].weapon), 0);
    EXPECT_EQ(Val(a.weapons[0].armed), 0);
    EXPECT_EQ(Val(a.weapons[1].weapon), 1);
    EXPECT_EQ(Val(a.weapons[1].armed), 1);
    EXPECT_EQ(Val(a.maxHitPoints), 45.0);
    // A fifth of the ENERGY value: 45 gives 9.
    EXPECT_EQ(Val(a.hitPointsPart), 9.0);
    EXPECT_EQ(Val(a.sight), 6);
    EXPECT_EQ(Val(a.equivalentBuilding), 0);   // only classes 19 to 24 keep it
    EXPECT_EQ(Val(a.armourPercent[3]), 100);
    EXPECT_EQ(Val(gUnitTypes[2].squadSize), 3);
    EXPECT_EQ(Val(gUnitTypes[3].squadSize), 0);
    EXPECT_EQ(Val(gUnitTypes[3].vehicleFlag), 1);
    // U3 and U4 both name BB, but U3 is of class 12 and loses the link, while U4 is of class 20
    // and keeps slot 1.
    EXPECT_EQ(Val(gUnitTypes[3].equivalentBuilding), 0);
    EXPECT_EQ(Val(gUnitTypes[4].equivalentBuilding), 1);
    EXPECT_EQ(Val(gUnitTypes[4].moveCodeA), 18);
    EXPECT_EQ(Val(gUnitTypes[4].defaultCode), 19);
    // A single STEP_SPEED number is spread over all nine entries.
    for (int k = 0; k < 9; k++) EXPECT_EQ(Val(gUnitTypes[4].stepSpeed[k]), 2.5);
    // The answer is a slot, with 0 for nothing found, which works because the sections start at
    // slot 1.
    EXPECT_EQ(FindStartUnitType(1), 4);
    EXPECT_EQ(FindStartUnitType(2), 0);
    // Four sections give 5, since the count includes the unused slot 0.
    EXPECT_EQ(gUnitTypeCount, 5);
}

// Two loads: the first succeeds despite an unknown TARGET, which only warns; the second fails on
// an unknown FIRE_EXPLO and shows what a stopped build leaves behind.
TEST(DefsLink, WeaponsAndModifiers) {
    std::string t = WithPrelude(
        "WEAPON_POWER_MUL 1.5\n"
        "DEFINE \"W1\" 1\nDEFINE \"W2\" 2\nDEFINE \"W3\" 3\nDEFINE \"K\" 4\n"
        "WEAPON \"W1\"\n TYPE \"K\"\n POWER 25\n EXPLO_TIME 2.5\n FIRE_RANGE 2.7\n TARGET \"NOPE\"\n"
        " FIRE_EXPLO \"A0\"\n TARGET_EXPLO \"A0\"\nEND\n"
        "WEAPON \"W2\"\nEND\n");
    ASSERT_EQ(DefsLoadText(t), 0) << gDefsError;
    const WeaponDef& w = gWeaponDefs[1];
    EXPECT_EQ(Val(w.projectileKind), 4);
    // The multiplier is applied at the load: 25 * 1.5 = 37.5 in every entry, and powerWhole drops
    // the fraction to give 37.
    for (int k = 0; k < 9; k++) EXPECT_EQ(Val(w.power[k]), 37.5);
    EXPECT_EQ(Val(w.powerWhole), 37);
    EXPECT_EQ(Val(w.blastRings), 2);
    EXPECT_EQ(int(w.fireRange[8]), 2);
    EXPECT_EQ(Val(w.targetMask), 0);           // an unknown TARGET means none, not every target
    EXPECT_NE(strstr(gDefsLastWarning, "NOPE"), nullptr);
    EXPECT_EQ(Val(gWeaponDefs[2].blastRings), 0);
    // W2 sets nothing, so this is the default of a weapon without FIRE_RANGE.
    EXPECT_EQ(Val(gWeaponDefs[2].rangeMax[0]), 9);

    // A misspelt FIRE_EXPLO keeps what was written before it; the load fails and names it.
    t = WithPrelude("DEFINE \"W1\" 1\nDEFINE \"W2\" 2\nDEFINE \"K\" 4\n"
                    "WEAPON \"W1\"\n TYPE \"K\"\n AMMO 7\n POWER 20\n FIRE_EXPLO \"A_TYPO\"\n SPEED 9\nEND\n"
                    "WEAPON \"W2\"\n AMMO 3\nEND\n");
    ASSERT_EQ(DefsLoadText(t), -1);
    EXPECT_NE(strstr(gDefsError, "FIRE_EXPLO \"A_TYPO\""), nullptr);
    EXPECT_EQ(Val(gWeaponDefs[1].ammo), 7);
    // Exactly 20: the 1.5 multiplier of the first load must not carry over into a text that has no
    // WEAPON_POWER_MUL.
    EXPECT_EQ(Val(gWeaponDefs[1].power[0]), 20.0);
    // SPEED 9 stands after the misspelt line and is never applied, so the order of statements in a
    // section decides what survives a failure.
    EXPECT_EQ(Val(gWeaponDefs[1].speed), 0.0);
    // W2 is a good section with AMMO 3, but weapons are no longer built once W1 has stopped.
    EXPECT_EQ(Val(gWeaponDefs[2].ammo), 0);
}

// An unresolved name ends the building of its own kind only. The units stop at U1, while the
// building and the text that follow still reach their tables, although the load as a whole returns
// -1.
TEST(DefsLink, StopAtUnresolvedNameKeepsOtherKinds) {
    std::string t = WithPrelude(
        "DEFINE \"U1\" 1\nDEFINE \"U2\" 2\nDEFINE \"B1\" 3\n"
        "UNIT \"U1\"\n ICON \"I_TYPO\"\nEND\nUNIT \"U2\"\nEND\n"
        "BUILDING \"B1\"\n ANIM 0 \"A0\"\n BUILD_TIME 2\nEND\n"
        "DEFINE \"T_BAD\" 4\nTEXT \"NOT_A_DEFINE\" \"lost\"\nTEXT \"T_BAD\" \"kept\"\n");
    ASSERT_EQ(DefsLoadText(t), -1);
    // The undefined name in the first TEXT must not replace this message, which carries the
    // section and the statement at fault.
    EXPECT_NE(strstr(gDefsError, "UNIT \"U1\": ICON \"I_TYPO\""), nullptr);
    EXPECT_EQ(Val(gUnitTypes[1].nameText), 0);
    // U2 has no mistake of its own; it stays empty because it comes after U1.
    EXPECT_EQ(Val(gUnitTypes[2].nameText), 0);
    EXPECT_EQ(Val(gBuildingTypes[1].nameText), 3);
    // Despite its name, T_BAD is the defined one. The text of NOT_A_DEFINE is dropped without
    // taking the next TEXT with it.
    EXPECT_EQ(std::u16string(GameText(4)), u"kept");
}

// B1, B2 and B3 form an upgrade chain with one class each, so a single load covers a producing
// building, an extracting one and one with FUEL. Bank B is opened a second time to add the two
// frame sprites.
TEST(DefsLink, BuildingTypes) {
    std::string t = WithPrelude(
        "DEFINE \"C1\" 1\nDEFINE \"C2\" 22\nDEFINE \"C6\" 26\nDEFINE \"R1\" 1\nDEFINE \"R3\" 3\n"
        "DEFINE \"B1\" 1\nDEFINE \"B2\" 2\nDEFINE \"B3\" 3\nDEFINE \"U1\" 4\nDEFINE \"M\" 5\n"
        "BANK \"B\"\n SPRITE \"S_RAMKA32\" 1\n SPRITE \"S_RAMKA32w\" 1\nEND\n"
        "ANIM \"A1\"\n SPRITE \"S2\"\n LENGTH 4\n TIME 1\nEND\n"
        "UNIT \"U1\"\nEND\n"
        "BUILDING \"B1\"\n TYPE \"C1\"\n ANIM 0 \"A0\"\n AREA 0 1 1 1\n AREA 1 1 1 1\n BUILD_TIME 20\n"
        " RESOURCE 100 \"R1\"\n PRODUCTION 0 \"U1\"\n PRODUCTION_TIME 0 5\n PRODUCTION 3 \"U1\"\n"
        " PRODUCTION_TIME 3 7\n UPGRADE \"B2\"\nEND\n"
        "BUILDING \"B2\"\n TYPE \"C2\"\n ANIM 0 \"A0\"\n BUILD_TIME 30\n EXTRACT 0 \"R3\" 2.5\n EXTRACT 1 \"R3\" 1.7\n"
        " CAPACITY 0 \"R1\" 400\n UPGRADE \"B3\"\nEND\n"
        "BUILDING \"B3\"\n TYPE \"C6\"\n ANIM 0 \"A1\"\n BUILD_TIME 8\n CAPACITY 0 \"R1\" 50\n"
        " PRODUCTION_TIME 0 12\n FUEL 0 \"R3\" 9\nEND\n");
    ASSERT_EQ(DefsLoadText(t), 0) << gDefsError;
    const BuildingType& a = gBuildingTypes[1];
    // The first number of AREA is the row and the rest are its cells: rows 0 and 1 with three
    // cells each give 3 by 2.
    EXPECT_EQ(Val(a.sizeA), 3);
    EXPECT_EQ(Val(a.sizeB), 2);
    // No section of the text refers to the frame sprites; the builder looks them up by these fixed
    // names.
    EXPECT_EQ(Val(a.frameSprite), DefsFindSprite("S_RAMKA32"));
    EXPECT_EQ(Val(a.frame2Sprite), DefsFindSprite("S_RAMKA32w"));
    EXPECT_EQ(Val(a.costB[0].amount), 2);
    EXPECT_EQ(Val(a.cost[0].kind), 1);
    EXPECT_EQ(Val(a.cost[1].kind), 0);
    EXPECT_EQ(Val(a.productionTimes[1]), 7.0);    // the later entry for the same unit wins
    // The index is the unit's slot, not the PRODUCTION number. Productions 0 and 3 both name U1 in
    // slot 1, so entry 0 stays empty.
    EXPECT_EQ(Val(a.productionTimes[0]), 0.0);
    EXPECT_EQ(Val(a.usesPeople), 1);
    EXPECT_EQ(Val(a.rowLayer[0][1]), 120);
    EXPECT_EQ(Val(a.rowLayer[0][0]), 0);
    EXPECT_EQ(Val(a.columnLayer[0][0]), 120);
    EXPECT_EQ(Val(a.columnLayer[1][0]), 0);
    EXPECT_EQ(Val(a.columnLayer[5][0]), 119);
    // Both types share ANIM 0: it lasts the last build time, each keeps its own.
    EXPECT_DOUBLE_EQ(AnimTotalDuration(DefsFindAnim("A0")), 30.0);
    // B3 uses A1 on purpose: with A0 its BUILD_TIME of 8 would come last and replace the 30
    // checked above.
    EXPECT_DOUBLE_EQ(Val(a.buildTime), 20.0);
    EXPECT_DOUBLE_EQ(Val(gBuildingTypes[2].buildTime), 30.0);
    const BuildingType& m = gBuildingTypes[2];
    // Kinds and amounts go by the EXTRACT number, but mineTotals goes by resource kind, hence its
    // index 3. The fraction is dropped at each step; a plain sum of 2.5 and 1.7 is 4.2 and would
    // give 4.
    EXPECT_EQ(Val(m.mineKinds[0]), 3);
    EXPECT_EQ(Val(m.mineAmounts[0]), 2);
    EXPECT_EQ(Val(m.mineTotals[3]), 3);           // whole part of 0 + 2.5, then of 2 + 1.7
    // Indexed by the resource kind, 1 for R1, not by the 0 written after CAPACITY.
    EXPECT_EQ(Val(m.capacity[1]), 400);
    const BuildingType& b = gBuildingTypes[3];
    EXPECT_EQ(Val(b.capacityCopy[1]), 50);
    // B3 has a PRODUCTION_TIME but no PRODUCTION, and its 12 arrives here.
    EXPECT_EQ(Val(b.transitValue), 12);
    EXPECT_EQ(Val(b.cargo[0].kind), 3);
    EXPECT_EQ(Val(b.cargo[0].amount), 9);
    EXPECT_EQ(Val(b.ability), 1);
    // The position in the UPGRADE chain, counted from 1: B1, then B2, then B3.
    EXPECT_EQ(Val(gBuildingTypes[1].chainCount), 1);
    EXPECT_EQ(Val(gBuildingTypes[2].chainCount), 2);
    EXPECT_EQ(Val(gBuildingTypes[3].chainCount), 3);

    // A separate step after the load. The names a, m and b are references into the table, so they
    // show its results without being fetched again.
    FinishBuildingTypes();
    EXPECT_EQ(Val(a.defaultActivity), 1);
    EXPECT_EQ(Val(m.defaultActivity), 114);
    EXPECT_EQ(Val(b.defaultActivity), 138);
    EXPECT_EQ(Val(b.builder), 0);
    EXPECT_EQ(Val(a.workA), 100);
    EXPECT_EQ(Val(a.overlayCount), 1);
    EXPECT_EQ(Val(a.overlayPoints[0].x), 48);
}

// PROGRESS and UPGRADE names need no DEFINE here, while the names used as TYPE values do. Nodes,
// units, weapons and projects refer to one another by slot.
TEST(DefsLink, ResearchUpgradesProjects) {
    std::string t = WithPrelude(
        "DEFINE \"T1\" 1\nDEFINE \"T7\" 7\nDEFINE \"K11\" 11\nDEFINE \"R2\" 2\n"
        "DEFINE \"U1\" 1\nDEFINE \"J1\" 2\nDEFINE \"W1\" 3\nDEFINE \"UW\" 2\n"
        "PROGRESS \"N1\"\n TYPE \"T1\"\nEND\n"
        "PROGRESS \"N2\"\n DEPEND \"N1\"\n TYPE \"T7\"\nEND\n"
        "PROGRESS \"N3\"\n DEPEND \"N1\"\n DEPEND \"N2\"\n TYPE \"T7\"\nEND\n"
        "PROGRESS \"N4\"\n TYPE \"T1\"\nEND\n"
        "UNIT \"U1\"\n INVENTION \"N1\"\nEND\n"
        "WEAPON \"W1\"\nEND\n"
        "UPGRADE \"UP\"\n INVENTION \"N2\"\n TYPE \"UW\"\n OBJECT 0 \"W1\"\n STEP_SPEED 12.9\n POWER 15\nEND\n"
        "PROJECT \"J1\"\n INVENTION \"N3\"\n TYPE \"K11\"\n BUILD_TIME 60\n RESOURCE 0 \"R2\"\nEND\n");
    ASSERT_EQ(DefsLoadText(t), 0) << gDefsError;
    EXPECT_EQ(Val(gResearchNodes[1].kind), 1);      // the TYPE value replaces the unit's kind
    EXPECT_EQ(Val(gResearchNodes[1].enabled), 1);
    EXPECT_EQ(Val(gResearchNodes[0].enabled), 2);   // the first node whose TYPE is not 1
    // DEPEND lines fill the list in text order: N1 in entry 0, N2 in entry 1.
    EXPECT_EQ(Val(gResearchNodes[3].prerequisites[1]), 2);
    // N2 and N3 share TYPE 7 and still differ in kind: an UPGRADE names N2, a PROJECT names N3.
    EXPECT_EQ(Val(gResearchNodes[2].kind), 6);
    EXPECT_EQ(Val(gResearchNodes[3].kind), 3);
    EXPECT_EQ(Val(gUpgradeDefs[1].stepSpeed), 12.0);
    // The slot of W1, whose DEFINE is 3.
    EXPECT_EQ(Val(gUpgradeDefs[1].targets[0]), 1);
    EXPECT_EQ(Val(gUpgradeDefs[1].power), 15);
    EXPECT_EQ(Val(gProjectDefs[1].cost[0].kind), 2);
    // An amount of 0 still stores the kind, so a RESOURCE line without cost is not the same as no
    // line.
    EXPECT_EQ(Val(gProjectDefs[1].cost[0].amount), 0);
    EXPECT_EQ(Val(gProjectDefs[1].buildingClass), 11);
}

TEST(DefsLink, PlanetsSystemsTextsScenery) {
    std::string t = WithPrelude(
        "DEFINE \"P1\" 1\nDEFINE \"P2\" 2\nDEFINE \"SY\" 3\nICON \"IC\" 9\n"
        "PLANET \"P1\"\n MAP \"none.map\"\n BANK 50 52\n ICON \"IC\"\n SOURCE_MUL 3 x\nEND\n"
        "PLANET \"P2\"\nEND\n"
        "SYSTEM \"SY\"\n PLANET 0 \"P2\"\n PLANET 1 \"P1\"\n ICON \"IC\"\nEND\n"
        "STONE \"S\"\n SPRITE \"S2\"\nEND\nSTONE \"S\"\nEND\nTREE \"T\"\n SPRITE \"S1\"\nEND\n"
        "DEFINE \"N74\" 74\nTEXT \"N74\" \"Crystal\"\n");
    ASSERT_EQ(DefsLoadText(t, "DEFINE \"N74\" 74\nTEXT \"N74\" \"Crystals\"\n"), 0) << gDefsError;
    const Planet& p = gPlanets[1];
    // BANK 50 52 includes both ends. The sum also takes in 49 and 53, so a range that runs one too
    // far shows up as more than 3.
    EXPECT_EQ(p.bankFlags[49] + p.bankFlags[50] + p.bankFlags[51] + p.bankFlags[52] + p.bankFlags[53], 3);
    EXPECT_EQ(Val(p.sourceMul[0]), 3);
    EXPECT_EQ(Val(p.sourceMul[1]), 1);           // a value that cannot be read keeps its default
    EXPECT_STREQ(p.mapFolder, "dane\\");
    EXPECT_EQ(Val(p.starSystem), 1);
    EXPECT_EQ(Val(gStarSystems[1].planets[0]), 2);
    // System 0 belongs to the network game; SYSTEM sections begin at slot 1.
    EXPECT_EQ(Val(gStarSystems[0].planets[0]), NETGAME_PLANET);
    EXPECT_EQ(Val(gStarSystems[0].icon), 9);
    // Bank B starts at 500 and S1 takes 10 numbers, so S2 is 500 + 10 = 510.
    EXPECT_EQ(Val(gStones[1].sprite), 510);
    EXPECT_EQ(Val(gStones[2].sprite), 510);      // takes the sprite of the STONE before it
    EXPECT_EQ(Val(gTrees[1].mask[0][0]), 1);
    EXPECT_EQ(Val(gTrees[1].mask[0][1]), 0);
    EXPECT_EQ(std::u16string(gResourceNames[2]), u"Crystals");   // the language file wins

    // Runs on top of the loaded tables: it fills the reserved planet and sets text 168 to the file
    // name without its extension.
    DefineNetgamePlanet("Maps\\", "Duel.mpm");
    EXPECT_EQ(std::u16string(GameText(168)), u"Duel");
    EXPECT_STREQ(gPlanets[NETGAME_PLANET].mapName, "Duel.mpm");
    EXPECT_EQ(Val(gPlanets[NETGAME_PLANET].sourceMul[2]), 15);
    // Seventeen letters are too long to show, so the text keeps twelve and adds three dots. The
    // buffer is writable, and the last check proves the shortening was not done in it.
    char lobby[32] = "SeventeenLetters1.mpm";
    DefineNetgamePlanet("Maps\\", lobby);
    EXPECT_EQ(std::u16string(GameText(168)), u"SeventeenLet...");
    EXPECT_STREQ(lobby, "SeventeenLetters1.mpm");
}

// The frames of a sequence are linked by relative steps: 1 goes to the next frame, 0 ends the run,
// and -2 on the third frame of a loop leads back to its first.
TEST(DefsAnims, SequencesAndWalkers) {
    DefsClearTables();
    int32_t f = AddAnimSequence(40, 3, 0.1, 2, 1, 0);
    // Frames are numbered from 0, unlike the section tables, so 0 is a valid result and failure is
    // -1.
    EXPECT_EQ(f, 0);
    int32_t links[6];
    for (int i = 0; i < 6; i++) links[i] = gAnimFrames[f + i].next;
    EXPECT_EQ(std::vector<int32_t>(links, links + 6), (std::vector<int32_t>{1, 1, 0, 1, 1, 0}));
    // Sprites run on across the repeated sequences: the sixth frame has 40 + 5.
    EXPECT_EQ(Val(gAnimFrames[f + 5].sprite), 45);
    EXPECT_EQ(AnimFrameCount(f), 3);
    EXPECT_EQ(AnimFrameCount(f + 3), 3);
    // The position is a share of the whole run: 0.5 of three frames is 1.5, which falls in frame
    // 1, sprite 41. At 1.0 the result would be one past the end and is held at the last frame.
    EXPECT_EQ(AnimFrameAt(f, 0.5), 41);
    EXPECT_EQ(AnimFrameIndexAt(f, 1.0), f + 2);
    EXPECT_EQ(AnimLastFrame(f), f + 2);
    int32_t c = AddAnimSequence(60, 3, 0.1, 2, 1, 1);
    EXPECT_EQ(Val(gAnimFrames[c + 2].next), -2);
    EXPECT_EQ(Val(gAnimFrames[c + 5].next), -2);
    EXPECT_EQ(AnimLoops(c), 1);
    EXPECT_EQ(AnimFrameCount(c), 3);        // walked once round, never forever
    // A loop has no last frame, so the walk returns to the frame it began with.
    EXPECT_EQ(AnimLastFrame(c), c);
    // No frames, no sequences, and more frames than the table has left after the twelve already
    // added: each is refused with -1.
    EXPECT_EQ(AddAnimSequence(1, 0, 0.1, 1, 1, 0), -1);
    EXPECT_EQ(AddAnimSequence(1, 1, 0.1, 0, 1, 0), -1);
    EXPECT_EQ(AddAnimSequence(1, MAX_ANIM_FRAMES, 0.1, 1, 1, 0), -1);

    DefsClearTables();
    // The clear before this matters, as the expected frame numbers count from an empty table.
    AddCursorAnimations();
    EXPECT_EQ(gAnimFrameCount, 16);
    EXPECT_EQ(Val(gCursorAnims[1].first), 0);
    EXPECT_EQ(Val(gCursorAnims[2].first), 2);
    EXPECT_EQ(Val(gCursorAnims[3].first), 6);
    EXPECT_EQ(Val(gCursorAnims[12].first), 15);
    EXPECT_EQ(Val(gAnimFrames[15].sprite), 16);
    // A cursor starts out showing its first frame.
    EXPECT_EQ(Val(gCursorAnims[2].frame), 2);
}

// The big text and its terminator leave 9 cells, room for 8 characters and a terminator, so the
// second text is cut after 7 and the third comes out empty.
TEST(DefsTexts, PoolCutsAtItsEnd) {
    DefsClearTables();
    std::u16string big(TEXT_POOL_CELLS - 10, u'a');
    TextPoolAdd(1, big.c_str());
    TextPoolAdd(2, u"0123456789abcdef");
    TextPoolAdd(3, u"later");
    EXPECT_EQ(std::u16string(GameText(1)).size(), big.size());
    EXPECT_EQ(std::u16string(GameText(2)), u"01234567");   // cut at the last cell
    EXPECT_EQ(std::u16string(GameText(3)), u"");
    EXPECT_EQ(std::u16string(GameText(4)), u"");
    // Leaves no full pool behind for the tests that follow.
    DefsClearTables();
}

// Values the economy indexes by are refused at the load, with the file and line.
TEST(DefsLink, EconomyValuesOutOfRangeAreRefused) {
    struct Case { const char* what; const char* body; const char* message; };
    // Each value lies one past its upper limit, so a limit that is off by one lets a case through.
    const Case cases[] = {
        {"a cost kind of 10", " RESOURCE 5 \"R10\"\n", "RESOURCE kind 10 outside 1..9"},
        {"a mine kind of 8", " TYPE \"C2\"\n EXTRACT 0 \"R8\" 2\n", "EXTRACT kind 8 outside 1..7"},
        {"a ground-mark set of 6", " TRACE 6\n", "TRACE 6 outside 0..5"},
    };
    for (const Case& c : cases) {
        // The building around the body is complete and valid, which leaves the body as the only
        // reason to fail.
        std::string t = WithPrelude(std::string("DEFINE \"C2\" 2\nDEFINE \"R10\" 10\nDEFINE \"R8\" 8\n"
                                                "DEFINE \"B1\" 1\nBUILDING \"B1\"\n ANIM 0 \"A0\"\n BUILD_TIME 4\n") +
                                    c.body + "END\n");
        EXPECT_EQ(DefsLoadText(t), -1) << c.what;
        EXPECT_NE(strstr(gDefsError, c.message), nullptr) << c.what << ": " << gDefsError;
        EXPECT_NE(strstr(gDefsError, "line"), nullptr) << c.what;
    }
}
