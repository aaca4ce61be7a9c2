// video.h - the window that stands for the VGA's monitor, and how a frame gets onto it.
#ifndef SDL_VIDEO_H
#define SDL_VIDEO_H

#include <stdint.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "../display/layout.h"
#include "../display/present.h"
#include "../display/redraw.h"

namespace video {

class Screen {
public:
    Screen() = default;
    ~Screen() { close(); }
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    // Creates the window, still hidden, with everything drawing needs. False, with SDL's reason
    // in `error`, when the display cannot give us that.
    bool open(std::string &error);
    // The window comes into view (a graphics mode was set).
    void show();
    // The window goes away (a text mode was set); open() makes a new one.
    void close();
    bool is_open() const { return window_ != nullptr; }

    // Shows what `display` shows. False when nothing is visible (the window is hidden or
    // minimised): nothing is drawn or sent then.
    bool present(const vga::Display &display);
    // The window's contents were lost (uncovered, or newly mapped): the next frame draws them all.
    void repaint() { shown_.forget(); }

    void toggle_full_screen();

private:
    SDL_Surface *surface();
    bool visible();
    void fit(SDL_Surface *s);
    void map_colours(const vga::Palette &dac);
    void draw_black(SDL_Surface *s);
    void draw_whole(SDL_Surface *s, const vga::Display &display);
    void draw_changes(SDL_Surface *s, const uint8_t *frame);

    SDL_Window *window_ = nullptr;
    SDL_Surface *window_surface_ = nullptr;  // the one `fit` was made for; owned by SDL
    void *window_pixels_ = nullptr;          // its pixels then: a new surface may reuse the address
    layout::Size out_{0, 0};
    layout::Rect area_{0, 0, 0, 0};
    redraw::Picture picture_;
    // Where the picture is drawn: straight into the window's surface when its pixels are 32 bits
    // with a byte for each colour, else into `apart_` (ARGB8888), copied from there.
    bool direct_ = false;
    redraw::Target target_{nullptr, 0};
    std::vector<uint32_t> apart_;
    SDL_Surface *apart_surface_ = nullptr;
    present::Shown shown_;
    std::vector<present::Run> runs_;
    std::vector<layout::Rect> changed_;
    std::vector<SDL_Rect> dirty_;
};

}  // namespace video

#endif
