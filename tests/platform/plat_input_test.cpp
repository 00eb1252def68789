// Text events from the system: one character message per code point the game's 8-bit text
// holds, whatever the event carries (an input method's word, a paste, a compose sequence).
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <SDL.h>
#include <cstdio>

#include "platform/plat.h"
#include "platform/plat_input.h"
#include "platform/plat_local.h"

namespace {

std::vector<unsigned> CharsOf(const char* utf8) {
    PlatMsg m;
    while (PlatPeekMessage(&m)) {}
    PlatInputText(utf8);
    std::vector<unsigned> got;
    while (PlatPeekMessage(&m))
        if (m.message == WM_CHAR) got.push_back(unsigned(m.wParam));
    return got;
}

}  // namespace

// The system's text event reaches the same path: a pasted word gives all its letters.
TEST(PlatText, TheTextEventGivesEveryCharacter) {
    PlatMsg m;
    while (PlatPeekMessage(&m)) {}
    SDL_Event ev = {};
    ev.type = SDL_TEXTINPUT;
    snprintf(ev.text.text, sizeof ev.text.text, "%s", "ARMY \xC3\xA9");
    PlatInputOnEvent(&ev);
    std::vector<unsigned> got;
    while (PlatPeekMessage(&m))
        if (m.message == WM_CHAR) got.push_back(unsigned(m.wParam));
    EXPECT_EQ(got, (std::vector<unsigned>{'A', 'R', 'M', 'Y', ' ', 0xE9}));
}

TEST(PlatText, OneCharacterPerCodePointTheTextHolds) {
    struct { const char* text; std::vector<unsigned> chars; } cases[] = {
        {"ARMY", {'A', 'R', 'M', 'Y'}},
        {"a b", {'a', ' ', 'b'}},
        {"caf\xC3\xA9 \xC3\xB1", {'c', 'a', 'f', 0xE9, ' ', 0xF1}},            // Latin-1 letters
        {"\xE2\x82\xAC" "5 \xE2\x80\x93 \xC5\x93", {0x80, '5', ' ', 0x96, ' ', 0x9C}},   // euro, dash, oe
        {"x\xE6\x97\xA5y\xF0\x9F\x98\x80z", {'x', 'y', 'z'}},                  // no 8-bit character
        {"\x01\tq\x7F", {'q'}},                                                 // controls: the keys' own
        {"\xC2\x81", {}},                                                        // a C1 control
    };
    for (const auto& c : cases) EXPECT_EQ(CharsOf(c.text), c.chars) << c.text;
}

TEST(PlatText, MalformedBytesAreSkippedAndTheEventsBoundHolds) {
    struct { std::string text; std::vector<unsigned> chars; } cases[] = {
        {"a\x80" "b", {'a', 'b'}},                   // a stray continuation byte
        {"a\xC3" "b", {'a', 'b'}},                   // a cut pair: the next byte starts anew
        {"\xC0\xAF" "c", {'c'}},                     // an overlong '/'
        {"\xED\xA0\x80" "d", {'d'}},                 // a surrogate
        {"\xF8\x88\x80\x80\x80" "e", {'e'}},         // a five-byte form
        {std::string(40, 'k'), std::vector<unsigned>(32, 'k')},   // past the event's 32 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(CharsOf(c.text.c_str()), c.chars) << c.text;
    // A sequence cut by the bound is not read past it.
    std::string cut(31, 'k');
    cut += "\xC3\xA9";
    EXPECT_EQ(CharsOf(cut.c_str()), std::vector<unsigned>(31, 'k'));
}
