// command_line_test.cpp - --help, --version and usage errors of valdorin, valdorin-capture and
// mkvaldorin.
#include <gtest/gtest.h>

#include <string>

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
    // One line of usage error; the help ends its last line.
    if (c.status == 2)
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    else
        EXPECT_EQ(r.out.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(CASES));

}  // namespace
