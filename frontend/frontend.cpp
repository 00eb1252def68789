// Start-up texts, the menu frame and its least initialisation, menu images and widgets, the
// program's close path and the lobby's names in "setup.dat".
#include "frontend/frontend.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/fast.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/pixel.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/gamestate.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "frontend/film.h"
#include "net/net.h"
#include "platform/plat.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/session.h"
#include "world/setup.h"
#include "view/frame.h"
#include <cstring>

// Reads the quoted start-up texts into a fixed table, loads and draws menu pictures, closes the
// program down once, and keeps three lobby name histories. MsgsLoad fills the table from which the
// dialog captions and MenuLoadImage's error text are taken, so it belongs before both. The text
// and name loaders share one pattern: copy the file data into a block, walk it with a ByteReader,
// then free it. The name save and load work from the caller's file position and must agree on one
// byte layout.
char16_t gMsgsTexts[MSGS_TEXTS][MSGS_TEXT_CHARS];
int32_t  gMsgsCount;

MenuStepFn gMenuCallback;
uint8_t    gMenuStepState;
uint8_t    gMenuMode;
uint8_t    gMenuDisplayFlags;
int32_t    gMenuHover[2];
int32_t    gAppClosed;
int32_t    gAppExitCode;
int (*gAppWindowDestroy)();
// Built-in captions, used until MsgsLoad has read a complete set of texts.
MsgDialogRecord gMsgDialog = {u"Velmora", nullptr, nullptr, nullptr, u"Ok"};

GfxImage* gMenuImages[MENU_IMAGES];
GfxImage* gLoadBarFull;
GfxImage* gLoadBarEmpty;

MenuWidget gLoadingWaitWidget = {MENU_IMAGE_WAITTEXT, -1, 368, 0};
MenuWidget MainMenuEntries[MAIN_MENU_ENTRIES] = {
    {0, 0, 0, 'g'},   // new game
    {0, 0, 0, 't'},   // tutorial
    {0, 0, 0, 'q'},   // quit
    {0, 0, 0, 'l'},   // load game
    {0, 0, 0, 'c'},   // credits
    {0, 0, 0, 'i'},   // intro film
    {0, 0, 0, 'n'},   // network game
};


char gPlayerName[PLAYER_NAME_MAX];
char gGameName[PLAYER_NAME_MAX];

// ---- Start-up texts ----

enum { MSGS_FILE_MAX = 1 << 20 };

// Reads a whole file of the data folder into a new block (caller frees); null when missing
// or larger than cap.
static uint8_t* ReadWholeFile(const char* name, size_t cap, size_t* size) {
    FILE* f = PlatFileOpen(name, "rb");
    if (!f) return nullptr;
    int64_t n = PlatFileSize(f);
    if (n < 0 || uint64_t(n) > cap) { fclose(f); return nullptr; }
    // The extra zero byte also gives an empty file a real block, so null still means failure.
    uint8_t* data = static_cast<uint8_t*>(MemAllocZeroed(size_t(n) + 1, 1));
    if (!data) { fclose(f); return nullptr; }
    size_t got = n ? fread(data, 1, size_t(n), f) : 0;
    fclose(f);
    if (got != size_t(n)) { MemFree(data); return nullptr; }
    *size = size_t(n);
    return data;
}

// Texts are numbered by order of quoted lines; lines without a leading quote are skipped and take
// no number. An unclosed quote ends at its line's end, an empty pair of quotes still counts, and
// characters past the 255th are dropped.
void MsgsLoad() {
    gMsgsCount = 0;
    size_t size = 0;
    uint8_t* data = ReadWholeFile("Msgs.dat", MSGS_FILE_MAX, &size);
    if (!data) return;
    ByteReader r = RdOpen(data, size);
    while (RdLeft(&r) > 0 && gMsgsCount < MSGS_TEXTS) {
        // One line: skip blanks; a quote opens a text that runs to the next quote.
        uint8_t c = RdU8(&r);
        while ((c == ' ' || c == '\t') && RdLeft(&r) > 0) c = RdU8(&r);
        if (c == '"') {
            char text[MSGS_TEXT_CHARS];
            size_t n = 0;
            while (RdLeft(&r) > 0) {
                c = RdU8(&r);
                if (c == '"' || c == '\n') break;
                if (c != '\r' && n < MSGS_TEXT_CHARS - 1) text[n++] = char(c);
            }
            text[n] = 0;
            AnsiToWide(gMsgsTexts[gMsgsCount], MSGS_TEXT_CHARS, text);
            gMsgsCount++;
        }
        while (c != '\n' && RdLeft(&r) > 0) c = RdU8(&r);
    }
    MemFree(data);
    // A short file may have shifted numbers, so the dialog takes its captions only from a full set
    // of 13.
    if (gMsgsCount == MSGS_TEXTS) {
        gMsgDialog.caption = gMsgsTexts[0];
        gMsgDialog.okCaption = gMsgsTexts[2];
    }
}

// Works in place: each escape reads two characters and writes at most two, so the output never
// passes the input. A backslash then n becomes CR LF, and a backslash then 3 becomes the character
// of value 3. Unknown escapes, \0 among them, and a final backslash are copied unchanged.
void TxtUnescape(char16_t* text) {
    if (!text) return;
    char16_t* out = text;
    for (const char16_t* p = text; *p; p++) {
        if (*p == u'\\' && p[1]) {
            char16_t c = p[1];
            if (c == u'n') { *out++ = u'\r'; *out++ = u'\n'; p++; continue; }
            if (c == u't') { *out++ = u'\t'; p++; continue; }
            if (c >= u'1' && c <= u'7') { *out++ = char16_t(c - u'0'); p++; continue; }
        }
        *out++ = *p;
    }
    *out = 0;
}

// ---- Close ----

void AppClose() {
    if (gAppClosed) return;
    // Set before anything is released, so a call that comes back here during the close returns at
    // once.
    gAppClosed = 1;
    // A film still playing has an audio thread on the sound objects: end it first.
    VideoFinish();
    DsRelease();
    MemFree(gLoadBarFull);
    MemFree(gLoadBarEmpty);
    gLoadBarFull = gLoadBarEmpty = nullptr;
    InfoScreenClose();
    InputFlush();
    NetTransportClose();
    NetTransportShutdown();
    ResBankCloseAll();
    AviLibExit();
    MusicClose();
    memset(GlyphIndexMap, 0, sizeof GlyphIndexMap);
    // The name histories must still be in memory here; LobbyFreeNameLists beforehand would leave
    // only empty lists to save.
    if (!SetupSave()) fprintf(stderr, "velmora: the settings could not be written to setup.dat (%s)\n", PlatFileError());
    gMenuDisplayFlags &= uint8_t(~0x10);
    // Must follow InfoScreenClose, which puts back the game state saved when its page opened.
    gGameState = GS_CLOSING;
    if (gAppWindowDestroy) gAppWindowDestroy();
}

// ---- Images ----

GfxImage* MenuLoadImage(const char* name) {
    char path[RES_NAME_MAX + 1];
    int n = snprintf(path, sizeof path, "menu\\%s", name ? name : "");
    uint32_t size = 0;
    // A name too long for the buffer is never looked up in its cut form.
    void* block = (n > 0 && n < int(sizeof path)) ? ResLoad(path, &size) : nullptr;
    GfxImage* g = GfxImageFromBlock(block, size);
    if (!g) {
        MemFree(block);
        const char* why = block ? "damaged (not a whole picture)" : ResWhyNot(path);
        // At start-up every failure goes into one message; later each says its own.
        if (gStartupGathering) AppStartupError("The menu picture %s is %s.", path, why);
        else UserText(u"%s: %S (%S)", gMsgsTexts[8], path, why);
        return nullptr;
    }
    // Converted once, at load, so gPixelFormat must be settled before a picture is loaded.
    if (gPixelFormat == 555) PixImageTo555(g, size);
    return g;
}

void WidgetDraw(const MenuWidget* widget) {
    if (!widget || widget->image < 0 || widget->image >= MENU_IMAGES) return;
    const GfxImage* g = gMenuImages[widget->image];
    if (!g) return;
    // On a 640 pixel screen a picture 200 wide is centred at x = 220.
    int x = widget->x < 0 ? (gScreenWidth - g->width) / 2 : widget->x;
    ImageDrawClippedX(g, x, widget->y, 0, gScreenWidth);
}

// ---- Lobby names ----

enum { LOBBY_LIST_MAX = 64 * 1024, LOBBY_TAIL_MAX = 40, LOBBY_TAIL_NAME = 33 };

LobbyNameList gLobbyNameLists[LOBBY_LISTS];
#define sLobbyLists gLobbyNameLists
// The reserved record starts as six 0xFF bytes and a zero length.
static uint8_t       sLobbyTail[LOBBY_TAIL_MAX] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};

void LobbyFreeNameLists() {
    for (LobbyNameList& l : sLobbyLists) {
        MemFree(l.bytes);
        // Zeroing the record keeps later saves and frees off the released block.
        l = {0, 0, nullptr};
    }
}

// Writes the low byte first on every machine: 300 becomes 2C 01 00 00. Returns 0 on success so
// callers can OR results together.
static int WriteI32(FILE* f, int32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return fwrite(b, 1, 4, f) == 4 ? 0 : 1;
}

// Layout: count, byte size and bytes for each list, then gIntroPlayed, then the tail of 7 bytes
// plus its name. Three empty lists and an empty name take 3 * 8 + 4 + 7 = 35 bytes. A failed write
// does not stop the later ones.
int LobbySaveNameLists(FILE* f) {
    if (!f) return 1;
    int r = 0;
    for (const LobbyNameList& l : sLobbyLists) {
        r |= WriteI32(f, l.count);
        r |= WriteI32(f, l.bytes ? l.size : 0);
        if (l.bytes && l.size > 0) r |= fwrite(l.bytes, 1, size_t(l.size), f) == size_t(l.size) ? 0 : 1;
    }
    r |= WriteI32(f, gIntroPlayed);
    int b = sLobbyTail[6];
    // 7 + 33 is exactly the 40 bytes of sLobbyTail, so the write stays inside it.
    if (b > LOBBY_TAIL_NAME) b = LOBBY_TAIL_NAME;
    sLobbyTail[6] = uint8_t(b);
    r |= fwrite(sLobbyTail, 1, size_t(7 + b), f) == size_t(7 + b) ? 0 : 1;
    return r;
}

// Takes everything from the current position to the file's end, so these records must come last.
// Parsing fills local lists; the current ones are replaced only once all of it has passed.
int LobbyLoadNameLists(FILE* f) {
    if (!f) return 1;
    long pos = ftell(f);
    int64_t total = PlatFileSize(f);
    if (pos < 0 || total < pos) return 1;
    size_t left = size_t(total - pos);
    // The largest valid remainder is 3 * 65544 + 4 + 40 = 196676 bytes; more is refused before
    // allocating.
    if (left > size_t(LOBBY_LISTS) * (LOBBY_LIST_MAX + 8) + 4 + LOBBY_TAIL_MAX) return 1;
    uint8_t* data = static_cast<uint8_t*>(MemAllocZeroed(left ? left : 1, 1));
    if (!data) return 1;
    size_t got = left ? fread(data, 1, left, f) : 0;
    ByteReader r = RdOpen(data, got);
    // Starts with null blocks, so the failure path can free every entry, even those never reached.
    LobbyNameList lists[LOBBY_LISTS] = {};
    for (LobbyNameList& l : lists) {
        l.count = RdI32(&r);
        int32_t size = RdI32(&r);
        if (!RdOk(&r) || l.count < 0 || size < 0 || size > LOBBY_LIST_MAX || size_t(size) > RdLeft(&r)) {
            // Marking the reader as failed makes the check after the tail reject the whole load.
            RdFail(&r, "name list size");
            break;
        }
        l.size = size;
        // One more zero byte, so the last name is terminated whatever the file holds.
        l.bytes = static_cast<uint8_t*>(MemAllocZeroed(size_t(size) + 1, 1));
        if (!l.bytes) { RdFail(&r, "memory"); break; }
        RdBytes(&r, l.bytes, size_t(size));
    }
    int32_t value = RdI32(&r);
    uint8_t tail[LOBBY_TAIL_MAX] = {};
    size_t tailLen = RdLeft(&r) < size_t(LOBBY_TAIL_MAX) ? RdLeft(&r) : size_t(LOBBY_TAIL_MAX);
    RdBytes(&r, tail, tailLen);
    // Seven bytes are the least that hold the name length at index 6, and they keep tailLen - 7
    // below from going negative.
    bool ok = RdOk(&r) && tailLen >= 7;
    MemFree(data);
    if (!ok) {
        for (LobbyNameList& l : lists) MemFree(l.bytes);
        return 1;
    }
    if (tail[6] > LOBBY_TAIL_NAME) tail[6] = LOBBY_TAIL_NAME;
    // A tail of 20 bytes that claims a 30 byte name is cut to 13.
    if (size_t(7 + tail[6]) > tailLen) tail[6] = uint8_t(tailLen - 7);
    LobbyFreeNameLists();
    // Ownership of the new blocks passes to the global lists, whose old blocks were freed just
    // above.
    for (int i = 0; i < LOBBY_LISTS; i++) sLobbyLists[i] = lists[i];
    gIntroPlayed = value ? 1 : 0;
    memcpy(sLobbyTail, tail, sizeof sLobbyTail);
    return 0;
}


