// Wrapping map geometry. The map is a torus: every delta is taken the short way round.
#include "world/geom.h"

#include <cmath>

#include "world/map.h"

int MapWrapRing(int a, int b, int n) {
    int d = b >= a ? b - a : a - b;
    int s = b >= a ? 1 : -1;
    if (d > n / 2) { d = n - d; s = -s; }
    return s * d;
}

int MapWrapDx(int x1, int, int x2, int) { return MapWrapRing(x1, x2, gMapWidth); }
int MapWrapDy(int, int y1, int, int y2) { return MapWrapRing(y1, y2, gMapHeight); }

int MapWrapDelta(int x1, int y1, int x2, int y2, int* dx, int* dy) {
    *dx = MapWrapRing(x1, x2, gMapWidth);
    *dy = MapWrapRing(y1, y2, gMapHeight);
    return *dy;
}

int MapDistance(int x1, int y1, int x2, int y2) {
    int dx = MapWrapRing(x1, x2, gMapWidth), dy = MapWrapRing(y1, y2, gMapHeight);
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

double DistanceEuclid(int x1, int y1, int x2, int y2) {
    // Transit and strategic-map coordinates are not map cells: no wrapping.
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    return std::sqrt(double(dx * dx + dy * dy));
}

int MapWrapDyPixels(int, int y1, int, int y2) { return MapWrapRing(y1, y2, gMapPixelHeight); }

void MapWrapDeltaPixels(int x1, int y1, int x2, int y2, int32_t* dx, int32_t* dy) {
    *dx = MapWrapRing(x1, x2, gMapPixelWidth);
    *dy = MapWrapRing(y1, y2, gMapPixelHeight);
}

void MapWrapDeltaPixelsF(int x1, int y1, int x2, int y2, double* dx, double* dy) {
    *dx = MapWrapRing(x1, x2, gMapPixelWidth);
    *dy = MapWrapRing(y1, y2, gMapPixelHeight);
}

// Angle from +y towards -x in degrees, shifted by half a sector, folded into [0, 360).
// dx is x1 - x2 and dy is y2 - y1: the mirror makes code 7 point to -x.
static int DirectionSector(double dx, double dy, double half, double width) {
    if (dx == 0.0 && dy == 0.0) return 1;
    double a;
    if (dy == 0.0) a = dx > 0.0 ? 90.0 : -90.0;
    else a = std::atan(dx / dy) * 180.0 / 3.1415926536;
    if (dy < 0.0) a = a + 180.0;
    a = a + half;
    if (a < 0.0) a = a + 360.0;
    if (a >= 360.0) a = a - 360.0;
    return int(a / width) + 1;
}

int DirectionTo(int x1, int y1, int x2, int y2) {
    double dx = MapWrapRing(x2, x1, gMapPixelWidth), dy = MapWrapRing(y1, y2, gMapPixelHeight);
    return DirectionSector(dx, dy, 7.0, 15.0);
}

int DirectionTo128(int x1, int y1, int x2, int y2) {
    double dx = MapWrapRing(x2, x1, gMapPixelWidth), dy = MapWrapRing(y1, y2, gMapPixelHeight);
    return DirectionSector(dx, dy, 1.4062, 2.8125);
}

int DirectionToCell(int8_t x1, int8_t y1, int8_t x2, int8_t y2) {
    return DirectionSector(double(int(x1) - int(x2)), double(int(y2) - int(y1)), 7.0, 15.0);
}
