// The computer player's debug picture: one side's influence grid and its sight, one pixel per
// cell, in the top-left corner of the back buffer. Drawn by the view before the present.
#pragma once
#include <cstdint>

// Draws side's picture into pixels (row length pitch, screen width x height), clipped, and
// marks the tiles it covers dirty. Nothing for a side without an active record or below 0.
// Returns the number of pixels written.
int AiOverlayDraw(int side, uint16_t* pixels, int pitch, int width, int height);
