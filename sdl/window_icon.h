// window_icon.h - the program's icon on its window, as the desktop shows it in task bars and
// window lists.
#ifndef SDL_WINDOW_ICON_H
#define SDL_WINDOW_ICON_H

#include <stdint.h>

#include <SDL.h>

namespace window_icon {

// SIDE x SIDE pixels, red, green, blue and alpha, rows top to bottom (drawart draws them; the
// build embeds them).
constexpr int SIDE = 48;
extern const uint8_t RGBA[];
extern const size_t RGBA_SIZE;

// Gives `window` the icon; a window that cannot take one keeps the system's.
void set(SDL_Window *window);

}  // namespace window_icon

#endif
