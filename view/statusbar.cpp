// The status bar under the view (hint or chat line, clock, power, population, four stocks) and
// the chat line's editor with its history of nine lines. The status bar is page 0's first
// entry, so it also picks the page of the panel's mode.
#include "view/panel.h"
#include "view/console.h"

#include <cstring>

#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/tiles.h"
#include "engine/display.h"
#include "engine/text.h"
#include "world/loop.h"
#include "objects/tables.h"
#include "world/session.h"
#include "view/view.h"
#include "engine/pixel.h"
#include "net/net.h"

void PanelDrawResources(const int32_t* values, int x, int y, int step, int style);

int32_t  gPanelChatOn;
char16_t gPanelChatLine[41];
int32_t  gPanelChatLength, gPanelChatCursor;
static char16_t sChatHistory[10][41];
static int32_t  sChatHistoryPos;
uint8_t  gChatKeyBuffer[40];
int32_t  gChatKeyCount;
int32_t  gChatShift;                  // a Shift key is held (the key readers keep it)

// ---- The chat line ----

void ChatInsertChar(char16_t c) {
    int& n = gPanelChatLength;
    int& k = gPanelChatCursor;
    if (k < n) {
        if (n >= 40) n = 39;
        memmove(&gPanelChatLine[k + 1], &gPanelChatLine[k], size_t(n - k) * sizeof(char16_t));
        gPanelChatLine[k] = c;
        n++;
        k++;
    } else if (k < 40) {
        gPanelChatLine[k] = c;
        n = ++k;
    }
    gPanelChatLine[n] = 0;
}

void ChatDelete() {
    int& n = gPanelChatLength;
    int k = gPanelChatCursor;
    if (k >= n) return;
    memmove(&gPanelChatLine[k], &gPanelChatLine[k + 1], size_t(n - k) * sizeof(char16_t));
    n--;
}

void ChatBackspace() {
    if (gPanelChatCursor <= 0) return;
    gPanelChatCursor--;
    ChatDelete();
}

static void ChatSet(const char16_t* s) {
    U16Copy(gPanelChatLine, 41, s);
    gPanelChatLength = gPanelChatCursor = int(U16Len(gPanelChatLine));
}

void ChatHistoryReset() { sChatHistoryPos = 0; }

void ChatSubmitHistory() {
    if (gPanelChatLength > 0) {
        int n = 9;
        if (sChatHistoryPos > 0 && U16Cmp(gPanelChatLine, sChatHistory[sChatHistoryPos]) == 0) n = sChatHistoryPos;
        U16Copy(sChatHistory[0], 41, gPanelChatLine);
        for (int k = n - 1; k >= 0; k--) memcpy(sChatHistory[k + 1], sChatHistory[k], sizeof sChatHistory[k]);
    }
    sChatHistory[0][0] = 0;
    sChatHistoryPos = 0;
}

static void ChatBrowse(int up) {
    if (up) {
        if (sChatHistoryPos < 9 && sChatHistory[sChatHistoryPos + 1][0]) {
            if (sChatHistoryPos == 0) U16Copy(sChatHistory[0], 41, gPanelChatLine);
            sChatHistoryPos++;
            ChatSet(sChatHistory[sChatHistoryPos]);
        } else {
            SndPlayEffect(179, 100);
        }
    } else {
        if (sChatHistoryPos == 0) { SndPlayEffect(179, 100); return; }
        sChatHistoryPos--;
        ChatSet(sChatHistory[sChatHistoryPos]);
    }
}

// The chat line's own key table: scan code -> unshifted, shifted.
static const char kChatKeys[58][3] = {
    "", "", "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+", "", "",     // 0..15
    "qQ", "wW", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP", "[{", "]}", "", "", "aA", "sS", // 16..31
    "dD", "fF", "gG", "hH", "jJ", "kK", "lL", ";:", "'\"", "~`", "", "\\|", "zZ", "xX", "cC",   // 32..46
    "vV", "bB", "nN", "mM", ",<", ".>", "/?", "", "", "", "  ",                                  // 47..57
};

void ChatHandleKey(int scan, int shift) {
    switch (scan) {
    case 14: ChatBackspace(); return;                                           // Backspace
    case 83: ChatDelete(); return;                                              // Delete
    case 75: if (gPanelChatCursor > 0) gPanelChatCursor--; return;              // Left
    case 77: if (gPanelChatCursor < 40 && gPanelChatCursor < gPanelChatLength) gPanelChatCursor++; return;
    case 72: ChatBrowse(1); return;                                             // Up
    case 80: ChatBrowse(0); return;                                             // Down
    default: break;
    }
    if (scan < 0 || scan >= 58 || !kChatKeys[scan][0]) return;
    ChatInsertChar(char16_t(uint8_t(kChatKeys[scan][shift ? 1 : 0])));
}

void ChatHandleKeys() {
    int n = gChatKeyCount < 40 ? gChatKeyCount : 40;
    for (int i = 0; i < n; i++) ChatHandleKey(gChatKeyBuffer[i], gChatShift);
}

// Enter on a line to the listeners (mode 1) or to everybody (mode 2): sent as 8-bit text, then
// echoed on the message log as "name: line" in the mark of an own chat line, not merged with an
// equal older one.
static void ChatSend() {
    int mode = gOptionSlots[11];
    if (gPanelChatLength <= 0 || (mode != 1 && mode != 2)) return;
    char text[41];
    int n = 0;
    for (; n < gPanelChatLength && n < 40; n++) text[n] = gPanelChatLine[n] < 256 ? char(gPanelChatLine[n]) : '?';
    text[n] = 0;
    if (mode == 1) NetSendChat(text, uint32_t(n));
    else NetSendChatAll(text, uint32_t(n));
    char16_t echo[MSG_LOG_CHARS];
    int k = 0;
    const char* name = SideValid(gLocalSide) ? gPlayers[gLocalSide].name : "";
    for (int i = 0; i < 12 && name[i] && k < MSG_LOG_CHARS - 1; i++) echo[k++] = char16_t(uint8_t(name[i]));
    for (const char16_t* c = u": "; *c && k < MSG_LOG_CHARS - 1; c++) echo[k++] = *c;
    for (int i = 0; i < gPanelChatLength && i < 40 && k < MSG_LOG_CHARS - 1; i++) echo[k++] = gPanelChatLine[i];
    echo[k] = 0;
    gMsgBarMerge = 0;
    MsgBarAddText(echo);
    gMsgLogColour[0] = PixFromRgb(1, 1, 1);
    gMsgBarMerge = 1;
}

// A key press while the chat line is open: Enter sends the line (in a network game), keeps it
// in the history and closes the line, Esc closes it; the others wait in the queue, 40 a frame.
int PanelChatKey(int scan, int shift) {
    if (!gPanelChatOn) return 0;
    gChatShift = shift;
    if (scan == 28) {
        ChatHandleKeys();   // the keys still queued belong to the line
        gChatKeyCount = 0;
        // The console's line runs as a command (chat input mode 3); a chat line is sent.
        if (gOptionSlots[11] == 3) {
            char line[CONSOLE_LINE_MAX + 1];
            WideToAnsi(line, sizeof line, gPanelChatLine);
            ExecuteConsoleCommand(line);
        } else {
            ChatSend();
        }
        ChatSubmitHistory();
        PanelCommand(20);
        gOptionSlots[11] = 0;
        return 1;
    }
    if (scan == 1) {
        ChatHistoryReset();
        PanelCommand(20);
        gOptionSlots[11] = 0;
        return 1;
    }
    if (gChatKeyCount < 40) gChatKeyBuffer[gChatKeyCount++] = uint8_t(scan);
    return 1;
}

// ---- The status bar ----

// Centred in the hint span; a hint too long for it runs from the span's start to the view's
// edge, in the small font when the slot's font is too wide, so none is cut at the edge unseen.
void PanelDrawHint(const char16_t* text) {
    PanelDrawStatusBarImage(14, 66);
    // A long hint reaches into the right piece: it is drawn afresh under every hint.
    if (gDisplayMode == 1 || gDisplayMode == 2) PanelDrawStatusBarImage(15, 66 + gDisplayMode);
    FontSelect(gPanelTextColours[3].font);
    const PanelWidget& w = gPanelWidgets[16];
    int right = w.x2 < gViewWidth ? w.x2 : gViewWidth;
    int width = FontTextWidth(text ? text : u"");
    if (width <= right - w.x1) {
        PanelDrawText(1, w.x1 + (right - w.x1 - width) / 2, w.y1, text, 3);
        return;
    }
    PanelDrawTextFit(1, w.x1, w.y1, text, 3, gViewWidth - 4);
}

// "hh:mm", the colon blinking with the seconds.
const char16_t* PanelClockText(double seconds) {
    static char16_t buf[16];
    int whole = seconds > 0 ? int(seconds) : 0;
    U16Copy(buf, 16, IntToTextPadded(whole / 3600, 2, u'0'));
    int n = int(U16Len(buf));
    buf[n++] = (whole & 1) ? u':' : u'.';
    buf[n] = 0;
    const char16_t* m = IntToTextPadded(whole / 60 % 60, 2, u'0');
    U16Copy(buf + n, 16 - n, m);
    return buf;
}

// Supplied as a share of demanded; "--" without demand.
int PanelPowerText(int supplied, int demanded, char16_t* out, int cap) {
    if (demanded == 0) {
        U16Copy(out, cap, u"--");
        return 13;
    }
    int p = int(int64_t(supplied) * 100 / demanded);
    U16Copy(out, cap, IntToText(p));
    int n = int(U16Len(out));
    if (n + 1 < cap) { out[n] = u'%'; out[n + 1] = 0; }
    return p < 70 ? 14 : p < 100 ? 15 : 13;
}

int PanelPopulationColour(int total, int free, int capacity) {
    if (capacity > 0 && double(free) / capacity < 0.1) return 14;
    if (capacity > 0 && total < capacity) return 15;
    return 13;
}

void PanelDrawStatusBar(int e) {
    if (gPanelRedrawBase) {
        gPanelRedrawBase = 0;
        gPanelFrameCount = 0;
        if (gDisplayMode == 1 || gDisplayMode == 2) PanelDrawStatusBarImage(15, 66 + gDisplayMode);
        PanelDrawImageAt(0, 0, 0);
        PanelDrawWidgetImage(4, 93);
    }
    if (gPanelTabSwitch) {
        gPanelTabSwitch = 0;
        int m = gPanelMode >= 0 && gPanelMode <= 2 ? gPanelMode : 1;
        gPanelEntries[e + 1].value = 1 + m;
        if (m == 0) gPanelRedrawPlanet = 1;
        else if (m == 1) gPanelRedrawBuildings = 1;
        else gPanelRedrawUnits = 1;
    }
    if (!gPanelChatOn && (gPanelFrameCount & 3)) return;
    if (gPanelChatOn) {
        PanelDrawStatusBarImage(14, 66);
        ChatHandleKeys();
        gChatKeyCount = 0;
        char16_t line[PANEL_HINT_CHARS + 44];
        U16Copy(line, PANEL_HINT_CHARS + 1, gPanelHint);
        int h = int(U16Len(line));
        int k = 0;
        for (int i = 0; i < gPanelChatLength && i < 40; i++) {
            if (i == gPanelChatCursor) line[h + k++] = u' ';
            line[h + k++] = gPanelChatLine[i];
        }
        if (gPanelChatCursor >= gPanelChatLength) line[h + k++] = u' ';
        line[h + k] = 0;
        // A line too long for the bar in the slot's font is drawn, cursor and all, in the font
        // the fit takes for it (the small one when narrower; the cursor is given only its width).
        const PanelWidget& w = gPanelWidgets[16];
        int font = PanelFitFont(line, 3, gViewWidth - 4 - w.x1);
        int small = font != gPanelTextColours[3].font;
        PanelDrawTextFit(1, w.x1, w.y1, line, 3, gViewWidth - 4);
        if (!(gPanelFrameCount & 1)) {
            FontSelect(font);
            int cx = w.x1 + FontTextWidthN(line, h + gPanelChatCursor);
            int cw = FontCharWidth(u'_');
            if (small) PanelDrawTextFit(1, cx, w.y1 - 1, u"_", 3, cx + cw);
            else PanelDrawText(1, cx, w.y1 - 1, u"_", 3);
        }
    } else {
        PanelDrawHint(gPanelHint);
    }
    gPanelHint[0] = 0;
    if (!SideValid(gLocalSide)) return;
    FontSelect(gPanelTextColours[13].font);
    int ty = 16 + 12 - FontHeight();
    PanelDrawSprite(1, 8, 16, 8);
    const char16_t* clock = PanelClockText(gTimeAccum);
    PanelDrawText(1, 24, ty, clock, 13);
    int x = 24 + FontTextWidth(clock) + 4;
    PanelDrawSprite(1, x, 16, 7);
    char16_t power[16];
    const PowerBalance& pb = gPowerBalance[gLocalSide];
    int slot = PanelPowerText(pb.lastSupplied, pb.lastDemanded, power, 16);
    // Kept left of the people icon: "868%" in the bar's font runs into it.
    PanelDrawTextFit(1, x + 16, ty, power, slot, 92 - 1);
    PanelDrawSprite(1, 92, 16, 6);
    const Population& p = gPopulation[gLocalSide];
    char16_t pop[48];
    U16Copy(pop, 48, IntToText(p.total));
    int n = int(U16Len(pop));
    pop[n++] = u'(';
    U16Copy(pop + n, 48 - n, IntToText(p.free));
    n = int(U16Len(pop));
    pop[n++] = u')';
    pop[n++] = u'/';
    U16Copy(pop + n, 48 - n, IntToText(p.capacity));
    PanelDrawText(1, 108, ty, pop, PanelPopulationColour(p.total, p.free, p.capacity));
    int32_t stocks[4];
    for (int i = 0; i < 4; i++) stocks[i] = gResourceStocks[gLocalSide].amount[i + 1];
    PanelDrawResources(stocks, 192, 16, 74, 0);
    BottomBarInvalidate();
}
