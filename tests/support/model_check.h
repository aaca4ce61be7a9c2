// model_check.h - follows a headless run poll by poll against the independent model.
#ifndef TESTS_SUPPORT_MODEL_CHECK_H
#define TESTS_SUPPORT_MODEL_CHECK_H

#include <stdint.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "model.h"

namespace testing_support {

// Call poll() at every standard-input status poll of a run of the intro on `file`: at the first
// (right after the title copy) the colour registers and the screen must be the model's, at each
// later one the screen after one more model step.
class ModelCheck {
public:
    explicit ModelCheck(const std::vector<uint8_t> &file) : model(file) {}

    // What differs first from the model at this poll, or an empty string when nothing does.
    std::string poll(const machine::Machine &machine);

    IntroModel model;
    long polls = 0;  // polls seen so far
};

}  // namespace testing_support

#endif
