// window.cpp - the window that stands for the VGA's monitor, and how a frame gets onto it.
//
//   frame buffer         colour registers        scaled up by whole        linear, to the
//   320 x 200 indices -> 6-bit levels widened -> factors sx, sy, nearest -> 4:3 picture area
//   (A000:0000)          to 8 bits (v<<2|v>>4)    (320*sx) x (200*sy)       (shrinks a little)
//                                                                                 |
//   window (any size, resizable) <--- black bars around the area <---------------+
//
// A 320 x 200 picture on a 4:3 monitor is 320 x 240 in square pixels. Scaling straight to the
// window with nearest sampling would double some columns and rows and not others; scaling it
// linearly would blur every edge. Whole copies first (sx, sy the smallest that cover the area)
// keep every pixel the same size, and the linear step after them only blends the one output
// pixel that straddles two frame pixels, so edges stay crisp at any size.
//
// Both steps are folded into one table per axis (geometry::taps): an output pixel reads at most
// two frame pixels each way, with the weights a GPU's linear sampling of the scaled-up image
// would give. That lets the window be redrawn where the frame changed and nowhere else: a frame
// of the intro moves 200 stars, a few hundred pixels, and redrawing and sending the whole window
// 70 times a second would cost a core's worth of time on a display without a GPU. So the runs of
// pixels that changed since the frame shown (the driver's display::Shown) are redrawn on SDL's window surface
// (straight into it when its pixels are 32-bit, as X11's are; redraw.h) and go to the display as
// rectangles in one update. A new palette, size or window redraws everything; a hidden window is
// drawn nothing and sent nothing. Nothing waits for the monitor's refresh: the intro's clock sets
// the pace (display/display.h).
#include "window.h"

#include <limits.h>

#include <SDL_syswm.h>

#include "../os/display_loss.h"
#include "window_icon.h"

namespace window {

static const char TITLE[] = "VALDORIN";
// Past this many rectangles one update of the whole window is cheaper.
static const size_t MAX_RECTS = 600;

// Hands the window's connection to the display system to the watch for its loss.
static void watch_display(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return;
#ifdef SDL_VIDEO_DRIVER_X11
    if (info.subsystem == SDL_SYSWM_X11)
        os::watch_x11(info.info.x11.display);
#endif
#ifdef SDL_VIDEO_DRIVER_WAYLAND
    if (info.subsystem == SDL_SYSWM_WAYLAND)
        os::watch_wayland(info.info.wl.display);
#endif
}

bool Window::open(std::string &error)
{
    close();
    SDL_DisplayMode desktop;
    geometry::Size d{geometry::SHOWN_W, geometry::SHOWN_H};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        d = geometry::Size{desktop.w, desktop.h};
    geometry::Size size = geometry::default_window(d);
    window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_ || !surface()) {
        error = SDL_GetError();
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, geometry::SHOWN_W, geometry::SHOWN_H);
    window_icon::set(window_);
    watch_display(window_);
    return true;
}

void Window::show()
{
    if (window_)
        SDL_ShowWindow(window_);
}

void Window::close()
{
    if (apart_surface_)
        SDL_FreeSurface(apart_surface_);
    apart_surface_ = nullptr;
    // A window on a display that is gone is left alone: SDL would wait for it to be unmapped.
    if (window_ && !os::display_lost())
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    window_surface_ = nullptr;
    window_pixels_ = nullptr;
    out_ = geometry::Size{0, 0};
    stale_ = true;
}

// The window's surface, made anew by SDL whenever the window's size changes; the layout follows.
SDL_Surface *Window::surface()
{
    // SDL counts a surface's bytes in an int: past that it would ask for a wrapped size. Such a
    // window (tens of thousands of pixels each way) gets nothing drawn on it.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if ((int64_t)w * 4 * h > INT_MAX)
        return nullptr;
    SDL_Surface *s = SDL_GetWindowSurface(window_);
    if (s &&
        (s != window_surface_ || s->pixels != window_pixels_ || s->w != out_.w || s->h != out_.h))
        fit(s);
    return s;
}

// A pixel format the picture can be drawn in directly: 32 bits, red, green and blue a byte each
// in the low three bytes, so that blending two channels at a time works on it.
static bool byte_channels(const SDL_PixelFormat *f)
{
    auto byte = [](uint32_t m) { return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u; };
    return f->BytesPerPixel == 4 && byte(f->Rmask) && byte(f->Gmask) && byte(f->Bmask) &&
           (f->Rmask | f->Gmask | f->Bmask) == 0xFFFFFFu;
}

void Window::fit(SDL_Surface *s)
{
    window_surface_ = s;
    window_pixels_ = s->pixels;
    out_ = geometry::Size{s->w, s->h};
    area_ = geometry::picture_area(out_);
    picture_.resize(geometry::Size{area_.w, area_.h});
    if (apart_surface_)
        SDL_FreeSurface(apart_surface_);
    apart_surface_ = nullptr;
    direct_ = byte_channels(s->format) && !SDL_MUSTLOCK(s);
    if (direct_) {
        apart_ = std::vector<uint32_t>();
        target_.pitch = s->pitch / 4;
        target_.pixels = (uint32_t *)s->pixels + (size_t)area_.y * target_.pitch + area_.x;
    } else {
        apart_.assign((size_t)area_.w * area_.h, 0xFF000000u);
        apart_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(apart_.data(), area_.w, area_.h, 32,
                                                            area_.w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (apart_surface_)
            SDL_SetSurfaceBlendMode(apart_surface_, SDL_BLENDMODE_NONE);
        target_.pitch = area_.w;
        target_.pixels = apart_.data();
    }
    stale_ = true;  // the new surface holds nothing yet
}

void Window::map_colours(const vga::Palette &dac)
{
    // The window's own format has byte channels (byte_channels), `apart_` is ARGB8888.
    const SDL_PixelFormat *f = window_surface_->format;
    picture_.set_colours(direct_ ? vga::packed(dac, f->Rshift, f->Gshift, f->Bshift, f->Amask)
                                 : vga::packed(dac, 16, 8, 0, 0xFF000000u));
}

// Whether anyone could see the window. One that was hidden has lost what it showed.
bool Window::visible()
{
    if (!window_ || os::display_lost())
        return false;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) {
        stale_ = true;
        return false;
    }
    return true;
}

bool Window::draw(const vga::Display &display, const std::vector<display::Run> &runs, bool whole)
{
    if (!visible())
        return false;
    SDL_Surface *s = surface();
    if (!s || (!direct_ && !apart_surface_) || area_.w <= 0)
        return true;
    if (whole || stale_)
        draw_whole(s, display);
    else if (!runs.empty())
        draw_changes(s, display.frame, runs);
    stale_ = false;
    return true;
}

void Window::black()
{
    SDL_Surface *s = visible() ? surface() : nullptr;
    if (!s)
        return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
}

void Window::draw_whole(SDL_Surface *s, const vga::Display &display)
{
    map_colours(*display.dac);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    picture_.draw_all(display.frame, target_);
    if (!direct_) {
        SDL_Rect to{area_.x, area_.y, area_.w, area_.h};
        SDL_BlitSurface(apart_surface_, nullptr, s, &to);
    }
    SDL_UpdateWindowSurface(window_);
}

void Window::draw_changes(SDL_Surface *s, const uint8_t *frame,
                          const std::vector<display::Run> &runs)
{
    changed_.clear();
    picture_.draw_runs(frame, runs, target_, changed_);
    dirty_.clear();
    for (const geometry::Rect &r : changed_) {
        SDL_Rect to{area_.x + r.x, area_.y + r.y, r.w, r.h};
        if (!direct_) {
            SDL_Rect from{r.x, r.y, r.w, r.h};
            SDL_BlitSurface(apart_surface_, &from, s, &to);
        }
        dirty_.push_back(to);
    }
    if (dirty_.size() > MAX_RECTS)
        SDL_UpdateWindowSurface(window_);
    else if (!dirty_.empty())
        SDL_UpdateWindowSurfaceRects(window_, dirty_.data(), (int)dirty_.size());
}

void Window::toggle_full_screen()
{
    if (!window_)
        return;
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace window
