// The side panel: a tree of data pages walked once a frame, the hot-spot widgets on them, the
// list boxes, the pictures and the drawing they share, the modes PanelCommand switches.
#pragma once
#include <cstdint>

#include "view/view.h"
#include "world/issue_building.h"

// A panel picture as loaded: i16 width, i16 height, then RGB565 (or 555) pixels.
#pragma pack(push, 1)
struct GfxPic {
    int16_t width;
    int16_t height;
};
#pragma pack(pop)
static_assert(sizeof(GfxPic) == 4);

enum {
    PANEL_PAGES        = 56,
    PANEL_PAGE_ENTRIES = 100,      // at most per page
    PANEL_ENTRY_MAX    = 1024,
    PANEL_WIDGETS      = 332,
    PANEL_IMAGES       = 313,
    PANEL_TEXT_COLOURS = 16,
    PANEL_LIST_BOXES   = 8,
    PANEL_TOGGLES      = 12,
    PANEL_HINT_CHARS   = 120,
    PANEL_WALK_DEPTH   = 8,
};

// Entry kinds of the page walk.
enum { PE_END = 1, PE_DATA = 2, PE_CALL = 3, PE_WIDGET = 4, PE_PAGE = 5 };

#pragma pack(push, 1)
struct PanelPageEntry {
    int32_t value;                 // page function code, widget number or page id
    uint8_t kind;
};
#pragma pack(pop)
static_assert(sizeof(PanelPageEntry) == 5);

// Widget handler codes (the handler table in panel_widgets.cpp, one row per code).
enum {
    WH_NONE, WH_MINIMAP, WH_BOOKMARK, WH_TOGGLE, WH_COMMAND, WH_LIST_BODY, WH_SCROLL_ARROW,
    WH_TRAIN_ADD, WH_TRAIN_REMOVE, WH_DOCK_ROW, WH_TRAIN_INFO, WH_RESEARCH_ROW, WH_BUILD_TYPE_ROW,
    WH_BUILDING_ROW, WH_INFO_ROW, WH_PEOPLE_ADD, WH_PEOPLE_REMOVE, WH_SWITCH_ROW,
    WH_REPAIR_UPGRADE_ROW, WH_SELL_ROW, WH_TRANSIT_ALL, WH_SELECTION_ROW, WH_GROUP_BUTTON,
    WH_GROUP_MEMBER_ROW, WH_UNGROUPED_ROW, WH_TRANSIT_LOAD, WH_TRANSIT_UNLOAD, WH_COUNT
};

// Page function codes (the table in panel_pages.cpp).
enum {
    PF_NONE, PF_STATUS_BAR, PF_PLANET_TAB, PF_BUILDINGS_TAB, PF_UNITS_TAB, PF_PLANET_INFO,
    PF_SELECTION, PF_GROUPS, PF_BUILD_LIST, PF_BUILDINGS, PF_BUILDING, PF_TRAINING, PF_DOCK1,
    PF_DOCK0, PF_DOCK3, PF_TRANSPORT, PF_BASE, PF_RESEARCH, PF_HOUSING, PF_MINE, PF_POWER_CHECK,
    PF_SIMPLE, PF_TOWER, PF_POWER, PF_OTHER, PF_FOREIGN, PF_COUNT
};

struct PanelWidget {
    int32_t handler;               // WH_ code
    int32_t arg;                   // integer, list box, arrow (list box * 2 + side) or toggle index
    int32_t x1, y1, x2, y2;        // x2, y2 exclusive
    int32_t hint;                  // game text, 0 none
};

struct PanelMouse {
    uint8_t leftHeld, leftUp, leftDown;
    uint8_t rightHeld, rightUp, rightDown;
    int32_t leftPressX, leftPressY, leftReleaseX, leftReleaseY;
    int32_t rightPressX, rightPressY, rightReleaseX, rightReleaseY;
    int32_t prevX, prevY;
    int32_t leftHeldMs, rightHeldMs, leftHeldTotal;
    uint32_t lastTime;
    int32_t hintWidget;
    int32_t hinted;
};

struct PanelTextColour {
    uint16_t pixel;
    int32_t  font;
};

struct PanelScrollArrow {
    int32_t list;
    int32_t direction;             // +1 towards later rows
    int32_t imageBase;
    int32_t widget;
};

struct PanelListBox {
    int32_t rowHeight;
    int32_t refresh;               // PanelCommand type while it scrolls
    int32_t rowFn;                 // row callback code (panel_lists.cpp)
    uint8_t rowKind;               // PE_PAGE or PE_WIDGET
    int32_t emptyFirst, emptyRest; // image slots of empty rows
    PanelScrollArrow arrows[2];
    int32_t x, y;                  // first row
    int32_t offset;                // scroll offset in pixels
    int32_t firstRow;
    int32_t rowCount;
};

struct PanelToggle {
    int32_t imageBase;
    int32_t defer;
    int32_t pressedOffset, idleOffset;
    int32_t sound;
    int32_t xOffset;
    int32_t userIndex;
    int32_t callback;              // toggle callback code (panel_widgets.cpp)
};

// Tables.
extern PanelWidget     gPanelWidgets[PANEL_WIDGETS];
extern GfxPic*       gPanelImages[PANEL_IMAGES];
extern PanelTextColour gPanelTextColours[PANEL_TEXT_COLOURS];
extern PanelPageEntry  gPanelEntries[PANEL_ENTRY_MAX];
extern int32_t         gPanelPageStart[PANEL_PAGES];
extern int32_t         gPanelEntryCount;
extern PanelListBox    gPanelListBoxes[PANEL_LIST_BOXES];
extern PanelToggle     gPanelToggles[PANEL_TOGGLES];
extern PanelMouse      gPanelMouse;

// Mode words and redraw flags.
extern int32_t gPanelMode;             // 0 planet, 1 buildings, 2 units
extern int32_t gPanelPlanetView;       // 1 blank, 2 planet information
extern int32_t gPanelBuildingsView;    // 0 build list, 1 buildings, 2 panel building
extern int32_t gPanelUnitsView;        // 0 selection, 1 group editor
extern int32_t gPanelRedrawPlanet, gPanelRedrawBuildings, gPanelRedrawUnits;
extern int32_t gPanelTabSwitch, gPanelRedrawBase;
extern int32_t gPanelDirty;           // the panel changed: invalidate it at the end of the frame
extern int32_t gPanelDefer;
extern int32_t gPanelAbort;
extern int32_t gPanelTutorialModes[4];
extern int32_t gPanelRing[256];
extern int32_t gPanelRingNewest;
extern int32_t gPanelFrameCount;
extern int32_t gPanelGroup;            // the group the editor shows, 1..8
extern int32_t gPanelChatOn;
extern char16_t gPanelHint[PANEL_HINT_CHARS + 1];
extern int32_t gPanelPlaceTypeTutorial; // a building type the tutorial arms, 0 none
extern int32_t gPanelTutorialClass;     // a building class the tutorial restricts to, 0 none

// Walk, mouse and hit tests.
void PanelIndexPages();
void PanelRunPage(int page);
void PanelFrame();
void PanelTrackMouse();
void PanelResetMouse();
int  PanelCursorIn(int w);
int  PanelCursorWasIn(int w);
int  PanelLeftDownIn(int w);
int  PanelLeftUpIn(int w);
int  PanelRightDownIn(int w);
int  PanelRightUpIn(int w);
int  PanelClick(int w);                // pressed inside and released inside, this frame
int  PanelPress(int w);                // the left press edge inside
int  PanelRightClickIn(int w);
void PanelWidgetRun(int w);
// The mouse the panel reads: position in screen pixels and the buttons (bit 0 left, 1 right);
// set by the game input before PanelFrame, by the tests directly.
extern int32_t gPanelMouseX, gPanelMouseY, gPanelMouseButtons;
// The panel's millisecond clock (TimerNow unless a test sets its own).
extern uint32_t (*gPanelTimer)();

// Layout, pictures and drawing.
void PanelLayout();
void PanelLoadGfx();
void PanelSetWidget(int w, int x1, int y1, int x2, int y2, int handler, int arg, int hint);
void PanelTintColors(uint16_t* out, const uint16_t* src, int r, int g, int b);
void PanelDrawWidgetImage(int w, int slot);
void PanelDrawStatusBarImage(int w, int slot);
void PanelDrawImageAt(int x, int y, int slot);            // side panel, clipped to the list rows
void PanelBlitClipped(int x, int y, const GfxPic* image);
void PanelDrawText(int surface, int x, int y, const char16_t* text, int colourSlot);
// Text kept left of x `right`: in the slot's font when it fits there, else in the small font
// (slot 0's glyphs, the slot's colour) one line centred on the same place when that is the
// narrower of the two, and past that cut after the last whole glyph that fits. Returns the
// width drawn. PanelFitFont: the font it draws a text in, given the room.
int  PanelDrawTextFit(int surface, int x, int y, const char16_t* text, int colourSlot, int right);
int  PanelFitFont(const char16_t* text, int colourSlot, int room);
// As PanelDrawTextFit, but a text too long for the room keeps only the whole words that fit.
int  PanelDrawWordsFit(int surface, int x, int y, const char16_t* text, int colourSlot, int right);
void DrawTextSidePanel(int x, int y, const char16_t* text, uint16_t pixel);
void PanelDrawBackground(int y);
void PanelDrawListFiller(int y);
void PanelDrawSprite(int surface, int x, int y, int n);   // panel sprite n (sprite 18099 + n)
int  PanelSpriteWidth(int n);
void PanelDrawBar(int table, int x, int y, int value, int scale);
void PanelDrawGauge(int style, int x, int y, int value);
const char16_t* IntToTextPadded(int32_t value, int width, char16_t fill);
void PanelFillRect(int x, int y, int w, int h, uint16_t pixel);

// List boxes.
void PanelListLayout(int list, int entry);
int  PanelListScrollStep(int list);
void PanelOnScrollArrow(int w, int arrow);
void PanelOnListBody(int w, int list);
int  PanelListVisible(int list);
extern int32_t gPanelGlideList;        // -1 none
extern int32_t gPanelGlideSpeed;
extern int32_t gPanelGlideStart;
extern int32_t gPanelScrolling;
extern uint32_t gPanelGlideTime;

// Commands and the rows' data.
int  PanelPresence();
int  PanelBuildListCount();
int  PanelProjectListCount(int list);
int  PanelNthBuilding(int n);          // 0 when the side has fewer buildings
int  PanelNthTrainable(int n, int buildingType);
int  PanelBuildStart(int side, int buildingType);

// Page functions and the requests their widgets leave.
void PanelCallPage(int code, int entry);
void PanelListRow(int fn, int row);
struct PanelRequests {
    int32_t buildType, ownBuilding, sw, sell, repair, info, trainInfo;
    int32_t dockUnit, dockInfo, research, researchInfo, release, resume, transitAll;
    int32_t launchHere, launchPick;
};
extern PanelRequests gPanelReq;
struct PanelPeopleButton {
    int32_t sign, xOffset, image, amount, row;
};
extern PanelPeopleButton gPanelPeople[2];   // 0 add, 1 remove
void PanelWidgetHandler(int w);
void PanelPageGroupButton(int index, int highlighted);

// The status bar and the chat line.
void PanelDrawStatusBar(int entry);
int  PanelChatKey(int scan, int shift);   // 1 when the chat line took the key
extern char16_t gPanelChatLine[41];
extern int32_t  gPanelChatLength, gPanelChatCursor;

// Doors into the front end; stand-ins leave a trace line until the front end lands.
// Doors into the front end's screens, through the hooks app/ installs.
int PanelOpenMenu();
int PanelOpenInfo(int32_t id, int32_t kind);
int PanelOpenStrat(int32_t mode);
int PanelOpenActions(int32_t slot);
extern int (*gPanelInfoScreen)(int32_t id, int32_t kind);
extern int (*gPanelStratScreen)(int32_t mode);
extern int (*gPanelBuildingActions)(int32_t slot);

// Rows and pages read these (panel_bldpages.cpp, panel_rows.cpp).
int  OrderQueueRoom();
int  PanelTrainingQueued(int building, int type);
int  PanelTransitEmpty();
int  PanelTransitRoom(int load, int row);
void PanelPickRows(int list, int w, int row);
void PanelPickRowsClear();
int  PanelStockColour(int value, int limit);
int  PanelPeopleColour(int count, int needed);
int  PanelPeopleNeeded(int side, int slot);   // 0: the building wants no people now
const char16_t* PanelMineFigure(double value, double rounding);
int  PanelDrawMineBlock(int x, int y, int width, int mode, int title, double rounding);
void PanelDrawFraction(const char16_t* left, const char16_t* right, int x, int y, int width);
void PanelDrawIntFraction(int32_t a, int32_t b, int x, int y, int width);
int  PanelImageNameCount();
const char* PanelImageName(int i, int* slot);
void PanelBuildTints();

// The map cell under the cursor while it is over the minimap.
extern int32_t gMinimapCellX, gMinimapCellY;
