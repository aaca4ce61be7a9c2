// command_line_test.cpp - --help, --version and usage errors of valdorin, valdorin-capture and
// mkvaldorin, and the manual pages that describe them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "version.h"

namespace {

using testing_support::RunResult;

struct Case {
    const char *program;
    const char *args;
    int status;
    const char *out_starts;  // standard output's first bytes; "" for nothing written there
    const char *err_starts;  // standard error's first bytes; "" for nothing written there
};

const Case CASES[] = {
    {VALDORIN_PATH, "--help", 0, "usage: valdorin [--fullscreen]", ""},
    {VALDORIN_PATH, "--version", 0, "valdorin " VALDORIN_VERSION "\nCopyright (c) 2026 ", ""},
    {VALDORIN_PATH, "--fullscreen --version", 0, "valdorin " VALDORIN_VERSION "\n", ""},
    {VALDORIN_PATH, "--full", 2, "", "valdorin: unknown option '--full'; usage: valdorin "},
    {VALDORIN_PATH, "''", 2, "", "valdorin: unknown option ''; usage: valdorin "},
    // A bad argument is a usage error wherever it stands.
    {VALDORIN_PATH, "--help --bogus", 2, "", "valdorin: unknown option '--bogus'; usage: "},
    {VALDORIN_PATH, "--version ''", 2, "", "valdorin: unknown option ''; usage: valdorin "},
    {VALDORIN_PATH, "--bogus --help", 2, "", "valdorin: unknown option '--bogus'; usage: "},
    {VALDORIN_PATH, "--version --help", 0, "valdorin " VALDORIN_VERSION "\n", ""},
    {CAPTURE_PATH, "--help", 0, "usage: valdorin-capture [--frames N | --seconds S]", ""},
    {CAPTURE_PATH, "--version", 0, "valdorin-capture " VALDORIN_VERSION "\n", ""},
    {CAPTURE_PATH, "--versions", 2, "", "valdorin-capture: unknown option '--versions'; usage: "},
    {MKVALDORIN_PATH, "--help", 0, "usage: mkvaldorin PROGRAM LOGO.png PANEL.png OUT\n", ""},
    {MKVALDORIN_PATH, "--version", 0, "mkvaldorin " VALDORIN_VERSION "\n", ""},
    {MKVALDORIN_PATH, "--help x", 2, "", "mkvaldorin: takes four arguments; usage: mkvaldorin "},
    {MKVALDORIN_PATH, "", 2, "", "mkvaldorin: takes four arguments; usage: mkvaldorin "},
    // An answer that cannot be written is an error, said where it can be.
    {VALDORIN_PATH, "--version >/dev/full", 1, "",
     "valdorin: cannot write to standard output: No space left on device\n"},
    {VALDORIN_PATH, "--help >&-", 1, "",
     "valdorin: cannot write to standard output: it is closed\n"},
    {CAPTURE_PATH, "--help >/dev/full", 2, "",
     "valdorin-capture: cannot write to standard output: No space left on device\n"},
    {CAPTURE_PATH, "--version >&-", 2, "",
     "valdorin-capture: cannot write to standard output: it is closed\n"},
    {MKVALDORIN_PATH, "--version >/dev/full", 1, "",
     "mkvaldorin: cannot write to standard output: No space left on device\n"},
};

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersAndEndsAsAUserExpects)
{
    const Case &c = GetParam();
    testing_support::ScratchDir dir;
    RunResult r = testing_support::run_script(std::string("\"$PROGRAM\" ") + c.args,
                                              {{"PROGRAM", c.program}});
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << c.args << ": " << r.out;
    EXPECT_EQ(r.err.rfind(c.err_starts, 0), 0u) << c.args << ": " << r.err;
    EXPECT_EQ(r.out.empty(), *c.out_starts == '\0') << c.args << ": " << r.out;
    EXPECT_EQ(r.err.empty(), *c.err_starts == '\0') << c.args << ": " << r.err;
    // One line of error; the help ends its last line.
    if (!r.err.empty()) {
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    if (!r.out.empty()) {
        EXPECT_EQ(r.out.back(), '\n');
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(CASES));

// ---- The manual pages say what the programs do -------------------------------------------------

struct Page {
    const char *program;
    const char *page;     // the manual page as configured, in roff
    const char *asks;     // arguments that get a usage error listing what the program takes, or ""
    const char *listing;  // what introduces that list in the error
};

void PrintTo(const Page &p, std::ostream *os)
{
    *os << p.page;
}

// The page as mandoc renders it for a terminal, without the overstrikes that make bold.
std::string rendered(const std::string &page)
{
    RunResult r =
        testing_support::run_script("mandoc -T ascii -O width=1000 \"$PAGE\"", {{"PAGE", page}});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text;
    for (char c : r.out) {
        if (c == '\b' && !text.empty())
            text.pop_back();
        else if (c != '\b')
            text += c;
    }
    return text;
}

std::vector<std::string> words_from(const std::string &text, char first)
{
    std::vector<std::string> words;
    for (size_t at = text.find(first); at != std::string::npos; at = text.find(first, at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && (isalnum((unsigned char)text[end]) || text[end] == '-'))
            end++;
        if (end > at + 1 &&
            (at == 0 || (!isalnum((unsigned char)text[at - 1]) && text[at - 1] != first)))
            words.push_back(text.substr(at, end - at));
    }
    return words;
}

class ManualPage : public testing::TestWithParam<Page> {};

TEST_P(ManualPage, ItsSynopsisHasEveryOptionOfTheUsageLineAndItsPageWhatTheyTake)
{
    const Page &p = GetParam();
    testing_support::ScratchDir dir;
    std::string text = rendered(p.page);
    size_t synopsis = text.find("SYNOPSIS"), description = text.find("DESCRIPTION");
    ASSERT_NE(synopsis, std::string::npos) << text;
    ASSERT_NE(description, std::string::npos) << text;
    std::string shown = text.substr(synopsis, description - synopsis);

    RunResult help = testing_support::run_script("\"$PROGRAM\" --help", {{"PROGRAM", p.program}});
    std::string usage = help.out.substr(0, help.out.find('\n'));
    std::vector<std::string> options = words_from(usage, '-');
    EXPECT_GT(options.size(), 2u) << usage;
    for (const std::string &option : options)
        EXPECT_NE(shown.find(option), std::string::npos) << option << " not in " << shown;

    // What an option takes, as the program lists it when given something else.
    if (*p.asks) {
        RunResult r = testing_support::run_script(std::string("\"$PROGRAM\" ") + p.asks,
                                                  {{"PROGRAM", p.program}});
        size_t listed = r.err.find(p.listing);
        ASSERT_NE(listed, std::string::npos) << r.err;
        std::string list = r.err.substr(listed, r.err.find(';', listed) - listed);
        std::vector<std::string> takes = words_from(list, '.');
        EXPECT_GT(takes.size(), 1u) << list;
        for (const std::string &each : takes)
            EXPECT_NE(text.find(each), std::string::npos) << each << " not in the page";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage,
                         testing::Values(Page{VALDORIN_PATH, MANUAL_DIR "/valdorin.6", "", ""},
                                         Page{CAPTURE_PATH, MANUAL_DIR "/valdorin-capture.6",
                                              "--video a.avi", "the name must end in"}));

}  // namespace
