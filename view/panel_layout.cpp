// The panel's fixed layout (every widget's rectangle, handler and hint), its pictures, text
// colours and bar tints, and the drawing routines the pages share. All drawing is clipped to
// the buffer drawn into and to the list rows (gClipTop .. gClipBottom).
#include "view/panel.h"
#include "view/panel_names.h"

#include <cstring>
#include <cstdio>

#include "engine/base.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "engine/display.h"
#include "platform/plat.h"

// Holds the panel's widget table, pictures, text colours and tinted bar palettes, and draws from
// them into the panel or status bar buffer. PanelLayout fills the widget table, the list box
// positions and the text colours; PanelLoadGfx loads the pictures and PanelBuildTints makes the
// bar palettes, and the drawing routines count on all three. Page code names a widget, picture
// slot or colour slot, and the routines here look it up, clip to the target and copy pixels.
// Drawing raises gPanelDirty, and the list rows are kept apart by the shared limits gClipTop and
// gClipBottom.
PanelWidget     gPanelWidgets[PANEL_WIDGETS];
GfxPic*         gPanelImages[PANEL_IMAGES];
PanelTextColour gPanelTextColours[PANEL_TEXT_COLOURS];
int32_t         gPanelDirty;

// ---- Picture names: "panel\" + name into its slot ----

static_assert(sizeof kPanelImageNames / sizeof kPanelImageNames[0] == 212, "211 names and the end");

// The last table entry is the end marker, so it is left out of the count.
int PanelImageNameCount() { return int(sizeof kPanelImageNames / sizeof kPanelImageNames[0]) - 1; }
// An index out of range gives a null pointer and leaves slot untouched; slot itself may be null
// when only the name is wanted.
const char* PanelImageName(int i, int* slot) {
    if (i < 0 || i >= PanelImageNameCount()) return nullptr;
    if (slot) *slot = kPanelImageNames[i].slot;
    return kPanelImageNames[i].name;
}

// A missing or damaged picture is reported once by name and draws as nothing; the others
// still load.
void PanelLoadGfx() {
    for (int i = 0; i < PANEL_IMAGES; i++) {
        MemFree(gPanelImages[i]);
        gPanelImages[i] = nullptr;
    }
    for (int i = 0; i < PanelImageNameCount() && kPanelImageNames[i].name[0]; i++) {
        char path[RES_NAME_MAX + 1];
        snprintf(path, sizeof path, "panel\\%s", kPanelImageNames[i].name);
        int slot = kPanelImageNames[i].slot;
        // The first good picture for a slot wins. A damaged one leaves its slot null, so a later
        // name with the same slot can still fill it.
        if (slot < 0 || slot >= PANEL_IMAGES || gPanelImages[slot]) continue;
        uint32_t size = 0;
        void* block = ResSize(path) > 0 ? ResLoad(path, &size) : nullptr;
        GfxPic* g = static_cast<GfxPic*>(block);
        // The block is a 4-byte header and then two bytes a pixel, so a 160 x 28 picture needs 160
        // * 28 * 2 + 4 = 8964 bytes. The product is taken in 64 bits so that large sizes in a
        // damaged header cannot wrap round and pass the test.
        if (!g || size < 4 || g->width <= 0 || g->height <= 0 ||
            uint64_t(g->width) * uint64_t(g->height) * 2 + 4 > size) {
            fprintf(stderr, "velmora: the panel picture %s is %s\n", path,
                    block ? "damaged (not a whole picture)" : "missing");
            MemFree(block);
            continue;
        }
        // Converted only after the size test, since the conversion and every later blit rely on
        // the header being true.
        if (gPixelFormat == 555) PixImageTo555(g, size);
        gPanelImages[slot] = g;
    }
}

// ---- Text colours and bar tints ----

static const struct { int r, g, b, font; } kPanelTextColours[PANEL_TEXT_COLOURS] = {
    {20, 255, 20, 1},    // 0 names
    {255, 20, 20, 1},    // 1 names of unpowered buildings
    {10, 180, 20, 1},    // 2 labels and activities
    {20, 255, 20, 1},    // 3
    {200, 20, 20, 1},    // 4 group editor rows
    {120, 20, 20, 1},    // 5 group editor rows, highlighted
    {200, 20, 20, 1},    // 6 group buttons
    {120, 20, 20, 1},    // 7 group buttons, highlighted
    {255, 20, 20, 1},    // 8 current group button
    {180, 20, 20, 1},    // 9 current group button, highlighted
    {20, 255, 20, 0},    // 10 staff complete
    {255, 50, 50, 0},    // 11 staff short
    {255, 255, 0, 0},    // 12 staff nearly complete
    {10, 180, 20, 0},    // 13 figures
    {255, 0, 0, 0},      // 14 stock low
    {255, 255, 0, 0},    // 15 stock nearly full
};

// The colour is stored as a finished pixel value, so text drawing does no conversion. A slot out
// of range is ignored.
void PanelSetTextColor(int r, int g, int b, int font, int slot) {
    if (slot < 0 || slot >= PANEL_TEXT_COLOURS) return;
    gPanelTextColours[slot] = {PixFromRgb(r, g, b), font};
}

// One step of a bar's colouring: from this value up, the bar is drawn in this tint. Steps stand in
// falling order of threshold, and the step with threshold 0 ends the row.
struct PanelTintStep {
    int32_t  threshold;
    int32_t  r, g, b;
    uint16_t palette[256];
};
// A strength bar is green only at 100, yellow from 50 to 99 and red below 50. The progress bar has
// one step of full white, which leaves the sprite's own colours as they are. The entries after a
// threshold of 0 are padding and get no palette.
static PanelTintStep sPanelTints[2][4] = {
    {{100, 0, 255, 0, {}}, {50, 255, 255, 0, {}}, {0, 255, 0, 0, {}}, {0, 0, 0, 0, {}}},   // strength
    {{0, 255, 255, 255, {}}, {0, 0, 0, 0, {}}, {0, 0, 0, 0, {}}, {0, 0, 0, 0, {}}},         // progress
};

// Scales each colour channel of 256 palette entries by r, g and b out of 255. A null src counts as
// all black.
void PanelTintColors(uint16_t* out, const uint16_t* src, int r, int g, int b) {
    uint32_t rm = gPixelFormat == 555 ? 0x7C00 : 0xF800, gm = gPixelFormat == 555 ? 0x03E0 : 0x07E0;
    for (int i = 0; i < 256; i++) {
        uint32_t p = src ? src[i] : 0;
        // The channel is scaled where it stands in the pixel, and the mask drops what spills into
        // the bits below. In 565, full red 0xF800 at r = 128 gives 0x7C7C, and the mask leaves
        // 0x7800, which is 15 of 31.
        uint32_t rr = ((p & rm) * uint32_t(r) / 255) & rm;
        uint32_t gg = ((p & gm) * uint32_t(g) / 255) & gm;
        uint32_t bb = ((p & 0x1F) * uint32_t(b) / 255) & 0x1F;
        out[i] = uint16_t(rr | gg | bb);
    }
}

// The tinted palettes of the two bar sprites (panel sprites 13 and 14), from their own.
void PanelBuildTints() {
    for (int t = 0; t < 2; t++) {
        const uint16_t* src = SpritePalette(18099 + 13 + t);
        for (int s = 0; s < 4; s++) {
            PanelTintColors(sPanelTints[t][s].palette, src, sPanelTints[t][s].r, sPanelTints[t][s].g,
                            sPanelTints[t][s].b);
            // PanelDrawBar never looks past the step with threshold 0, so the palettes after it
            // are not needed.
            if (sPanelTints[t][s].threshold == 0) break;
        }
    }
}

// ---- Layout ----

void PanelSetWidget(int w, int x1, int y1, int x2, int y2, int handler, int arg, int hint) {
    if (w < 0 || w >= PANEL_WIDGETS) return;
    gPanelWidgets[w] = {handler, arg, x1, y1, x2, y2, hint};
}

// Lays out widgets first to last, both included, in a row or column with steps dx and dy. The
// argument goes up by one each time, so a row handler is given its row number. For the bookmarks,
// widget 6 gets (136, 17) to (160, 29), argument 1 and hint 202; a hintStep of 0 gives all of them
// the same hint.
static void PanelAddWidgets(int first, int last, int hint, int hintStep, int x, int y, int w, int h,
                            int dx, int dy, int handler, int arg) {
    for (int i = 0; first + i <= last; i++)
        PanelSetWidget(first + i, x + i * dx, y + i * dy, x + i * dx + w, y + i * dy + h, handler,
                       arg + i, hint + i * hintStep);
}

// Body, then the +1 and -1 arrows on the strip above the rows.
static void PanelAddListBox(int first, int hint, int x, int y, int w, int h, int arrowH, int list) {
    PanelListBox& b = gPanelListBoxes[list];
    // The list code draws its rows from this origin, so it has to match the body rectangle set
    // below.
    b.x = x;
    b.y = y + arrowH;
    PanelSetWidget(first, x, y + arrowH, x + w, y + arrowH + h, WH_LIST_BODY, list, 0);
    PanelSetWidget(first + 1, x, y, x + w / 2, y + arrowH, WH_SCROLL_ARROW, list * 2 + 0, hint);
    PanelSetWidget(first + 2, x + w / 2, y, x + w, y + arrowH, WH_SCROLL_ARROW, list * 2 + 1, hint + 1);
    b.arrows[0].widget = first + 1;
    b.arrows[1].widget = first + 2;
}

// Toggle records: menu, zoom in, zoom out, release docked A and B, resume A and B, sell,
// repair or upgrade, pick planet A and B, launch here.
enum { TG_MENU, TG_ZOOM_IN, TG_ZOOM_OUT, TG_RELEASE_A, TG_RELEASE_B, TG_RESUME_A, TG_RESUME_B,
       TG_SELL, TG_REPAIR, TG_PICK_A, TG_PICK_B, TG_LAUNCH_HERE };

// Each widget number is set once after the clearing, so the order of the calls does not matter.
// Some rectangles are shared on purpose by different numbers: 23, 24 and 27 all lie on the left
// half of the header strip. The position alone therefore does not tell which widget is meant.
void PanelLayout() {
    memset(gPanelWidgets, 0, sizeof gPanelWidgets);
    //              widget   x1   y1   x2   y2  handler        arg            hint
    PanelSetWidget(16,      100,   1, 480,  13, WH_NONE,       0,             0);     // hint span
    // A WH_NONE widget still has a use: PanelDrawWidgetImage takes the top left corner of its
    // rectangle as the place for a picture.
    PanelSetWidget(13,        0, 224, 160, 276, WH_NONE,       0,             0);     // row under the headers
    PanelSetWidget(3,         6,   6, 134, 134, WH_MINIMAP,    0,             200);   // minimap
    PanelAddWidgets(5, 12, 201, 1, 136, 5, 24, 12, 0, 12, WH_BOOKMARK, 0);           // bookmarks
    PanelSetWidget(4,        60, 143, 154, 166, WH_TOGGLE,     TG_MENU,       281);
    PanelSetWidget(1,         8, 140,  30, 168, WH_TOGGLE,     TG_ZOOM_IN,    213);
    PanelSetWidget(2,        30, 140,  62, 168, WH_TOGGLE,     TG_ZOOM_OUT,   214);
    PanelSetWidget(17,        0, 168, 160, 196, WH_NONE,       0,             0);     // tab picture
    PanelSetWidget(18,        0, 196, 160, 224, WH_NONE,       0,             0);     // header picture
    PanelSetWidget(14,        0,   0, 480,  32, WH_NONE,       0,             0);     // status bar left
    PanelSetWidget(15,      480,   0, 384,  32, WH_NONE,       0,             0);     // status bar right
    PanelSetWidget(21,        0, 168,  54, 196, WH_COMMAND,    1,             215);   // buildings tab
    PanelSetWidget(20,       54, 168, 107, 196, WH_COMMAND,    2,             216);   // units tab
    PanelSetWidget(19,      107, 168, 160, 196, WH_COMMAND,    0,             217);   // planet tab
    PanelSetWidget(23,        0, 196,  80, 224, WH_COMMAND,    11,            219);
    PanelSetWidget(22,       80, 196, 160, 224, WH_COMMAND,    12,            218);
    PanelSetWidget(24,        0, 196,  80, 224, WH_COMMAND,    17,            222);
    PanelSetWidget(25,       80, 196, 160, 224, WH_COMMAND,    18,            223);
    PanelSetWidget(27,        0, 196,  80, 224, WH_COMMAND,    3,             230);
    PanelSetWidget(28,       80, 196, 160, 224, WH_COMMAND,    4,             231);
    // The row widgets of a list must start at y + arrowH of its list box and step by its row
    // height, or clicks and drawn rows drift apart. Here 248 + 24 = 272 with rows of 46, the same
    // as widgets 157 to 176 below.
    PanelAddListBox(297, 224, 0, 248, 160, 184, 24, 3);
    PanelAddListBox(300, 226, 0, 272, 80, 480, 16, 4);
    PanelAddListBox(303, 228, 80, 272, 80, 480, 16, 5);
    PanelAddListBox(309, 244, 0, 224, 160, 520, 24, 6);
    PanelAddListBox(306, 246, 0, 224, 160, 520, 24, 7);
    PanelAddWidgets(257, 266, 272, 0, 11, 328, 12, 12, 0, 46, WH_TRAIN_ADD, 0);
    PanelAddWidgets(267, 276, 271, 0, 36, 328, 12, 12, 0, 46, WH_TRAIN_REMOVE, 0);
    PanelAddListBox(312, 248, 0, 276, 160, 480, 24, 0);
    // The rectangle is 44 high in a step of 46, so two pixels between neighbouring rows belong to
    // no row.
    PanelAddWidgets(41, 50, 268, 0, 0, 318, 155, 44, 0, 46, WH_DOCK_ROW, 0);
    PanelAddWidgets(277, 286, 273, 0, 0, 300, 155, 44, 0, 46, WH_TRAIN_INFO, 0);
    PanelAddListBox(315, 250, 0, 294, 160, 480, 24, 1);
    PanelAddWidgets(61, 70, 280, 0, 0, 300, 160, 46, 0, 46, WH_RESEARCH_ROW, 0);
    PanelAddListBox(318, 252, 0, 276, 160, 480, 24, 2);
    // Rows of the build list and the building list are 52 high and start at 248; the small buttons
    // further down repeat the step of 52, so that each stays inside its own row.
    PanelAddWidgets(71, 80, 254, 0, 29, 248, 44, 52, 0, 52, WH_BUILD_TYPE_ROW, 0);
    PanelAddWidgets(81, 90, 255, 0, 29, 248, 44, 52, 0, 52, WH_BUILDING_ROW, 0);
    PanelAddWidgets(91, 100, 256, 0, 80, 248, 80, 52, 0, 52, WH_INFO_ROW, 0);
    PanelAddWidgets(101, 110, 263, 0, 2, 259, 12, 11, 0, 52, WH_PEOPLE_ADD, 0);
    PanelAddWidgets(111, 120, 264, 0, 14, 259, 26, 11, 0, 52, WH_PEOPLE_REMOVE, 0);
    PanelAddWidgets(121, 130, 265, 0, 2, 272, 22, 11, 0, 52, WH_SWITCH_ROW, 0);
    PanelAddWidgets(141, 150, 266, 0, 2, 281, 24, 10, 0, 52, WH_REPAIR_UPGRADE_ROW, 0);
    PanelAddWidgets(131, 140, 267, 0, 2, 291, 24, 9, 0, 52, WH_SELL_ROW, 0);
    PanelSetWidget(31,        0, 276,  80, 294, WH_TOGGLE,     TG_RELEASE_A,  234);
    PanelSetWidget(29,        0, 276,  80, 294, WH_TOGGLE,     TG_RELEASE_A,  232);
    PanelSetWidget(32,       80, 276, 160, 294, WH_TOGGLE,     TG_RESUME_B,   235);
    PanelSetWidget(30,       80, 276, 160, 294, WH_TOGGLE,     TG_RESUME_A,   233);
    PanelSetWidget(33,        0, 276,  80, 294, WH_TRANSIT_ALL, 89,           236);
    PanelSetWidget(35,        0, 276,  53, 294, WH_TRANSIT_ALL, 85,           238);
    PanelSetWidget(38,        0, 276,  53, 294, WH_TOGGLE,     TG_RELEASE_B,  241);
    PanelSetWidget(36,       53, 276, 106, 294, WH_TOGGLE,     TG_LAUNCH_HERE, 239);
    PanelSetWidget(39,       53, 276, 106, 294, WH_TOGGLE,     TG_LAUNCH_HERE, 242);
    PanelSetWidget(34,       80, 276, 160, 294, WH_TOGGLE,     TG_PICK_A,     237);
    PanelSetWidget(37,      106, 276, 160, 294, WH_TOGGLE,     TG_PICK_B,     240);
    PanelSetWidget(40,      106, 276, 160, 294, WH_TOGGLE,     TG_PICK_B,     243);
    PanelSetWidget(156,      56, 224, 160, 276, WH_INFO_ROW,   0,             257);
    PanelSetWidget(155,       2, 236,  14, 246, WH_PEOPLE_ADD, 0,             258);
    PanelSetWidget(154,      14, 236,  26, 246, WH_PEOPLE_REMOVE, 0,          259);
    PanelSetWidget(153,       2, 248,  26, 259, WH_SWITCH_ROW, 0,             260);
    PanelSetWidget(151,       2, 257,  26, 267, WH_TOGGLE,     TG_REPAIR,     261);
    PanelSetWidget(152,       2, 267,  26, 276, WH_TOGGLE,     TG_SELL,       262);
    PanelAddWidgets(167, 176, 273, 0, 0, 272, 56, 46, 0, 46, WH_SELECTION_ROW, 0);
    PanelAddWidgets(157, 166, 273, 0, 56, 272, 104, 46, 0, 46, WH_INFO_ROW, 0);
    PanelSetWidget(295,       0, 248,  80, 288, WH_NONE,       0,             0);     // group editor labels
    PanelSetWidget(296,      80, 248, 160, 288, WH_NONE,       0,             0);
    PanelAddWidgets(287, 294, 274, 0, 0, 224, 20, 24, 20, 0, WH_GROUP_BUTTON, 0);
    // The group editor has forty rows in each column, against ten in the other lists, and
    // RowEntries in the list code relies on the same numbers.
    PanelAddWidgets(217, 256, 276, 0, 80, 288, 80, 16, 0, 16, WH_GROUP_MEMBER_ROW, 0);
    PanelAddWidgets(177, 216, 275, 0, 0, 288, 80, 16, 0, 16, WH_UNGROUPED_ROW, 0);
    PanelAddWidgets(322, 326, 269, 0, 48, 325, 12, 12, 0, 12, WH_TRANSIT_LOAD, 0);
    PanelAddWidgets(327, 331, 270, 0, 130, 325, 12, 12, 0, 12, WH_TRANSIT_UNLOAD, 0);
    for (int i = 0; i < PANEL_TEXT_COLOURS; i++)
        PanelSetTextColor(kPanelTextColours[i].r, kPanelTextColours[i].g, kPanelTextColours[i].b,
                          kPanelTextColours[i].font, i);
}

// ---- Drawing ----

// A picture at (x, y) of a buffer of bw x bh pixels, rows kept to [top, bottom).
static void PicBlit(uint16_t* buf, int bw, int bh, int x, int y, const GfxPic* g, int top, int bottom) {
    if (!buf || !g || g->width <= 0 || g->height <= 0) return;
    if (top < 0) top = 0;
    if (bottom > bh) bottom = bh;
    // The pixels follow the 4-byte header directly, with no padding between rows.
    const uint16_t* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(g) + 4);
    // A picture 80 wide at x = -10 gives x0 = 0 and x1 = 70, and the copy below starts at source
    // column x0 - x = 10.
    int x0 = x < 0 ? 0 : x, x1 = x + g->width > bw ? bw : x + g->width;
    if (x0 >= x1) return;
    for (int r = 0; r < g->height; r++) {
        int yy = y + r;
        if (yy < top || yy >= bottom) continue;
        memcpy(buf + size_t(yy) * bw + x0, src + size_t(r) * g->width + (x0 - x), size_t(x1 - x0) * 2);
    }
    gPanelDirty = 1;
}

// A bad slot and a slot without a picture both come back as null, which PicBlit takes as nothing
// to draw.
static GfxPic* PanelImage(int slot) { return slot >= 0 && slot < PANEL_IMAGES ? gPanelImages[slot] : nullptr; }

void PanelBlitClipped(int x, int y, const GfxPic* image) {
    PicBlit(gPanelBuffer, PANEL_WIDTH, gPanelBufferRows, x, y, image, gClipTop, gClipBottom);
}

void PanelDrawImageAt(int x, int y, int slot) { PanelBlitClipped(x, y, PanelImage(slot)); }

void PanelDrawWidgetImage(int w, int slot) {
    if (w < 0 || w >= PANEL_WIDGETS) return;
    PanelBlitClipped(gPanelWidgets[w].x1, gPanelWidgets[w].y1, PanelImage(slot));
}

// The status bar has its own buffer, gViewWidth pixels wide, so the list limits play no part. The
// capacity test stops a blit into a buffer that is too small for the present view width.
void PanelDrawStatusBarImage(int w, int slot) {
    if (w < 0 || w >= PANEL_WIDGETS || gStatusBarCapacity < gViewWidth * STATUS_BAR_HEIGHT) return;
    PicBlit(gStatusBarBuffer, gViewWidth, STATUS_BAR_HEIGHT, gPanelWidgets[w].x1, gPanelWidgets[w].y1,
            PanelImage(slot), 0, STATUS_BAR_HEIGHT);
}

// The rectangle takes in x and y but not x + w and y + h, and is cut to the clip rows and the
// panel's width.
void PanelFillRect(int x, int y, int w, int h, uint16_t pixel) {
    if (!gPanelBuffer) return;
    int top = gClipTop > 0 ? gClipTop : 0, bottom = gClipBottom < gPanelBufferRows ? gClipBottom : gPanelBufferRows;
    for (int r = y < top ? top : y; r < y + h && r < bottom; r++)
        for (int c = x < 0 ? 0 : x; c < x + w && c < PANEL_WIDTH; c++) gPanelBuffer[size_t(r) * PANEL_WIDTH + c] = pixel;
    gPanelDirty = 1;
}

// Draws in whatever font is selected, so callers select one first. Surface 1 is the status bar and
// any other value the panel.
static void PanelTextTo(int surface, int x, int y, const char16_t* text, uint16_t pixel) {
    if (!text) return;
    // The text target is global and shared with other drawing, so it is put back afterwards. The
    // early return below comes before it has been changed.
    TextTarget keep = gTextTarget;
    if (surface == 1) {
        if (gStatusBarCapacity < gViewWidth * STATUS_BAR_HEIGHT) return;
        // The second member is the length of a row in bytes, hence two for each pixel.
        gTextTarget = {gStatusBarBuffer, gViewWidth * 2, STATUS_BAR_HEIGHT};
    } else {
        gTextTarget = {gPanelBuffer, PANEL_WIDTH * 2, gPanelBufferRows};
    }
    if (gTextTarget.pixels) TextDraw(x, y, text, pixel);
    gTextTarget = keep;
    gPanelDirty = 1;
}

// The slot's font stays selected afterwards.
void PanelDrawText(int surface, int x, int y, const char16_t* text, int slot) {
    if (slot < 0 || slot >= PANEL_TEXT_COLOURS) return;
    FontSelect(gPanelTextColours[slot].font);
    PanelTextTo(surface, x, y, text, gPanelTextColours[slot].pixel);
}

// The small font only where it is the narrower one for this text: a slot font may be
// narrower than it, and falling back would then cut more.
int PanelFitFont(const char16_t* text, int slot, int room) {
    int font = slot >= 0 && slot < PANEL_TEXT_COLOURS ? gPanelTextColours[slot].font : 0;
    if (!text || font == 0) return font;
    FontSelect(font);
    int own = FontTextWidth(text);
    if (own <= room) return font;
    FontSelect(0);
    int small = FontTextWidth(text);
    FontSelect(font);
    return small < own ? 0 : font;
}

// Returns the width in pixels taken by the text, so a caller can go on to the right of it. The
// slot's font is tried first, then the small font, and what still does not fit before right is cut
// at a letter.
int PanelDrawTextFit(int surface, int x, int y, const char16_t* text, int slot, int right) {
    if (!text || slot < 0 || slot >= PANEL_TEXT_COLOURS) return 0;
    int font = gPanelTextColours[slot].font;
    FontSelect(font);
    int room = right - x, tall = FontHeight();
    if (FontTextWidth(text) <= room) {
        PanelTextTo(surface, x, y, text, gPanelTextColours[slot].pixel);
        return FontTextWidth(text);
    }
    if (PanelFitFont(text, slot, room) == 0 && font != 0) {
        FontSelect(0);
        // Centres the smaller letters on the line of the larger font: with heights 16 and 12 the
        // text moves down by 2.
        y += (tall - FontHeight()) / 2;
    }
    char16_t cut[PANEL_HINT_CHARS + 1];
    int n = 0, w = 0;
    // Also runs when the small font fits the whole text, which is then copied in full up to
    // PANEL_HINT_CHARS.
    for (; text[n] && n < PANEL_HINT_CHARS; n++) {
        int cw = FontCharWidth(text[n]);
        if (w + cw > room) break;
        cut[n] = text[n];
        w += cw;
    }
    cut[n] = 0;
    PanelTextTo(surface, x, y, cut, gPanelTextColours[slot].pixel);
    return w;
}

// A name too long for its place keeps its whole words: a word cut short reads as another
// word ("Composite arm"). A first word that alone is too long is cut as PanelDrawTextFit does.
int PanelDrawWordsFit(int surface, int x, int y, const char16_t* text, int slot, int right) {
    if (!text || slot < 0 || slot >= PANEL_TEXT_COLOURS) return 0;
    int room = right - x;
    FontSelect(PanelFitFont(text, slot, room));
    if (FontTextWidth(text) <= room) return PanelDrawTextFit(surface, x, y, text, slot, right);
    char16_t cut[PANEL_HINT_CHARS + 1];
    int n = 0;
    while (text[n] && n < PANEL_HINT_CHARS) { cut[n] = text[n]; n++; }
    cut[n] = 0;
    // Walks back from the end and tries the text cut at each space: "Heavy laser tower" is tried
    // as "Heavy laser", then as "Heavy".
    for (int i = n - 1; i > 0; i--) {
        if (cut[i] != u' ') continue;
        cut[i] = 0;
        while (i > 0 && cut[i - 1] == u' ') cut[--i] = 0;
        if (i == 0) break;
        // The font is chosen anew for each shorter text, as one that needed the small font may now
        // fit in the slot's own. PanelDrawTextFit makes the same choice, so what is measured here
        // is what gets drawn.
        FontSelect(PanelFitFont(cut, slot, room));
        if (FontTextWidth(cut) <= room) return PanelDrawTextFit(surface, x, y, cut, slot, right);
    }
    return PanelDrawTextFit(surface, x, y, text, slot, right);
}

void DrawTextSidePanel(int x, int y, const char16_t* text, uint16_t pixel) { PanelTextTo(0, x, y, text, pixel); }

// Pieces of height 0 end the fill: nothing is drawn past the buffer either way.
void PanelDrawBackground(int y) {
    int bottom = gPanelBufferRows < gScreenHeight ? gPanelBufferRows : gScreenHeight;
    if (y >= bottom) return;
    const GfxPic *top = PanelImage(53), *mid = PanelImage(54), *end = PanelImage(52);
    int endH = end ? end->height : 0;
    if (top) { PanelBlitClipped(0, y, top); y += top->height; }
    if (!mid || mid->height <= 0) return;
    int keepTop = gClipTop, keepBottom = gClipBottom;
    while (y < bottom - endH) {
        // The last middle piece must not run into the end piece, whose rows start at bottom -
        // endH. With the middle starting at 100, pieces of 64, a bottom of 600 and an end of 50,
        // the eighth piece starts at 548 and only two of its rows are drawn.
        gClipBottom = bottom - endH < keepBottom ? bottom - endH : keepBottom;
        PanelBlitClipped(0, y, mid);
        y += mid->height;
    }
    gClipTop = keepTop;
    gClipBottom = keepBottom;
    if (end && endH > 0) PanelBlitClipped(0, bottom - endH, end);
}

// Covers the space below a list: one first piece, then the second repeated. The height tests also
// keep the loop from running for ever on a piece of height 0.
void PanelDrawListFiller(int y) {
    int bottom = gPanelBufferRows < gScreenHeight ? gPanelBufferRows : gScreenHeight;
    const GfxPic* first = PanelImage(56);
    const GfxPic* rest = PanelImage(57);
    if (y >= bottom) return;
    if (!first || first->height <= 0) return;
    PanelBlitClipped(0, y, first);
    y += first->height;
    if (!rest || rest->height <= 0) return;
    for (; y < bottom; y += rest->height) PanelBlitClipped(0, y, rest);
}

// Panel sprites are numbered from 18099 in the sprite pool; callers pass the number within the
// panel's set.
void PanelDrawSprite(int surface, int x, int y, int n) { SpriteDrawPanel(surface, 18099 + n, x, y, 1024); }

static int SpriteBoxWidth(int n) {
    const uint8_t* s = SpriteData(n);
    RleSpriteHeader h;
    // Copied out rather than read through a cast pointer, since the sprite bytes need not be
    // aligned for the header.
    memcpy(&h, s, sizeof h);
    return h.frameWidth;
}

int PanelSpriteWidth(int n) { return SpriteBoxWidth(18099 + n); }

// The bar sprite in the palette of the first step whose threshold is not above the value.
void PanelDrawBar(int table, int x, int y, int value, int scale) {
    if (table < 0 || table > 1) return;
    if (value < 0) value = 0;
    if (value > 100) value = 100;
    int n = 18099 + 13 + table;
    const PanelTintStep* step = &sPanelTints[table][0];
    // As value is at least 0 here, the step with threshold 0 stops the search at the latest. A
    // strength of 75 fails 100 and takes the step at 50, so it is yellow.
    for (int s = 0; s < 4; s++) {
        step = &sPanelTints[table][s];
        if (step->threshold <= value) break;
    }
    // Both value and scale are percentages, hence 10000. A sprite 104 wide at value 75 and scale
    // 84 shows 65 pixels.
    int w = value * SpriteBoxWidth(n) * scale / 10000;
    if (w <= 0 || !gPanelBuffer) return;
    // The sprite is not squeezed: it is drawn at full size and the right edge of the clip cuts it
    // at x + w.
    BlitClip c{x + w < PANEL_WIDTH ? x + w : PANEL_WIDTH, gPanelBufferRows, gClipTop,
               gClipBottom < gPanelBufferRows ? gClipBottom : gPanelBufferRows};
    SpriteBlit(SpriteData(n), SpritePoolEnd(), step->palette, x, y, gPanelBuffer, PANEL_WIDTH * 2, &c);
    gPanelDirty = 1;
}

// Styles 0 and 1 are strength bars, the second at 84 percent of the width; any other style is a
// progress bar. The offsets place the bar within a row whose top is y.
void PanelDrawGauge(int style, int x, int y, int value) {
    if (style == 0) PanelDrawBar(0, x, y + 40, value, 100);
    else if (style == 1) PanelDrawBar(0, x, y + 31, value, 84);
    else PanelDrawBar(1, x, y + 24, value, 100);
}

// ---- Numbers ----

static char16_t sNumberText[31];

// Writes the digits backwards from the end of one static buffer. The result lasts only until the
// next call of this or IntToTextPadded, so two numbers cannot be held at once.
const char16_t* IntToText(int32_t n) {
    char16_t* p = sNumberText + 30;
    *p = 0;
    // Negating as unsigned also works for the lowest int32_t, which has no positive counterpart:
    // it becomes 2147483648.
    uint32_t v = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v && p > sNumberText + 1);
    if (n < 0) *--p = u'-';
    return p;
}

// Puts the fill in front of the text IntToText left in the shared buffer: 7 with width 3 and fill
// '0' gives "007". Longer numbers are not cut, and the buffer's start limits the result to 30
// characters.
const char16_t* IntToTextPadded(int32_t value, int width, char16_t fill) {
    const char16_t* t = IntToText(value);
    char16_t* p = const_cast<char16_t*>(t);
    int len = int(sNumberText + 30 - p);
    while (len < width && p > sNumberText) {
        *--p = fill;
        len++;
    }
    return p;
}
