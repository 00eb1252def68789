// The message box's text stays inside the box, above its buttons, on the demo's menu fonts.
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/textlayout.h"
#include "tests/support/session_runner.h"
#include <string>
#include <gtest/gtest.h>

// Loads the sprites, fonts and glyph map the box needs once for the suite, then puts three texts
// through the same steps. MessageBoxLayout gives the button row and the usual text top,
// MessageBoxTextFit picks a font and a top for the text, and the measured height shows whether
// that pair ends above the buttons.
class MessageBoxTextTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SessionRunnerInit(), 0);
        LoadCommonBanks();   // the box decoration is a menu sprite
        FontsLoadAll();
        uint32_t size = 0;
        void* lay = ResLoad("fnt\\FontLay.txt", &size);
        GlyphIndexMapBuild(static_cast<const uint8_t*>(lay), lay ? size : 0);
        MemFree(lay);
        static const int kSlots[MENU_FONTS] = {2, 3, 4, 5, 6, 1};
        for (int r = 0; r < MENU_FONTS; r++) MenuFontBind(r, kSlots[r]);
        gMenuSpriteBase = gBankFirstSprite[47] - 1;
        gScreenWidth = 640;
        gScreenHeight = 480;
    }
};

TEST_F(MessageBoxTextTest, LongTextsTakeASmallerFontOrBeginHigher) {
    std::u16string longest(480, u'w');
    // Spaces at 7, 15, 23 and so on split the text into 60 words of seven letters, so it can wrap
    // at the box's width.
    for (size_t i = 7; i < longest.size(); i += 8) longest[i] = u' ';
    struct { const char16_t* text; bool boxFont, atItsPlace; } kRows[] = {
        {u"Quit Velmora?", true, true},                              // the box's own font and place
        {GameText(803), false, true},                                // three lines: a smaller font
        {longest.c_str(), false, false},                             // too tall for any: higher up
    };
    OneButtonBox.labels[0] = u"OK";
    for (const auto& r : kRows) {
        MenuMessageBox(r.text);
        int W = MessageBoxScreen.width, H = MessageBoxScreen.height, xs[1], buttonY, textY;
        MessageBoxLayout(W, H, 1, xs, &buttonY, &textY);
        int top = 0, font = MessageBoxTextFit(r.text, &top);
        EXPECT_EQ(font == 1, r.boxFont) << font;
        EXPECT_EQ(top == textY, r.atItsPlace) << top;
        MenuRect box = {32, top, W - 32, buttonY - 4};
        int h = MenuTextMeasure(font, r.text, &box, 0x59 | 0x04 << 16 | 0x04 << 24);
        // A text at its usual place must end at least 4 pixels above the buttons; for the longest
        // one only the raised top is checked.
        if (r.atItsPlace) EXPECT_LE(top + h, buttonY - 4) << "over the buttons";
        else EXPECT_EQ(top, 16);
    }
    gMenuPopup = nullptr;
}
