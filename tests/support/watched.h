// watched.h - the headless platform with hooks for the checks: one at every keyboard status poll
// (right after the title copy and after every frame), where a check may look at the machine, and
// one at every mode set.
#ifndef TESTS_SUPPORT_WATCHED_H
#define TESTS_SUPPORT_WATCHED_H

#include <functional>

#include "headless/headless.h"

namespace testing_support {

struct Watched : headless::Headless {
    using headless::Headless::Headless;

    std::function<void()> on_key_poll;
    std::function<void(bool graphics)> on_mode_changed;

    display::Polled poll_key(keys::Press &press) override
    {
        if (on_key_poll)
            on_key_poll();
        return Headless::poll_key(press);
    }
    void mode_changed(bool graphics) override
    {
        if (on_mode_changed)
            on_mode_changed(graphics);
    }
};

}  // namespace testing_support

#endif
