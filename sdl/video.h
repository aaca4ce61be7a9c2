// video.h - the window that stands for the VGA's monitor, and how a frame gets onto it.
#ifndef SDL_VIDEO_H
#define SDL_VIDEO_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include <SDL.h>

#include "../display/layout.h"
#include "../host/machine.h"
#include "redraw.h"
#include "x11_image.h"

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

    // Shows the 320 x 200 frame `frame` through the colour registers `dac`. False when nothing
    // is visible (the window is hidden or minimised): nothing is drawn or sent then.
    bool present(const uint8_t *frame, const std::array<host::Rgb, 256> &dac);
    // Shows nothing: the display's refresh is off. False when nothing is visible.
    bool present_black();
    // The window's contents were lost (uncovered, or newly mapped): send them again.
    void repaint();

    void toggle_full_screen();

private:
    enum class Shown { Nothing, Black, Picture };

    SDL_Surface *surface();
    bool visible();
    void fit(SDL_Surface *s);
    void map_colours(const std::array<host::Rgb, 256> &dac);
    void show_all(SDL_Surface *s, const uint8_t *frame);
    void send(const SDL_Rect *rects, int count);

    SDL_Window *window_ = nullptr;
    // On X11, the window's pixels of our own (x11_image.h) in place of SDL's surface, as long as
    // the server takes them.
    x11_image::Image shared_;
    bool use_shared_ = false;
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
    Shown shown_ = Shown::Nothing;
    std::array<host::Rgb, 256> shown_dac_{};
    std::vector<layout::Rect> changed_;
    std::vector<SDL_Rect> dirty_;
};

}  // namespace video

#endif
