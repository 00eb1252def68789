// The 16-bit back buffer presented through an SDL streaming texture, paced to the display.
#include "platform/plat_display.h"
#include "platform/plat.h"
#include "platform/plat_local.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static uint16_t*     sPixels;
static int           sWidth, sHeight, sIs555, sOpen;
static SDL_Renderer* sRenderer;
static SDL_Texture*  sTexture;
static SDL_Window*   sWindow;
static int           sFullScreen;
static uint32_t      sPresents;

// Pacing. The game runs on the clock, so frames beyond the display's rate only burn the processor.
// The "pace" trace values: unpaced, the renderer waits for the vertical blank (the beat behind
// it only in case it does not), the beat alone.
enum { PACE_OFF = 0, PACE_VSYNC = 1, PACE_CLOCK = 2 };
enum { DEFAULT_REFRESH_HZ = 60 };
static int      sLimit = -1;        // presents paced; -1 not read yet
static int      sVsync;             // the renderer says it waits for the vertical blank
static int      sRefreshHz = DEFAULT_REFRESH_HZ;
static uint64_t sDue;               // performance-counter time of the next present, 0 none
static uint16_t* sShown;            // the picture the renderer shows, while paced
static int      sShownValid;

int PlatDisplayFrameLimit()
{
    if (sLimit < 0) {
        const char* v = SDL_getenv("VELMORA_FRAME_LIMIT");
        if (v && (strcmp(v, "0") == 0 || strcmp(v, "1") == 0)) {
            sLimit = v[0] == '1';
        } else {
            if (v && *v) fprintf(stderr, "velmora: VELMORA_FRAME_LIMIT=%s is neither 0 nor 1, ignored\n", v);
            sLimit = PlatIsHeadless() ? 0 : 1;   // headless runs count frames, not time
        }
    }
    return sLimit;
}

static void TracePace()
{
    PlatTrace("pace", !PlatDisplayFrameLimit() ? PACE_OFF : sVsync ? PACE_VSYNC : PACE_CLOCK);
    PlatTrace("refresh", sRefreshHz);
}

static void ReadRefreshRate()
{
    SDL_DisplayMode m;
    int i = sWindow ? SDL_GetWindowDisplayIndex(sWindow) : 0;
    if (i < 0) i = 0;
    sRefreshHz = SDL_GetCurrentDisplayMode(i, &m) == 0 && m.refresh_rate > 0 ? m.refresh_rate
                                                                          : DEFAULT_REFRESH_HZ;
}

int PlatDisplayRefreshHz() { return sRefreshHz; }

int PlatDisplayWants555()
{
    const char* v = SDL_getenv("VELMORA_PIXEL555");
    return v && v[0] == '1';
}

static void DropRenderer()
{
    if (sTexture) SDL_DestroyTexture(sTexture);
    if (sRenderer) SDL_DestroyRenderer(sRenderer);
    sTexture = nullptr;
    sRenderer = nullptr;
    sWindow = nullptr;
    sVsync = 0;
}

// The window may come later than the buffer (or go away); follow it.
static void AttachWindow()
{
    SDL_Window* w = PlatSdlWindow();
    if (w == sWindow && (sTexture || !w)) return;
    DropRenderer();
    if (!w) return;
    sWindow = w;
    int limit = PlatDisplayFrameLimit();
    sRenderer = SDL_GetRenderer(w);
    if (!sRenderer && limit) sRenderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!sRenderer) sRenderer = SDL_CreateRenderer(w, -1, 0);
    if (!sRenderer) sRenderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!sRenderer) { sWindow = nullptr; return; }
    SDL_RendererInfo info;
    sVsync = limit && SDL_GetRendererInfo(sRenderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    sShownValid = 0;
    ReadRefreshRate();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(sRenderer, sWidth, sHeight);   // letterboxed, aspect kept
    sTexture = SDL_CreateTexture(sRenderer,
                                 sIs555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                 SDL_TEXTUREACCESS_STREAMING, sWidth, sHeight);
    if (!sTexture) {
        SDL_Log("display: no texture: %s", SDL_GetError());
        SDL_DestroyRenderer(sRenderer);
        sRenderer = nullptr;
        sWindow = nullptr;
    }
}

int PlatDisplayOpen(int width, int height, int force555, PlatDisplayInfo* out)
{
    if (sOpen || width <= 0 || height <= 0 || width > 4096 || height > 4096) return -1;
    // One spare pixel after the frame for readers that look one pixel ahead.
    sPixels = static_cast<uint16_t*>(calloc(size_t(width) * height + 2, 2));
    if (!sPixels) return -1;
    sShown = static_cast<uint16_t*>(calloc(size_t(width) * height, 2));   // none: every frame is drawn
    sShownValid = 0;
    sWidth = width;
    sHeight = height;
    sIs555 = force555 || PlatDisplayWants555();
    sOpen = 1;
    AttachWindow();
    if (out) {
        out->pixels = sPixels;
        out->width = width;
        out->height = height;
        out->pitch = width * 2;
        out->redMask = sIs555 ? 0x7C00 : 0xF800;
        out->greenMask = sIs555 ? 0x03E0 : 0x07E0;
        out->blueMask = 0x001F;
    }
    return 0;
}

void PlatDisplayClose()
{
    if (!sOpen) return;
    DropRenderer();
    free(sPixels);
    free(sShown);
    sPixels = nullptr;
    sShown = nullptr;
    sShownValid = 0;
    sOpen = 0;
}

int PlatDisplayIsOpen() { return sOpen; }

// Sleeps to the next beat of the refresh. Where the renderer waits for the vertical blank, its
// present has already taken up the time and the beat is due at once; where it only says so, or
// has no such wait, the beat paces.
static void PaceBeforePresent()
{
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = freq / uint64_t(sRefreshHz);
    uint64_t now = SDL_GetPerformanceCounter();
    // Late by more than a frame (a loading step, a mode change): the beat starts again rather
    // than catch up with a burst.
    if (!sDue || now > sDue + period) sDue = now;
    uint64_t due = sDue;
    sDue += period;
    while (now < due) {
        uint32_t ms = uint32_t((due - now) * 1000 / freq);
        if (ms == 0) break;
        PlatWaitEvents(ms, 0);
        now = SDL_GetPerformanceCounter();
    }
}

int PlatDisplayPresent()
{
    if (!sOpen) return 0;
    AttachWindow();
    int limit = PlatDisplayFrameLimit();
    size_t bytes = size_t(sWidth) * sHeight * 2;
    // Paced, a picture the window already shows is not handed to the renderer again: without
    // a graphics card that is most of a frame's cost, and a still menu is all such frames.
    int render = sTexture && !(limit && sShownValid && memcmp(sShown, sPixels, bytes) == 0);
    if (limit) PaceBeforePresent();
    if (render && SDL_UpdateTexture(sTexture, nullptr, sPixels, sWidth * 2) == 0) {
        // One pixel to one pixel, the nearest texel is the same picture as the smoothed one
        // and costs less to draw.
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(sRenderer, &ow, &oh);
        SDL_SetTextureScaleMode(sTexture, ow == sWidth && oh == sHeight ? SDL_ScaleModeNearest
                                                                        : SDL_ScaleModeLinear);
        SDL_SetRenderDrawColor(sRenderer, 0, 0, 0, 255);
        SDL_RenderClear(sRenderer);
        SDL_RenderCopy(sRenderer, sTexture, nullptr, nullptr);
        SDL_RenderPresent(sRenderer);
        if (limit && sShown) {
            memcpy(sShown, sPixels, bytes);
            sShownValid = 1;
        }
    }
    TracePace();
    PlatHeadlessOnPresent(sPixels, sWidth, sHeight, sWidth * 2, sIs555);
    sPresents++;
    return 1;
}

uint32_t PlatDisplayPresentCount() { return sPresents; }

void PlatDisplaySetFullScreen(int on)
{
    SDL_Window* w = PlatSdlWindow();
    sFullScreen = on ? 1 : 0;
    if (w) SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int PlatDisplayIsFullScreen() { return sFullScreen; }

void PlatDisplayOnEvent(const SDL_Event* ev)
{
    if (!ev || ev->type != SDL_WINDOWEVENT || !sOpen) return;
    switch (ev->window.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        if (sWindow) ReadRefreshRate();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Show the last frame again at the new size; the game draws the next one as usual.
        AttachWindow();
        if (sTexture) {
            SDL_RenderClear(sRenderer);
            SDL_RenderCopy(sRenderer, sTexture, nullptr, nullptr);
            SDL_RenderPresent(sRenderer);
        }
        break;
    default: break;
    }
}
