// window.h - the window that stands for the VGA's monitor, and how a frame gets onto it.
#ifndef SDL_WINDOW_H
#define SDL_WINDOW_H

#include <stdint.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "../display/geometry.h"
#include "../display/present.h"
#include "../display/redraw.h"

namespace window {

class Window {
public:
    Window() = default;
    ~Window() { close(); }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Creates the window, still hidden, with everything drawing needs. False, with SDL's reason
    // in `error`, when the display cannot give us that.
    bool open(std::string &error);
    // The window comes into view (a graphics mode was set).
    void show();
    // The window goes away (a text mode was set); open() makes a new one.
    void close();
    bool is_open() const { return window_ != nullptr; }

    // Shows `display`: whole, or only where `runs` changed since the last draw. False when nothing
    // is visible (the window is hidden or minimised): nothing is drawn or sent then.
    bool draw(const vga::Display &display, const std::vector<display::Run> &runs, bool whole);
    // Shows a black picture.
    void black();
    // The window's contents were lost (uncovered, or newly mapped): the next frame draws them all.
    void repaint() { stale_ = true; }

    void toggle_full_screen();

private:
    SDL_Surface *surface();
    bool visible();
    void fit(SDL_Surface *s);
    void map_colours(const vga::Palette &dac);
    void draw_whole(SDL_Surface *s, const vga::Display &display);
    void draw_changes(SDL_Surface *s, const uint8_t *frame, const std::vector<display::Run> &runs);

    SDL_Window *window_ = nullptr;
    SDL_Surface *window_surface_ = nullptr;  // the one `fit` was made for; owned by SDL
    void *window_pixels_ = nullptr;          // its pixels then: a new surface may reuse the address
    geometry::Size out_{0, 0};
    geometry::Rect area_{0, 0, 0, 0};
    redraw::Picture picture_;
    // Where the picture is drawn: straight into the window's surface when its pixels are 32 bits
    // with a byte for each colour, else into `apart_` (ARGB8888), copied from there.
    bool direct_ = false;
    redraw::Target target_{nullptr, 0};
    std::vector<uint32_t> apart_;
    SDL_Surface *apart_surface_ = nullptr;
    bool stale_ = true;  // what the window shows is not the last frame drawn
    std::vector<geometry::Rect> changed_;
    std::vector<SDL_Rect> dirty_;
};

}  // namespace window

#endif
