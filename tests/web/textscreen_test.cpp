// textscreen_test.cpp - the text screen the page shows after a run: the program's output as the
// console puts it on 80 x 25, and the lines below it.
#include <gtest/gtest.h>

#include "web/textscreen.h"

namespace {

struct Case {
    const char *what;
    std::string output;
    std::vector<std::string> footer;
    std::vector<std::pair<int, std::string>> rows;  // every row not listed is blank
};

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

TEST(TextScreen, PutsOutputThenFooter)
{
    // One case a line or two, as a table.
    // clang-format off
    const std::vector<Case> cases = {
        {"nothing printed", "", {"run again"}, {{0, "run again"}}},
        {"a message", "VALDORIN.EXE corrupted!\n", {"run again"},
         {{0, "VALDORIN.EXE corrupted!"}, {2, "run again"}}},
        {"no final newline", "Not enough memory error!", {"why", "run again"},
         {{0, "Not enough memory error!"}, {2, "why"}, {3, "run again"}}},
        {"CR LF, tab, backspace, bell", "a\tb\r\nxy\bz\a\n", {"f"},
         {{0, "a       b"}, {1, "xz"}, {3, "f"}}},
        {"control and non-ASCII bytes", "\x01\xC3\xA9!\n", {"f"}, {{0, "?" "?" "?!"}, {2, "f"}}},
        {"a carriage return overwrites", "abcdef\rXY\n", {"f"}, {{0, "XYcdef"}, {2, "f"}}},
        {"wraps after column 80", repeat('a', 81) + "\n", {"f"},
         {{0, repeat('a', 80)}, {1, "a"}, {3, "f"}}},
        {"a full row then a newline", repeat('b', 80) + "\n", {"f"},
         {{0, repeat('b', 80)}, {2, "f"}}},
        {"a footer word longer than a row is cut", "", {repeat('c', 90)},
         {{0, repeat('c', 80)}, {1, repeat('c', 10)}}},
        {"a footer line wraps at a space", "",
         {"Not run: " + repeat('w', 70) + " is a folder.", "run again"},
         {{0, "Not run: " + repeat('w', 70)}, {1, "is a folder."}, {2, "run again"}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        std::vector<std::string> want(textscreen::ROWS);
        for (const auto &r : c.rows)
            want[(size_t)r.first] = r.second;
        EXPECT_EQ(textscreen::compose(c.output, c.footer), want) << c.what;
    }
}

TEST(TextScreen, WrapsAtSpaces)
{
    // clang-format off
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {""}},
        {repeat('a', 80), {repeat('a', 80)}},
        {repeat('a', 79) + " b", {repeat('a', 79), "b"}},
        {repeat('a', 80) + " b", {repeat('a', 80), "b"}},
        {repeat('a', 40) + "   " + repeat('b', 40), {repeat('a', 40), repeat('b', 40)}},
        {"x " + repeat('a', 85), {"x", repeat('a', 80), repeat('a', 5)}},
        {repeat('a', 200), {repeat('a', 80), repeat('a', 80), repeat('a', 40)}},
        {"short words " + repeat('w', 70) + " end", {"short words", repeat('w', 70) + " end"}},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(textscreen::wrap(c.first), c.second) << c.first;
}

TEST(TextScreen, ScrollsAtTheBottom)
{
    std::string output;
    for (int i = 0; i < 30; i++)
        output += "line " + std::to_string(i) + "\n";
    std::vector<std::string> rows = textscreen::compose(output, {"run again"});
    ASSERT_EQ(rows.size(), (size_t)textscreen::ROWS);
    // 30 lines, a blank one and the footer: the first 7 lines have scrolled away.
    EXPECT_EQ(rows[0], "line 7");
    EXPECT_EQ(rows[22], "line 29");
    EXPECT_EQ(rows[23], "");
    EXPECT_EQ(rows[24], "run again");
}

}  // namespace
