// x11_image.cpp - the window's pixels in memory shared with the X server, sent without a round trip.
#include "x11_image.h"

#include "display_loss.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32) && __has_include(<X11/extensions/XShm.h>)

#include <dlfcn.h>
#include <limits.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <SDL_syswm.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace x11_image {

// Xlib and its shared memory extension as SDL has them loaded: our calls go to the same
// connection, through the same copies of the libraries.
struct Calls {
    decltype(&XCreateGC) create_gc;
    decltype(&XFreeGC) free_gc;
    decltype(&XSync) sync;
    decltype(&XFlush) flush;
    decltype(&XEventsQueued) events_queued;
    decltype(&XNextRequest) next_request;
    decltype(&XLastKnownRequestProcessed) last_processed;
    decltype(&XGetWindowAttributes) window_attributes;
    decltype(&XSetErrorHandler) set_error_handler;
    decltype(&XSetClipRectangles) set_clip_rectangles;
    decltype(&XSetClipMask) set_clip_mask;
    decltype(&XShmQueryExtension) shm_query;
    decltype(&XShmCreateImage) shm_create_image;
    decltype(&XShmAttach) shm_attach;
    decltype(&XShmDetach) shm_detach;
    decltype(&XShmPutImage) shm_put_image;
};

static const Calls *calls()
{
    static Calls c;
    static int found = -1;
    if (found < 0) {
        found = 0;
        void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        void *xext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (x11 && xext) {
            bool all = true;
            auto get = [&](void *lib, const char *name, auto &to) {
                to = (std::remove_reference_t<decltype(to)>)dlsym(lib, name);
                all = all && to;
            };
            get(x11, "XCreateGC", c.create_gc);
            get(x11, "XFreeGC", c.free_gc);
            get(x11, "XSync", c.sync);
            get(x11, "XFlush", c.flush);
            get(x11, "XEventsQueued", c.events_queued);
            get(x11, "XNextRequest", c.next_request);
            get(x11, "XLastKnownRequestProcessed", c.last_processed);
            get(x11, "XGetWindowAttributes", c.window_attributes);
            get(x11, "XSetErrorHandler", c.set_error_handler);
            get(x11, "XSetClipRectangles", c.set_clip_rectangles);
            get(x11, "XSetClipMask", c.set_clip_mask);
            get(xext, "XShmQueryExtension", c.shm_query);
            get(xext, "XShmCreateImage", c.shm_create_image);
            get(xext, "XShmAttach", c.shm_attach);
            get(xext, "XShmDetach", c.shm_detach);
            get(xext, "XShmPutImage", c.shm_put_image);
            found = all;
        }
        // Both stay loaded by SDL until the process ends; our references need not keep them.
        if (x11)
            dlclose(x11);
        if (xext)
            dlclose(xext);
    }
    return found ? &c : nullptr;
}

struct Image::Shared {
    Display *display;
    Window window;
    GC gc;
    XImage *image;
    XShmSegmentInfo segment;
    std::vector<XRectangle> clip;
    bool clipped;
};

static bool refused = false;

static int note_refusal(Display *, XErrorEvent *)
{
    refused = true;
    return 0;
}

bool Image::forget()
{
    delete shared_;
    shared_ = nullptr;
    return false;
}

bool Image::make(SDL_Window *window, int w, int h)
{
    free();
    const Calls *x = calls();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!x || w <= 0 || h <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11 || display_loss::reason())
        return false;
    Display *display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!x->shm_query(display) || !x->window_attributes(display, info.info.x11.window, &attributes))
        return false;

    // The image keeps the address of the segment's description: it must not move.
    shared_ = new Shared{display, info.info.x11.window, nullptr, nullptr, {}, {}, false};
    Shared &s = *shared_;
    s.image = x->shm_create_image(display, attributes.visual, (unsigned)attributes.depth, ZPixmap,
                                  nullptr, &s.segment, (unsigned)w, (unsigned)h);
    if (!s.image)
        return forget();
    if (s.image->bits_per_pixel != 32 || (size_t)s.image->bytes_per_line * h > (size_t)INT_MAX) {
        s.image->f.destroy_image(s.image);
        return forget();
    }
    s.segment.shmid = shmget(IPC_PRIVATE, (size_t)s.image->bytes_per_line * h, IPC_CREAT | 0600);
    s.segment.shmaddr = s.segment.shmid < 0 ? (char *)-1 : (char *)shmat(s.segment.shmid, 0, 0);
    if (s.segment.shmaddr == (char *)-1) {
        if (s.segment.shmid >= 0)
            shmctl(s.segment.shmid, IPC_RMID, nullptr);
        s.image->f.destroy_image(s.image);
        return forget();
    }
    s.image->data = s.segment.shmaddr;
    s.segment.readOnly = False;
    // A server that cannot reach our memory (another machine's) refuses the segment: noticed here,
    // not taken for a lost display.
    refused = false;
    auto previous = x->set_error_handler(note_refusal);
    bool attached = x->shm_attach(display, &s.segment);
    x->sync(display, False);
    x->set_error_handler(previous);
    // Removed now, so that it goes away with the process however that ends.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (!attached || refused) {
        s.image->data = nullptr;
        s.image->f.destroy_image(s.image);
        shmdt(s.segment.shmaddr);
        return forget();
    }
    s.gc = x->create_gc(display, s.window, 0, nullptr);
    surface_ = SDL_CreateRGBSurfaceFrom(s.segment.shmaddr, w, h, 32, s.image->bytes_per_line,
                                        (Uint32)s.image->red_mask, (Uint32)s.image->green_mask,
                                        (Uint32)s.image->blue_mask, 0);
    if (!surface_) {
        free();
        return false;
    }
    return true;
}

// Where the record of a graphics context left with a lost display is kept in reach, as SDL's own
// records are: the program then ends without shutting SDL down.
static GC volatile left_with_lost_display;

void Image::free()
{
    if (surface_)
        SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (!shared_)
        return;
    const Calls *x = calls();
    // On a display that is gone the server holds nothing of ours any more, and Xlib is not called
    // again: the graphics context's record stays with the dead connection.
    if (!display_loss::reason()) {
        x->shm_detach(shared_->display, &shared_->segment);
        x->free_gc(shared_->display, shared_->gc);
        x->sync(shared_->display, False);
    } else {
        left_with_lost_display = shared_->gc;
    }
    shared_->image->data = nullptr;
    shared_->image->f.destroy_image(shared_->image);
    shmdt(shared_->segment.shmaddr);
    delete shared_;
    shared_ = nullptr;
    busy_ = false;
}

void Image::ready()
{
    if (!busy_ || !shared_)
        return;
    const Calls *x = calls();
    Display *d = shared_->display;
    // The event that says so has mostly been read already, with the window's other events.
    if (x->last_processed(d) < last_put_)
        x->events_queued(d, QueuedAfterReading);
    if (x->last_processed(d) < last_put_)
        x->sync(d, False);
    busy_ = false;
}

void Image::send(const SDL_Rect *rects, int count)
{
    if (!shared_ || display_loss::reason() || (rects && count <= 0))
        return;
    const Calls *x = calls();
    Shared &s = *shared_;
    // Many rectangles go as one copy of the box around them, clipped to them: the server then
    // copies the same pixels, but handles one request instead of a hundred.
    SDL_Rect box{0, 0, surface_->w, surface_->h};
    if (rects && count == 1) {
        box = rects[0];
    } else if (rects) {
        s.clip.clear();
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (int i = 0; i < count; i++) {
            const SDL_Rect &r = rects[i];
            s.clip.push_back(
                XRectangle{(short)r.x, (short)r.y, (unsigned short)r.w, (unsigned short)r.h});
            x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        }
        box = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        x->set_clip_rectangles(s.display, s.gc, 0, 0, s.clip.data(), count, Unsorted);
        s.clipped = true;
    }
    if (count <= 1 && s.clipped) {
        x->set_clip_mask(s.display, s.gc, None);
        s.clipped = false;
    }
    last_put_ = x->next_request(s.display);
    x->shm_put_image(s.display, s.window, s.gc, s.image, box.x, box.y, box.x, box.y,
                     (unsigned)box.w, (unsigned)box.h, True);
    x->flush(s.display);
    busy_ = true;
}

}  // namespace x11_image

#else

namespace x11_image {

bool Image::make(SDL_Window *, int, int)
{
    return false;
}

void Image::free() {}

void Image::ready() {}

void Image::send(const SDL_Rect *, int) {}

}  // namespace x11_image

#endif
