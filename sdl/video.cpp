// video.cpp - the window that stands for the VGA's monitor, and how a frame gets onto it.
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
// Both steps are folded into one table per axis (layout::taps): an output pixel reads at most
// two frame pixels each way, with the weights a GPU's linear sampling of the scaled-up image
// would give. That lets the window be redrawn where the frame changed and nowhere else: a frame
// of the intro moves 200 stars, a few hundred pixels, and redrawing and sending the whole window
// 70 times a second would cost a core's worth of time on a display without a GPU. So each frame
// is compared with the one shown before; changed runs of pixels are redrawn on the window's
// surface (straight into it when its pixels are 32-bit, as X11's are) and sent as rectangles,
// through shared memory on X11. A new palette, size or window redraws everything. Nothing waits
// for the monitor's refresh: the intro's clock sets the pace (frontend.cpp).
#include "video.h"

#include <algorithm>
#include <cstring>

#include "../host/vga.h"

namespace video {

static const char TITLE[] = "VALDORIN";
// Changed pixels closer than this in a row are redrawn as one run.
static const int RUN_GAP = 8;
// Past this many rectangles one update of the whole window is cheaper.
static const size_t MAX_RECTS = 600;

bool Screen::open(std::string &error)
{
    close();
    SDL_DisplayMode desktop;
    layout::Size d{layout::SHOWN_W, layout::SHOWN_H};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        d = layout::Size{desktop.w, desktop.h};
    layout::Size size = layout::default_window(d);
    window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_ || !surface()) {
        error = SDL_GetError();
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, layout::SHOWN_W, layout::SHOWN_H);
    return true;
}

void Screen::show()
{
    if (window_)
        SDL_ShowWindow(window_);
}

void Screen::close()
{
    if (picture_surface_)
        SDL_FreeSurface(picture_surface_);
    picture_surface_ = nullptr;
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    window_surface_ = nullptr;
    window_pixels_ = nullptr;
    out_ = layout::Size{0, 0};
    shown_ = Shown::Nothing;
}

// The window's surface, made anew by SDL whenever the window's size changes; the layout follows.
SDL_Surface *Screen::surface()
{
    SDL_Surface *s = SDL_GetWindowSurface(window_);
    if (s && (s != window_surface_ || s->pixels != window_pixels_ || s->w != out_.w ||
              s->h != out_.h))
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

void Screen::fit(SDL_Surface *s)
{
    window_surface_ = s;
    window_pixels_ = s->pixels;
    out_ = layout::Size{s->w, s->h};
    area_ = layout::picture_area(out_);
    layout::Size factor = layout::prescale(area_);
    xtaps_ = layout::taps(layout::FRAME_W, factor.w, area_.w);
    ytaps_ = layout::taps(layout::FRAME_H, factor.h, area_.h);
    xreach_ = layout::reach(xtaps_, layout::FRAME_W);
    yreach_ = layout::reach(ytaps_, layout::FRAME_H);
    if (picture_surface_)
        SDL_FreeSurface(picture_surface_);
    picture_surface_ = nullptr;
    direct_ = byte_channels(s->format) && !SDL_MUSTLOCK(s);
    if (direct_) {
        picture_.clear();
        target_pitch_ = s->pitch / 4;
        target_ = (uint32_t *)s->pixels + (size_t)area_.y * target_pitch_ + area_.x;
    } else {
        picture_.assign((size_t)area_.w * area_.h, 0xFF000000u);
        picture_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(
            picture_.data(), area_.w, area_.h, 32, area_.w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (picture_surface_)
            SDL_SetSurfaceBlendMode(picture_surface_, SDL_BLENDMODE_NONE);
        target_pitch_ = area_.w;
        target_ = picture_.data();
    }
    shown_ = Shown::Nothing;  // the new surface holds nothing yet
}

// The first pixel in [from, end) where rows a and b differ, or end; most of a frame is unchanged,
// so it compares eight at a time.
static int next_change(const uint8_t *a, const uint8_t *b, int from, int end)
{
    for (; from < end && (from & 7); from++)
        if (a[from] != b[from])
            return from;
    for (; from + 8 <= end; from += 8) {
        uint64_t u, v;
        std::memcpy(&u, a + from, 8);
        std::memcpy(&v, b + from, 8);
        if (u != v)
            break;
    }
    for (; from < end; from++)
        if (a[from] != b[from])
            return from;
    return end;
}

void Screen::map_colours(const std::array<host::Rgb, 256> &dac)
{
    shown_dac_ = dac;
    for (size_t i = 0; i < 256; i++) {
        uint8_t r = vga::widen(dac[i][0]), g = vga::widen(dac[i][1]), b = vga::widen(dac[i][2]);
        colour_[i] = direct_ ? SDL_MapRGB(window_surface_->format, r, g, b)
                             : 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
    }
}

// weight / 256 of b, the rest of a; the three colour bytes two at a time, the top byte as a has it.
static inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight)
{
    uint32_t keep = 256 - weight;
    uint32_t rb = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t g = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
    return (a & 0xFF000000u) | rb | g;
}

// Redraws the picture area's pixels [x0, x1) x [y0, y1) from `frame`.
void Screen::render(const uint8_t *frame, int x0, int y0, int x1, int y1)
{
    const uint32_t *colour = colour_.data();
    for (int y = y0; y < y1; y++) {
        const layout::Tap &ty = ytaps_[(size_t)y];
        const uint8_t *upper = frame + ty.near * layout::FRAME_W;
        const uint8_t *lower = frame + ty.far * layout::FRAME_W;
        uint32_t *out = target_ + (size_t)y * target_pitch_;
        for (int x = x0; x < x1; x++) {
            const layout::Tap &tx = xtaps_[(size_t)x];
            uint32_t c = colour[upper[tx.near]];
            if (tx.weight)
                c = blend(c, colour[upper[tx.far]], tx.weight);
            if (ty.weight) {
                uint32_t d = colour[lower[tx.near]];
                if (tx.weight)
                    d = blend(d, colour[lower[tx.far]], tx.weight);
                c = blend(c, d, ty.weight);
            }
            out[x] = c;
        }
    }
}

// The picture area's pixels [x0, x1) x [y0, y1) are drawn: on the window's surface they go, and
// are noted for sending.
void Screen::put(SDL_Surface *s, int x0, int y0, int x1, int y1)
{
    SDL_Rect to{area_.x + x0, area_.y + y0, x1 - x0, y1 - y0};
    if (!direct_) {
        SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
        SDL_BlitSurface(picture_surface_, &from, s, &to);
    }
    dirty_.push_back(to);
}

void Screen::show_all(SDL_Surface *s, const uint8_t *frame)
{
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    render(frame, 0, 0, area_.w, area_.h);
    if (!direct_) {
        SDL_Rect to{area_.x, area_.y, area_.w, area_.h};
        SDL_BlitSurface(picture_surface_, nullptr, s, &to);
    }
    SDL_UpdateWindowSurface(window_);
}

void Screen::present(const uint8_t *frame, const std::array<host::Rgb, 256> &dac)
{
    SDL_Surface *s = window_ ? surface() : nullptr;
    if (!s || (!direct_ && !picture_surface_) || area_.w <= 0)
        return;
    bool all = shown_ != Shown::Picture || dac != shown_dac_;
    if (all)
        map_colours(dac);
    shown_ = Shown::Picture;
    if (all) {
        std::memcpy(shown_frame_.data(), frame, shown_frame_.size());
        show_all(s, frame);
        return;
    }

    dirty_.clear();
    for (int y = 0; y < layout::FRAME_H; y++) {
        const uint8_t *row = frame + y * layout::FRAME_W;
        uint8_t *was = &shown_frame_[(size_t)y * layout::FRAME_W];
        if (std::memcmp(row, was, layout::FRAME_W) == 0)
            continue;
        const layout::Span &ys = yreach_[(size_t)y];
        int x = next_change(row, was, 0, layout::FRAME_W);
        while (x < layout::FRAME_W) {
            int last = x;  // the run: changed pixels with gaps under RUN_GAP between them
            for (;;) {
                int limit = std::min(layout::FRAME_W, last + 1 + RUN_GAP);
                int k = next_change(row, was, last + 1, limit);
                if (k == limit)
                    break;
                last = k;
            }
            const layout::Span &xa = xreach_[(size_t)x], &xb = xreach_[(size_t)last];
            if (ys.first <= ys.last && xa.first <= xb.last) {
                render(frame, xa.first, ys.first, xb.last + 1, ys.last + 1);
                put(s, xa.first, ys.first, xb.last + 1, ys.last + 1);
            }
            std::memcpy(was + x, row + x, (size_t)(last + 1 - x));
            x = next_change(row, was, last + 1, layout::FRAME_W);
        }
    }
    if (dirty_.size() > MAX_RECTS)
        SDL_UpdateWindowSurface(window_);
    else if (!dirty_.empty())
        SDL_UpdateWindowSurfaceRects(window_, dirty_.data(), (int)dirty_.size());
}

void Screen::present_black()
{
    SDL_Surface *s = window_ ? surface() : nullptr;
    if (!s || shown_ == Shown::Black)
        return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    shown_ = Shown::Black;
}

void Screen::repaint()
{
    // The surface still holds everything shown; it only has to be sent again.
    SDL_Surface *s = window_ ? surface() : nullptr;
    if (s && shown_ != Shown::Nothing)
        SDL_UpdateWindowSurface(window_);
}

void Screen::toggle_full_screen()
{
    if (!window_)
        return;
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace video
