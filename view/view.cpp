// The game view's layout, buffers and the entry points the engine and the world call. The
// drawing of the map and the side panel's pages come with the view itself; until then these
// keep the state the callers rely on.
#include "view/view.h"
#include "defs/anims.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/fast.h"
#include "engine/tiles.h"
#include "engine/gamestate.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/session.h"
#include <cstring>

ViewMouseState gViewMouseState;
uint16_t       gSelectedBuilding;
FocusObject    gFocusObject;
CameraBookmark gCameraBookmarks[CAMERA_BOOKMARKS];
int32_t        gOptionSlots[OPTION_SLOTS];


void SelectionBoxSet(int left, int top, int right, int bottom, uint16_t colour) {
    if (left > right) { int t = left; left = right; right = t; }
    if (top > bottom) { int t = top; top = bottom; bottom = t; }
    gSelBoxLeft = left;
    gSelBoxTop = top;
    gSelBoxRight = right;
    gSelBoxBottom = bottom;
    gSelBoxColour = colour;
    SelectionBoxDraw();
}



static int32_t sLastCursorType = -1;

static int CursorFrameSprite(int frame) {
    return frame >= 0 && frame < gAnimFrameCount ? gAnimFrames[frame].sprite : 0;
}

// A new type starts at its first frame; the same type moves on by the real time passed, each
// frame lasting the duration read at the start of the call.
void CursorAnimate(int type) {
    if (type < 1 || type >= CURSOR_TYPES) return;
    CursorAnim& a = gCursorAnims[type];
    double now = ClockSeconds();
    if (type != sLastCursorType) {
        a.frame = a.first;
        a.time = now;
        CursorSetShape(CursorFrameSprite(a.frame));
        sLastCursorType = type;
        return;
    }
    if (a.frame < 0 || a.frame >= gAnimFrameCount) return;
    double d = gAnimFrames[a.frame].duration;
    if (d <= 0) return;
    double e = now - a.time;
    a.time = now;
    for (int guard = 0; e > 0 && guard < 1000; guard++) {
        if (e > d) {
            int32_t next = gAnimFrames[a.frame].next;
            int64_t f = next ? int64_t(a.frame) + next : a.first;
            a.frame = f >= 0 && f < gAnimFrameCount ? int32_t(f) : a.first;
            CursorSetShape(CursorFrameSprite(a.frame));
            e -= d;
        } else {
            a.time -= e;
            e = 0;
        }
    }
}



void ViewTablesRebuild() {
    LayoutGameView();
    ViewTilesRebuild();
    ScreenInvalidateAll();
}
