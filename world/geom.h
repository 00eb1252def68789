// Wrapping map geometry: short-way-round deltas, distances and direction codes 1..24
// (1 = +y, 7 = -x, 13 = -y, 19 = +x, clockwise in 15-degree steps).
#pragma once
#include <cstdint>

// Shortest signed delta from a to b on a ring of size n; the half-way tie keeps the direct way.
int MapWrapRing(int a, int b, int n);

int    MapWrapDx(int x1, int y1, int x2, int y2);
int    MapWrapDy(int x1, int y1, int x2, int y2);
int    MapWrapDelta(int x1, int y1, int x2, int y2, int* dx, int* dy);   // returns dy
int    MapDistance(int x1, int y1, int x2, int y2);
double DistanceEuclid(int x1, int y1, int x2, int y2);                     // no wrapping
int    MapWrapDyPixels(int x1, int y1, int x2, int y2);
void   MapWrapDeltaPixels(int x1, int y1, int x2, int y2, int32_t* dx, int32_t* dy);
void   MapWrapDeltaPixelsF(int x1, int y1, int x2, int y2, double* dx, double* dy);
// Pixel positions; two equal points give code 1.
int    DirectionTo(int x1, int y1, int x2, int y2);
int    DirectionTo128(int x1, int y1, int x2, int y2);
int    DirectionToCell(int8_t x1, int8_t y1, int8_t x2, int8_t y2);
