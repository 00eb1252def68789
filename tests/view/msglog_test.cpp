// The message log: merging, dropping, colours and the mute; which lines are drawn, where and
// in which colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "view/view.h"
#include "view/frame.h"
#include "world/loop.h"

namespace {

std::u16string Line(int i) { return std::u16string(gMsgLogText[i]); }

struct MsgLog : ::testing::Test {
    static uint16_t screen[640 * 480];
    uint16_t* savedBuffer;
    int32_t savedPitch, sw, sh;
    void SetUp() override {
        memset(gMsgLogText, 0, sizeof gMsgLogText);
        memset(gMsgLogTime, 0, sizeof gMsgLogTime);
        memset(gMsgLogColour, 0, sizeof gMsgLogColour);
        gMsgBarMerge = 1;
        gOptionSlots[10] = 1;
        gTimeAccum = 100.0;
        savedBuffer = gBackBuffer;
        savedPitch = gBackBufferPitch;
        sw = gScreenWidth;
        sh = gScreenHeight;
    }
    void TearDown() override {
        gOptionSlots[10] = 0;
        gTimeAccum = 0;
        gRealTime = 0;
        FontsFree();
        gBackBuffer = savedBuffer;
        gBackBufferPitch = savedPitch;
        gScreenWidth = sw;
        gScreenHeight = sh;
    }
    // A font of one 2 x 4 glyph, 'A', in the 640 x 480 log slot.
    void Screen() {
        gBackBuffer = screen;
        gBackBufferPitch = 1280;
        gScreenWidth = 640;
        gScreenHeight = 480;
        TilesLayout(640, 480);
        gClipTop = 0;
        gClipBottom = 480;
        memset(screen, 0, sizeof screen);
        BlendBuildTables(565);
        PixSetFormat(565);
        for (int i = 0; i < FONT_IDENTITY; i++) gFontIdentityMap[i] = i;
        const char16_t lay[] = u"A";
        FontLayoutBuild(lay, 1);
        static const uint8_t font[] = {4, 2, 31, 31, 31, 31, 31, 31, 31, 31};
        uint8_t* p = static_cast<uint8_t*>(MemAllocZeroed(sizeof font, 1));
        memcpy(p, font, sizeof font);
        ASSERT_EQ(FontParse(p, sizeof font, 4), 0);
    }
    uint16_t At(int x, int y) { return screen[y * 640 + x]; }
};
uint16_t MsgLog::screen[640 * 480];

}  // namespace

TEST_F(MsgLog, LinesMergeDropAndTakeTheirColours) {
    EXPECT_EQ(MsgBarAddText(u"A"), 1);
    gTimeAccum = 101.0;
    EXPECT_EQ(MsgBarAddText(u"A"), 0);          // the top line only refreshed
    EXPECT_EQ(gMsgLogTime[0], 101.0);
    EXPECT_EQ(Line(1), u"");
    MsgBarAddText(u"B");
    MsgBarAddText(u"A");
    EXPECT_EQ(Line(0), u"A");
    EXPECT_EQ(Line(1), u"B");
    EXPECT_EQ(Line(2), u"");                    // no second A
    gMsgBarMerge = 0;
    EXPECT_EQ(MsgBarAddText(u"A"), 1);
    EXPECT_EQ(Line(1), u"A");
    EXPECT_EQ(gMsgBarMerge, 1);
    EXPECT_EQ(gMsgLogColour[0], 0xFFFF);        // a battle is running
    MsgBarAddNotice(u"peer lost");
    EXPECT_EQ(gMsgLogColour[0], PixFromRgb(250, 0, 0));
    MsgBarAddChat(u"hello");
    EXPECT_EQ(gMsgLogColour[0], PixFromRgb(0, 204, 255));
    gOptionSlots[10] = 0;                       // being set up: yellow
    MsgBarAddText(u"setting up");
    EXPECT_EQ(gMsgLogColour[0], 0xFFE0);
    EXPECT_EQ(MsgBarAddTextId(0), 1);           // an empty line
    EXPECT_EQ(Line(0), u"");
    EXPECT_EQ(MsgBarAddTextId(999999), 0);      // outside the texts: empty too, merged with it
    gOptionSlots[10] = -1;                      // catch-up steps: muted
    EXPECT_EQ(MsgBarAddNotice(u"muted"), 0);
    EXPECT_EQ(Line(0), u"");
    EXPECT_EQ(Line(1), u"setting up");
    gOptionSlots[10] = 1;
    for (int i = 0; i < MSG_LOG_LINES + 1; i++) {
        char16_t t[8] = {u'L', char16_t(u'0' + i / 10), char16_t(u'0' + i % 10), 0};
        MsgBarAddText(t);
    }
    EXPECT_EQ(Line(0), u"L30");
    EXPECT_EQ(Line(MSG_LOG_LINES - 1), u"L01");  // the 31st drops the oldest
    std::u16string longText(300, u'x');
    MsgBarAddText(longText.c_str());
    EXPECT_EQ(Line(0).size(), size_t(MSG_LOG_CHARS - 1));
    MsgLogClear();
    EXPECT_EQ(Line(1), u"");
    EXPECT_NE(gMsgLogTime[1], 0.0);             // the times stay
}

TEST_F(MsgLog, DrawnOldestOnTopForTwentyFiveSecondsAndFreshLinesBlink) {
    Screen();
    gTimeAccum = 0;
    MsgBarAddText(u"AAA");                      // will be 25 s old: hides itself and all older
    gTimeAccum = 75.1;
    MsgBarAddText(u"A");                        // 24.9 s old
    gTimeAccum = 96.0;
    MsgBarAddText(u"AA");                       // 4 s old: blinks
    MsgBarAddTextId(0);                         // empty: kept, not drawn
    gTimeAccum = 100.0;
    gMsgLogTime[3] = 75.0;
    gRealTime = 10.50;                          // not the blink phase
    DrawMessageList();
    int h = 3;                                  // font height 4, minus 1
    EXPECT_EQ(At(10, 10), 0xFFFF);              // A, the oldest shown, on top
    EXPECT_EQ(At(10, 10 + h), 0xFFFF);          // AA below it
    EXPECT_EQ(At(10, 10 + 2 * h + 1), 0);       // nothing for the empty line or AAA
    EXPECT_EQ(At(10, 10 + 2 * h + 3), 0);
    memset(screen, 0, sizeof screen);
    gRealTime = 10.75;                          // the last 29 hundredths of the second
    DrawMessageList();
    EXPECT_EQ(At(10, 10), 0xFFFF);              // A is older than 5 s
    EXPECT_EQ(At(10, 10 + h + 1), PixFromRgb(250, 0, 0));
    gMsgLogColour[1] = PixFromRgb(250, 0, 0);   // a red line blinks yellow
    gMsgLogColour[2] = 0;                       // the own chat mark: light blue
    DrawMessageList();
    EXPECT_EQ(At(10, 10), PixFromRgb(0, 204, 255));
    EXPECT_EQ(At(10, 10 + h + 1), 0xFFE0);
}
