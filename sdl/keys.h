// keys.h - which key presses in the window reach the intro, as the PC's keyboard would deliver them.
#ifndef SDL_KEYS_H
#define SDL_KEYS_H

#include <stdint.h>

#include <SDL_scancode.h>

namespace keys {

enum class Press {
    Ignored,  // a shift or lock key, or one that puts nothing in the keyboard buffer
    Key,      // a character or an extended key (arrows, F-keys, ...): standard input has one
    ToggleFullScreen,  // Alt+Enter: the window's own, never passed on
};

// A press of the physical key `code` with the modifiers `mods` (SDL_Keymod bits) held;
// `repeat` when the key is being held down.
Press classify(SDL_Scancode code, uint16_t mods, bool repeat);

}  // namespace keys

#endif
