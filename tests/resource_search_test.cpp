// resource_search_test.cpp - VALDORIN.EXE found from any folder: the current one, beside the
// program, then the installed data folder relative to it, wherever the tree was moved.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"

namespace {

using testing_support::RunResult;

// $CAP is the capture tool and $RES the shipped VALDORIN.EXE; $BAD is one whose artwork is all
// zero, for telling which file the intro read. SETUP writes ref.png, the title from the shipped
// file; each script then lays out a tree under the scratch folder and starts the tool from the
// folder "elsewhere", which holds nothing else, writing ../shot.png.
const char SETUP[] =
    "set -e; mkdir ref; cp \"$RES\" ref/; (cd ref && \"$CAP\" --frames 0 --png ../ref.png)\n"
    "{ head -c 15753 \"$RES\"; head -c 16000 /dev/zero; } >bad; BAD=$PWD/bad; mkdir elsewhere\n"
    "install_tree() { mkdir -p \"$1/games\" \"$1/share/games/valdorin\"; "
    "cp \"$CAP\" \"$1/games/\"; cp \"$RES\" \"$1/share/games/valdorin/\"; }\n";

struct Case {
    const char *name;
    const char *script;
    enum Read { SHIPPED, BAD, NONE } read;  // which VALDORIN.EXE the intro read
    const char *err;                        // what standard error starts with
};

const Case CASES[] = {
    {"BesideTheProgramFromAnUnrelatedFolder",
     "mkdir bin; cp \"$CAP\" \"$RES\" bin/; cd elsewhere; ../bin/valdorin-capture", Case::SHIPPED,
     ""},
    {"InstalledTreeMovedElsewhere",
     "install_tree usr; mv usr \"moved 'tree' \xc3\xa9\"; cd elsewhere; "
     "\"../moved 'tree' \xc3\xa9/games/valdorin-capture\"",
     Case::SHIPPED, ""},
    {"InstalledTreeThroughALinkToTheProgram",
     "install_tree opt; mkdir bin; ln -s ../opt/games/valdorin-capture bin/; cd elsewhere; "
     "../bin/valdorin-capture",
     Case::SHIPPED, ""},
    {"FolderNamedLikeItInTheCurrentFolderPassedOver",
     "install_tree usr; mkdir elsewhere/VALDORIN.EXE; cd elsewhere; ../usr/games/valdorin-capture",
     Case::SHIPPED, ""},
    {"FolderNamedLikeItBesideTheProgramPassedOver",
     "install_tree usr; mkdir usr/games/VALDORIN.EXE; cd elsewhere; ../usr/games/valdorin-capture",
     Case::SHIPPED, ""},
    {"TheCurrentFolderComesFirst",
     "install_tree usr; cp \"$BAD\" elsewhere/VALDORIN.EXE; cd elsewhere; "
     "../usr/games/valdorin-capture",
     Case::BAD, ""},
    {"BesideTheProgramComesBeforeTheInstalledFolder",
     "install_tree usr; cp \"$BAD\" usr/games/VALDORIN.EXE; cd elsewhere; "
     "../usr/games/valdorin-capture",
     Case::BAD, ""},
    {"NowhereNamesEveryPlaceLooked",
     "mkdir -p t/games t/share/games/valdorin/VALDORIN.EXE; cp \"$CAP\" t/games/; cd elsewhere; "
     "../t/games/valdorin-capture",
     Case::NONE,
     "valdorin-capture: no VALDORIN.EXE found: VALDORIN.EXE: No such file or directory; "},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ResourceSearch : public testing::TestWithParam<Case> {};

TEST_P(ResourceSearch, FindsTheFileTheIntroReads)
{
    const Case &c = GetParam();
    testing_support::ScratchDir dir;
    RunResult r =
        testing_support::run_script(std::string(SETUP) + c.script + " --frames 0 --png ../shot.png",
                                    {{"CAP", CAPTURE_PATH}, {"RES", VALDORIN_EXE_PATH}});
    EXPECT_EQ(r.status, c.read == Case::NONE ? 1 : 0) << r.err;
    EXPECT_EQ(r.out, c.read == Case::NONE ? "VALDORIN.EXE corrupted!\n" : "");
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    if (*c.err == '\0') {
        EXPECT_EQ(r.err, "");
    }
    std::vector<uint8_t> shot = testing_support::read_file("shot.png");
    std::vector<uint8_t> ref = testing_support::read_file("ref.png");
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(shot.empty(), c.read == Case::NONE);
    if (c.read != Case::NONE) {
        EXPECT_EQ(shot == ref, c.read == Case::SHIPPED);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ResourceSearch, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case> &i) { return i.param.name; });

// With none found, the one line names each place, with why it would not do.
TEST(ResourceSearchNowhere, NamesEachPlaceAndWhyInOneLine)
{
    testing_support::ScratchDir dir;
    RunResult r = testing_support::run_script(
        "mkdir -p t/games t/share/games/valdorin/VALDORIN.EXE VALDORIN.EXE; cp \"$CAP\" t/games/; "
        "t/games/valdorin-capture --frames 0",
        {{"CAP", CAPTURE_PATH}});
    std::string games = dir.path() + "/t/games";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "valdorin-capture: no VALDORIN.EXE found: VALDORIN.EXE: Is a directory; " +
                         games + "/VALDORIN.EXE: No such file or directory; " + games +
                         "/../share/games/valdorin/VALDORIN.EXE: Is a directory" NOT_FOUND_END);
}

}  // namespace
