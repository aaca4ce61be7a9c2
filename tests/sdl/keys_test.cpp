// keys_test.cpp - which presses in the window reach the intro as a waiting key: the key table
// asked with SDL's scancodes, which are the keys' HID usages.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "display/keys.h"

using keys::Verdict;

// One press as SDL reports it and the verdict the key table must give; mods holds SDL's KMOD bits,
// and repeat marks an auto-repeated press of a held key.
struct KeyCase {
    const char *name;
    SDL_Scancode code;
    uint16_t mods;
    bool repeat;
    Verdict want;
};

// Rows run through keys that reach the intro, then keys the table ignores, then Alt with either
// Enter, which toggles full screen. Shift, Ctrl, Num and Mode bits never reach judge, so shift and
// ctrl combinations read as plain keys, and a repeat is ignored even for alt+enter.
static const KeyCase CASES[] = {
    {"letter", SDL_SCANCODE_A, KMOD_NONE, false, Verdict::ToIntro},
    {"last letter", SDL_SCANCODE_Z, KMOD_NONE, false, Verdict::ToIntro},
    {"digit", SDL_SCANCODE_0, KMOD_NONE, false, Verdict::ToIntro},
    {"space", SDL_SCANCODE_SPACE, KMOD_NONE, false, Verdict::ToIntro},
    {"enter", SDL_SCANCODE_RETURN, KMOD_NONE, false, Verdict::ToIntro},
    {"escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false, Verdict::ToIntro},
    {"backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, false, Verdict::ToIntro},
    {"tab", SDL_SCANCODE_TAB, KMOD_NONE, false, Verdict::ToIntro},
    {"slash, last of the typing keys", SDL_SCANCODE_SLASH, KMOD_NONE, false, Verdict::ToIntro},
    {"key beside left shift", SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, false, Verdict::ToIntro},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, false, Verdict::ToIntro},
    {"F12", SDL_SCANCODE_F12, KMOD_NONE, false, Verdict::ToIntro},
    {"F13", SDL_SCANCODE_F13, KMOD_NONE, false, Verdict::ToIntro},
    {"insert", SDL_SCANCODE_INSERT, KMOD_NONE, false, Verdict::ToIntro},
    {"page down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, false, Verdict::ToIntro},
    {"left arrow", SDL_SCANCODE_LEFT, KMOD_NONE, false, Verdict::ToIntro},
    {"up arrow", SDL_SCANCODE_UP, KMOD_NONE, false, Verdict::ToIntro},
    {"keypad slash", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, false, Verdict::ToIntro},
    {"keypad 7", SDL_SCANCODE_KP_7, KMOD_NUM, false, Verdict::ToIntro},
    {"keypad period", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, false, Verdict::ToIntro},
    {"shifted letter", SDL_SCANCODE_A, KMOD_LSHIFT, false, Verdict::ToIntro},
    {"ctrl+c", SDL_SCANCODE_C, KMOD_LCTRL, false, Verdict::ToIntro},
    {"alt+letter", SDL_SCANCODE_X, KMOD_LALT, false, Verdict::ToIntro},
    {"held letter", SDL_SCANCODE_A, KMOD_NONE, true, Verdict::Ignored},
    {"left shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, Verdict::Ignored},
    {"right shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, false, Verdict::Ignored},
    {"left ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, false, Verdict::Ignored},
    {"right ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, Verdict::Ignored},
    {"left alt", SDL_SCANCODE_LALT, KMOD_LALT, false, Verdict::Ignored},
    {"alt gr", SDL_SCANCODE_RALT, KMOD_RALT, false, Verdict::Ignored},
    {"left gui", SDL_SCANCODE_LGUI, KMOD_LGUI, false, Verdict::Ignored},
    {"right gui", SDL_SCANCODE_RGUI, KMOD_RGUI, false, Verdict::Ignored},
    {"caps lock", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, false, Verdict::Ignored},
    {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, false, Verdict::Ignored},
    {"scroll lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, false, Verdict::Ignored},
    {"print screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, false, Verdict::Ignored},
    {"pause", SDL_SCANCODE_PAUSE, KMOD_NONE, false, Verdict::Ignored},
    {"menu key", SDL_SCANCODE_APPLICATION, KMOD_NONE, false, Verdict::Ignored},
    {"mode switch", SDL_SCANCODE_MODE, KMOD_MODE, false, Verdict::Ignored},
    {"volume up", SDL_SCANCODE_VOLUMEUP, KMOD_NONE, false, Verdict::Ignored},
    {"unknown", SDL_SCANCODE_UNKNOWN, KMOD_NONE, false, Verdict::Ignored},
    {"alt+enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, Verdict::ToggleFullScreen},
    {"right alt+enter", SDL_SCANCODE_RETURN, KMOD_RALT, false, Verdict::ToggleFullScreen},
    {"alt+keypad enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT, false, Verdict::ToggleFullScreen},
    {"alt+shift+enter", SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT, false,
     Verdict::ToggleFullScreen},
    {"held alt+enter", SDL_SCANCODE_RETURN, KMOD_LALT, true, Verdict::Ignored},
    {"ctrl+enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, false, Verdict::ToIntro},
};

// Parameterised over CASES; each row becomes its own test under the name case_name builds.
class Judge : public testing::TestWithParam<KeyCase> {};

TEST_P(Judge, AsThePcKeyboardDelivers)
{
    const KeyCase &c = GetParam();
    // Only whether KMOD_ALT, which covers both left and right Alt, is set gets passed on. For
    // example, ctrl+enter arrives as a plain Enter without Alt and so goes to the intro. The
    // scancode is narrowed to uint16_t, and the last field is always false here.
    keys::Press press{(uint16_t)c.code, (c.mods & KMOD_ALT) != 0, c.repeat, false};
    EXPECT_EQ(keys::judge(press), c.want);
}

// gtest accepts only letters, digits and underscores in test names, so every other character
// becomes an underscore: "slash, last of the typing keys" turns into
// "slash__last_of_the_typing_keys".
static std::string case_name(const testing::TestParamInfo<KeyCase> &info)
{
    std::string s;
    // The cast to unsigned char keeps isalnum defined for bytes above 127, which a plain char
    // could pass as a negative value.
    for (const char *p = info.param.name; *p; p++)
        s += std::isalnum((unsigned char)*p) ? *p : '_';
    return s;
}

// Each name in CASES stays distinct after case_name's conversion, as gtest requires of names
// within one instantiation.
INSTANTIATE_TEST_SUITE_P(Presses, Judge, testing::ValuesIn(CASES), case_name);
