// window_icon.cpp - puts the program's icon on its window.
#include "window_icon.h"

namespace window_icon {

void set(SDL_Window *window)
{
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t *>(RGBA), SIDE, SIDE,
                                                           32, SIDE * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;
    SDL_SetWindowIcon(window, icon);  // SDL keeps a copy
    SDL_FreeSurface(icon);
}

}  // namespace window_icon
