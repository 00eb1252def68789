// Panel sprites 1..14 of the demo (the first sprites of bank 48), drawn for their use: the four
// resource icons, the upgrade mark, the population, power and clock icons of the status bar,
// the small - and + buttons, the score and percentage marks, and the two bars the panel tints
// (strength, drawn in greys for the tint to colour, and progress in its own blue).
#include "tools/databuild.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// Indices of the demo sprite palette (the sprite banks' shared palette).
enum { P_OUT = 1, P_WHITE = 2, P_GREY = 3, P_SIDE = 16, P_BROWN = 80 };
static int Side(int side, int shade) { return P_SIDE + 8 * side + shade; }

namespace {
struct Icon {
    int w, h;
    std::vector<int> px;
    Icon(int w_, int h_) : w(w_), h(h_), px(size_t(w_ * h_), 0) {}
    void put(int x, int y, int v) { if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = v; }
    void rect(int x, int y, int rw, int rh, int v) {
        for (int j = 0; j < rh; j++)
            for (int i = 0; i < rw; i++) put(x + i, y + j, v);
    }
    void disc(double cx, double cy, double r, int v) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, v);
    }
    void line(int x0, int y0, int x1, int y1, int v) {
        int n = std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0);
        for (int i = 0; i <= n; i++) put(x0 + (x1 - x0) * i / (n ? n : 1), y0 + (y1 - y0) * i / (n ? n : 1), v);
    }
    // A one-pixel outline round the opaque cells.
    void outline() {
        std::vector<int> o = px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                if (px[size_t(y * w + x)]) continue;
                for (int d = 0; d < 4; d++) {
                    int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && px[size_t(ny * w + nx)] > P_OUT) o[size_t(y * w + x)] = P_OUT;
                }
            }
        px = o;
    }
};
}  // namespace

// A gem of the given colour ramp: a diamond lit from the upper left.
static void Gem(Icon& c, int side) {
    for (int y = 1; y < 11; y++)
        for (int x = 1; x < 11; x++)
            if (std::abs(x - 5.5) + std::abs(y - 5.5) <= 5) c.put(x, y, Side(side, x + y < 11 ? 7 : 4));
}

DbBytes DbPanelIconRle(int n, int* width, int* height) {
    Icon c(12, 12);
    switch (n) {
    case 1:   // ore: a brown lump with darker spots
        c.disc(6, 6.5, 5, P_BROWN + 5);
        c.disc(4.5, 5, 1.5, P_BROWN + 7);
        c.put(7, 8, P_BROWN + 1);
        c.put(8, 5, P_BROWN + 2);
        break;
    case 2: Gem(c, 4); break;   // crystal: cyan
    case 3:                     // gas: a green cloud
        c.disc(4, 7, 3, Side(2, 5));
        c.disc(8, 7, 3, Side(2, 5));
        c.disc(6, 4.5, 3, Side(2, 7));
        break;
    case 4:                     // plasma: a magenta ball with a bright core
        c.disc(6, 6, 5, Side(5, 4));
        c.disc(5, 5, 2.5, Side(5, 7));
        c.put(4, 4, P_WHITE);
        break;
    case 5:                     // upgrade mark: a yellow arrow up
        for (int y = 1; y < 6; y++) c.rect(6 - y, y, 2 * y, 1, Side(3, 7));
        c.rect(4, 6, 4, 5, Side(3, 6));
        break;
    case 6:                     // population: a figure
        c.disc(6, 3, 2, P_WHITE);
        c.rect(4, 5, 4, 4, P_GREY + 6);
        c.rect(4, 9, 1, 3, P_GREY + 6);
        c.rect(7, 9, 1, 3, P_GREY + 6);
        break;
    case 7:                     // power: a yellow bolt
        c.line(8, 0, 4, 6, Side(3, 7));
        c.line(9, 0, 5, 6, Side(3, 7));
        c.line(4, 6, 8, 6, Side(3, 7));
        c.line(8, 6, 3, 11, Side(3, 6));
        c.line(7, 6, 2, 11, Side(3, 6));
        break;
    case 8:                     // clock: a face with two hands
        c.disc(6, 6, 5.5, P_WHITE);
        c.disc(6, 6, 4.5, P_GREY + 1);
        c.line(6, 6, 6, 2, P_WHITE);
        c.line(6, 6, 9, 6, P_WHITE);
        break;
    case 9:                     // the small plus button (more, load)
    case 10:                    // and the minus button (fewer, unload)
        c.rect(0, 0, 12, 12, P_GREY + 4);
        c.rect(1, 1, 10, 10, P_GREY + 2);
        c.rect(3, 5, 6, 2, P_WHITE);
        if (n == 9) c.rect(5, 3, 2, 6, P_WHITE);
        break;
    case 11:                    // score: a star
        for (int k = 0; k < 5; k++) {
            double a = k * 2 * M_PI / 5 - M_PI / 2;
            c.line(6, 6, int(6 + std::cos(a) * 5.5), int(6.5 + std::sin(a) * 5.5), Side(3, 7));
        }
        c.disc(6, 6, 2, Side(3, 7));
        break;
    case 12:                    // percentage: "%"
        c.disc(3, 3, 1.6, P_WHITE);
        c.disc(9, 9, 1.6, P_WHITE);
        c.line(10, 1, 2, 11, P_WHITE);
        break;
    case 13:                    // strength bar: greys, coloured by the tint
    case 14: {                  // progress bar: its own blue
        c = Icon(48, 5);
        for (int y = 0; y < 5; y++) c.rect(0, y, 48, 1, n == 13 ? (y == 0 ? P_WHITE : P_GREY + 7 - y) : Side(1, 7 - y));
        *width = c.w;
        *height = c.h;
        return DbRleFromCanvas(c.px.data(), c.w, c.h);
    }
    default: return DbBytes();
    }
    c.outline();
    *width = c.w;
    *height = c.h;
    return DbRleFromCanvas(c.px.data(), c.w, c.h);
}
