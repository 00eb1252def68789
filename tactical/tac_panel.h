// The assault's HUD panel: the right 160 pixels, drawn into a buffer of its own; the view's
// drawing copies the cells it marks to the screen. Counts, minimap, the four route buttons,
// squad tabs and the two pages.
#pragma once
#include <cstdint>

enum { TAC_PANEL_IMAGES = 41, TAC_PANEL_W = 160, TAC_PANEL_H = 480 };

enum {                          // pending actions of a held panel press
    TPA_NONE = 0, TPA_SCROLL = 1, TPA_PAGE = 2, TPA_TAB = 10,
    TPA_RECORD = 60, TPA_RECORD_LOOP = 61, TPA_PLAY = 62, TPA_STOP = 63,
    TPA_STANCE = 100,           // + row
    TPA_GUN = 120,              // + row
    TPA_UNASSIGNED = 1000,      // + k (1..64)
    TPA_MEMBER = 2000,          // + k (1..64)
};

struct TacPanelState {
    int32_t  page;              // 0 soldier page, 1 squad page
    void*    images[TAC_PANEL_IMAGES];
    int32_t  imageCount;
    int32_t  soldierButtons[4]; // bit 1 enabled, bit 0 pressed
    int32_t  soldierFirst, soldierRows;
    int32_t  squadButtons[8];
    int32_t  unassignedFirst, memberFirst, squadRows;
    int32_t  chosenSquad;
    int32_t  living, selected;
    int32_t  mouseX, mouseY;
    int32_t  pending;
    int32_t  hovered;           // soldier of the entry under the pointer, 0 none
};
extern TacPanelState gTacPanel;
extern const char* const kTacPanelImageNames[TAC_PANEL_IMAGES];
// The panel's picture: {u16 160, u16 480} then the pixels.
extern uint16_t gTacPanelPicture[2 + TAC_PANEL_W * TAC_PANEL_H];
// Lists of the last build: the selected soldiers (0-based), the unassigned and eight squads
// (count first, entries from 1).
extern int32_t gTacPanelSelectedList[64];
extern int32_t gTacPanelUnassigned[65], gTacPanelSquads[8][65];

void TacPanelLoad();
void TacPanelFree();
void TacPanelRedraw();
void TacPanelBuildGroups();
void TacPanelDrawSoldierList();
void TacPanelDrawSquadLists();
void TacPanelButtons();
void TacPanelSquadTabs(int32_t highlight);
void TacPanelSoldierEntry(int32_t slot, int32_t row);
void TacPanelHealthBar(int32_t slot, int32_t row);
void TacPanelAmmo(int32_t slot, int32_t row);
void TacPanelSquadEntry(int32_t slot, int32_t row, int32_t pressed);
void TacPanelMemberEntry(int32_t slot, int32_t row, int32_t pressed);
void TacPanelUpdateEntry(int32_t slot);
void TacPanelUpdateHealth(int32_t slot);
void TacPanelUpdateAmmo(int32_t slot);
// gTacPanelSoldierHook while the HUD is up: the entry, health bar or ammunition (TPU_*).
void TacPanelSoldierUpdate(int32_t slot, int what);
// Once per frame: the pointer (screen coordinates) and the buttons word (bit 0 left, 1 right).
void TacPanelMouse(int x, int y, int buttons);
int  TacPanelHit(int x1, int y1, int x2, int y2);
void TacPanelTopClick();
void TacPanelListClick();
void TacPanelSquadClick();
// The leading number of a name ("12abc" -> 12, none -> 0).
int  TacNameNumber(const char* name);
