// The menu widgets: the draw callbacks and actions that menu items point to (framed button,
// 3D frame, edit field, list box, check box, slider and scroll bar), the focus operations, the
// list-box operations on the selection (scroll arrows, row deletion, click), and the small
// tools on UTF-16 texts that the menus' text files use.
//
// A widget record hangs on its item's `data`. Records are static in the screens' tables:
//     static char       sNameText[32], sNameSaved[32];
//     static EditField  sName = {sNameText, sNameSaved, 32, 0};
//     static MenuItem   sNameItem = {nullptr, EditFieldInput, 0x10, 0, 0x02, 0x18, EditFieldDraw,
//                                    0, 0, 0, 20, 30, 200, 0, 0, &sName, 0, nullptr, nullptr};
// The list box knows its scroll column's items (up arrow, bar, down arrow) to enable them.
#pragma once
#include <cstdint>
#include "frontend/frontend.h"

enum {
    FRAME_NORMAL = 0, FRAME_HOVER = 1, FRAME_PRESSED = 2, FRAME_LIST = 3, FRAME_PAIRS = 4,
    EDIT_NO_DEFAULT = 0x01,      // Enter does not request the screen's default item
    EDIT_LIST_FOCUS = 0x02,      // the list that fills the field also gives it the focus
    EDIT_OFFERED    = 0x04,      // the text is the list's offer: the first key typed replaces it
    SLIDER_SHOW_VALUE = 0x01,
    MENU_SPRITE_SWITCH = 36,     // off, on
    MENU_SPRITE_TRACK = 38, MENU_SPRITE_KNOB = 39, MENU_SPRITE_BOX = 40, MENU_SPRITE_PANEL = 41,
    MENU_SPRITE_UP = 54, MENU_SPRITE_DOWN = 57,   // normal, hover, pressed each
    SLIDER_TRACK_SPAN = 81,      // the sprite slider's knob travel in pixels
};

// Frame colour pairs (light, dark) as display pixels; built by MenuFramesBuild.
extern uint16_t gMenuFrameLight[FRAME_PAIRS], gMenuFrameDark[FRAME_PAIRS];
void MenuFramesBuild();
// Menu sprite n is sprite gMenuSpriteBase + n (the menu bank's first sprite - 1).
extern int32_t gMenuSpriteBase;
int  MenuSpriteWidth(int n);
int  MenuSpriteHeight(int n);

struct EditField {
    char*   text;           // zero-terminated 8-bit text
    char*   saved;          // the text when editing began (Escape puts it back)
    int32_t capacity;       // bytes of each buffer
    int32_t flags;          // EDIT_*
    int32_t caret, caretPx, first, firstPx, length;
};

struct ListRow {
    char16_t* text;         // own copy
    uint32_t  user[2];      // file lists: the file's last-write time (low, high)
    intptr_t  word;         // keyed lists: the key; else an owned pointer (freed with the row)
};

typedef void (*ListChangedFn)(struct ListBox* list);
struct ListBox {
    ListRow**       rows;
    const char16_t* header;        // drawn on the first line with cell frames (may be null)
    int32_t         visibleRows;
    MenuItem*       editField;     // mirrors the selected row (may be null)
    ListChangedFn   changed;       // after the selection changed (may be null)
    int32_t         count, firstVisible, selected;   // selected -1: none
    MenuItem*       upArrow;       // the scroll column (any may be null)
    MenuItem*       downArrow;
    MenuItem*       bar;
    int32_t         capacity;      // rows allocated
};

struct CheckBox {
    const char16_t* const* labels;  // one a state, or null: sprites spriteOffset + value
    int32_t  states;
    int32_t* value;                 // null: own
    int32_t  own;
    int32_t  spriteOffset;
};

struct Slider {
    int32_t  min, max;
    int32_t* value;
    int32_t  flags;                 // SLIDER_SHOW_VALUE
};

// 2 pressed, 1 hovered, else 0.
int  WidgetState(const MenuItem* item);
// A one-pixel frame with stepped corners around the rectangle grown by a (may be negative).
void WidgetDrawFrame(const MenuCursorRect* r, int pair, int a);
// The standard button: label, picture or menu sprite, frame by the item's flags.
void WidgetDraw(MenuItem* item);
void WidgetDrawNothing(MenuItem* item);
int  WidgetInScreen(const MenuItem* item);
int  WidgetSetFocus(MenuItem* item);

void EditFieldDraw(MenuItem* item);
void EditFieldSetText(MenuItem* item, const char16_t* text);
void EditFieldSetAnsi(MenuItem* item, const char* text);
// The text a list offers: shown as chosen, so the first character typed replaces it and
// Backspace or Delete clears it; a key that moves the caret keeps it for editing.
void EditFieldOffer(MenuItem* item, const char16_t* text);
int  EditFieldInput();
// Set by the menu input when a key press gave an edit field the focus: that key is its first.
extern int32_t gEditFieldKeyPending;

ListRow* ListAddItem(MenuItem* listItem, const char16_t* text, const uint32_t* user);
void ListClear(MenuItem* listItem);
void ListDraw(MenuItem* item);
void ListBindScroll(ListBox* list);
extern ListBox* gMenuScrollList;
int  ListScrollUp();
int  ListScrollDown();
void ListDeleteRow(ListBox* list, int index);
int  MenuListClick();                 // the list item's action: the row under the mouse

void CheckBoxDraw(MenuItem* item);
int  CheckBoxCycle();
int  CheckBoxValue(const CheckBox* box);
void SliderDraw(MenuItem* item);
int  SliderDrag();
int  SliderValue(const Slider* s);
// The scroll bar beside a list follows the selection (value = selected row).
int  ScrollBarDrag();

// The rectangle an item had when it was last pressed (the slider and list use it).
extern MenuCursorRect gMenuPressedRect;

// ---- Text tools ----
const char16_t* TxtFindChar(const char16_t* first, const char16_t* last, char16_t ch);
const char16_t* TxtSkipSpace(const char16_t** p);
const char16_t* TxtSkipWord(const char16_t** p);
const char16_t* TxtLineEnd(const char16_t* const* p);
const char16_t* TxtNextLineStart(const char16_t** p);
const char16_t* TextNextLine(const char16_t** p);
// One value of a quoted-value script after a label, into out (cap units, cut there). Returns
// the start of the last line read.
const char16_t* TxtReadValue(const char16_t* text, char16_t* out, int cap);
// Calls file(name, time, ctx) for each regular file of the folder whose name matches pattern
// ('*' any run, '?' one character, ASCII case ignored). -1 when the folder cannot be listed.
typedef void (*DirFileFn)(const char* name, int64_t time, void* ctx);
int  DirEnumerate(const char* folder, const char* pattern, DirFileFn file, void* ctx);
int  DirPatternMatch(const char* pattern, const char* name);
