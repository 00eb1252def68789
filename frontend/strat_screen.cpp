// The strategic screen over the battle: the planets of the star system, the local side's
// transits around them, what the item under the mouse is, the boxes of a transit and of a
// planet, and the travel to another planet while the game runs its catch-up steps.
#include "frontend/strat_screen.h"
#include "frontend/frontend.h"
#include "frontend/menu_widgets.h"
#include "frontend/popup.h"
#include "defs/planets.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "defs/buildings.h"
#include "engine/clock.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/flc.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/video.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/panel.h"
#include "view/sounds.h"
#include "view/view.h"
#include "world/geom.h"
#include "world/issue_building.h"
#include "world/loop.h"
#include "world/outcome.h"
#include "world/planetswitch.h"
#include "world/save.h"
#include "world/session.h"
#include <algorithm>
#include <cmath>
#include <cstring>

// The first gStratPlanetCount rows count. A planet's row number is its identity on this screen:
// sAnims holds its film at the same index, and its menu item carries the index in data.
// StratLayout refills the rows, so the films have to be loaded again after it.
StratPlanetItem  gStratPlanets[STRAT_PLANETS_MAX];
int32_t          gStratPlanetCount;
// Rebuilt by StratTransitItems on each TransitFrame, so a row number holds for one frame. What
// lasts is the row's index, the record number in gTransits; sChosen keeps that number and not the
// row.
StratTransitItem gStratTransits[STRAT_TRANSITS_MAX];
int32_t          gStratTransitCount;

static int32_t sOpen;
static int32_t sPick;               // 1: the planet clicked becomes the launch's target
static int32_t sPickBuilding;       // the launch building waiting for its target
static int32_t sPickTarget;         // the planet picked, while its warning box is open
static int32_t sChosen;             // the chosen transit record, 0 none
// Set by TransitMove: the next planet clicked becomes the destination of sChosen instead of a
// travel target. PlanetClick clears both after that click, whether or not an order went out.
static int32_t sMoveMode;
// The target is fixed when the travel question opens. The steps come from SwitchPlanet, negative
// when the switch failed, and the counter runs from 0 up to them.
static int32_t sTravelTarget, sTravelSteps, sTravelCounter;
// The start is the current planet's centre, taken once when the screen opens; the vector leads
// from there to the target's centre. A negative sShipX hides the ship, and -100 is the value used
// for that.
static int32_t sStartX, sStartY, sVecX, sVecY, sShipX = -100, sShipY = -100;
static double   sReveal;            // typed fraction of the info text, 0..1
// Milliseconds into the cursor's two-second cycle, 0 to 1999; the cursor shows during the first
// 1000. -1 means that the text is not fully typed yet or that there is none.
static int32_t  sBlink = -1;
// 0 means no earlier frame, so the first draw after opening counts no time at all instead of the
// whole timer value.
static uint32_t sLastTime;
static MenuItem* sLastHover;

// ---- Layout ----

void StratLayout(int screenW, int screenH) {
    int32_t minX, minY, maxX, maxY;
    SystemPlanetBounds(&minX, &minY, &maxX, &maxY);
    gStratPlanetCount = 0;
    // Numbers out of range, planets already listed and planets beyond the table's end are dropped
    // here, so the three sources below may overlap freely. The first call wins the lower row.
    auto add = [&](int p) {
        if (p <= 0 || p >= MAX_PLANETS || gStratPlanetCount >= STRAT_PLANETS_MAX) return;
        for (int i = 0; i < gStratPlanetCount; i++)
            if (gStratPlanets[i].planet == p) return;
        const Planet& pl = gPlanets[p];
        StratPlanetItem& it = gStratPlanets[gStratPlanetCount++];
        it = {};
        it.planet = p;
        it.w = it.h = STRAT_PLANET_SIZE;
        // Planets sharing one x (or y) stand in the middle on that axis.
        it.x = maxX > minX ? int(std::trunc(double(pl.coordX - minX) * (screenW - 128) / (maxX - minX) + 0.5)) + 32
                           : (screenW - 128) / 2 + 32;
        // Scales the system's extent onto the screen less 210 pixels, then moves it 32 down. With
        // screenH 480 and coordinates from 0 to 100, a planet at 50 gives 50 * 270 / 100 + 0.5 =
        // 135.5, cut to 135, so y is 167. The results run from 32 to screenH - 178, which leaves
        // the bottom to the info panel.
        it.y = maxY > minY ? int(std::trunc(double(pl.coordY - minY) * (screenH - 210) / (maxY - minY) + 0.5)) + 32
                           : (screenH - 210) / 2 + 32;
    };
    // The planet the side is on, then the ones its research has made known.
    add(gCurrentPlanet);
    for (int n = 0; n < STRAT_PLANETS_MAX; n++) {
        int p = SystemNthAvailablePlanet(gLocalSide, n);
        if (p < 0) break;
        add(p);
    }
    // A planet where the side still stands (its start planet, whose research entry is not
    // counted above) stays in reach, so a side that left it can come back.
    if (!SideValid(gLocalSide) || gCurrentSystem < 0 || gCurrentSystem >= MAX_STAR_SYSTEMS) return;
    // The list is read up to its first entry outside 1..MAX_PLANETS-1; such an entry ends it.
    // Planets already added by research are dropped again inside add.
    for (int32_t p : gStarSystems[gCurrentSystem].planets) {
        if (p <= 0 || p >= MAX_PLANETS) break;
        if (PlayerPresentOnPlanet(gLocalSide, p)) add(p);
    }
}

void StratOrbitPosition(int transit, StratPlanetItem* item, int* x, int* y) {
    // No item means that the transit is at no listed planet: its own space coordinates are used
    // and no place in a ring is taken.
    if (!item) {
        const TransitRecord& t = gTransits[gLocalSide & 7][transit];
        *x = t.spaceX;
        *y = t.spaceY;
        return;
    }
    // Each call takes the item's next place, so the order of calls decides who stands where, and
    // the counters must be back at 0 before a new round. Places 0 to 7 lie 45 degrees apart: 0 to
    // the right, 2 straight below, as y grows downwards. From place 8 on the ring is 16 pixels
    // wider and turned by 22.5 degrees, so its places fall between the inner ones.
    int k = item->orbit++, w = item->w;
    double r = (w + STRAT_TRANSIT_SIZE) * 0.5, angle = (k % 8) * 2 * M_PI * 0.125;
    if (k >= 8) {
        angle += M_PI / 8;
        r += 16;
    }
    *x = int(std::trunc(std::cos(angle) * r + 0.5 + (w - STRAT_TRANSIT_SIZE) * 0.5)) + item->x;
    *y = int(std::trunc(std::sin(angle) * r + 0.5 + (item->h - STRAT_TRANSIT_SIZE) * 0.5)) + item->y;
}

// ---- Planet animations ----

// Larger films are refused (the item would cover the screen); the stand-in is used instead.
enum { STRAT_ANIM_MAX_SIDE = 200, STRAT_FRAME_MS = 100 };

// The film of the planet in the same row of gStratPlanets. The record owns image and frame, which
// AnimationFree releases. A zeroed record is an empty one, and lastTime 0 means not drawn yet.
struct StratAnimation {
    uint8_t*  image;        // the FLC file, whole
    uint8_t*  frame;        // width x height palette indices
    FlcPlayer flc;
    uint16_t  pixels[256];  // the palette in the display's format
    uint32_t  accumulated;  // milliseconds not yet turned into frames
    uint32_t  duration;     // of one frame
    uint32_t  lastTime;
    int32_t   shown;        // frames decoded so far
};
static StratAnimation sAnims[STRAT_PLANETS_MAX];

// The palette has 6 bits per channel. Format 555 drops the lowest bit of all three; any other
// value is packed as 565, where green keeps its 6 bits. The colour (63, 32, 1) becomes 0xFC00 in
// 565 and 0x7E00 in 555.
void PaletteToPixels(uint16_t out[256], const uint8_t pal[256][3], int format) {
    for (int i = 0; i < 256; i++) {
        unsigned r = pal[i][0] & 63, g = pal[i][1] & 63, b = pal[i][2] & 63;
        out[i] = format == 555 ? uint16_t(((r >> 1) << 10) | ((g >> 1) << 5) | (b >> 1))
                               : uint16_t(((r >> 1) << 11) | (g << 5) | (b >> 1));
    }
}

// Emptying the record after the release leaves no stale pointers for the next call, and it also
// resets accumulated and lastTime, so a new film in this row starts its timing afresh.
static void AnimationFree(StratAnimation& a) {
    MemFree(a.image);
    MemFree(a.frame);
    a = StratAnimation{};
}

void StratAnimationsFree() {
    // Goes through the whole array, not just the listed planets: StratLayout may have changed the
    // count since the films were loaded, and a film past the new count would otherwise stay
    // allocated.
    for (StratAnimation& a : sAnims) AnimationFree(a);
    for (int i = 0; i < gStratPlanetCount; i++) gStratPlanets[i].animation = 0;
}

// One film into the item's record: 1 when it opened and its first frame decoded.
static int AnimationOpen(StratAnimation& a, const char* name) {
    // The name can come from the planet's own data, so it is checked before it becomes part of a
    // resource path. The length limit keeps the result whole in res: 5 characters of prefix, at
    // most 200 of name and the end mark make 206 of 220.
    if (!AviNameIsSafe(name) || strlen(name) > 200) return 0;
    char res[220];
    snprintf(res, sizeof res, "menu\\%s", name);
    uint32_t size = 0;
    uint8_t* image = static_cast<uint8_t*>(ResLoad(res, &size));
    if (!image) return 0;
    FlcPlayer flc{};
    if (FlcOpen(image, size, &flc) != FLC_OK || flc.width > STRAT_ANIM_MAX_SIDE || flc.height > STRAT_ANIM_MAX_SIDE) {
        fprintf(stderr, "velmora: %s: not a planet animation\n", res);
        MemFree(image);
        return 0;
    }
    uint8_t* frame = static_cast<uint8_t*>(MemAllocZeroed(size_t(flc.width) * size_t(flc.height), 1));
    if (!frame) {
        MemFree(image);
        return 0;
    }
    a.image = image;
    a.frame = frame;
    a.flc = flc;
    // Decoding one frame now gives the first draw a picture before any time has passed. The
    // palette is converted regardless of its flag, which is then cleared so that
    // StratAnimationAdvance converts again just when a later frame changes it.
    FlcNextFrame(&a.flc, a.frame, 1);
    PaletteToPixels(a.pixels, a.flc.palette, gPixelFormat);
    a.flc.paletteChanged = 0;
    a.shown = 1;
    return 1;
}

int StratAnimationsLoad() {
    // Has to run after StratLayout, which sets the rows, and before anything that uses a planet's
    // size: the film's width and height replace the default here, while x and y stay the upper
    // left corner.
    StratAnimationsFree();
    int n = 0;
    for (int i = 0; i < gStratPlanetCount; i++) {
        StratPlanetItem& it = gStratPlanets[i];
        StratAnimation& a = sAnims[i];
        const Planet& pl = gPlanets[it.planet];
        // The data field may be filled to its last byte without an end mark, so it is copied with
        // its size as the limit into a buffer one longer.
        char own[sizeof pl.infoVideo + 1];
        snprintf(own, sizeof own, "%.*s", int(sizeof pl.infoVideo), pl.infoVideo);
        it.animation = own[0] && AnimationOpen(a, own) ? 1 : AnimationOpen(a, "BLUE1.FLC") ? 2 : 0;
        if (it.animation) {
            it.w = a.flc.width;
            it.h = a.flc.height;
            // The planet's turning speed is its frame time; none given, ten frames a second.
            a.duration = pl.turnSpeed > 0 ? uint32_t(pl.turnSpeed) : uint32_t(STRAT_FRAME_MS);
            n++;
        } else {
            it.w = it.h = STRAT_PLANET_SIZE;
        }
    }
    return n;
}

int StratAnimationAdvance(int item, uint32_t elapsed) {
    if (item < 0 || item >= gStratPlanetCount || !gStratPlanets[item].animation) return 0;
    StratAnimation& a = sAnims[item];
    // Time is collected until it exceeds one frame's duration, and the rest is carried over so
    // that the speed does not drift with the drawing rate. With a duration of 100, 70 left over
    // and 180 elapsed make 250: two frames are decoded and 50 stay. Exactly 100 still waits. The
    // cap at a minute keeps the sum from overflowing.
    a.accumulated += std::min<uint32_t>(elapsed, 60000);
    if (a.accumulated <= a.duration) return 0;
    uint32_t steps = a.accumulated / a.duration;
    a.accumulated %= a.duration;
    // A long pause skips whole turns of the film instead of decoding each of them.
    if (a.flc.frameCount > 0) steps = steps > uint32_t(a.flc.frameCount) ? steps % uint32_t(a.flc.frameCount) + uint32_t(a.flc.frameCount) : steps;
    // The count is now below twice the film's length. For 20 frames, 107 steps became 7 + 20 = 27,
    // four turns fewer and so the same place in the film. The frames go through the decoder one
    // after another because an FLC frame may hold just the changes from the one before.
    for (uint32_t k = 0; k < steps; k++) FlcNextFrame(&a.flc, a.frame, 1);
    a.shown += int32_t(steps);
    if (a.flc.paletteChanged) {
        PaletteToPixels(a.pixels, a.flc.palette, gPixelFormat);
        a.flc.paletteChanged = 0;
    }
    return int(steps);
}

// The film's position for row item, or -1 when the row does not exist or has no film.
int StratAnimationFrame(int item) {
    if (item < 0 || item >= gStratPlanetCount || !gStratPlanets[item].animation) return -1;
    return sAnims[item].flc.frameIndex;
}

// The film's picture at the item, colour 0 see-through, clipped to the screen.
static void AnimationDraw(int item, const StratPlanetItem& p) {
    if (!gBackBuffer) return;
    const StratAnimation& a = sAnims[item];
    // The pitch is in bytes and a pixel takes two, hence the half. Rows and columns are tested
    // singly, so a film may hang over any edge of the screen.
    int pitch = gBackBufferPitch / 2, w = a.flc.width, h = a.flc.height;
    for (int y = 0; y < h; y++) {
        int py = p.y + y;
        if (py < 0 || py >= gScreenHeight) continue;
        const uint8_t* src = a.frame + size_t(y) * size_t(w);
        uint16_t* dst = gBackBuffer + size_t(py) * size_t(pitch);
        for (int x = 0; x < w; x++) {
            int px = p.x + x;
            if (src[x] && px >= 0 && px < gScreenWidth) dst[px] = a.pixels[src[x]];
        }
    }
}

// Gives the offset of a class's first sprite from gMenuSpriteBase; the next sprite is the one
// shown under the mouse. 0 means no icon, and TransitDraw then draws a plain box.
int StratTransitIcon(int cls) {
    switch (cls) {
    case 6:  return 1;
    case 12: return 7;
    case 13: return 13;
    case 26: return 4;
    case 32: return 10;
    case 33: return 16;
    default: return 0;
    }
}

// Null when the planet is not among the listed ones. StratOrbitPosition accepts that and falls
// back to the record's space coordinates.
static StratPlanetItem* PlanetItem(int planet) {
    for (int i = 0; i < gStratPlanetCount; i++)
        if (gStratPlanets[i].planet == planet) return &gStratPlanets[i];
    return nullptr;
}

void StratTransitItems() {
    // The places around the planets are dealt out anew each time. Without this reset the transits
    // would move on to other places with every frame. As the records are walked in the same order,
    // a transit keeps its place while those before it stay.
    for (int i = 0; i < gStratPlanetCount; i++) gStratPlanets[i].orbit = 0;
    gStratTransitCount = 0;
    if (!SideValid(gLocalSide)) return;
    for (int n = 0; n < TRANSIT_RECORDS && gStratTransitCount < STRAT_TRANSITS_MAX; n++) {
        int k = TransitNthUsed(gLocalSide, n);
        if (k <= 0) break;
        const TransitRecord& t = gTransits[gLocalSide][k];
        if (t.state == TRANSIT_LOADING) continue;   // still in its building
        StratTransitItem& it = gStratTransits[gStratTransitCount++];
        it = {};
        it.index = k;
        it.icon = StratTransitIcon(t.buildingClass);
        // A transit in flight from a planet still takes a place there, and the call below takes
        // another at its destination, so the line of flight ends where room is already kept for
        // it.
        StratOrbitPosition(k, t.location ? PlanetItem(t.location) : nullptr, &it.startX, &it.startY);
        it.x = it.startX;
        it.y = it.startY;
        if (t.state == TRANSIT_IN_FLIGHT) {
            int dx, dy;
            StratOrbitPosition(k, PlanetItem(t.destination), &dx, &dy);
            it.vecX = dx - it.startX;
            it.vecY = dy - it.startY;
            // Progress below zero counts as not yet started. With startX 100, a destination at 300
            // and progress 0.25, vecX is 200 and x becomes 50 + 100 = 150.
            double f = std::max(0.0, TransitFlightProgress(gLocalSide, k));
            it.x = int(std::trunc(it.vecX * f + 0.5)) + it.startX;
            it.y = int(std::trunc(it.vecY * f + 0.5)) + it.startY;
            static int32_t sLastX = -1, sMoves;
            if (it.x != sLastX) {
                sLastX = it.x;
                PlatTrace("strat_flight_moves", ++sMoves);
            }
        }
    }
}

int StratDistanceWord(int d) {
    // Chooses among three text numbers by the number's ending, since the word after a number
    // changes its form with it: 1 and 101 take 719, 3 and 23 take 720, 5, 20 and 21 take 721.
    if (d % 100 == 1) return 719;
    int last = d % 10;
    if (last == 0 || last == 1) return 721;
    if (last >= 2 && last <= 4) return 720;
    return 721;
}

// ---- Drawing ----

static void Disc(int cx, int cy, int r, uint16_t lit, uint16_t dark) {
    if (!gBackBuffer) return;
    int pitch = gBackBufferPitch / 2;
    for (int y = -r; y <= r; y++)
        for (int x = -r; x <= r; x++) {
            int px = cx + x, py = cy + y;
            // Points outside the screen or the circle are skipped one by one. The diagonal x + y =
            // 0 parts the light from the shade, so the upper left half is lit.
            if (px < 0 || py < 0 || px >= gScreenWidth || py >= gScreenHeight || x * x + y * y > r * r) continue;
            gBackBuffer[size_t(py) * pitch + px] = (x + y) < 0 ? lit : dark;
        }
}

static void Box(int x, int y, int w, int h, uint16_t c) {
    if (!gBackBuffer) return;
    int pitch = gBackBufferPitch / 2;
    // Clipping is done by the loop bounds: a box at x -4 with width 12 fills columns 0 to 7.
    for (int yy = std::max(y, 0); yy < y + h && yy < gScreenHeight; yy++)
        for (int xx = std::max(x, 0); xx < x + w && xx < gScreenWidth; xx++) gBackBuffer[size_t(yy) * pitch + xx] = c;
}

static void TextAt(int x, int y, int w, const char16_t* text, int slot, int flags) {
    MenuRect r = {x, y, x + w, y + gMenuFonts[0].height + 2};
    MenuTextDraw(0, slot, text, &r, flags);
}

// A planet: its film turning (a shaded disc when there is none), its name.
static void PlanetDraw(MenuItem* it) {
    // The data pointer holds a row number, not an address. It is checked against the count because
    // the tables can change after the item was built.
    int i = int(reinterpret_cast<intptr_t>(it->data));
    if (i < 0 || i >= gStratPlanetCount) return;
    const StratPlanetItem& p = gStratPlanets[i];
    if (p.animation) {
        StratAnimation& a = sAnims[i];
        uint32_t now = TimerNow();
        // On a film's first draw lastTime is 0, and 0 is passed as elapsed; the raw timer value
        // would make the film leap ahead.
        StratAnimationAdvance(i, a.lastTime ? now - a.lastTime : 0);
        a.lastTime = now;
        AnimationDraw(i, p);
    } else {
        // The colours come from the planet's number, so a planet looks the same on each visit.
        // Planet 3 gives 201 % 192 = 9 and a lit colour of (94, 147, 226). The range 0..191 keeps
        // the channels within 0..255.
        int hue = (p.planet * 67) % 192;
        uint16_t lit = PixFromRgb(90 + hue / 2, 120 + (hue * 3) % 100, 230 - hue / 2);
        uint16_t dark = PixFromRgb(30 + hue / 4, 40, 90 - hue / 4);
        Disc(p.x + p.w / 2, p.y + p.h / 2, p.w / 2, lit, dark);
    }
    if (p.planet == gCurrentPlanet) PopupBorder(p.x - 3, p.y - 3, p.x + p.w + 3, p.y + p.h + 3, 1);
    TextAt(p.x - 40, p.y + p.h + 4, p.w + 80, GameText(gPlanets[p.planet].nameText), it == gMenuHoverItem ? 1 : 0, 0);
}

static void TransitDraw(MenuItem* it) {
    int i = int(reinterpret_cast<intptr_t>(it->data));
    if (i < 0 || i >= gStratTransitCount) return;
    const StratTransitItem& t = gStratTransits[i];
    bool hover = it == gMenuHoverItem, chosen = t.index == sChosen;
    // Its class's icon pair from the menu sprites (the second under the mouse).
    if (t.icon > 0 && MenuSpriteWidth(t.icon) > 0) {
        SpriteDrawFullScreen(gMenuSpriteBase + t.icon + (hover ? 1 : 0), t.x, t.y);
        if (chosen) PopupBorder(t.x, t.y, t.x + STRAT_TRANSIT_SIZE, t.y + STRAT_TRANSIT_SIZE, 2);
        return;
    }
    // Reached when the class has no icon or its sprite has no width: a yellow box set 4 pixels
    // inside the frame, brighter under the mouse.
    Box(t.x + 4, t.y + 4, STRAT_TRANSIT_SIZE - 8, STRAT_TRANSIT_SIZE - 8, hover ? PixFromRgb(255, 230, 90) : PixFromRgb(200, 170, 60));
    PopupBorder(t.x, t.y, t.x + STRAT_TRANSIT_SIZE, t.y + STRAT_TRANSIT_SIZE, chosen ? 2 : 1);
}

static void ShipDraw(MenuItem*) {
    if (sShipX < 0) return;
    Box(sShipX - 6, sShipY - 3, 12, 6, PixFromRgb(255, 255, 255));
    Box(sShipX + 6, sShipY - 1, 4, 2, PixFromRgb(255, 160, 60));
}

// The lines of the info panel for the item under the mouse.
static int InfoLines(char16_t lines[6][160]) {
    MenuItem* h = gMenuHoverItem;
    if (!h || !h->data) return 0;
    int n = 0;
    // The draw function tells what kind of item is under the mouse, and data then is the row in
    // that kind's table. A new kind of item needs its own branch here, or the panel stays empty
    // for it.
    intptr_t tag = reinterpret_cast<intptr_t>(h->data);
    if (h->draw == PlanetDraw) {
        int i = int(tag);
        if (i < 0 || i >= gStratPlanetCount) return 0;
        int p = gStratPlanets[i].planet;
        const Planet& pl = gPlanets[p];
        U16Copy(lines[n++], 160, GameText(pl.nameText));
        if (p == gCurrentPlanet) {
            U16Copy(lines[n++], 160, GameText(94));
        } else {
            int node = pl.node;
            if (node > 0 && node < MAX_RESEARCH_NODES && SideValid(gLocalSide) && gResearchStates[gLocalSide][node].available == 1 &&
                !gResearchStates[gLocalSide][node].done)
                U16Copy(lines[n++], 160, GameText(90));
            else if (gPlanetAttackTime[p] > gGameTime) {
                // The difference is shown as hours and minutes: 7500 gives 02:05, and less than 60
                // shows 00:00. The test above guarantees that it is positive.
                int s = int(gPlanetAttackTime[p] - gGameTime);
                U16Format(lines[n++], 160, u"%s: %02d:%02d", GameText(92), s / 3600, s / 60 % 60);
            } else {
                U16Copy(lines[n++], 160, GameText(93));
            }
            // A current planet out of range is replaced by entry 0, so the lookup stays inside the
            // table.
            const Planet& cur = gPlanets[gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS ? gCurrentPlanet : 0];
            int d = int(std::trunc(DistanceEuclid(pl.coordX, pl.coordY, cur.coordX, cur.coordY) + 0.5));
            U16Format(lines[n++], 160, u"%s: %d %s", GameText(151), d, GameText(StratDistanceWord(d)));
        }
    } else if (h->draw == TransitDraw) {
        int i = int(tag);
        if (i < 0 || i >= gStratTransitCount || !SideValid(gLocalSide)) return 0;
        const TransitRecord& t = gTransits[gLocalSide][gStratTransits[i].index];
        int type = t.carrierType;
        // carrierType changes its meaning with the state: while the transit is loading it is an
        // index into the building types, afterwards into the unit types. Each is checked against
        // its own table's size, and an index beyond it gives an empty name.
        const char16_t* name = t.state == TRANSIT_LOADING ? (type < MAX_BUILDING_TYPES ? GameText(gBuildingTypes[type].nameText) : u"")
                                                          : (type < MAX_UNIT_TYPES ? GameText(gUnitTypes[type].nameText) : u"");
        U16Copy(lines[n++], 160, name);
        switch (t.state) {
        case TRANSIT_IN_FLIGHT:
            U16Format(lines[n++], 160, u"%s %s", GameText(712), t.destination < MAX_PLANETS ? GameText(gPlanets[t.destination].nameText) : u"");
            break;
        case TRANSIT_ARRIVED:  U16Copy(lines[n++], 160, GameText(716)); break;
        case TRANSIT_LOADING:  U16Copy(lines[n++], 160, GameText(715)); break;
        case TRANSIT_TAKE_OFF: U16Copy(lines[n++], 160, GameText(714)); break;
        case TRANSIT_LANDING:  U16Copy(lines[n++], 160, GameText(713)); break;
        default: break;
        }
        if (t.buildingClass == 13 || t.buildingClass == 33) {
            // A carrier: how many units aboard, and of which types.
            int aboard = 0;
            for (const TransitCargo& c : t.cargo) aboard += c.typeGroup != 0;
            U16Format(lines[n++], 160, u"%s %d", GameText(718), aboard);
        } else {
            U16Format(lines[n++], 160, u"%s%4d %s%4d %s%4d %s%4d", GameText(86), t.resources[1], GameText(87), t.resources[2],
                      GameText(88), t.resources[3], GameText(89), t.resources[4]);
            U16Format(lines[n++], 160, u"%s %d", GameText(gLocalRace == 2 ? 178 : 717), t.people);
        }
    }
    return n;
}

static char16_t sStatus[160];

// The info panel at the bottom: the lines typed out over one second, a cursor blinking after.
static void InfoDraw(MenuItem*) {
    // Typing and blinking are timed here by the timer and not by counting frames, so their speed
    // does not depend on how often the screen is drawn.
    uint32_t now = TimerNow();
    uint32_t dt = sLastTime ? now - sLastTime : 0;
    sLastTime = now;
    int x0 = gScreenWidth / 2 - 122, y0 = gScreenHeight - 73;
    PopupPlate(x0 - 8, y0 - 30, x0 + 300, gScreenHeight - 2, 0);
    PopupBorder(x0 - 8, y0 - 30, x0 + 300, gScreenHeight - 2, 0);
    if (sStatus[0]) TextAt(x0, y0 - 26, 292, sStatus, 1, 0);
    char16_t lines[6][160];
    int n = InfoLines(lines);
    // With nothing to show, the typing goes back to the start, so the next item pointed at is
    // typed out from its first character.
    if (!n) {
        sReveal = 0;
        sBlink = -1;
        sLastHover = nullptr;
        return;
    }
    if (sReveal < 1.0) {
        // All lines share one fraction and finish together, so longer lines type faster. A frame
        // of 20 ms adds 0.02.
        sReveal = std::min(1.0, sReveal + dt / 1000.0);
        if (sReveal >= 1.0) {
            static int32_t sTyped;
            sBlink = 0;
            PlatTrace("strat_typed", ++sTyped);
        }
    } else {
        sBlink = int((sBlink + dt) % 2000);
    }
    sLastHover = gMenuHoverItem;
    for (int i = 0; i < n && i < 5; i++) {
        char16_t shown[162];
        // A line of 20 characters at fraction 0.5 shows 10. The buffer holds the longest case: 159
        // characters, the cursor and the end mark make 161 of 162.
        int len = int(U16Len(lines[i])), k = int(std::trunc(len * sReveal + 0.5));
        k = std::min(k, len);
        memcpy(shown, lines[i], sizeof(char16_t) * size_t(k));
        // The cursor: the next character while typing, a blinking block after.
        if (k < len) shown[k++] = u'_';
        else if (i == n - 1 && sBlink >= 0 && sBlink < 1000) shown[k++] = u'_';
        shown[k] = 0;
        TextAt(x0, y0 - 8 + i * 14, 292, shown, i == 0 ? 1 : 0, 16);
    }
}

// ---- The box of a transit or a planet ----

static char16_t sBoxText[256];
static MenuStepFn sBoxActions[3];

static void BoxDraw(MenuItem*) {
    int x0 = gScreenWidth / 2 - 190, y0 = gScreenHeight / 2 - 70;
    // An opaque plate: the planets and stars behind must not show through the question.
    Box(x0, y0, 380, 140, PixFromRgb(8, 10, 22));
    PopupBorder(x0, y0, x0 + 380, y0 + 140, 1);
    MenuRect r = {x0 + 12, y0 + 14, x0 + 368, y0 + 90};
    MenuTextDraw(0, 1, sBoxText, &r, 0);
}

static MenuItem sBoxPanel = {nullptr, nullptr, 0x40, 0x00, 0, 0, BoxDraw, 0, 0, 0, 0, 0, 1, 1, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sBoxB[3] = {
    {nullptr, nullptr, 0x00, 0x00, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 110, 30, 0, nullptr, 0, nullptr, nullptr},
    {nullptr, nullptr, 0x00, 0x00, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 110, 30, 0, nullptr, 0, nullptr, nullptr},
    {nullptr, nullptr, 0x00, 0x00, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 110, 30, 0, nullptr, 0, nullptr, nullptr},
};
static MenuItem* sBoxItems[] = {&sBoxPanel, &sBoxB[0], &sBoxB[1], &sBoxB[2], nullptr};
static MenuScreen sBoxScreen = {sBoxItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static int BoxClose() {
    // The pointers to the pressed, hovered and held items are cleared along with the pop-up, since
    // they may still point at one of the box's buttons, which is no longer on the screen.
    gMenuPopup = nullptr;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    return 1;
}

// Up to three labelled buttons; the last also answers Escape.
static void BoxOpen(const char16_t* text, int count, const int* labels, const MenuStepFn* actions) {
    // The text is copied, so callers may pass a local buffer. There is one box: opening it again
    // replaces the text and buttons of the one before.
    U16Copy(sBoxText, 256, text);
    int x0 = gScreenWidth / 2 - 190, y0 = gScreenHeight / 2 - 70, total = count * 110 + (count - 1) * 12;
    for (int i = 0; i < 3; i++) {
        MenuItem& b = sBoxB[i];
        if (i >= count) {
            // A button not needed is switched off by its flags alone; its text and action from an
            // earlier box stay in it.
            b.flagsA = 0xC0;
            continue;
        }
        b.flagsA = 0;
        b.flagsB = i == count - 1 ? 0x40 : 0x00;
        b.text = GameText(labels[i]);
        b.hotKey = MenuHotkeyOf(b.text);
        b.action = actions[i];
        sBoxActions[i] = actions[i];
        // Centres the row of buttons in the 380 pixels. Three make 354, so the first starts 13 in;
        // two make 232 and start at 74. The step of 122 is a button's 110 and the gap of 12.
        b.x = x0 + (380 - total) / 2 + i * 122;
        b.y = y0 + 140 - 42;
    }
    gMenuPopup = &sBoxScreen;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    PlatTrace("strat_box", labels[0]);
}

// ---- Transit boxes ----

static int TransitCancel() {
    sChosen = 0;
    sMoveMode = 0;
    return BoxClose();
}
static int TransitMove() {
    // sChosen is kept on purpose: the box closes, and PlanetClick sends the order once a planet
    // has been clicked.
    sMoveMode = 1;
    PlatTrace("strat_move_mode", sChosen);
    return BoxClose();
}
static int TransitLand() {
    // The choice is dropped and the box closed whether or not the landing was accepted; the result
    // goes to the trace.
    int ok = TransitPlaceCarrierLocal(gLocalSide, sChosen);
    PlatTrace("strat_land", ok);
    sChosen = 0;
    return BoxClose();
}

// A carrier's cargo: one row per unit type aboard with how many.
static int CargoListClose() { return BoxClose(); }

static void CargoList(int k) {
    const TransitRecord& t = gTransits[gLocalSide][k];
    char16_t text[256];
    text[0] = 0;
    int rows = 0;
    for (int c = 0; c < TRANSIT_CARGO; c++) {
        // The field holds more than the type, so it is masked before comparing. Empty slots and
        // types beyond the table are passed over.
        int ut = t.cargo[c].typeGroup & CARGO_TYPE_MASK;
        if (!ut || ut >= MAX_UNIT_TYPES) continue;
        bool seen = false;
        // A type gets its row at the first slot that holds it, and the count then covers the whole
        // cargo. Slots with types 5, 7, 5 give two rows: two of type 5 and one of type 7.
        for (int j = 0; j < c && !seen; j++) seen = (t.cargo[j].typeGroup & CARGO_TYPE_MASK) == ut;
        if (seen) continue;
        int count = 0;
        for (const TransitCargo& e : t.cargo) count += (e.typeGroup & CARGO_TYPE_MASK) == ut;
        char16_t row[96];
        U16Format(row, 96, u"%s\t%d\r\n", GameText(gUnitTypes[ut].nameText), count);
        // Rows are added whole or not at all; the list ends at the first that would not fit in the
        // 256 characters.
        if (U16Len(text) + U16Len(row) + 1 > 256) break;
        U16Format(text + U16Len(text), 256 - U16Len(text), u"%s", row);
        rows++;
    }
    static const int kL[] = {609};
    static const MenuStepFn kA[] = {CargoListClose};
    BoxOpen(text, 1, kL, kA);
    PlatTrace("strat_cargo_rows", rows);
}

const char16_t* StratBoxText() { return gMenuPopup == &sBoxScreen ? sBoxText : u""; }

static int TransitClick() {
    MenuItem* it = gMenuActivated;
    int i = it ? int(reinterpret_cast<intptr_t>(it->data)) : -1;
    if (i < 0 || i >= gStratTransitCount || !SideValid(gLocalSide)) return 1;
    int k = gStratTransits[i].index;
    const TransitRecord& t = gTransits[gLocalSide][k];
    // The right button on a carrier lists what it carries.
    if (gMenuEvent == 6 && (t.buildingClass == 13 || t.buildingClass == 33)) {
        CargoList(k);
        return 1;
    }
    sChosen = k;
    sMoveMode = 0;
    PlatTrace("strat_transit", k);
    // The box depends on where the transit is: in flight or at another planet it can just be sent
    // on, at the current planet it may also land. The label and action arrays below go in pairs by
    // position, and the cancelling action stands last because BoxOpen gives the last button
    // Escape.
    if (t.state == TRANSIT_IN_FLIGHT) {
        static const int kL[] = {679, 609};
        static const MenuStepFn kA[] = {TransitMove, TransitCancel};
        BoxOpen(GameText(674), 2, kL, kA);
    } else if (t.location != gCurrentPlanet) {
        static const int kL[] = {613, 615};
        static const MenuStepFn kA[] = {TransitMove, TransitCancel};
        BoxOpen(GameText(675), 2, kL, kA);
    } else {
        // Just these two classes are measured for units over the planet's limit; for the others
        // the excess is 0. A positive excess changes the question but still offers the landing.
        int excess = (t.buildingClass == 13 || t.buildingClass == 33) ? PlanetUnitExcess(gLocalSide, k, gCurrentPlanet) : 0;
        int32_t x, y, dock;
        if (excess > 0) {
            char16_t text[256];
            U16Format(text, 256, GameText(722), excess, GameText(excess == 1 ? 723 : 724));
            static const int kL[] = {679, 680, 682};
            static const MenuStepFn kA[] = {TransitMove, TransitLand, TransitCancel};
            BoxOpen(text, 3, kL, kA);
        } else if ((t.buildingClass == 12 || t.buildingClass == 32) && !FindCarrierDockExit(gLocalSide, &x, &y, &dock)) {
            // Without a free dock exit the landing is left out of the choices. The x, y and dock
            // of the search are not used; its answer alone matters here.
            static const int kL[] = {679, 682};
            static const MenuStepFn kA[] = {TransitMove, TransitCancel};
            BoxOpen(GameText(677), 2, kL, kA);
        } else {
            static const int kL[] = {680, 679, 681};
            static const MenuStepFn kA[] = {TransitLand, TransitMove, TransitCancel};
            BoxOpen(GameText(676), 3, kL, kA);
        }
    }
    return 1;
}

// ---- Travel ----

static int TravelStep();
static int TransitFrame();

static int TravelFailClose() {
    BoxClose();
    return StratScreenClose();
}

static int TravelSwitch() {
    GameClockUpdate();
    SndCuesReset(gGameTime);
    sTravelSteps = SwitchPlanet(sTravelTarget);
    sTravelCounter = 0;
    // A negative count means that the switch failed. The box's one button closes the whole screen,
    // and the -1 tells TravelStep to stop the travel.
    if (sTravelSteps < 0) {
        PlatTrace("planet", gCurrentPlanet);
        static const int kL[] = {609};
        static const MenuStepFn kA[] = {TravelFailClose};
        BoxOpen(GameText(777), 1, kL, kA);
        return -1;
    }
    U16Format(sStatus, 160, GameText(711), GameText(gPlanets[sTravelTarget].nameText));
    PlatTrace("strat_travel_steps", sTravelSteps);
    return 0;
}

// 0 until TravelStep has made the switch. The switch waits for the hook's first run, after
// TravelYes has closed the question, and this flag keeps it from being made twice.
static int32_t sTravelStarted;

static int TravelStep() {
    // Runs as the screen's hook in place of TransitFrame, one catch-up tick per call, so the
    // transit table and menu items are not rebuilt on the way. It returns 0 while under way and 1
    // on arrival.
    if (!sTravelStarted) {
        sTravelStarted = 1;
        sShipX = sStartX;
        sShipY = sStartY;
        if (TravelSwitch() < 0) {
            // The game stays on this planet and goes on under the box.
            sShipX = sShipY = -100;
            gMenuScreenHook = TransitFrame;
            return 0;
        }
    }
    // When no steps are needed this branch is skipped, which also keeps the divisions below from
    // dividing by zero.
    if (sTravelCounter < sTravelSteps) {
        TravelGameTick();
        sTravelCounter++;
        // The ship's place follows the ticks done, so it reaches the target with the last one.
        // From 100 with a vector of 300, tick 15 of 60 puts it at 175.
        sShipX = int(std::trunc(sStartX + double(sVecX) * sTravelCounter / sTravelSteps + 0.5));
        sShipY = int(std::trunc(sStartY + double(sVecY) * sTravelCounter / sTravelSteps + 0.5));
        PlatTrace("strat_ship_x", sShipX);
        return 0;
    }
    // The planet is entered after the last catch-up tick. StratScreenClose below takes this hook
    // off, which ends the travel.
    EnterPlanet();
    sStatus[0] = 0;
    sShipX = sShipY = -100;
    ResetPlanetSoundTimers(gCurrentPlanet, gRealTime);
    RefreshClocks();
    StratScreenClose();
    ScreenInvalidateAll();
    PlatTrace("planet", gCurrentPlanet);
    return 1;
}

static int TravelYes() {
    BoxClose();
    sTravelSteps = sTravelCounter = sTravelStarted = 0;
    sShipX = sShipY = -100;
    gMenuScreenHook = TravelStep;
    return 1;
}

// A star dock's carrier lands only at a free dock exit of its side's own dock: on a planet where
// the side has no building at all it could only circle, so the launch asks first.
static bool PickCanLand(int planet) {
    // True means that no warning is needed, and it is also the answer whenever the building or
    // planet cannot be judged. The question is asked just for classes 12 and 32 when the side has
    // no building on the planet picked.
    if (!SideValid(gLocalSide) || planet < 0 || planet >= MAX_PLANETS) return true;
    if (sPickBuilding <= 0 || sPickBuilding >= SIDE_SLOTS) return true;
    const Building& b = gBuildings[gLocalSide][sPickBuilding];
    if (!b.type || b.type >= gBuildingTypeCount) return true;
    int cls = gBuildingTypes[b.type].typeClass;
    if (cls != 12 && cls != 32) return true;
    return gPlayers[gLocalSide].buildingsOnPlanet[planet] > 0;
}

// The launch goes as the building's order, to the planet picked.
static int PickLaunch() {
    int p = sPickTarget;
    // Without a launch building no order is given and the result is 0. The screen closes either
    // way.
    int ok = sPickBuilding ? BuildingCmdTransitLaunch(gLocalSide, sPickBuilding, p) : 0;
    PlatTrace("strat_pick", p);
    PlatTrace("strat_launch", ok);
    gPanelReq.launchPick = 0;
    return StratScreenClose();
}

static int PickLaunchYes() {
    BoxClose();
    return PickLaunch();
}

static int PlanetClick() {
    MenuItem* it = gMenuActivated;
    int i = it ? int(reinterpret_cast<intptr_t>(it->data)) : -1;
    if (i < 0 || i >= gStratPlanetCount) return 1;
    int p = gStratPlanets[i].planet;
    PlatTrace("strat_planet", p);
    // The click's meaning is settled in this order: the destination of a transit being moved, then
    // nothing for the current planet, then the target of a launch, and last the travel. Move mode
    // stands first so that a transit can also be sent to the current planet.
    if (sMoveMode) {
        const TransitRecord& t = gTransits[gLocalSide & 7][sChosen];
        // Choosing the planet where the transit already is gives no order, but still ends move
        // mode.
        if (sChosen && p != t.location) {
            int ok = TransitMapPosition(gLocalSide, sChosen, p);
            PlatTrace("strat_transit_moved", ok);
        }
        sChosen = 0;
        sMoveMode = 0;
        return 1;
    }
    if (p == gCurrentPlanet) return 1;
    if (sPick) {
        sPickTarget = p;
        if (!PickCanLand(p)) {
            char16_t text[256];
            U16Format(text, 256, GameText(710), GameText(gPlanets[p].nameText));
            static const int kL[] = {613, 615};
            static const MenuStepFn kA[] = {PickLaunchYes, BoxClose};
            BoxOpen(text, 2, kL, kA);
            PlatTrace("strat_pick_warned", p);
            return 1;
        }
        return PickLaunch();
    }
    if (!PlayerPresentOnPlanet(gLocalSide, p)) {
        // A ship of the side still on its way there: say so, the travel opens once it is in orbit.
        for (int k = 1; k < TRANSIT_RECORDS && SideValid(gLocalSide); k++) {
            // The loop starts at record 1, since 0 stands for none in sChosen, and a record
            // without a carrier type is free. The first ship found on its way sets the status line
            // and ends the search.
            const TransitRecord& t = gTransits[gLocalSide][k];
            if (!t.carrierType || t.destination != p) continue;
            // Docked here with that destination: the launch is on its way.
            bool leaving = t.state == TRANSIT_TAKE_OFF || (t.state == TRANSIT_LOADING && t.location == gCurrentPlanet);
            if (t.state == TRANSIT_IN_FLIGHT || leaving) {
                if (t.state == TRANSIT_IN_FLIGHT) U16Format(sStatus, 160, u"%s %s", GameText(712), GameText(gPlanets[p].nameText));
                else U16Format(sStatus, 160, u"%s: %s", GameText(713), GameText(gPlanets[p].nameText));
                PlatTrace("strat_wait_arrival", p);
                break;
            }
        }
        return 1;
    }
    sStatus[0] = 0;
    sTravelTarget = p;
    // The vector runs between centres: a start at 200 and a planet 60 wide at x 370 give 370 + 30
    // - 200 = 200. It stays valid until the travel because the planets keep their places while the
    // screen is open.
    sVecX = gStratPlanets[i].x + gStratPlanets[i].w / 2 - sStartX;
    sVecY = gStratPlanets[i].y + gStratPlanets[i].h / 2 - sStartY;
    char16_t text[256];
    U16Format(text, 256, GameText(678), GameText(gPlanets[p].nameText));
    static const int kL[] = {613, 615};
    static const MenuStepFn kA[] = {TravelYes, BoxClose};
    BoxOpen(text, 2, kL, kA);
    return 1;
}

// ---- The screen ----

static MenuItem sPlanetItems[STRAT_PLANETS_MAX];
static MenuItem sTransitItems[STRAT_TRANSITS_MAX];
static MenuItem sInfo = {nullptr, nullptr, 0x40, 0x00, 0, 0, InfoDraw, 0, 0, 0, 0, 0, 1, 1, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sShip = {nullptr, nullptr, 0x40, 0x00, 0, 0, ShipDraw, 0, 0, 0, 0, 0, 1, 1, 0, nullptr, 0, nullptr, nullptr};
// Escape leaves the screen; the item is never drawn or hit.
static int CloseKey() { return gMenuScreenHook == TravelStep ? 1 : StratScreenClose(); }
static MenuItem sClose = {nullptr, CloseKey, 0x80, 0x40, 0, 0, nullptr, 0, 0, 0, -10, -10, 1, 1, 0, nullptr, 0, nullptr, nullptr};
// The four extra places are for the ship, the info panel, the Escape item and the null that ends
// the list.
static MenuItem* sItems[STRAT_PLANETS_MAX + STRAT_TRANSITS_MAX + 4];
static MenuScreen sStratScreen = {sItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The items follow the tables: planets, then the transits in this frame's places.
static void ItemsBuild() {
    // The items are fixed objects filled again in place, so the menu's pointers to a hovered or
    // pressed item stay usable from frame to frame. Their data is the row number, so the list must
    // be rebuilt whenever a table changes.
    int n = 0;
    for (int i = 0; i < gStratTransitCount; i++) {
        MenuItem& m = sTransitItems[i];
        m = {nullptr, TransitClick, 0x00, 0x00, 0, 0x40, TransitDraw, 0, 0, 0, gStratTransits[i].x, gStratTransits[i].y,
             STRAT_TRANSIT_SIZE, STRAT_TRANSIT_SIZE, 0, reinterpret_cast<void*>(intptr_t(i)), 0, nullptr, nullptr};
        sItems[n++] = &m;
    }
    for (int i = 0; i < gStratPlanetCount; i++) {
        MenuItem& m = sPlanetItems[i];
        const StratPlanetItem& p = gStratPlanets[i];
        m = {nullptr, PlanetClick, 0x00, 0x00, 0, 0, PlanetDraw, 0, 0, 0, p.x, p.y, p.w, p.h, 0,
             reinterpret_cast<void*>(intptr_t(i)), 0, nullptr, nullptr};
        sItems[n++] = &m;
    }
    sItems[n++] = &sShip;
    sItems[n++] = &sInfo;
    sItems[n++] = &sClose;
    sItems[n] = nullptr;
}

// The per-frame hook while the screen shows: the game runs on, the transits move.
static int TransitFrame() {
    GameStepNoDraw();
    // The game step can close this screen or change the game's state, so both are checked before
    // the tables are touched. They are rebuilt after the step to show the positions it produced.
    if (!sOpen || gGameState != GS_MENU) return 1;
    if (gStratPlanetCount > 0 && gStratPlanets[0].animation) PlatTrace("strat_anim_frames", sAnims[0].shown);
    StratTransitItems();
    ItemsBuild();
    return 0;
}

void StratScreenStart() {
    static int32_t sOpened;
    gGameState = GS_MENU;
    gMenuDisplayMode = gDisplayMode;
    int sys = gCurrentSystem >= 1 && gCurrentSystem <= 3 ? gCurrentSystem : 1;
    // Three pictures per system, one for each display mode: system 2 in mode 1 takes 20 + 6 + 1 =
    // 27. A mode out of range uses the first picture.
    sStratScreen.background = 20 + 3 * sys + (gDisplayMode >= 0 && gDisplayMode <= 2 ? gDisplayMode : 0);
    sStratScreen.next = nullptr;
    gMenuHead = &sStratScreen;
    gMenuPopup = nullptr;
    gMenuCallback = nullptr;
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuDisplayFlags = uint8_t((gMenuDisplayFlags & ~0x40) | 0x01 | 0x02 | 0x10 | 0x20);
    gMenuStepState = gMenuSavedStepState = 1;
    sShipX = sShipY = -100;
    sTravelSteps = sTravelCounter = 0;
    sStatus[0] = 0;
    sChosen = sMoveMode = 0;
    sReveal = 0;
    sBlink = -1;
    sLastTime = 0;
    // The order matters from here on: the layout makes the rows, the films give them their sizes,
    // and the start point, the transits' rings and the menu items are then worked out from those
    // sizes.
    StratLayout(gScreenWidth, gScreenHeight);
    PlatTrace("strat_animations", StratAnimationsLoad());
    StratPlanetItem* cur = PlanetItem(gCurrentPlanet);
    sStartX = cur ? cur->x + cur->w / 2 : gScreenWidth / 2;
    sStartY = cur ? cur->y + cur->h / 2 : gScreenHeight / 2;
    StratTransitItems();
    ItemsBuild();
    gMenuScreenHook = TransitFrame;
    gMenuBackgroundHook = nullptr;
    InputFlush();
    sOpen = 1;
    PlatTrace("strat_screen", ++sOpened);
    PlatTrace("strat_planets", gStratPlanetCount);
}

int StratScreenOpen(int32_t mode) {
    // Refuses with 0 outside the campaign's systems 1 to 3, when the game is not running and when
    // the screen is already open, so nothing is set up twice.
    if (gGameType != GAME_CAMPAIGN || gCurrentSystem < 1 || gCurrentSystem > 3) return 0;
    if (gGameState != GS_GAME || sOpen) return 0;
    sPick = mode == 1;
    // The launching building is copied now because StratScreenClose clears the request.
    sPickBuilding = sPick ? gPanelReq.launchPick : 0;
    StratScreenStart();
    PlatTrace("strat_pick_mode", sPick);
    return 1;
}

int StratScreenIsOpen() { return sOpen; }

int StratScreenClose() {
    // Calling this on a closed screen does nothing and still returns 1, so the paths that end here
    // need not check first. The films are released on each close and loaded again at the next
    // opening.
    if (!sOpen) return 1;
    PanelResetMouse();
    StratAnimationsFree();
    gPanelReq.launchPick = gPanelReq.launchHere = 0;
    sChosen = sMoveMode = 0;
    sPick = 0;
    gMenuScreenHook = nullptr;
    gMenuPopup = nullptr;
    sOpen = 0;
    MenuReturn();
    PlatTrace("strat_closed", 1);
    return 1;
}
