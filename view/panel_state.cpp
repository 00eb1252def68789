// The panel's start-up, its reset at every new game and planet, and the doors into the front
// end that the panel opens (stand-ins that leave a trace line until the front end has them).
#include "view/panel.h"

#include <cstring>

#include "engine/sound.h"
#include "objects/panel_lists.h"
#include "platform/plat.h"
#include "view/view.h"

void PanelInit() {
    memset(gPanelWidgets, 0, sizeof gPanelWidgets);
    for (CameraBookmark& b : gCameraBookmarks) b = {-1, -1};
    PanelLoadGfx();
    PanelLayout();
    PanelBuildListsClear();
    PanelClearProjectLists();
    PanelIndexPages();
    PanelBuildTints();
    for (int32_t& r : gPanelRing) r = -1;
    gPanelRingNewest = 0;
    PanelResetMouse();
    ViewSaveBlocksInstall();
}

void PanelShutdown() {}

// The view's part: bookmarks, the modes, the requests and the list positions.
void PanelResetView() {
    for (CameraBookmark& b : gCameraBookmarks) b = {-1, -1};
    gPanelMode = 1;
    gPanelBuildingsView = PanelPresence() ? 0 : 1;
    gPanelReq = PanelRequests{};
    for (PanelPeopleButton& p : gPanelPeople) p.amount = p.row = 0;
    for (PanelListBox& l : gPanelListBoxes) l.firstRow = l.offset = l.rowCount = 0;
    gPanelGlideList = -1;
    gPanelScrolling = gPanelGlideStart = 0;
    gPanelDefer = 0;
    PanelPickRowsClear();
    PanelCommand(10);
}

void PanelReset() {
    PanelBuildListsClear();
    PanelResetView();
}

// The bookmarks travel in their own block (view_save.cpp); the id lists are the simulation's.
int PanelSaveState(FILE*) { return 0; }
int PanelLoadState(FILE*) { return 0; }

// ---- Doors into the front end ----

// The screens live above the view: app/ installs them. A door whose screen is not there yet
// leaves its trace line and does nothing.
int (*gPanelInfoScreen)(int32_t id, int32_t kind);
int (*gPanelStratScreen)(int32_t mode);
int (*gPanelBuildingActions)(int32_t slot);

int PanelOpenMenu() {
    PlatTrace("door_menu", 1);
    if (gViewIngameMenu) return gViewIngameMenu();
    if (gViewQuitToMenu) gViewQuitToMenu();
    return 1;
}
int PanelOpenInfo(int32_t id, int32_t kind) {
    PlatTrace("door_info", kind * 1000 + id);
    return gPanelInfoScreen ? gPanelInfoScreen(id, kind) : 0;
}
// A star map that does not open (not a campaign, or not now) says so: the refusal sound and
// "Not possible now" on the log, instead of a button that seems to do nothing.
int PanelOpenStrat(int32_t mode) {
    PlatTrace("door_strat", mode);
    if (gPanelStratScreen && gPanelStratScreen(mode)) return 1;
    SndPlayEffect(179, 100);
    MsgBarAddTextId(5);
    PlatTrace("door_refused", 1);
    return 0;
}
int PanelOpenActions(int32_t slot) {
    PlatTrace("door_actions", slot);
    return gPanelBuildingActions ? gPanelBuildingActions(slot) : 0;
}
