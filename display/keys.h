// keys.h - which key presses reach the intro, as the PC's keyboard would deliver them: one table
// for every platform, keyed by USB HID usage (keyboard page), the number SDL's scancodes are and
// the browser's KeyboardEvent.code names.
#ifndef DISPLAY_KEYS_H
#define DISPLAY_KEYS_H

#include <stdint.h>

namespace keys {

// One key press as a platform saw it.
struct Press {
    uint16_t usage;  // HID usage; 0 for a key with none (text typed through an input method)
    bool alt;        // an Alt key (or AltGr) was held
    bool repeat;     // the key is being held down
    bool typed;      // the press typed text, whatever key it came from
};

// What a press does.
enum class Verdict {
    Ignored,  // a shift or lock key, one that puts nothing in the keyboard buffer, or a
              // repeat: a key still held from before the run does not end it
    ToIntro,  // a character or an extended key (arrows, F-keys, ...): standard input has one
    ToggleFullScreen,  // Alt+Enter: the platform's own, never passed on
};

Verdict judge(const Press &press);

// The HID usage the browser's KeyboardEvent.code names ("KeyA", "Numpad5", ...), or 0 when the
// PC's keyboard has no such key.
uint16_t usage_of(const char *code);

}  // namespace keys

#endif
