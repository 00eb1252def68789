// The message log: the 30 most recent lines with their time and colour, line 0 the newest.
// Lines of the last 25 seconds of game time are shown over the view's top-left corner; a
// fresh line blinks.
#include "view/view.h"
#include "defs/texts.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/text.h"
#include "view/frame.h"
#include "world/loop.h"
#include <cstdio>
#include <cstring>

char16_t gMsgLogText[MSG_LOG_LINES][MSG_LOG_CHARS];
double   gMsgLogTime[MSG_LOG_LINES];
uint16_t gMsgLogColour[MSG_LOG_LINES];
int32_t  gMsgBarMerge = 1;

static uint16_t NoticeRed() { return PixFromRgb(250, 0, 0); }
static uint16_t ChatBlue() { return PixFromRgb(0, 204, 255); }

int MsgBarAdd(int textId, const char16_t* text) {
    // Catch-up steps are muted: their lines were shown, or are stale.
    if (gOptionSlots[10] < 0) return 0;
    char16_t line[MSG_LOG_CHARS];
    const char16_t* src = textId ? GameText(textId) : text;
    U16Copy(line, MSG_LOG_CHARS, src ? src : u"");
    int k = MSG_LOG_LINES - 1;
    if (gMsgBarMerge == 1) {
        if (U16Cmp(line, gMsgLogText[0]) == 0) {
            gMsgLogTime[0] = gTimeAccum;
            return 0;
        }
        for (int i = 0; i < MSG_LOG_LINES; i++)
            if (U16Cmp(line, gMsgLogText[i]) == 0) { k = i; break; }
    }
    // An equal older line leaves its place; otherwise the oldest is dropped.
    for (int i = k; i >= 1; i--) {
        memcpy(gMsgLogText[i], gMsgLogText[i - 1], sizeof gMsgLogText[i]);
        gMsgLogTime[i] = gMsgLogTime[i - 1];
        gMsgLogColour[i] = gMsgLogColour[i - 1];
    }
    memcpy(gMsgLogText[0], line, sizeof line);
    gMsgLogTime[0] = gTimeAccum;
    // Yellow while a battle is being set up or the side travels; white once its planet runs.
    gMsgLogColour[0] = gOptionSlots[10] ? 0xFFFF : 0xFFE0;
    gMsgBarMerge = 1;
    return 1;
}

int MsgBarAddText(const char16_t* text) { return MsgBarAdd(0, text); }
int MsgBarAddTextId(int textId) { return MsgBarAdd(textId, u""); }

int MsgBarAddNotice(const char16_t* text) {
    if (MsgBarAddText(text) || gOptionSlots[10] >= 0) gMsgLogColour[0] = NoticeRed();
    return 0;
}

int MsgBarAddChat(const char16_t* text) {
    if (MsgBarAddText(text) || gOptionSlots[10] >= 0) gMsgLogColour[0] = ChatBlue();
    return 0;
}

void ShowGameSpeed() {
    char buf[32];
    snprintf(buf, sizeof buf, "  x %1.1f ", gGameSpeed);
    char16_t wide[32];
    AnsiToWide(wide, 32, buf);
    wide[0] = char16_t(129);          // the message log font's highlight mark
    MsgBarAddText(wide);
}

void MsgLogClear() { memset(gMsgLogText, 0, sizeof gMsgLogText); }

void DrawMessageList() {
    int n = 0;
    while (n < MSG_LOG_LINES && gMsgLogTime[n] + double(MSG_LOG_SHOW_SECONDS) > gTimeAccum) n++;
    bool blinkPhase = int64_t(gRealTime * 100) % 100 > 70;
    int h = 0, m = 0;
    for (int k = n - 1; k >= 0; k--) {
        if (!gMsgLogText[k][0]) continue;
        uint16_t colour = gMsgLogColour[k];
        // The own chat line is stored black and shown light blue.
        if (colour == PixFromRgb(1, 1, 1)) colour = ChatBlue();
        else if (gMsgLogTime[k] + double(MSG_LOG_BLINK_SECONDS) > gTimeAccum && blinkPhase)
            colour = colour == NoticeRed() ? 0xFFE0 : NoticeRed();
        TextDrawShadowedSized(10, 10 + m * h, gMsgLogText[k], colour, gScreenWidth);
        if (m == 0) h = FontHeight() - 1;
        m++;
    }
}
