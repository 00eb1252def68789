// The minimap: 128 x 128 pixels of the map in the side panel's image at (6, 6), 1, 2 or 4
// pixels per cell, a frame around what the view shows, or the globe when the map fits.
#pragma once
#include <cstdint>

enum { MINIMAP_SIZE = 128, MINIMAP_PANEL_X = 6, MINIMAP_PANEL_Y = 6 };

extern int32_t  gMinimapZoom;          // 1, 2 or 4; never below 128 / map width
extern int32_t  gMinimapFits;          // 1: drawn as the globe
extern int32_t  gMinimapOriginX, gMinimapOriginY;
extern uint8_t  gMinimapTileColours;   // 1 tile colours, 0 the plain colour
extern uint16_t gMinimapPlainColour;
extern int32_t  gMinimapFrameX, gMinimapFrameY;   // the frame's top-left pixel in the minimap
extern int32_t  gMinimapFrameWidth, gMinimapFrameHeight;
extern int32_t  gMinimapFrameOffset;   // bytes from the minimap's top-left pixel in the panel image
extern uint16_t gMinimapMouseCell;     // x << 8 | y

void TileColorsBuild();
// The minimap zoom a map allows: a stored zoom other than 1, 2 or 4 reads as 1; then it is
// raised to 128 / map width. Run when a planet's map is set up and after the zoom buttons.
void RouteScaleMin();
void MinimapViewUpdate();
void RadarDraw();
void RadarDrawViewFrame();
void RadarMarkDirty();
void MinimapScrollTo(uint32_t how, int32_t bookmark);   // 0 click, 1 drag, 2 bookmark
