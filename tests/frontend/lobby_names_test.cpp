// The lobby's name histories: newest first, a name differing only in case replaces the old
// entry at the front, the last one removed frees the block, and the file round trip.
#include "frontend/frontend.h"
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

TEST(LobbyNames, AddRemoveAndTheFileKeepTheOrder) {
    LobbyNameList l = {0, 0, nullptr};
    NameListAdd(&l, "Ann");
    NameListAdd(&l, "Bob");
    NameListAdd(&l, "Cy");
    NameListAdd(&l, "bOB");                              // as now given, to the front
    ASSERT_EQ(l.count, 3);
    EXPECT_STREQ(NameListGet(&l, 0), "bOB");
    EXPECT_STREQ(NameListGet(&l, 1), "Cy");
    EXPECT_STREQ(NameListGet(&l, 2), "Ann");
    EXPECT_EQ(NameListGet(&l, 3), nullptr);
    EXPECT_EQ(l.size, 4 + 3 + 4);
    NameListAdd(&l, "");                                 // nothing
    EXPECT_EQ(l.count, 3);
    NameListRemove(&l, 1);
    EXPECT_STREQ(NameListGet(&l, 1), "Ann");
    NameListRemove(&l, 5);                               // past the end: nothing
    EXPECT_EQ(l.count, 2);

    // Through "setup.dat"'s tail: the lists come back in their order.
    NameListFree(&gLobbyNameLists[LOBBY_LIST_PLAYERS]);
    gLobbyNameLists[LOBBY_LIST_PLAYERS] = l;
    FILE* f = tmpfile();
    ASSERT_EQ(LobbySaveNameLists(f), 0);
    rewind(f);
    LobbyFreeNameLists();
    ASSERT_EQ(LobbyLoadNameLists(f), 0);
    fclose(f);
    LobbyNameList& back = gLobbyNameLists[LOBBY_LIST_PLAYERS];
    ASSERT_EQ(back.count, 2);
    EXPECT_STREQ(NameListGet(&back, 0), "bOB");
    EXPECT_STREQ(NameListGet(&back, 1), "Ann");

    // The last removed frees the block: the file then holds count 0 and size 0.
    NameListRemove(&back, 0);
    NameListRemove(&back, 0);
    EXPECT_EQ(back.count, 0);
    EXPECT_EQ(back.size, 0);
    EXPECT_EQ(back.bytes, nullptr);
    LobbyFreeNameLists();
}

#include "frontend/lobby.h"
#include <string>

TEST(LobbyTexts, GameNamesCutAtThirtyAndMapDetailsColourTheLocalCopy) {
    struct Row { std::string in, out; } rows[] = {
        {std::string(27, 'a'), std::string(27, 'a')},
        {std::string(28, 'b'), std::string(27, 'b') + "..."},
        {"", ""},
    };
    for (const Row& r : rows) {
        char out[64];
        TextEllipsis(r.in.c_str(), out, 30);
        EXPECT_EQ(std::string(out), r.out);
    }
    char out[64];
    TextEllipsis(std::string(100, 'c').c_str(), out, 80);   // the width is at most 62
    EXPECT_EQ(strlen(out), 62u);

    LobbyMapInfo m = {};
    snprintf(m.fileName, sizeof m.fileName, "Duel.mpm");
    snprintf(m.tileSet, sizeof m.tileSet, "diuna256.TLO");
    snprintf(m.description, sizeof m.description, "Two sides.");
    m.width = 128; m.height = 64; m.places = 2;
    char d[600];
    LobbyMapDetails(&m, 0, 0, d, sizeof d);
    std::string s(d);
    EXPECT_EQ(s.substr(0, 11), "\x01Two sides.");
    EXPECT_NE(s.find("\n\x01\x03" "Duel\n"), std::string::npos) << s;   // a differing copy: colour 3
    EXPECT_NE(s.find("128x64"), std::string::npos);
    LobbyMapDetails(&m, 1, 1, d, sizeof d);                 // closed, the same copy
    s = d;
    EXPECT_EQ(s[0], '\x03');
    EXPECT_NE(s.find("\n\x02" "Duel\n"), std::string::npos) << s;
}
