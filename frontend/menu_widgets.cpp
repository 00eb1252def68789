// The menu widgets: frames, the standard button, the edit field, the list box with its scroll
// column, the check box and the slider.
#include "frontend/menu_widgets.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/sprites.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include <cstdio>
#include <cstring>

// Draws the menu's widgets into the 16-bit back buffer and handles keys and mouse for those that
// take input. The draw routines work at gMenuCursor and, where the content decides the size, write
// it back to both the cursor and the item. The input routines act on gMenuActivated and return 1
// when finished, or 0 while an edit or drag goes on. One list at a time is bound through
// gMenuScrollList; the arrows, the scroll bar and the edit field's arrow keys all move its
// selection, which then flows into the list's bound edit field as an offered text.
uint16_t gMenuFrameLight[FRAME_PAIRS], gMenuFrameDark[FRAME_PAIRS];
int32_t  gMenuSpriteBase = 17699;
// Set when a key already sits in the gMenuKey globals; EditFieldInput handles that key before it
// polls for more, and clears this.
int32_t  gEditFieldKeyPending;
// Set by ListBindScroll. While it is null the scroll routines do nothing and report that they are
// done.
ListBox* gMenuScrollList;

// Must run before the first frame is drawn, since WidgetDrawFrame reads only the converted pixel
// values and both arrows of colours are zero until then.
void MenuFramesBuild() {
    // The row order matters: WidgetDraw and CheckBoxDraw pass the result of WidgetState (0, 1 or
    // 2) straight in as the row number. Each row holds the light colour, then the dark one.
    static const uint8_t kRgb[FRAME_PAIRS][6] = {
        {97, 225, 99, 67, 157, 69},   // normal
        {128, 255, 0, 89, 178, 0},    // hover and inner frame
        {255, 128, 0, 178, 89, 0},    // pressed
        {55, 128, 255, 38, 89, 178},  // list boxes
    };
    for (int i = 0; i < FRAME_PAIRS; i++) {
        gMenuFrameLight[i] = PixFromRgb(kRgb[i][0], kRgb[i][1], kRgb[i][2]);
        gMenuFrameDark[i] = PixFromRgb(kRgb[i][3], kRgb[i][4], kRgb[i][5]);
    }
}

// Drops points outside the screen, so callers may pass coordinates that are partly off it. The
// pitch is in bytes and a pixel takes two, hence the division by 2.
static inline void Px(int x, int y, uint16_t c) {
    if (!gBackBuffer || x < 0 || y < 0 || x >= gScreenWidth || y >= gScreenHeight) return;
    gBackBuffer[size_t(y) * size_t(gBackBufferPitch / 2) + size_t(x)] = c;
}

// Reads the k-th 16-bit word of a sprite's data; word 0 is the width and word 1 the height. A
// sprite without data counts as 0 by 0. The memcpy spares the data from having to be aligned.
static int SpriteWord(int n, int k) {
    const uint8_t* s = SpriteData(gMenuSpriteBase + n);
    if (!s) return 0;
    uint16_t v;
    memcpy(&v, s + 2 * k, 2);
    return v;
}
int MenuSpriteWidth(int n) { return SpriteWord(n, 0); }
int MenuSpriteHeight(int n) { return SpriteWord(n, 1); }

static void MenuSpriteDraw(int n, int x, int y) { SpriteDrawFullScreen(gMenuSpriteBase + n, x, y); }

// Packs the four flag bytes into the single word MenuTextDraw takes, flagsA lowest. TEXT_ options
// are ORed on top by some callers.
static int FlagWord(const MenuItem* it) {
    return it->flagsA | it->flagsB << 8 | it->flagsC << 16 | it->flagsD << 24;
}

static MenuRect CursorBox() {
    return {gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h};
}

// ---- Frames and buttons ----

void WidgetDrawFrame(const MenuCursorRect* r, int pair, int a) {
    // The frame is grown by a pixels on every side, or shrunk when a is negative, as for the
    // scroll bar's knob. With x 10, w 100 and a 2, X is 8 and B is 104, so the top line runs from
    // 9 to 110.
    if (!r || pair < 0 || pair >= FRAME_PAIRS) return;
    int X = r->x - a, Y = r->y - a, B = r->w + 2 * a, H = r->h + 2 * a;
    if (B < 2 || H < 2) return;
    // Cut at the screen's sides: the side that leaves the screen is not drawn.
    bool left = X >= 0, right = X + B <= gScreenWidth;
    // The horizontal lines leave out the corner columns X and X + B - 1 and are clamped to the
    // screen's width.
    int c0 = X + 1 < 0 ? 0 : X + 1, c1 = X + B - 2 >= gScreenWidth ? gScreenWidth - 1 : X + B - 2;
    if (c1 < c0) return;
    uint16_t light = gMenuFrameLight[pair], dark = gMenuFrameDark[pair];
    for (int x = c0; x <= c1; x++) {
        Px(x, Y, light);
        Px(x, Y + H, dark);
    }
    // Two single pixels in column X join the horizontal lines to the side, which itself stands one
    // pixel further out at X - 1. This gives the frame its cut corners; the right side mirrors it.
    if (left) {
        Px(X, Y + 1, light);
        Px(X, Y + H, light);
        for (int y = Y + 2; y <= Y + H - 1; y++) Px(X - 1, y, light);
    }
    if (right) {
        Px(X + B - 1, Y + 1, dark);
        Px(X + B - 1, Y + H, dark);
        for (int y = Y + 2; y <= Y + H - 1; y++) Px(X + B, y, dark);
    }
}

// Pressed wins over hover when the item is both. The number serves as frame colour row and as text
// colour slot.
int WidgetState(const MenuItem* item) {
    if (item && item == gMenuPressed) return 2;
    if (item && item == gMenuHoverItem) return 1;
    return 0;
}

void WidgetDrawNothing(MenuItem*) {}

// Index 0 means no picture, so it yields null just like an index out of range.
static const GfxImage* MenuImage(int n) { return n > 0 && n < MENU_IMAGES ? gMenuImages[n] : nullptr; }

// Draws text first, then a sprite, a picture or a plain frame, in that order of preference. Only
// the sprite and the plain frame paths draw a frame; a picture ends the routine without one.
void WidgetDraw(MenuItem* it) {
    if (!it) return;
    int state = WidgetState(it);
    int img = state == 2 ? it->imagePressed : state == 1 ? it->imageHover : it->imageNormal;
    bool sprite = it->flagsB & 0x02;
    bool shown = img > 0 && (sprite || MenuImage(img));
    int font = it->flagsA & 3;
    if (it->text) {
        // With no picture to give the height, the font gives it, unless flagsD bit 0x04 keeps the
        // item's own height.
        if (!shown && !(it->flagsD & 0x04)) it->height = gMenuCursor.h = gMenuFonts[font].height;
        MenuRect box = CursorBox();
        MenuTextDraw(font, state, it->text, &box, FlagWord(it));
    }
    // Either bit asks for a frame; flagsB 0x80 also makes the plain frame grow by two pixels
    // further down.
    bool framed = (it->flagsB & 0x80) || (it->flagsC & 0x01);
    if (img > 0 && sprite) {
        MenuSpriteDraw(img, gMenuCursor.x, gMenuCursor.y);
        it->width = gMenuCursor.w = MenuSpriteWidth(img);
        it->height = gMenuCursor.h = MenuSpriteHeight(img);
        if (framed) WidgetDrawFrame(&gMenuCursor, FRAME_NORMAL, 0);
        return;
    }
    if (img > 0) {
        const GfxImage* g = MenuImage(img);
        if (!(it->flagsD & 0x80)) {
            if (g) ImageDrawClippedX(g, gMenuCursor.x, gMenuCursor.y, 0, gScreenWidth);
        } else {
            // A centred picture: the pressed one, else the hover one, across the screen.
            int n = MenuImage(it->imagePressed) ? it->imagePressed : it->imageHover;
            const GfxImage* c = MenuImage(n) ? MenuImage(n) : g;
            if (c) {
                int nx = (gScreenWidth - c->width) / 2;
                // The cursor moves by the same distance as the item, which keeps any offset
                // between them. On an 800 wide screen a 300 wide picture gets nx 250; an item at
                // 100 with the cursor at 110 moves to 250 and 260. On the next draw it->x already
                // equals nx, so the shift is 0.
                gMenuCursor.x += nx - it->x;
                it->x = nx;
                ImageDrawClippedX(c, gMenuCursor.x, gMenuCursor.y, 0, gScreenWidth);
                g = c;
            }
        }
        // The size comes from the picture really drawn, which in the centred case may differ from
        // the one for the current state.
        if (g) {
            it->width = gMenuCursor.w = g->width;
            it->height = gMenuCursor.h = g->height;
        }
        return;
    }
    if (framed) {
        int grow = (it->flagsC & 0x01) && !(it->flagsB & 0x80) ? 0 : 2;
        WidgetDrawFrame(&gMenuCursor, state, grow);
        // Disabled items get only the outer frame; the others get an inner one in the hover
        // colours as well.
        if (!(it->flagsA & 0x40)) WidgetDrawFrame(&gMenuCursor, FRAME_HOVER, 0);
    }
}

// Looks through the null-terminated item array of gMenuHead. The pointer is only compared, not
// followed, so an item of another screen is simply not found.
int WidgetInScreen(const MenuItem* item) {
    if (!item || !gMenuHead || !gMenuHead->items) return 0;
    for (MenuItem** p = gMenuHead->items; *p; p++)
        if (*p == item) return 1;
    return 0;
}

// Refuses an item that is not on the current screen or is disabled (flagsA 0x40), and then leaves
// the present focus as it was.
int WidgetSetFocus(MenuItem* item) {
    if (!WidgetInScreen(item) || (item->flagsA & 0x40)) return 0;
    gMenuActivated = item;
    return 1;
}

// ---- Edit field ----

static int AnsiWidth(int font, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n && s[i]; i++) w += GlyphWidthOf(font, uint8_t(s[i]));
    return w;
}

// Widens each byte to the character of the same code. Output is cut to cap - 1 characters and is
// terminated even for a null source.
static void AnsiToWide(const char* s, char16_t* out, int cap) {
    int i = 0;
    for (; s && s[i] && i + 1 < cap; i++) out[i] = char16_t(uint8_t(s[i]));
    out[i] = 0;
}

// Keeps the caret in view by moving first, the index of the first character shown. firstPx and
// caretPx are pixel widths from the start of the text, so their difference is the caret's place
// within the field.
void EditFieldDraw(MenuItem* it) {
    EditField* e = it ? static_cast<EditField*>(it->data) : nullptr;
    if (!e || !e->text) return;
    int font = it->flagsA & 3;
    // The length is measured afresh, so a buffer changed elsewhere is picked up, and the caret is
    // then forced back into it.
    e->length = int32_t(strnlen(e->text, size_t(e->capacity)));
    if (e->caret > e->length) e->caret = e->length;
    if (e->caret < 0) e->caret = 0;
    e->caretPx = AnsiWidth(font, e->text, e->caret);
    it->height = gMenuCursor.h = gMenuFonts[font].height;
    char16_t shown[256];
    int w = gMenuCursor.w;
    if (e->first > e->length) e->first = e->caret;
    e->firstPx = AnsiWidth(font, e->text, e->first);
    // The caret lies past the right edge: show the longest tail that ends at the caret and fits.
    // With the caret at 30 and 12 characters fitting, first becomes 18.
    if (e->caretPx - e->firstPx > w) {
        int len = 0;
        int before = TextFitTailAnsi(font, e->text, shown, 256, w, e->caret, &len);
        e->first = e->caret - len;
        // The caret went left of the visible part, so the view starts at the caret itself.
        e->firstPx = before;
    } else if (e->caret < e->first) {
        e->first = e->caret;
        e->firstPx = e->caretPx;
        char16_t wide[256];
        AnsiToWide(e->text + e->first, wide, 256);
        TextFitPrefix(font, wide, shown, 256, w);
    } else {
        char16_t wide[256];
        AnsiToWide(e->text + e->first, wide, 256);
        TextFitPrefix(font, wide, shown, 256, w);
    }
    WidgetDrawFrame(&gMenuCursor, FRAME_NORMAL, 2);
    MenuRect box = CursorBox();
    // An offered text shows in the highlight colour: typing replaces it.
    MenuTextDraw(font, (e->flags & EDIT_OFFERED) ? 1 : 0, shown, &box, 16 | TEXT_LITERAL_AMP);
    // The caret picture appears only in the field that has the focus.
    if (it == gMenuActivated && gMenuImages[7])
        ImageDrawClippedX(gMenuImages[7], gMenuCursor.x + e->caretPx - e->firstPx, gMenuCursor.y, 0, gScreenWidth);
    if (it->text) {
        MenuRect label = {gMenuCursor.x, gMenuCursor.y - gMenuFonts[2].height - 3, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y};
        MenuTextDraw(2, 1, it->text, &label, 16);
    }
}

// Sets the text, makes it the new saved copy and puts the caret at its end. The source may be
// e->text or e->saved itself: the forward copy onto the same place changes nothing, and saved is
// written only after text is complete.
static void EditSet(EditField* e, const char* s) {
    if (!e || !e->text || e->capacity <= 0) return;
    int n = 0;
    for (; s && s[n] && n < e->capacity - 1; n++) e->text[n] = s[n];
    e->text[n] = 0;
    if (e->saved) memcpy(e->saved, e->text, size_t(n) + 1);
    e->caret = e->length = n;
    // No item is known here, so font 0 is used; EditFieldDraw measures again in the item's own
    // font.
    e->caretPx = AnsiWidth(0, e->text, n);
    e->first = e->firstPx = 0;
    e->flags &= ~EDIT_OFFERED;
}

void EditFieldSetAnsi(MenuItem* item, const char* text) {
    if (item) EditSet(static_cast<EditField*>(item->data), text ? text : "");
}

void EditFieldSetText(MenuItem* item, const char16_t* text) {
    char buf[256];
    int n = 0;
    // A character above 255 has no single-byte form here and becomes a question mark. At most 255
    // characters are taken.
    for (; text && text[n] && n < 255; n++) buf[n] = text[n] < 256 ? char(text[n]) : '?';
    buf[n] = 0;
    EditFieldSetAnsi(item, buf);
}

void EditFieldOffer(MenuItem* item, const char16_t* text) {
    EditFieldSetText(item, text);
    EditField* e = item ? static_cast<EditField*>(item->data) : nullptr;
    // The flag has to be set after the text, because EditSet clears it. An empty text is not
    // offered.
    if (e && e->text && e->text[0]) e->flags |= EDIT_OFFERED;
}

// The item being edited, or null between edits. It keeps the edit going if gMenuActivated is
// cleared meanwhile.
static MenuItem* sEditItem;

// One key for the field: 1 when the edit ended.
static int EditKey(MenuItem* it, EditField* e) {
    int font = it->flagsA & 3;
    int scan = gMenuKeyScan;
    e->length = int32_t(strnlen(e->text, size_t(e->capacity)));
    // An offered text goes at the first key that writes: a character or a deletion.
    bool offered = (e->flags & EDIT_OFFERED) != 0;
    // Any key ends the offer, so after a caret movement the text stays and is edited as usual.
    e->flags &= ~EDIT_OFFERED;
    // Codes 1 and 28 end the edit and so must not clear the text. A deletion wipes the whole offer
    // and stops here, while a character goes on to the switch and becomes the first one of the new
    // text.
    if (offered && (scan == 14 || scan == 211 || (scan != 1 && scan != 28 && gMenuKeyChar >= 32 && gMenuKeyChar <= 255))) {
        e->text[0] = 0;
        e->caret = e->length = 0;
        if (scan == 14 || scan == 211) {
            e->caretPx = 0;
            return 0;
        }
    }
    switch (scan) {
    case 203:
        if (e->caret > 0) e->caret--;
        break;
    case 205:
        if (e->caret < e->length) e->caret++;
        break;
    case 199:
        e->caret = 0;
        break;
    case 207:
        e->caret = e->length;
        break;
    case 211:
        // The count includes the terminator: in "abcd" with the caret at 1, three bytes move and
        // "acd" remains. At the end of the text there is nothing to delete.
        if (e->caret < e->length) memmove(e->text + e->caret, e->text + e->caret + 1, size_t(e->length - e->caret));
        break;
    case 14:
        if (e->caret > 0) {
            e->caret--;
            memmove(e->text + e->caret, e->text + e->caret + 1, size_t(e->length - e->caret));
        }
        break;
    case 28:
        // Bit 0x01 tells that the edit ended; EditFieldInput clears it at each call. Bit 0x04 is
        // set here unless the field opts out, and case 1 clears it.
        gMenuDisplayFlags |= 0x01;
        if (!(e->flags & EDIT_NO_DEFAULT)) gMenuDisplayFlags |= 0x04;
        // Passing the field its own text makes it the saved copy and returns the view to the
        // start.
        EditSet(e, e->text);
        return 1;
    case 1:
        gMenuDisplayFlags = uint8_t((gMenuDisplayFlags | 0x01) & ~0x04);
        if (e->saved) EditSet(e, e->saved);
        return 1;
    case 200:
    case 208:
        // The edit ends with its text kept and the list's arrow runs once, so the list can be
        // walked from the field.
        gMenuDisplayFlags |= 0x01;
        // This comes before the list moves, because the move may offer the new row's text to this
        // same field and replace what was typed.
        EditSet(e, e->text);
        if (gMenuScrollList) scan == 200 ? ListScrollUp() : ListScrollDown();
        return 1;
    default:
        // One byte stays free for the terminator, so a capacity of 16 takes 15 characters. Further
        // characters are ignored.
        if (gMenuKeyChar >= 32 && gMenuKeyChar <= 255 && e->length + 1 < e->capacity) {
            memmove(e->text + e->caret + 1, e->text + e->caret, size_t(e->length - e->caret) + 1);
            e->text[e->caret++] = char(gMenuKeyChar);
        }
        break;
    }
    e->length = int32_t(strnlen(e->text, size_t(e->capacity)));
    e->caretPx = AnsiWidth(font, e->text, e->caret);
    return 0;
}

// Handles the waiting key and then all queued ones; returns 1 when the edit ended or there is no
// field to edit, and 0 when the keys ran out first.
int EditFieldInput() {
    MenuItem* it = gMenuActivated ? gMenuActivated : sEditItem;
    EditField* e = it ? static_cast<EditField*>(it->data) : nullptr;
    if (!e || !e->text || !(it->flagsD & 0x10)) return 1;
    // Runs once per edit. sEditItem is reset when the edit ends, so entering the same field again
    // takes a new copy.
    if (it != sEditItem) {
        sEditItem = it;
        // The text as editing began: Escape puts it back.
        if (e->saved) memcpy(e->saved, e->text, strnlen(e->text, size_t(e->capacity - 1)) + 1);
    }
    gMenuDisplayFlags &= uint8_t(~0x01);
    if (gEditFieldKeyPending) {
        gEditFieldKeyPending = 0;
        if (gMenuEvent == 1 && EditKey(it, e)) { sEditItem = nullptr; return 1; }
    }
    while (InputPollKey()) {
        if (gMenuEvent != 1) continue;
        if (EditKey(it, e)) { sEditItem = nullptr; return 1; }
    }
    return 0;
}

// ---- List box ----

static int64_t RowTime(const uint32_t* u) { return int64_t(uint64_t(u[1]) << 32 | u[0]); }

// Folds only A to Z; other characters compare by code. A shorter text sorts before a longer one
// that begins with it.
static int WideCompareNoCase(const char16_t* a, const char16_t* b) {
    for (;; a++, b++) {
        char16_t x = *a >= u'A' && *a <= u'Z' ? char16_t(*a + 32) : *a;
        char16_t y = *b >= u'A' && *b <= u'Z' ? char16_t(*b + 32) : *b;
        if (x != y || !x) return int(x) - int(y);
    }
}

// An item is enabled while flagsA bit 0x40 is clear. Lists may have no arrows, so null is
// accepted.
static void ArrowEnable(MenuItem* it, bool on) {
    if (!it) return;
    if (on) it->flagsA &= uint8_t(~0x40);
    else it->flagsA |= 0x40;
}

// Copies the text into a row owned by the list and inserts it in order. Rows with a time go newest
// first, rows of a flagsD 0x20 list go by word and then by text, and others go to the end. The row
// is returned so that the caller can fill in more.
ListRow* ListAddItem(MenuItem* item, const char16_t* text, const uint32_t* user) {
    ListBox* l = item ? static_cast<ListBox*>(item->data) : nullptr;
    if (!l) return nullptr;
    // The row table doubles when full: 16, 32, 64. Only the pointers move, so row pointers handed
    // out earlier stay valid.
    if (l->count >= l->capacity) {
        int cap = l->capacity ? l->capacity * 2 : 16;
        ListRow** rows = static_cast<ListRow**>(MemAllocZeroed(size_t(cap), sizeof(ListRow*)));
        if (!rows) AppFatal("not enough memory for a list of %d rows", cap);
        if (l->rows) memcpy(rows, l->rows, sizeof(ListRow*) * size_t(l->count));
        MemFree(l->rows);
        l->rows = rows;
        l->capacity = cap;
    }
    size_t n = 0;
    while (text && text[n]) n++;
    ListRow* r = static_cast<ListRow*>(MemAllocZeroed(1, sizeof(ListRow)));
    char16_t* t = static_cast<char16_t*>(MemAllocZeroed(n + 1, sizeof(char16_t)));
    if (!r || !t) AppFatal("not enough memory for a list row");
    if (n) memcpy(t, text, n * sizeof(char16_t));
    r->text = t;
    if (user) { r->user[0] = user[0]; r->user[1] = user[1]; }
    int at = l->count;
    // The new row's word is still 0 here. Adding "Beta" to "Zoo" (word 1), "alpha" and "delta"
    // (word 0) passes the first two and stops at "delta", so it lands at index 2. Equal rows keep
    // their order of arrival.
    bool keyed = item->flagsD & 0x20;
    for (int i = 0; i < l->count; i++) {
        const ListRow* o = l->rows[i];
        if (user) {
            if (RowTime(o->user) < RowTime(r->user)) { at = i; break; }   // newest first
        } else if (keyed) {
            if (o->word < r->word || (o->word == r->word && WideCompareNoCase(o->text, r->text) > 0)) { at = i; break; }
        }
    }
    memmove(l->rows + at + 1, l->rows + at, sizeof(ListRow*) * size_t(l->count - at));
    l->rows[at] = r;
    l->count++;
    item->flagsA &= uint8_t(~0x40);
    // The view returns to the top, so nothing lies above it, and the down arrow depends on whether
    // the rows overflow the box. ListBindScroll later sets both by the selection instead.
    l->firstVisible = 0;
    ArrowEnable(l->upArrow, false);
    ArrowEnable(l->downArrow, l->firstVisible + l->count > l->visibleRows);
    return r;
}

void ListClear(MenuItem* item) {
    ListBox* l = item ? static_cast<ListBox*>(item->data) : nullptr;
    if (!l) return;
    bool keyed = item->flagsD & 0x20;
    for (int i = 0; i < l->count; i++) {
        MemFree(l->rows[i]->text);
        // Without flagsD 0x20 word holds a pointer to memory the row owns; with it, word is a
        // plain sort value and must not be freed.
        if (!keyed) MemFree(reinterpret_cast<void*>(l->rows[i]->word));
        MemFree(l->rows[i]);
    }
    MemFree(l->rows);
    l->rows = nullptr;
    l->count = l->capacity = 0;
    l->firstVisible = 0;
    // An empty list is disabled until ListAddItem puts in a row.
    item->flagsA |= 0x40;
    item->height = l->visibleRows * gMenuFonts[item->flagsA & 3].height;
    ArrowEnable(l->upArrow, false);
    ArrowEnable(l->downArrow, false);
}

void ListDraw(MenuItem* it) {
    ListBox* l = it ? static_cast<ListBox*>(it->data) : nullptr;
    if (!l) return;
    int font = it->flagsA & 3, fh = gMenuFonts[font].height;
    if (fh <= 0) fh = 1;
    it->height = gMenuCursor.h = l->visibleRows * fh;
    if (it->text) {
        MenuCursorRect lr = {gMenuCursor.x, gMenuCursor.y - gMenuFonts[2].height - 7, gMenuCursor.w, gMenuFonts[2].height};
        WidgetDrawFrame(&lr, FRAME_LIST, 2);
        MenuRect box = {lr.x, lr.y, lr.x + lr.w, lr.y + lr.h};
        MenuTextDraw(2, 0, it->text, &box, 0);
    }
    WidgetDrawFrame(&gMenuCursor, FRAME_LIST, 2);
    int y = gMenuCursor.y;
    if (l->header && l->header[0]) {
        MenuRect hb = {gMenuCursor.x, y, gMenuCursor.x + gMenuCursor.w, y + fh};
        MenuTextDraw(font, 0, l->header, &hb, 16 | TEXT_CELL_FRAME);
    }
    bool hovered = it == gMenuHoverItem && !(it->flagsA & 0x40);
    for (int k = 0; k < l->visibleRows; k++) {
        int row = l->firstVisible + k;
        if (row < 0 || row >= l->count) break;
        const ListRow* r = l->rows[row];
        // In a list sorted by word, rows with a nonzero word are indented by 16 pixels.
        int indent = (it->flagsD & 0x20) && r->word ? 16 : 0;
        int width = gMenuCursor.w - indent;
        // Four units larger than the limit given to TextFitPrefix: up to 255 characters, three
        // dots and the terminator still fit.
        char16_t cut[260];
        if (TextFitPrefix(font, r->text, cut, 256, width)) {
            // Too wide: cut so that "..." fits after it.
            int dots = 3 * GlyphWidthOf(font, '.');
            TextFitPrefix(font, r->text, cut, 256, width - dots);
            size_t n = 0;
            while (cut[n]) n++;
            cut[n] = cut[n + 1] = cut[n + 2] = u'.';
            cut[n + 3] = 0;
        }
        // The selected row takes the hover colour, or the pressed one while the list is held down.
        int slot = row == l->selected ? (it == gMenuPressed ? 2 : 1) : 0;
        MenuRect rb = {gMenuCursor.x + indent, y + k * fh, gMenuCursor.x + gMenuCursor.w, y + (k + 1) * fh};
        MenuTextDraw(font, slot, cut, &rb, FlagWord(it) | TEXT_LITERAL_AMP);
        if (hovered && gMenuMouseY >= rb.top && gMenuMouseY < rb.bottom) {
            MenuCursorRect fr = {gMenuCursor.x, rb.top, gMenuCursor.w, fh};
            WidgetDrawFrame(&fr, FRAME_NORMAL, 0);
        }
    }
}

// Makes this list the target of the arrows and the bar and sets them from its selection. A null
// list only unbinds.
void ListBindScroll(ListBox* l) {
    gMenuScrollList = l;
    if (!l) return;
    ArrowEnable(l->upArrow, l->selected > 0);
    // The count test matters when nothing is selected: with one row and selected at -1, the first
    // test alone would enable the arrow.
    ArrowEnable(l->downArrow, l->selected < l->count - 1 && l->count >= 2);
    if (l->bar) ArrowEnable(l->bar, l->count >= 2);
}

// The selected row into the bound field (and the focus there when the field asks for it).
static void ListSelectionToField(ListBox* l) {
    if (!l->editField) return;
    if (l->selected >= 0 && l->selected < l->count) EditFieldOffer(l->editField, l->rows[l->selected]->text);
    else EditFieldSetText(l->editField, u"");
    EditField* e = static_cast<EditField*>(l->editField->data);
    if (e && (e->flags & EDIT_LIST_FOCUS) && WidgetSetFocus(l->editField)) gMenuStepState = 9;
}

// Moves the selection up one row, stopping at 0; from no selection (-1) it also goes to 0. The
// view follows, the field gets the row's text, and changed is called only if the selection really
// moved.
int ListScrollUp() {
    ListBox* l = gMenuScrollList;
    if (!l || l->count <= 0) return 1;
    int before = l->selected;
    l->selected = l->selected - 1 < 0 ? 0 : l->selected - 1;
    ArrowEnable(l->upArrow, l->selected > 0);
    if (l->selected < l->firstVisible) l->firstVisible = l->selected;
    ListSelectionToField(l);
    if (l->changed && before != l->selected) l->changed(l);
    ArrowEnable(l->downArrow, l->count >= 2);
    return 1;
}

int ListScrollDown() {
    ListBox* l = gMenuScrollList;
    if (!l || l->count <= 0) return 1;
    int before = l->selected;
    l->selected = l->selected + 1 > l->count - 1 ? l->count - 1 : l->selected + 1;
    ArrowEnable(l->downArrow, l->selected < l->count - 1);
    // Scrolls just enough to make the selection the last visible row: with 5 visible rows from 0,
    // selecting row 5 sets firstVisible to 1.
    if (l->selected >= l->firstVisible + l->visibleRows) l->firstVisible = l->selected - l->visibleRows + 1;
    ListSelectionToField(l);
    if (l->changed && before != l->selected) l->changed(l);
    ArrowEnable(l->upArrow, l->selected > 0);
    return 1;
}

void ListDeleteRow(ListBox* l, int index) {
    if (!l || index < 0 || index >= l->count) return;
    MemFree(l->rows[index]->text);
    MemFree(l->rows[index]);
    memmove(l->rows + index, l->rows + index + 1, sizeof(ListRow*) * size_t(l->count - index - 1));
    l->count--;
    // The index stays, so the next row becomes the selected one; it drops only when it would pass
    // the end, and to -1 when the list is now empty.
    if (l->selected >= l->count) l->selected = l->count - 1;
    // Closes the gap at the bottom of a scrolled view: with 5 visible rows from row 5 and 9 rows
    // left, firstVisible becomes 4.
    if (l->firstVisible > 0 && l->firstVisible + l->visibleRows > l->count)
        l->firstVisible = l->count - l->visibleRows > 0 ? l->count - l->visibleRows : 0;
    if (l->editField) {
        if (l->selected >= 0) EditFieldOffer(l->editField, l->rows[l->selected]->text);
        else EditFieldSetText(l->editField, u"");
    }
}

int MenuListClick() {
    MenuItem* it = gMenuActivated;
    ListBox* l = it ? static_cast<ListBox*>(it->data) : nullptr;
    if (!l) return 1;
    int fh = gMenuFonts[it->flagsA & 3].height;
    if (fh <= 0) fh = 1;
    // Counts whole rows below the list's top: with firstVisible 3, a font height of 16 and a click
    // 40 pixels down, the row is 5.
    int row = l->firstVisible + (gMenuMouseY - gMenuPressedRect.y) / fh;
    // The test against the top is needed because division rounds towards zero, so a point just
    // above the box would otherwise count as the first row.
    if (gMenuMouseY < gMenuPressedRect.y || row >= l->count) return 1;
    int before = l->selected;
    l->selected = row;
    bool dbl = gMenuEvent == 8;
    ListBindScroll(l);
    ListSelectionToField(l);
    if (dbl) {
        gMenuDisplayFlags |= 0x04;
        InputFlush();
    }
    if (l->changed && before != row) l->changed(l);
    return 1;
}

// ---- Check box and slider ----

int CheckBoxValue(const CheckBox* b) { return b ? (b->value ? *b->value : b->own) : 0; }

void CheckBoxDraw(MenuItem* it) {
    CheckBox* b = it ? static_cast<CheckBox*>(it->data) : nullptr;
    if (!b) return;
    int v = CheckBoxValue(b);
    // A value outside the states is drawn as state 0, but the stored value is left alone.
    if (v < 0 || v >= b->states) v = 0;
    int state = WidgetState(it);
    int font = it->flagsA & 3;
    MenuCursorRect box = gMenuCursor;
    if (b->labels) {
        box.h = gMenuFonts[2].height;
        if (it->text) box.x += 8;
        // Bits 0x18 of flagsA choose the caption's side and also align the value label; the
        // setting 8 affects only the caption, so the label gets 0.
        int align = (it->flagsA & 0x18) == 8 ? 0 : it->flagsA & 0x18;
        MenuRect r = {box.x, box.y, box.x + box.w, box.y + box.h};
        MenuTextDraw(2, state, b->labels[v], &r, align | TEXT_CELL_FRAME | TEXT_LITERAL_AMP);
        it->height = gMenuCursor.h = box.h;
    } else {
        // The sprites of the states follow one another, starting at spriteOffset.
        int n = b->spriteOffset + v;
        MenuSpriteDraw(n, box.x, box.y);
        box.w = MenuSpriteWidth(n);
        box.h = MenuSpriteHeight(n);
        it->width = gMenuCursor.w = box.w;
        it->height = gMenuCursor.h = box.h;
    }
    if (state) WidgetDrawFrame(&box, state, 2);
    if (!it->text) return;
    int th = gMenuFonts[font].height;
    // Centres the caption on the box: a box 20 high and a font 12 high put it 4 pixels down.
    int ty = box.y + (box.h - th) / 2;
    MenuRect t;
    switch (it->flagsA & 0x18) {
    case 8: t = {box.x - 200, ty, box.x - 8, ty + th}; break;
    case 16: t = {30, ty, box.x, ty + th}; break;
    default: t = {box.x + box.w - 4, ty, box.x + box.w - 4 + 200, ty + th}; break;
    }
    MenuTextDraw(font, state, it->text, &t, (it->flagsA & 0x18) == 8 ? 8 : 16);
    if (it->imageNormal > 0) MenuSpriteDraw(it->imageNormal, t.left, ty);
}

int CheckBoxCycle() {
    MenuItem* it = gMenuActivated;
    CheckBox* b = it ? static_cast<CheckBox*>(it->data) : nullptr;
    if (!b || b->states <= 0) return 1;
    // Wraps after the last state: with 3 states, 2 goes back to 0.
    int v = (CheckBoxValue(b) + 1) % b->states;
    if (b->value) *b->value = v;
    else b->own = v;
    return 1;
}

int SliderValue(const Slider* s) { return s && s->value ? *s->value : 0; }

void SliderDraw(MenuItem* it) {
    Slider* s = it ? static_cast<Slider*>(it->data) : nullptr;
    if (!s) return;
    int span = s->max - s->min;
    int v = SliderValue(s);
    int font = it->flagsA & 3;
    if (it->text) {
        // The caption takes 200 pixels left of the slider; when the value is shown, the last 40 of
        // them go to the number.
        int room = (s->flags & SLIDER_SHOW_VALUE) ? 160 : 200;
        MenuRect r = {gMenuCursor.x - 200, gMenuCursor.y, gMenuCursor.x - 200 + room, gMenuCursor.y + gMenuFonts[font].height};
        MenuTextDraw(font, WidgetState(it), it->text, &r, 8);
        if (s->flags & SLIDER_SHOW_VALUE) {
            char16_t num[16];
            char a[16];
            snprintf(a, sizeof a, "%d", v);
            AnsiToWide(a, num, 16);
            MenuRect n = {gMenuCursor.x - 40, gMenuCursor.y, gMenuCursor.x, r.bottom};
            MenuTextDraw(font, 0, num, &n, 0);
        }
    }
    if (it->flagsB & 0x02) {
        MenuSpriteDraw(MENU_SPRITE_TRACK, gMenuCursor.x, gMenuCursor.y);
        // Scales the value to the knob's travel. An empty range leaves the knob at the start and
        // avoids dividing by zero.
        int kx = span > 0 ? (v - s->min) * SLIDER_TRACK_SPAN / span : 0;
        MenuSpriteDraw(MENU_SPRITE_KNOB, gMenuCursor.x + kx - 1, gMenuCursor.y);
        if (it->width <= 0) it->width = gMenuCursor.w = MenuSpriteWidth(MENU_SPRITE_TRACK);
        if (it->height <= 0) it->height = gMenuCursor.h = MenuSpriteHeight(MENU_SPRITE_TRACK);
        if (WidgetState(it)) WidgetDrawFrame(&gMenuCursor, WidgetState(it), 2);
        return;
    }
    // A scroll bar: the knob as wide as the track, when the track has room for it.
    WidgetDrawFrame(&gMenuCursor, FRAME_NORMAL, 0);
    // The knob is a square as wide as the bar, so it can travel the height less the width. With h
    // 200, w 20, a range of 0 to 9 and value 3, it stands 60 pixels down.
    int room = gMenuCursor.h - gMenuCursor.w;
    if ((it->flagsA & 0x40) || room <= 0) return;
    int ky = span > 0 ? (v - s->min) * room / span : 0;
    MenuCursorRect k = {gMenuCursor.x, gMenuCursor.y + ky, gMenuCursor.w, gMenuCursor.w};
    WidgetDrawFrame(&k, FRAME_NORMAL, -2);
}

static int sSliderDragging;

// The reverse of the knob placement in SliderDraw. It measures from gMenuPressedRect, the place
// where the item was pressed.
static void SliderFromMouse(MenuItem* it, Slider* s) {
    int span = s->max - s->min;
    if (!s->value) return;
    if (it->flagsB & 0x02) {
        int d = gMenuMouseX - gMenuPressedRect.x - 1;
        d = d < 0 ? 0 : d > SLIDER_TRACK_SPAN ? SLIDER_TRACK_SPAN : d;
        *s->value = d * span / SLIDER_TRACK_SPAN + s->min;
    } else {
        int room = gMenuPressedRect.h - gMenuPressedRect.w;
        if (room <= 0) return;
        int d = gMenuMouseY - gMenuPressedRect.y;
        // Keeps the value in range when the mouse leaves the bar. The division cuts off: with room
        // 180 and a span of 9, 60 gives 3 and 179 still gives 8, so the maximum needs the very
        // end.
        d = d < 0 ? 0 : d > room ? room : d;
        *s->value = d * span / room + s->min;
    }
}

int SliderDrag() {
    MenuItem* it = gMenuActivated;
    Slider* s = it ? static_cast<Slider*>(it->data) : nullptr;
    if (!s) return 1;
    // The first call takes the value from the press itself, so a click without movement also sets
    // it. Bit 0x02 stays clear for the length of the drag.
    if (!sSliderDragging) {
        sSliderDragging = 1;
        gMenuDisplayFlags &= uint8_t(~(0x02 | 0x40));
        SliderFromMouse(it, s);
    }
    while (InputPollMouse()) {
        SliderFromMouse(it, s);
        // Events 4 and 8 end the drag. The position is applied before this test, so the last one
        // counts too.
        if (gMenuEvent == 4 || gMenuEvent == 8) {
            sSliderDragging = 0;
            gMenuDisplayFlags |= 0x02;
            gMenuPressed = gMenuKeyHeld = gMenuActivated = nullptr;
            return 1;
        }
    }
    return 0;
}

// The scroll column's bar: its value is the list's selection; the rows follow it.
int ScrollBarDrag() {
    ListBox* l = gMenuScrollList;
    int done = SliderDrag();
    // SliderDrag may have changed the selection, so it is brought back into range and the view is
    // moved to show it, on each call during the drag.
    if (l && l->count > 0) {
        if (l->selected < 0) l->selected = 0;
        if (l->selected >= l->count) l->selected = l->count - 1;
        if (l->selected < l->firstVisible) l->firstVisible = l->selected;
        if (l->selected >= l->firstVisible + l->visibleRows) l->firstVisible = l->selected - l->visibleRows + 1;
        // The arrows and the edit field are updated only once the drag is over, while the rows
        // follow it all along.
        if (done) {
            ListBindScroll(l);
            ListSelectionToField(l);
        }
    }
    return done;
}
