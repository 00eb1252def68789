// Game view and in-game interface: layout and buffers, drawing entry points, selection and
// control groups, the side panel's lists and dispatcher, the message log and the dialogs
// over the game.
#pragma once
#include <cstdint>
#include <cstdio>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "objects/panel_lists.h"

enum {
    MSG_LOG_LINES      = 30,
    MSG_LOG_CHARS      = 120,   // 119 characters and the terminator
    SELECTION_MAX      = 200,
    CAMERA_BOOKMARKS   = 8,
    OPTION_SLOTS       = 32,
    PANEL_CMD_RING     = 256,
};

// The view's geometry and tile maps (gViewWidth, gViewHeight, gTileColumns, gTileRows,
// gDirtyTiles, gTileDrawnMap, gTileShapeCache) and its two images (gPanelBuffer,
// gStatusBarBuffer) are declared with the tile drawing in engine/tiles.h; the view lays them
// out and allocates the images.
extern int32_t gViewHalfCellsX;     // half the view in cells (view width / 32 / 2)
extern int32_t gViewHalfCellsY;

void LayoutGameView();
// The assault order of a quick second right-press on a foreign fortress (set by the program).
extern int (*gViewAssaultFn)(int32_t attacker, int32_t defender, int32_t building);
void ViewTablesRebuild();
void AllocViewBuffers();            // at 1024 x 768, so they fit every mode; fatal when memory is short
void FreeViewBuffers();
int  SetDisplayMode(int mode);      // 0 640x480, 1 800x600, 2 1024x768; returns the mode in force
extern int32_t gDisplayMode;
extern int32_t gPanelBufferPitch;   // bytes per row of the side panel's image (320)
extern int32_t gStatusBarPitch;     // bytes per row of the status bar's image

// Drawing.
void DrawGameView();
void DrawAndPresentGameView();
void DrawCellObjects(int viewCellX, int viewCellY);
void DrawDepositOverlay();
void DrawPlacementPreview(int cellX, int cellY, int buildingType);   // markers 40 and 41
void PlacingOrigin(int buildingType, int mouseCellX, int mouseCellY, int* cellX, int* cellY);   // the corner the press places at
int  IsDockCellOfNeighbour(int cellX, int cellY);
const uint8_t* BarSpriteBytes(int32_t* size);   // the bar sprite last built
extern int32_t gShowSideColours;    // options: side-colour markers on the map objects
// Projectiles, map effects and the placement preview (view_effects.cpp).
int  ProjectileDraw(int projectile);                 // 1 when drawn
void EffectDraw(int effect, int layer);
void DrawMapEffects(int layer);                      // layer 0 also draws the placement markers
void DrawProjectiles();
int  MarkBuildingPlacement(int x, int y, int buildingType);   // 1 when a marked cell is blocked
void PlacementMarksClear();
int  PlacementMarkCount();   // the footprint marks shown
void SelectionBoxSet(int left, int top, int right, int bottom, uint16_t colour);
void TileColorsBuild();
void CursorAnimate(int cursorType);
extern int32_t gInputCursorShown;   // the cursor type the last input step showed

// The cursor animations (gCursorAnims) are defs/anims.h's: the definitions lay them out.

const char16_t* IntToText(int32_t n);   // static buffer, overwritten by the next call
int  IsCellOnScreen(int cellX, int cellY);
// The screen shake: pending steps taken from the highest index down, one per frame of the
// main mode; every pair cancels, so the view ends where it began, at zoom 1.
enum { SHAKE_STEPS = 30 };
struct ShakeStep {
    int32_t dx, dy;
};
extern int32_t   gShakeCounter;
extern ShakeStep gShakeSteps[SHAKE_STEPS];
extern double    gShakeZooms[SHAKE_STEPS];
void StartScreenShake(int strength);
void StepScreenShake();
void StopScreenShake();

// Objects under the mouse, in drawing order, refilled by every frame of the view.
enum { HOVER_MAX = 10 };
#pragma pack(push, 1)
struct HoverEntry {
    uint16_t owner;                 // side | kind (0x80 or 0x20 unit, 0x40 building)
    int32_t  index;                 // unit or building slot
};
#pragma pack(pop)
extern HoverEntry gHoverList[HOVER_MAX];
extern int32_t    gHoverCount;
extern HoverEntry gHoverListPrev[HOVER_MAX];
extern int32_t    gHoverPrevCount;
extern uint8_t    gAltFrameToggle;
extern uint8_t    gAltFrameNext;
void HoverListAdd(uint16_t owner, int32_t index);
void DrawCellAirShadows(int viewCellX, int viewCellY);
void DrawCellAirUnits(int viewCellX, int viewCellY);
int  DrawUnit(uint16_t side, uint16_t slot, uint8_t alternate);
int  DrawDockedAirUnit(uint16_t side, uint16_t slot, uint8_t alternate);
void DrawAirShadow(uint16_t side, uint16_t slot);
int  BuildingAnyCellVisible(uint16_t side, uint16_t slot);
void DrawUnitOverlays(uint8_t pass);
void DrawSpriteWithBar(int frame, int x, int y, int percent, uint16_t colour);
void BarSpriteBuild(int frame, int rows, int percent, uint16_t colour);
void DrawDragRectangle();

// Input, selection and the side panel. The mouse gestures: gDragMode and gRightPressMode
// 0 none, 1 pressed outside the view, 2 pressed inside it. gViewMouseState keeps the buttons
// of the previous step, the drag anchor and the map pixel under the mouse.
extern uint8_t gDragMode;
// The chat recipients and their mode (0 all, 1 allies, 2 chosen, 3 nobody) are the network
// code's (net/net.h); declared here too for the view's readers.
extern uint8_t gChatRecipientMask;
extern uint8_t gChatMode;
extern uint8_t gRightPressMode;
extern double  gRightPressTime, gRightPressTimePrev;
extern int32_t gCursorHold;
extern int32_t gPanelCursor;
extern int32_t gFollowSelection;
void GameInput();
void GameMouseStep();
int  ViewFollowSelection();
void GroupKey(int group);
// Hover and cell lookups for the local side.
int  HoverOwn();
int  HoverEnemy();
int  HoverFindOwn(int32_t* slot, uint16_t kind);
int  HoverFindForeign(int32_t* slot, uint16_t* side, uint16_t kind);
int  CellFindOwn(int x, int y, int32_t* slot, uint16_t kind);
int  CellHasOwn(int x, int y);
int  CellHasEnemy(int x, int y);
int  CellFindForeign(int x, int y, int32_t* slot, uint16_t* side, uint16_t kind);
// The orders of a right click, one per eligible selected unit; the count of orders given.
int  OrderMove(int x, int y, int tag);
int  OrderGoto(int x, int y);
int  OrderAttack(int32_t slot, uint16_t side, uint16_t kind);
int  OrderEnterDock(int32_t dock, int32_t x, int32_t y);
int  OrderJoinSquad(int32_t x, int32_t y);
void ClickObject(int32_t slot, uint16_t kind);
int  SelectClickOrBox();
int  FocusForeignBuilding();
// A right press over the view on cell (cx, cy), and over the minimap on its cell.
void RightPressOverView(int cx, int cy);
void RightPressOverMinimap(int cx, int cy);
void SelectUnitsInCell(int32_t x, int32_t y, int32_t* count, int32_t low, int32_t high);
// The hint line's text (drawn by the panel's bar) and its update from the hover list; the
// text number shown, 0 none.
extern char16_t* const gHintText;   // the status bar's hint line (the panel's gPanelHint)
int ViewHintUpdate(int overView, int hover);   // hover 0: only the placing hint

#pragma pack(push, 1)
struct ViewMouseState {
    uint8_t buttons;                // mouse-button bits of the last frame
    int32_t pressX, pressY;         // map pixels
    int32_t x, y;
};
static_assert(sizeof(ViewMouseState) == 17);
struct FocusObject {
    uint16_t slot;
    uint16_t owner;
};
static_assert(sizeof(FocusObject) == 4);
struct CameraBookmark {
    int32_t x, y;                   // cell, -1 = unset
};
static_assert(sizeof(CameraBookmark) == 8);
#pragma pack(pop)

extern ViewMouseState gViewMouseState;
extern uint16_t       gSelectedBuilding;   // 0 = none
extern FocusObject    gFocusObject;
extern CameraBookmark gCameraBookmarks[CAMERA_BOOKMARKS];
// 10 battle entered, 11 chat input mode, 12 building type being placed, 13 placement done,
// 14 minimap hovered.
extern int32_t        gOptionSlots[OPTION_SLOTS];

int  SelectionContains(int unitSlot, int count, int group);
// Appends to group's members: refused (0) when the list is full or the slot is already a
// member; 1 when added.
int  SelectionAdd(int unitSlot, int32_t* count, int group);
void SelectionRemove(int unitSlot);

void PanelCommand(int type);
void PanelInit();
// The view's blocks of the save game and the planet state files (selection, focus, mouse,
// panel lists, bookmarks, message log), installed with the panel.
void ViewSaveBlocksInstall();
// T until the strategic screen has the journey: travel to the next planet of the star system.
void PanelShutdown();
void PanelReset();
// The view's part of PanelReset: bookmarks and the panel mode (the lists are objects/'s).
void PanelResetView();
int  PanelSaveState(FILE* f);
int  PanelLoadState(FILE* f);
void BuildConsoleCommandTable();     // view/console.h


// Message log: line 0 the newest.
extern char16_t gMsgLogText[MSG_LOG_LINES][MSG_LOG_CHARS];
extern double   gMsgLogTime[MSG_LOG_LINES];
extern uint16_t gMsgLogColour[MSG_LOG_LINES];
extern int32_t  gMsgBarMerge;              // 1: an equal line moves up instead of repeating

int  MsgBarAdd(int textId, const char16_t* text);  // 1 line added, 0 refreshed or off
int  MsgBarAddText(const char16_t* text);
int  MsgBarAddTextId(int textId);
int  MsgBarAddNotice(const char16_t* text);
int  MsgBarAddChat(const char16_t* text);
void ShowGameSpeed();
void MsgLogClear();                        // empties the texts; times and colours stay
void DrawMessageList();                    // the lines of the last 25 s, from (10, 10) down
enum { MSG_LOG_SHOW_SECONDS = 25, MSG_LOG_BLINK_SECONDS = 5 };

// Chat recipients (session block bytes kept by the lobby and the alliance orders).

// Control groups of the local side (the group lists are objects/tables.h's).
void GroupRemoveAt(int index, int n);
void GroupMoveUnit(uint16_t slot, int n);
void SelectGroup(int n);

// The view's side of the seams below it, installed once at start-up by app/: the network
// code's notice, chat, wait and failure hooks.
void ViewInstallHooks();
// The settings file's writer (the front end's SetupSave), installed by app/ at start-up.
extern int (*gViewSettingsSave)();
// Leaving the battle for the main menu (Esc; the front end's QuitToMainMenu), installed by app/.
extern int (*gViewQuitToMenu)();
extern int (*gViewIngameMenu)();   // Esc, F10: the front end's in-game menu
extern int (*gViewOptionsOpen)();  // F1: the front end's options alone
extern void (*gViewMenuModeCopy)(int mode);   // F5..F7: the menus' copy of the display mode
extern int (*gViewBattleEnd)(int endType);   // the battle end pop-up

// Dialogs over the game.
void BattleEndScreen(int endType);
int  CountdownDialog();                    // the pressed button, -1 when none
void WaitDialogOpen(int playerSlot);
void WaitDialogClose();
void NetWaitEnter();
void NetWaitLeave();
void NetFailureBox();
