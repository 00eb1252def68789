// What the menus' start prepares for other screens: the cursor animations of the menu sprites,
// the resource labels of the encyclopaedia statistics, the lobby's prepared notice texts and
// the background picture of the encyclopaedia text pages.
#pragma once
#include <cstdint>
#include "engine/gfximage.h"

enum {
    RESOURCE_LABELS = 4,
    MENU_CURSOR_FIRST_TYPE = 13,      // types 13..15 show menu sprites 60..62
    MENU_CURSOR_FIRST_SPRITE = 60,
    LOBBY_NOTICES = 4,                // texts 619, 620, 621, 795
    LOBBY_NOTICE_CHARS = 256,
    INFO_TEXT_PAGE_W = 428, INFO_TEXT_PAGE_H = 86,
};

struct ResourceLabel {
    const char16_t* name;             // game texts 73..76
    char16_t        icon[8];          // " $S<n> ": the resource's inline icon
    int32_t         x;                // where the label starts
    int32_t         valueX;           // where its value is written
};
extern ResourceLabel gResourceLabels[RESOURCE_LABELS];
void ResourceLabelInit();

// The 8-bit payloads of the lobby's prepared notices: has left, has joined, was removed, runs
// an older version.
extern char    gLobbyNoticeText[LOBBY_NOTICES][LOBBY_NOTICE_CHARS];
extern int32_t gLobbyNoticeLength[LOBBY_NOTICES];
void LobbyNoticesBuild();

// The panel part behind an encyclopaedia text page: 428 x 86 of menu sprite 67.
extern GfxImage* gInfoTextPageBackground;
void InfoTextPageBackgroundBuild();

// Cursor types 13..15 each show one menu sprite (60..62).
void MenuCursorAnimsBuild();
