// The strategic screen: the star system's planets, the side's transits on their orbits and in
// flight, typed details on hover, the transit boxes, travel to another planet with the ship
// crossing while the game runs fast, and the pick mode that sets a launch's target.
#pragma once
#include <cstdint>

enum { STRAT_PLANETS_MAX = 32, STRAT_TRANSITS_MAX = 9, STRAT_TRANSIT_SIZE = 24, STRAT_PLANET_SIZE = 32 };

struct StratPlanetItem {
    int32_t planet;
    int32_t x, y, w, h;
    int32_t orbit;          // transits placed around it this frame
    int32_t animation;      // 0 none (a 32 x 32 item), 1 its own, 2 the stand-in film
};
struct StratTransitItem {
    int32_t index;          // the local side's transit record
    int32_t x, y;
    int32_t startX, startY, vecX, vecY;
    int32_t icon;           // the icon of its carrier class
};
extern StratPlanetItem  gStratPlanets[STRAT_PLANETS_MAX];
extern int32_t          gStratPlanetCount;
extern StratTransitItem gStratTransits[STRAT_TRANSITS_MAX];
extern int32_t          gStratTransitCount;

// The panel's door (mode 0 from the planet mode, 1 to pick a launch target): campaign only,
// star systems 1..3. 1 when the screen opened.
int  StratScreenOpen(int32_t mode);
void StratScreenStart();
int  StratScreenIsOpen();
int  StratScreenClose();

// The planets of the current system at their places for a screen of w x h.
void StratLayout(int screenW, int screenH);
// Where the next object around the planet item goes (its orbit counter grows); no item: the
// transit's stored map point.
void StratOrbitPosition(int transit, StratPlanetItem* item, int* x, int* y);
void StratTransitItems();
// Each planet item's animation: "menu\\" + the planet's animation name, else the stand-in
// "menu\\BLUE1.FLC"; the item takes the film's size. Returns the items that have one.
int  StratAnimationsLoad();
void StratAnimationsFree();
// Advances a planet item's film by elapsed milliseconds at its frame time; the frames moved.
int  StratAnimationAdvance(int item, uint32_t elapsedMs);
int  StratAnimationFrame(int item);      // the film's current frame, -1 none
// A film palette of 6-bit channels in the display's 16-bit format (565 or 555).
void PaletteToPixels(uint16_t out[256], const uint8_t palette[256][3], int pixelFormat);
// The text of the transit or planet box on the screen, empty when none is open.
const char16_t* StratBoxText();
// The unit word after a distance: 719 (1, 101...), 721 (last digit 0 or 1), 720 (2..4), 721.
int  StratDistanceWord(int distance);
// The icon of a transit by its carrier's unit class (0 none).
int  StratTransitIcon(int unitClass);
