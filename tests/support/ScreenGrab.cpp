#include "ScreenGrab.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ScreenGrab {

namespace {

// The 8-bit value of one colour channel of a pixel, whatever its mask.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    unsigned long value = (pixel >> shift) & mask;
    return static_cast<uint8_t>(value * 255ul / mask);
}

} // namespace

std::vector<Rgb> Grab(int x, int y, int width, int height)
{
    // A swap of this program's own window goes out on SDL's connection:
    // let the server have it before reading the screen on ours.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetVideoSurface() && SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
        info.info.x11.lock_func();
        XSync(info.info.x11.display, False);
        info.info.x11.unlock_func();
    }
    std::vector<Rgb> pixels;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return pixels;
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        pixels.reserve(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                unsigned long pixel = XGetPixel(image, col, row);
                pixels.push_back({Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                                  Channel(pixel, image->blue_mask)});
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

} // namespace ScreenGrab
