// keys.cpp - which key presses in the window reach the intro.
//
// The PC's BIOS puts an entry in the keyboard buffer for every key of the 101/102-key keyboard
// that types a character or has an extended code, alone or with Shift, Ctrl or Alt held. The
// shift keys and the lock keys only change the keyboard's state; Print Screen, Pause and SysRq
// call services of their own. Keys that keyboard lacks (media keys, the Windows keys, the menu
// key) give nothing either; the window counts any of them that types text through its text
// events instead.
#include "keys.h"

#include <SDL_keycode.h>

namespace keys {

static bool in_buffer(SDL_Scancode code)
{
    return (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_SLASH) ||  // typing keys, Enter, Esc
           (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) ||
           (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) ||
           (code >= SDL_SCANCODE_INSERT && code <= SDL_SCANCODE_UP) ||  // editing keys, arrows
           (code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD) ||
           code == SDL_SCANCODE_NONUSBACKSLASH;
}

Press classify(SDL_Scancode code, uint16_t mods, bool repeat)
{
    bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (enter && (mods & KMOD_ALT))
        return repeat ? Press::Ignored : Press::ToggleFullScreen;
    return in_buffer(code) ? Press::Key : Press::Ignored;
}

}  // namespace keys
