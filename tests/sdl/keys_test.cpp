// keys_test.cpp - which presses in the window reach the intro as a waiting key: the key table
// asked with SDL's scancodes, which are the keys' HID usages.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "display/keys.h"

using keys::Press;

struct KeyCase {
    const char *name;
    SDL_Scancode code;
    uint16_t mods;
    bool repeat;
    Press want;
};

static const KeyCase CASES[] = {
    {"letter", SDL_SCANCODE_A, KMOD_NONE, false, Press::Key},
    {"last letter", SDL_SCANCODE_Z, KMOD_NONE, false, Press::Key},
    {"digit", SDL_SCANCODE_0, KMOD_NONE, false, Press::Key},
    {"space", SDL_SCANCODE_SPACE, KMOD_NONE, false, Press::Key},
    {"enter", SDL_SCANCODE_RETURN, KMOD_NONE, false, Press::Key},
    {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false, Press::Key},
    {"backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, false, Press::Key},
    {"tab", SDL_SCANCODE_TAB, KMOD_NONE, false, Press::Key},
    {"slash, last of the typing keys", SDL_SCANCODE_SLASH, KMOD_NONE, false, Press::Key},
    {"key beside left shift", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, false, Press::Key},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, false, Press::Key},
    {"F12", SDL_SCANCODE_F12, KMOD_NONE, false, Press::Key},
    {"F13", SDL_SCANCODE_F13, KMOD_NONE, false, Press::Key},
    {"insert", SDL_SCANCODE_INSERT, KMOD_NONE, false, Press::Key},
    {"page down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, false, Press::Key},
    {"left arrow", SDL_SCANCODE_LEFT, KMOD_NONE, false, Press::Key},
    {"up arrow", SDL_SCANCODE_UP, KMOD_NONE, false, Press::Key},
    {"keypad slash", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, false, Press::Key},
    {"keypad 7", SDL_SCANCODE_KP_7, KMOD_NUM, false, Press::Key},
    {"keypad period", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, false, Press::Key},
    {"shifted letter", SDL_SCANCODE_A, KMOD_LSHIFT, false, Press::Key},
    {"ctrl+c", SDL_SCANCODE_C, KMOD_LCTRL, false, Press::Key},
    {"alt+letter", SDL_SCANCODE_X, KMOD_LALT, false, Press::Key},
    {"held letter", SDL_SCANCODE_A, KMOD_NONE, true, Press::Ignored},
    {"left shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, Press::Ignored},
    {"right shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, false, Press::Ignored},
    {"left ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, false, Press::Ignored},
    {"right ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, Press::Ignored},
    {"left alt", SDL_SCANCODE_LALT, KMOD_LALT, false, Press::Ignored},
    {"alt gr", SDL_SCANCODE_RALT, KMOD_RALT, false, Press::Ignored},
    {"left gui", SDL_SCANCODE_LGUI, KMOD_LGUI, false, Press::Ignored},
    {"right gui", SDL_SCANCODE_RGUI, KMOD_RGUI, false, Press::Ignored},
    {"caps lock", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, false, Press::Ignored},
    {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, false, Press::Ignored},
    {"scroll lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, false, Press::Ignored},
    {"print screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, false, Press::Ignored},
    {"pause", SDL_SCANCODE_PAUSE, KMOD_NONE, false, Press::Ignored},
    {"menu key", SDL_SCANCODE_APPLICATION, KMOD_NONE, false, Press::Ignored},
    {"mode switch", SDL_SCANCODE_MODE, KMOD_MODE, false, Press::Ignored},
    {"volume up", SDL_SCANCODE_VOLUMEUP, KMOD_NONE, false, Press::Ignored},
    {"unknown", SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, Press::Ignored},
    {"alt+enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, Press::ToggleFullScreen},
    {"right alt+enter", SDL_SCANCODE_RETURN, KMOD_RALT, false, Press::ToggleFullScreen},
    {"alt+keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT, false, Press::ToggleFullScreen},
    {"alt+shift+enter", SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT, false,
     Press::ToggleFullScreen},
    {"held alt+enter", SDL_SCANCODE_RETURN, KMOD_LALT, true, Press::Ignored},
    {"ctrl+enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, false, Press::Key},
};

class Classify : public testing::TestWithParam<KeyCase> {};

TEST_P(Classify, AsThePcKeyboardDelivers)
{
    const KeyCase &c = GetParam();
    keys::Key key{(uint16_t)c.code, (c.mods & KMOD_ALT) != 0, c.repeat, false};
    EXPECT_EQ(keys::classify(key), c.want);
}

static std::string case_name(const testing::TestParamInfo<KeyCase> &info)
{
    std::string s;
    for (const char *p = info.param.name; *p; p++)
        s += std::isalnum((unsigned char)*p) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Presses, Classify, testing::ValuesIn(CASES), case_name);
