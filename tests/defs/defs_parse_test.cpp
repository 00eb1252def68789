// Parser: the grammar traps, comments and tokens, and malformed statements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "defs/defs_local.h"
#include "tests/defs/defs_fixture.h"

// Feeds short texts to the definition parser and checks what it accepts, skips, warns about or
// refuses. Most go through DefsLoadText, which encodes the text, clears the tables and loads it;
// the big-endian and missing-file checks call DefsLoadImages directly, because that helper cannot
// produce such input. Results are read back by name with DefsFindDefine, where -1 means not
// defined. A load that returns 0 may still have left a message in gDefsLastWarning, while one that
// returns -1 explains itself in gDefsError.
TEST(DefsGrammar, ByteOrderMarksAndEmptyFirstLine) {
    // With a mark the first character is not part of the text; without one it is kept.
    ASSERT_EQ(DefsLoadText("DEFINE \"A\" 7\n", nullptr, true), 0);
    EXPECT_EQ(DefsFindDefine("A"), 7);
    ASSERT_EQ(DefsLoadText("DEFINE \"A\" 7\n", nullptr, false), 0);
    EXPECT_EQ(DefsFindDefine("A"), 7);
    // A text that begins with empty lines is read whole.
    ASSERT_EQ(DefsLoadText("\r\n\r\n\nDEFINE \"A\" 8\r\nDEFINE \"B\" 9\r\n"), 0);
    EXPECT_EQ(DefsFindDefine("A"), 8);
    EXPECT_EQ(DefsFindDefine("B"), 9);
    // The language file's mark does not swallow its first statement, and a rules file
    // without a final line end does not run on into it.
    ASSERT_EQ(DefsLoadText("DEFINE \"A\" 1", "DEFINE \"L\" 2\nDEFINE \"M\" 3\n"), 0);
    EXPECT_EQ(DefsFindDefine("A"), 1);
    EXPECT_EQ(DefsFindDefine("L"), 2);
    EXPECT_EQ(DefsFindDefine("M"), 3);
    ASSERT_EQ(DefsLoadText("DEFINE \"A\" 1\n", "DEFINE \"L\" 2\n", true, false), 0);
    EXPECT_EQ(DefsFindDefine("L"), 2);
    // Big-endian files are refused, not read as noise.
    DefsClearTables();
    // The big-endian mark followed by a big-endian D. DefsU16 writes only little-endian text, so
    // the bytes are spelled out.
    DbBytes be = {0xFE, 0xFF, 0, 'D'};
    EXPECT_EQ(DefsLoadImages(be.data(), be.size(), nullptr, 0), -1);
    EXPECT_NE(strstr(gDefsError, "big-endian"), nullptr);
}

// One text holds all the traps, and some lines depend on their neighbours: the number expected for
// NONUM comes from the last DEFINE that was accepted before it.
TEST(DefsGrammar, CommentsTokensAndNumbers) {
    std::string t =
        "define \"LOW\" 1\n"
        "REMOVE DEFINE \"REM\" 2\n"
        "DEFINE \"AFTER\" 3 # DEFINE \"HASH\" 4\n"
        "; DEFINE \"SEMI\" 5\n"
        "/* DEFINE \"BLOCK\" 6\n"
        "   DEFINE \"BLOCK2\" 7 */ DEFINE \"OUT\" 8\n"
        "DEFINE\t\"TAB\" 9\n"
        "DEFINE \"NONUM\"\n"
        "DEFINE \"TWICE\" 10\n"
        "DEFINE \"TWICE\" 11\n"
        "DEF_BANK \"BK\" 500\n"
        "BANK \"BK\"\n"
        "  SPRITE \"FIRST\" 10\n"
        "  SPRITE \"SECOND\" 3\n"
        "END\n"
        "UNIT_SPEED_MUL 0.1\n";
    ASSERT_EQ(DefsLoadText(t), 0);
    // Keywords are case-sensitive, so a lower-case define is no statement.
    EXPECT_EQ(DefsFindDefine("LOW"), -1);
    // A word in front of the keyword disables the line.
    EXPECT_EQ(DefsFindDefine("REM"), -1);
    EXPECT_EQ(DefsFindDefine("AFTER"), 3);
    EXPECT_EQ(DefsFindDefine("HASH"), -1);
    EXPECT_EQ(DefsFindDefine("SEMI"), -1);
    EXPECT_EQ(DefsFindDefine("BLOCK"), -1);
    EXPECT_EQ(DefsFindDefine("BLOCK2"), -1);
    // The rest of the line after the end of a block comment is read as usual.
    EXPECT_EQ(DefsFindDefine("OUT"), 8);
    // A tab does not separate a keyword from its name; the statement is lost, which is also why
    // NONUM below gets 8 and not 9.
    EXPECT_EQ(DefsFindDefine("TAB"), -1);
    EXPECT_EQ(DefsFindDefine("NONUM"), 8);     // the number of the DEFINE before it
    EXPECT_NE(strstr(gDefsLastWarning, "NONUM"), nullptr);
    // The first of two equal names is kept.
    EXPECT_EQ(DefsFindDefine("TWICE"), 10);
    EXPECT_EQ(DefsFindDefine(""), 0);
    EXPECT_EQ(DefsFindSprite("FIRST"), 500);
    // The count after a SPRITE moves the next one on: 500 + 10. The 3 of SECOND does not affect
    // its own number.
    EXPECT_EQ(DefsFindSprite("SECOND"), 510);
    // The number is read in single precision and then widened, so it differs slightly from 0.1.
    // The next check fails if the reader is changed to double precision.
    EXPECT_EQ(gDefsModifiers.unitSpeedMul, double(0.1f));
    EXPECT_NE(gDefsModifiers.unitSpeedMul, 0.1);
}

// Bad input: each is bounded, reported with the file and line, and loses nothing else.
TEST(DefsGrammar, MalformedStatements) {
    // Sized to exceed the limits in the messages below: 140 against 127 for a name, 130 against
    // 119 for a text.
    const std::string longName(140, 'N'), longText(130, 'x'), longLine(300, 'y');
    // Line numbers in the messages count the prelude's 12 lines, so a line added there shifts
    // them. A bad value is reported at its own line: ENERGY is 12 + 3 = 15. An unresolved name is
    // reported at the head of its section: UNIT is on 15, though the ICON is on 16. The rows with
    // result 0 define OK as 2, often after the bad statement, to show that reading went on.
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* message;   // in gDefsLastWarning (result 0) or gDefsError (-1)
        bool keepsOk = true;   // the DEFINE "OK" of the text survives
    } cases[] = {
        {"long line", "DEFINE \"A\" 1 ;" + longLine + "\nDEFINE \"OK\" 2\n", 0, "line 1: line longer"},
        {"long name", "DEFINE \"" + longName + "\" 1\nDEFINE \"OK\" 2\n", 0, "name longer than 127"},
        {"long text", "DEFINE \"T\" 5\nTEXT \"T\" \"" + longText + "\"\nDEFINE \"OK\" 2\n", 0, "longer than 119"},
        {"unterminated", "DEFINE \"A 1\nDEFINE \"OK\" 2\n", 0, "line 1: unterminated"},
        {"no bank", "BANK \"NONE\"\n SPRITE \"X\" 1\nEND\nDEFINE \"OK\" 2\n", 0, "names no DEF_BANK"},
        {"weapon slot", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nUNIT \"OK\"\n WEAPON 7 \"W\"\nEND\n", 0, "WEAPON index 7"},
        {"anim slot", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nBUILDING \"OK\"\n ANIM 0 \"A0\"\n ANIM 12 \"A0\"\n BUILD_TIME 1\nEND\n", 0, "ANIM index 12"},
        {"system planet", "DEFINE \"OK\" 2\nSYSTEM \"OK\"\n PLANET 40 \"P\"\nEND\n", 0, "PLANET index 40"},
        {"eighth resource", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nDEFINE \"R\" 1\nBUILDING \"OK\"\n ANIM 0 \"A0\"\n"
            " RESOURCE 1 \"R\"\n RESOURCE 1 \"R\"\n RESOURCE 1 \"R\"\n RESOURCE 1 \"R\"\n RESOURCE 1 \"R\"\n"
            " RESOURCE 1 \"R\"\n RESOURCE 1 \"R\"\n RESOURCE 1 \"R\"\n BUILD_TIME 1\nEND\n", 0, "more than 7 RESOURCE"},
        {"area row", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nBUILDING \"OK\"\n ANIM 0 \"A0\"\n AREA 10 1 1\n"
            " AREA 0 1 1 1 1 1 1 1 1 1 1 1 1\n BUILD_TIME 1\nEND\n", 0, "at most ten numbers"},
        {"bank flags", "DEFINE \"OK\" 2\nPLANET \"OK\"\n BANK 90 150\nEND\n", 0, "BANK 90 150"},
        {"unit class", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nDEFINE \"C\" 300\nUNIT \"OK\"\n TYPE \"C\"\nEND\n", 0, "class 300 outside 1..24"},
        {"building class", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nDEFINE \"C\" 257\nBUILDING \"OK\"\n ANIM 0 \"A0\"\n TYPE \"C\"\n BUILD_TIME 1\nEND\n", 0,
            "class 257 outside 1..39"},
        {"no number", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nUNIT \"OK\"\n ENERGY abc\nEND\n", 0,
            "INIT.CFG line 15: ENERGY holds no number"},
        {"no END", "DEFINE \"OK\" 2\nPROGRESS \"P\"\n TYPE \"OK\"\n", 0, "has no END"},
        {"fill beyond count", "UNIT OK\nDEFINE \"OK\" 2\nEND\n", 0, "does not fit", false},
        {"unknown name", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\n\nUNIT \"OK\"\n ICON \"MISSPELT\"\nEND\n", -1,
            "init\\INIT.CFG line 15: UNIT \"OK\": ICON \"MISSPELT\" is not defined"},
        {"lang file line", "DEFINE \"OK\" 2\n", -1, "init\\INITLANG.CFG line 2: PROGRESS \"P\": TYPE \"NOPE\""},
        {"anim length", "DEF_BANK \"B\" 1\nBANK \"B\"\n SPRITE \"S\" 1\nEND\nDEFINE \"OK\" 2\nANIM \"A\"\n SPRITE \"S\"\n LENGTH 0\nEND\n", -1,
            "LENGTH 0"},
        {"looping ANIM 0", "DEF_BANK \"B\" 1\nBANK \"B\"\n SPRITE \"S\" 1\nEND\nDEFINE \"OK\" 2\nANIM \"L\"\n SPRITE \"S\"\n LENGTH 2\n CYCLIC\nEND\n"
            "BUILDING \"OK\"\n ANIM 0 \"L\"\nEND\n", -1, "loops"},
        {"empty ANIM 0", "DEFINE \"OK\" 2\nBUILDING \"OK\"\nEND\n", -1, "no duration"},
        {"upgrade cycle", std::string(kDefsPrelude) + "DEFINE \"OK\" 2\nBUILDING \"OK\"\n ANIM 0 \"A0\"\n UPGRADE \"OK2\"\n BUILD_TIME 1\nEND\n"
            "BUILDING \"OK2\"\n ANIM 0 \"A0\"\n UPGRADE \"OK\"\n BUILD_TIME 1\nEND\nDEFINE \"OK2\" 3\n", -1, "loops"},
    };
    for (const Case& c : cases) {
        // Only this row gets a language file, and it is picked by its label. If the label changes
        // in one place alone, the row loads without the bad PROGRESS and no longer fails as
        // expected.
        const char* lang = strcmp(c.what, "lang file line") == 0 ? "; texts\nPROGRESS \"P\"\n TYPE \"NOPE\"\nEND\n" : nullptr;
        int r = DefsLoadText(c.text, lang);
        EXPECT_EQ(r, c.result) << c.what << ": " << gDefsError;
        const char* msg = c.result == 0 ? gDefsLastWarning : gDefsError;
        EXPECT_NE(strstr(msg, c.message), nullptr) << c.what << ": got \"" << msg << "\"";
        // Rows that return -1 are checked by their message alone.
        if (c.result == 0) EXPECT_EQ(DefsFindDefine("OK"), c.keepsOk ? 2 : -1) << c.what;
    }
}

TEST(DefsGrammar, TableCapacitiesAreKept) {
    // More UNIT sections than the unit table holds: the surplus is dropped, nothing overruns.
    std::string t = std::string(kDefsPrelude) + "DEFINE \"U\" 1\n";
    // The 120 must stay above MAX_UNIT_TYPES, or the table never fills and the test shows nothing.
    for (int i = 0; i < 120; i++) t += "UNIT \"U\"\nEND\n";
    ASSERT_EQ(DefsLoadText(t), 0) << gDefsError;
    // The surplus costs a warning, not the load, and the count stops exactly at the capacity.
    EXPECT_EQ(gUnitTypeCount, MAX_UNIT_TYPES);
    EXPECT_NE(strstr(gDefsLastWarning, "UNIT"), nullptr);
    // A text number outside the table is ignored.
    ASSERT_EQ(DefsLoadText("DEFINE \"BIG\" 900\nTEXT \"BIG\" \"x\"\nDEFINE \"N\" 5\nTEXT \"N\" \"five\"\n"), 0);
    EXPECT_EQ(std::u16string(GameText(5)), u"five");
    // Asking for a number beyond the table gives an empty text, just like a number that was never
    // set.
    EXPECT_EQ(std::u16string(GameText(900)), u"");
}

TEST(DefsGrammar, MissingRulesFileFails) {
    // Done by hand, because DefsLoadText, which otherwise clears the tables and sets gDefsQuiet,
    // would pass a buffer with a byte-order mark instead of null.
    DefsClearTables();
    gDefsQuiet = 1;
    EXPECT_EQ(DefsLoadImages(nullptr, 0, nullptr, 0), -1);
    EXPECT_NE(strstr(gDefsError, "init\\INIT.CFG is missing"), nullptr);
}
