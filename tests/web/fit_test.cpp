// fit_test.cpp - which files the page says cannot be VALDORIN.EXE: the built one can, and a file
// of the wrong size or with a picture or the palette out of place cannot.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "resources/fit.h"
#include "resources/layout.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Reads the file at VALDORIN_EXE_PATH once, into a function-local static that both tests share; if
// it cannot be opened, the iterators give an empty range and the tests see a 0-byte file.
const Bytes &built()
{
    static const Bytes bytes = [] {
        std::ifstream in(VALDORIN_EXE_PATH, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

TEST(ResourceFit, TheBuiltFileFits)
{
    const Bytes &exe = built();
    // An empty string from unfit means the bytes can be the file; any other result is the reason
    // they cannot.
    EXPECT_EQ(layout::unfit(exe.data(), exe.size()), "");
}

TEST(ResourceFit, NamesWhatIsWrong)
{
    const Bytes &exe = built();
    // Each case has a label for failures, an edit to a copy of the built bytes, and the exact
    // reason unfit must give.
    struct Case {
        const char *what;
        std::function<void(Bytes &)> change;
        std::string why;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"empty", [](Bytes &b) { b.clear(); }, "it is 0 bytes, not 31,753"},
        {"one byte", [](Bytes &b) { b.resize(1); }, "it is 1 byte, not 31,753"},
        {"a byte short", [](Bytes &b) { b.pop_back(); }, "it is 31,752 bytes, not 31,753"},
        {"a byte more", [](Bytes &b) { b.push_back(0); }, "it is 31,754 bytes, not 31,753"},
        {"a megabyte", [](Bytes &b) { b.resize(1 << 20); }, "it is 1,048,576 bytes, not 31,753"},
        {"logo letters", [](Bytes &b) { b[layout::LOGO_AT + 2] = 'X'; },
         "it has no 108 x 43 logo at byte 15,753"},
        {"logo width", [](Bytes &b) { b[layout::LOGO_AT + 3]++; },
         "it has no 108 x 43 logo at byte 15,753"},
        {"logo height", [](Bytes &b) { b[layout::LOGO_AT + 6] = 1; },
         "it has no 108 x 43 logo at byte 15,753"},
        {"panel moved a byte", [](Bytes &b) { b.erase(b.begin() + layout::PANEL_AT); b.push_back(0); },
         "it has no 179 x 59 panel at byte 20,406"},
        {"panel's last word", [](Bytes &b) { b[layout::PANEL_AT + 7] = 2; },
         "it has no 179 x 59 panel at byte 20,406"},
        {"palette mark", [](Bytes &b) { b[layout::PALETTE_AT] = 0xFE; },
         "it has no palette at byte 30,976"},
        {"palette length", [](Bytes &b) { b[layout::PALETTE_AT + 6] = 2; },
         "it has no palette at byte 30,976"},
        {"the program image is not judged", [](Bytes &b) { b.assign(layout::LOGO_AT, 0xCC);
         // The bytes before LOGO_AT become 0xCC and the rest are copied from the built file, so
         // the size stays 31,753 and every picture stays in place; unfit still returns "".
         const Bytes &whole = built();
         b.insert(b.end(), whole.begin() + layout::LOGO_AT, whole.end()); }, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        // A fresh copy for each case, so edits never pile up or reach the shared bytes.
        Bytes b = exe;
        c.change(b);
        EXPECT_EQ(layout::unfit(b.data(), b.size()), c.why) << c.what;
    }
}

}  // namespace
