// The 16-bit back buffer presented through an SDL streaming texture.
#include "platform/plat_display.h"
#include "platform/plat_local.h"
#include <SDL.h>
#include <cstdlib>
#include <cstring>

static uint16_t*     sPixels;
static int           sWidth, sHeight, sIs555, sOpen;
static SDL_Renderer* sRenderer;
static SDL_Texture*  sTexture;
static SDL_Window*   sWindow;
static int           sFullScreen;
static uint32_t      sPresents;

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
}

// The window may come later than the buffer (or go away); follow it.
static void AttachWindow()
{
    SDL_Window* w = PlatSdlWindow();
    if (w == sWindow && (sTexture || !w)) return;
    DropRenderer();
    if (!w) return;
    sWindow = w;
    sRenderer = SDL_GetRenderer(w);
    if (!sRenderer) sRenderer = SDL_CreateRenderer(w, -1, 0);
    if (!sRenderer) sRenderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!sRenderer) { sWindow = nullptr; return; }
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
    sPixels = nullptr;
    sOpen = 0;
}

int PlatDisplayIsOpen() { return sOpen; }

int PlatDisplayPresent()
{
    if (!sOpen) return 0;
    AttachWindow();
    if (sTexture) {
        if (SDL_UpdateTexture(sTexture, nullptr, sPixels, sWidth * 2) == 0) {
            SDL_SetRenderDrawColor(sRenderer, 0, 0, 0, 255);
            SDL_RenderClear(sRenderer);
            SDL_RenderCopy(sRenderer, sTexture, nullptr, nullptr);
            SDL_RenderPresent(sRenderer);
        }
    }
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
