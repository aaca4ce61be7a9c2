// x11_image.h - the window's pixels in memory shared with the X server, sent without a round trip.
//
// SDL's own window surface on X11 waits for the server to answer after every update (so that the
// next drawing cannot change pixels still being copied): a second wake-up of both processes each
// frame. Here the server only says, by an event it sends once it has copied the last rectangle of
// an update, that the pixels are free again; by the next frame it has long done so, and drawing
// waits for it only when it has not. Used only where SDL draws on X11 through the same libraries;
// anywhere else, or when the server cannot share memory with us, SDL's surface is used.
#ifndef SDL_X11_IMAGE_H
#define SDL_X11_IMAGE_H

#include <SDL.h>

namespace x11_image {

class Image {
public:
    Image() = default;
    ~Image() { free(); }
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // Shared pixels for `window` at w x h, 32 bits each, replacing any made before. False (with
    // nothing made) where that cannot be had.
    bool make(SDL_Window *window, int w, int h);
    void free();
    // The pixels as a surface; null when none are made. Wait for ready() before changing them.
    SDL_Surface *surface() const { return surface_; }
    // Returns once the server has copied everything sent so far.
    void ready();
    // Sends rectangles of the pixels to the window, all of them when `rects` is null.
    void send(const SDL_Rect *rects, int count);

private:
    struct Shared;
    bool forget();  // drops a half-made Shared; false
    Shared *shared_ = nullptr;
    SDL_Surface *surface_ = nullptr;
    bool busy_ = false;
    unsigned long last_put_ = 0;  // the request whose copy frees the pixels
};

}  // namespace x11_image

#endif
