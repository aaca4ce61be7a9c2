// video.h - the window that stands for the VGA's monitor, and how a frame gets onto it.
#ifndef SDL_VIDEO_H
#define SDL_VIDEO_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include <SDL.h>

#include "../host/machine.h"
#include "layout.h"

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

    // Shows the 320 x 200 frame `frame` through the colour registers `dac`.
    void present(const uint8_t *frame, const std::array<host::Rgb, 256> &dac);
    // Shows nothing: the display's refresh is off.
    void present_black();
    // The window's contents were lost (uncovered, or newly mapped): send them again.
    void repaint();

    void toggle_full_screen();

private:
    enum class Shown { Nothing, Black, Picture };

    SDL_Surface *surface();
    void fit(SDL_Surface *s);
    void map_colours(const std::array<host::Rgb, 256> &dac);
    void render(const uint8_t *frame, int x0, int y0, int x1, int y1);
    void put(SDL_Surface *s, int x0, int y0, int x1, int y1);
    void show_all(SDL_Surface *s, const uint8_t *frame);

    SDL_Window *window_ = nullptr;
    SDL_Surface *window_surface_ = nullptr;  // the one `fit` was made for; owned by SDL
    void *window_pixels_ = nullptr;          // its pixels then: a new surface may reuse the address
    layout::Size out_{0, 0};
    layout::Rect area_{0, 0, 0, 0};
    std::vector<layout::Tap> xtaps_, ytaps_;
    std::vector<layout::Span> xreach_, yreach_;
    // Where the picture is drawn: straight into the window's surface when its pixels are 32 bits
    // with a byte for each colour, else into `picture_` (ARGB8888), copied from there.
    bool direct_ = false;
    uint32_t *target_ = nullptr;  // the picture area's top left pixel
    int target_pitch_ = 0;        // in pixels
    std::vector<uint32_t> picture_;
    SDL_Surface *picture_surface_ = nullptr;
    Shown shown_ = Shown::Nothing;
    std::array<uint8_t, layout::FRAME_W * layout::FRAME_H> shown_frame_{};
    std::array<host::Rgb, 256> shown_dac_{};
    std::array<uint32_t, 256> colour_{};  // shown_dac_ as target pixels
    std::vector<SDL_Rect> dirty_;
};

}  // namespace video

#endif
