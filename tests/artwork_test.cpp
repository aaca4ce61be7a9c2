// artwork_test.cpp - the built VALDORIN.EXE byte by byte, its artwork's colours, and mkvaldorin.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/vga.h"
#include "resources/layout.h"
#include "support/fixture.h"
#include "tools/png/indexed_png.h"

using testing_support::read_file;
using testing_support::ScratchDir;

namespace {

typedef std::vector<uint8_t> Bytes;
typedef std::array<int, 3> Rgb;

using layout::FILE_SIZE;
using layout::LOGO_AT;
using layout::LOGO_H;
using layout::LOGO_W;
using layout::PALETTE_AT;
using layout::PANEL_AT;
using layout::PANEL_H;
using layout::PANEL_W;

const Bytes &exe()
{
    static const Bytes bytes = read_file(VALDORIN_EXE_PATH);
    return bytes;
}

unsigned word(const Bytes &b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

Rgb entry(int i)
{
    const uint8_t *c = &exe()[layout::PALETTE_LEVELS_AT + 3 * i];
    return {c[0], c[1], c[2]};
}

// The pixels of the picture whose 9-byte header is at `at`.
Bytes pixels(size_t at, int width, int height)
{
    auto first = exe().begin() + (long)at + 9;
    return Bytes(first, first + width * height);
}

class Artwork : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(exe().size(), FILE_SIZE) << VALDORIN_EXE_PATH; }
};

TEST_F(Artwork, PicturesCarryTheirHeaders)
{
    const struct {
        size_t at;
        unsigned width, height;
    } pictures[] = {{LOGO_AT, LOGO_W, LOGO_H}, {PANEL_AT, PANEL_W, PANEL_H}};
    for (const auto &p : pictures) {
        SCOPED_TRACE(p.at);
        EXPECT_EQ(std::string(exe().begin() + (long)p.at, exe().begin() + (long)p.at + 3), "BCK");
        EXPECT_EQ(word(exe(), p.at + 3), p.width);
        EXPECT_EQ(word(exe(), p.at + 5), p.height);
        EXPECT_EQ(word(exe(), p.at + 7), 1u);
    }
}

TEST_F(Artwork, PaletteIsABsaveBlockAndTheFileEndsWith1A74)
{
    EXPECT_EQ(exe()[PALETTE_AT], 0xFD);
    EXPECT_EQ(word(exe(), PALETTE_AT + 1), 0u);  // segment
    EXPECT_EQ(word(exe(), PALETTE_AT + 3), 0u);  // offset
    EXPECT_EQ(word(exe(), PALETTE_AT + 5), 768u);
    EXPECT_EQ(exe()[FILE_SIZE - 2], 0x1A);
    EXPECT_EQ(exe()[FILE_SIZE - 1], 0x74);
}

TEST_F(Artwork, PaletteLevelsAreVgaLevels)
{
    for (int i = 0; i < 256; i++)
        for (int level : entry(i))
            ASSERT_LE(level, 63) << "entry " << i << ": the DAC would drop its top bits";
}

// The screen starts black (mode 13h clears it to index 0) and the stars are drawn in entries 132
// (slow) and 136 (fast): a palette must keep that sky black and the stars visible on it.
TEST_F(Artwork, StarsShowOnABlackSky)
{
    EXPECT_EQ(entry(0), (Rgb{0, 0, 0}));
    for (int star : {132, 136})
        EXPECT_NE(entry(star), entry(0)) << "stars in entry " << star << " would not show";
}

// The pictures and palette in the built file are the artwork in resources/, not older ones.
TEST_F(Artwork, IsTheArtworkInResources)
{
    const struct {
        const char *file;
        size_t at;
        int width, height;
    } pictures[] = {{"logo.png", LOGO_AT, LOGO_W, LOGO_H},
                    {"panel.png", PANEL_AT, PANEL_W, PANEL_H}};
    for (const auto &p : pictures) {
        SCOPED_TRACE(p.file);
        png::IndexedImage image;
        std::string error;
        ASSERT_TRUE(png::read_indexed(std::string(RESOURCES_DIR) + "/" + p.file, image, error))
            << error;
        ASSERT_EQ(image.width, p.width);
        ASSERT_EQ(image.height, p.height);
        EXPECT_TRUE(image.pixels == pixels(p.at, p.width, p.height)) << "pixels differ";
        ASSERT_EQ(image.palette.size(), 256u);
        for (int i = 0; i < 256; i++) {
            Rgb c = entry(i);
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(image.palette[i][k], vga::widen(c[k])) << "entry " << i;
        }
    }
}

// ---- mkvaldorin
// ----------------------------------------------------------------------------------

using Result = testing_support::RunResult;

// Runs `script` in the current directory, "$MKV" being mkvaldorin, "$DRAWART" drawart,
// "$MZEXE" mzexe.
Result run(const std::string &script)
{
    return testing_support::run_script(
        script, {{"MKV", MKVALDORIN_PATH}, {"DRAWART", DRAWART_PATH}, {"MZEXE", MZEXE_PATH}});
}

// Runs mkvaldorin in the current directory on prog.bin, logo.png and panel.png, making out.exe.
Result mkvaldorin()
{
    return run("\"$MKV\" prog.bin logo.png panel.png out.exe");
}

// No temporary file is left in the current directory.
void no_temporary_file()
{
    for (const std::string &name : testing_support::folder_names())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left behind";
}

// A picture of the shipped file as the artist's PNG, palette widened to 8 bits a level.
png::IndexedImage shipped_picture(size_t at, int width, int height)
{
    png::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels = pixels(at, width, height);
    for (int i = 0; i < 256; i++) {
        Rgb c = entry(i);
        image.palette.push_back({vga::widen(c[0]), vga::widen(c[1]), vga::widen(c[2])});
    }
    return image;
}

void write_png(const std::string &name, const png::IndexedImage &image)
{
    std::string error;
    ASSERT_TRUE(png::write_indexed(name, image, error)) << error;
}

// A scratch folder holding inputs that mkvaldorin accepts: the shipped pictures and a program.
struct GoodInputs : ScratchDir {
    png::IndexedImage logo = shipped_picture(LOGO_AT, LOGO_W, LOGO_H);
    png::IndexedImage panel = shipped_picture(PANEL_AT, PANEL_W, PANEL_H);
    Bytes program = Bytes{'M', 'Z', 0x90, 0x01, 0xCC};

    GoodInputs()
    {
        write("prog.bin", program);
        write_png("logo.png", logo);
        write_png("panel.png", panel);
    }
};

TEST_F(Artwork, MkvaldorinRebuildsTheFileFromItsPictures)
{
    GoodInputs in;
    Result r = mkvaldorin();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Bytes expected = in.program;
    expected.resize(LOGO_AT, 0);
    expected.insert(expected.end(), exe().begin() + LOGO_AT, exe().end());
    EXPECT_EQ(read_file("out.exe"), expected);
    no_temporary_file();
}

struct BadInput {
    const char *what;
    const char *blamed;  // the file the message must name
    void (*spoil)(GoodInputs &);
};

void replace_by_link(const char *name, const char *to)
{
    std::filesystem::remove(name);
    std::filesystem::create_symlink(to, name);
}

void replace_by_fifo(const char *name)
{
    std::filesystem::remove(name);
    ASSERT_EQ(mkfifo(name, 0600), 0);
}

void PrintTo(const BadInput &bad, std::ostream *os)
{
    *os << bad.what;
}

class MkvaldorinRefuses : public testing::TestWithParam<BadInput> {};

TEST_P(MkvaldorinRefuses, WithOneLineStatus1AndNoOutput)
{
    ASSERT_EQ(exe().size(), FILE_SIZE);
    GoodInputs in;
    GetParam().spoil(in);
    Result r = mkvaldorin();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("mkvaldorin: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().blamed), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_FALSE(std::filesystem::exists("out.exe"));
    no_temporary_file();
}

const BadInput BAD_INPUTS[] = {
    {"LogoOneColumnShort", "logo.png",
     [](GoodInputs &in) {
         in.logo.width--;
         in.logo.pixels.resize((size_t)in.logo.width * in.logo.height);
         write_png("logo.png", in.logo);
     }},
    {"PanelOneRowLong", "panel.png",
     [](GoodInputs &in) {
         in.panel.height++;
         in.panel.pixels.resize((size_t)in.panel.width * in.panel.height);
         write_png("panel.png", in.panel);
     }},
    {"PanelNotAPng", "panel.png",
     [](GoodInputs &in) {
         const std::vector<uint8_t> gif_signature{'G', 'I', 'F'};
         in.write("panel.png", gif_signature);
     }},
    {"LogoPaletteShort", "logo.png",
     [](GoodInputs &in) {
         in.logo.palette.resize(128);
         write_png("logo.png", in.logo);
     }},
    {"LogoColourNotSixBit", "logo.png",
     [](GoodInputs &in) {
         in.logo.palette[200] = {1, 2, 3};
         write_png("logo.png", in.logo);
     }},
    {"PalettesDisagree", "panel.png",
     [](GoodInputs &in) {
         in.panel.palette[7] = {vga::widen(1), vga::widen(2), vga::widen(3)};
         write_png("panel.png", in.panel);
     }},
    {"LogoIsGreyscale", "logo.png",
     [](GoodInputs &in) {
         png_image image{};
         image.version = PNG_IMAGE_VERSION;
         image.width = LOGO_W;
         image.height = LOGO_H;
         image.format = PNG_FORMAT_GRAY;
         ASSERT_TRUE(
             png_image_write_to_file(&image, "logo.png", 0, in.logo.pixels.data(), 0, nullptr));
     }},
    {"ProgramTooLong", "prog.bin",
     [](GoodInputs &in) { in.write("prog.bin", Bytes(LOGO_AT + 1, 0x90)); }},
    {"ProgramMissing", "prog.bin", [](GoodInputs &) { std::filesystem::remove("prog.bin"); }},
    // Only regular files, and no more of them than a valid input holds: nothing endless is read
    // and nothing blocks.
    {"ProgramIsDevZero", "prog.bin",
     [](GoodInputs &) { replace_by_link("prog.bin", "/dev/zero"); }},
    {"LogoIsDevUrandom", "logo.png",
     [](GoodInputs &) { replace_by_link("logo.png", "/dev/urandom"); }},
    {"ProgramIsAFifo", "prog.bin", [](GoodInputs &) { replace_by_fifo("prog.bin"); }},
    {"PanelIsAFifo", "panel.png", [](GoodInputs &) { replace_by_fifo("panel.png"); }},
    {"ProgramIsAFolder", "prog.bin",
     [](GoodInputs &) {
         std::filesystem::remove("prog.bin");
         std::filesystem::create_directory("prog.bin");
     }},
    {"LogoLargerThanAnyPicture", "logo.png",
     [](GoodInputs &in) {
         Bytes big = read_file("logo.png");
         big.resize(png::MAX_FILE_BYTES + 1, 0);
         in.write("logo.png", big);
     }},
};

INSTANTIATE_TEST_SUITE_P(Artwork, MkvaldorinRefuses, testing::ValuesIn(BAD_INPUTS),
                         [](const testing::TestParamInfo<BadInput> &p) { return p.param.what; });

// ---- What the build tools write, whatever is at the output's name --------------------------------

struct OutputCase {
    const char *name;
    const char *script;  // run among GoodInputs, with the tools as run() names them
    int status;
    const char *err;  // standard error, exactly
    void (*check)();  // what the run must have left behind
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.script;
}

// out.exe as mkvaldorin makes it from GoodInputs.
Bytes good_output()
{
    Bytes expected = GoodInputs().program;
    expected.resize(LOGO_AT, 0);
    expected.insert(expected.end(), exe().begin() + LOGO_AT, exe().end());
    return expected;
}

const Bytes OLD = {'o', 'l', 'd', '\n'};

void is_picture(const char *path, int width, int height)
{
    png::IndexedImage image;
    std::string error;
    ASSERT_TRUE(png::read_indexed(path, image, error)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
}

class ToolOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(ToolOutput, IsWholeOrUntouched)
{
    ASSERT_EQ(exe().size(), FILE_SIZE);
    GoodInputs in;
    Result r = run(GetParam().script);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.err, GetParam().err);
    GetParam().check();
    no_temporary_file();
}

const OutputCase OUTPUT_CASES[] = {
    // As root, renaming over /dev/null would make it a regular file.
    {"MkvaldorinOutIsDevNull", "\"$MKV\" prog.bin logo.png panel.png /dev/null", 1,
     "mkvaldorin: /dev/null: not a regular file\n",
     [] { EXPECT_TRUE(std::filesystem::is_character_file("/dev/null")); }},
    {"MkvaldorinOutIsAFifo", "mkfifo out.exe && \"$MKV\" prog.bin logo.png panel.png out.exe", 1,
     "mkvaldorin: out.exe: not a regular file\n",
     [] { EXPECT_TRUE(std::filesystem::is_fifo("out.exe")); }},
    {"MkvaldorinOutIsAFolder", "mkdir out.exe && \"$MKV\" prog.bin logo.png panel.png out.exe", 1,
     "mkvaldorin: out.exe: Is a directory\n",
     [] { EXPECT_TRUE(std::filesystem::is_directory("out.exe")); }},
    // A link planted where the temporary file goes is never followed. Where the file system has
    // unnamed files (O_TMPFILE), the file has no name to plant anything at until it is linked in,
    // and linkat never follows or replaces a name that is taken; elsewhere it is made beside
    // out.exe as a new one (O_CREAT with O_EXCL fails on any name taken, a link's included), and
    // that very file becomes out.exe. Its name is random, so strace tells it. (LeakSanitizer
    // cannot run under strace.)
    {"MkvaldorinTemporaryIsANewFile",
     "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" strace -qq -o trace.txt "
     "-e trace=openat,linkat,rename,renameat,renameat2 \"$MKV\" prog.bin logo.png panel.png "
     "out.exe",
     0, "",
     [] {
         std::vector<uint8_t> bytes = read_file("trace.txt");
         std::istringstream trace(std::string(bytes.begin(), bytes.end()));
         std::string line, made, renamed;
         bool unnamed = false, linked = false;
         while (std::getline(trace, line)) {
             bool ok = line.size() > 4 && line.compare(line.size() - 4, 4, " = 0") == 0;
             if (line.find("O_TMPFILE") != std::string::npos &&
                 line.find(" = -1 ") == std::string::npos)
                 unnamed = true;
             if (line.rfind("linkat(", 0) == 0 && ok &&
                 line.find("\"out.exe\"") != std::string::npos)
                 linked = true;
             size_t at = line.find("\"out.exe.tmp-");
             if (at == std::string::npos)
                 continue;
             std::string name = line.substr(at, line.find('"', at + 1) + 1 - at);
             if (line.rfind("openat(", 0) == 0 && line.find("O_CREAT") != std::string::npos) {
                 EXPECT_TRUE(line.find("O_EXCL") != std::string::npos) << line;
                 made = name;
             }
             if (line.rfind("linkat(", 0) == 0 && ok && unnamed)
                 made = name;
             if (line.rfind("rename", 0) == 0 && line.find("\"out.exe\")") != std::string::npos)
                 renamed = name;
         }
         if (unnamed && linked) {
             EXPECT_EQ(made, "") << "a named temporary file beside an unnamed one";
         } else {
             EXPECT_NE(made, "") << "no temporary file made beside out.exe";
             EXPECT_EQ(renamed, made) << "the file renamed over out.exe";
         }
         EXPECT_EQ(read_file("out.exe"), good_output());
     }},
    {"MkvaldorinCutShort",
     "echo old >out.exe; trap '' XFSZ; ulimit -f 10; \"$MKV\" prog.bin logo.png panel.png out.exe",
     1, "mkvaldorin: out.exe: write failed: File too large\n",
     [] { EXPECT_EQ(read_file("out.exe"), OLD); }},
    {"MkvaldorinKeepsTheOutsPermissions",
     "echo old >out.exe && chmod 640 out.exe && \"$MKV\" prog.bin logo.png panel.png out.exe", 0,
     "",
     [] {
         EXPECT_EQ(read_file("out.exe"), good_output());
         EXPECT_EQ(std::filesystem::status("out.exe").permissions(), std::filesystem::perms(0640));
     }},
    {"MkvaldorinThroughALink",
     "ln -s real.exe out.exe && \"$MKV\" prog.bin logo.png panel.png out.exe", 0, "",
     [] {
         EXPECT_TRUE(std::filesystem::is_symlink("out.exe"));
         EXPECT_EQ(read_file("real.exe"), good_output());
     }},
    // Standard streams closed: nothing the tool opens may take their place.
    {"MkvaldorinStreamsClosed", "\"$MKV\" prog.bin logo.png panel.png out.exe <&- >&- 2>&-", 0, "",
     [] { EXPECT_EQ(read_file("out.exe"), good_output()); }},
    {"DrawartCutShort",
     "mkdir art && echo old >art/logo.png && echo old >art/panel.png && trap '' XFSZ && "
     "ulimit -f 1 && \"$DRAWART\" art",
     1, "drawart: art/logo.png: write failed: File too large\n",
     [] {
         EXPECT_EQ(read_file("art/logo.png"), OLD);
         EXPECT_EQ(read_file("art/panel.png"), OLD);
         auto art = std::filesystem::directory_iterator("art");
         EXPECT_EQ(std::distance(art, {}), 2) << "a temporary file left in art/";
     }},
    {"DrawartLogoIsAFifo", "mkdir art && mkfifo art/logo.png && \"$DRAWART\" art", 1,
     "drawart: art/logo.png: not a regular file\n",
     [] {
         EXPECT_TRUE(std::filesystem::is_fifo("art/logo.png"));
         EXPECT_FALSE(std::filesystem::exists("art/panel.png"));
     }},
    {"DrawartStreamsClosed", "mkdir art && \"$DRAWART\" art <&- >&- 2>&-", 0, "",
     [] {
         is_picture("art/logo.png", LOGO_W, LOGO_H);
         is_picture("art/panel.png", PANEL_W, PANEL_H);
     }},
};

// mzexe's OUT too. The image is 2,000 bytes: a layout record (entry 0, stack top 2,000), then 0s.
const OutputCase MZEXE_CASES[] = {
    {"MzexeOutIsDevNull",
     "{ printf '\\000\\000\\320\\007'; head -c 1996 /dev/zero; } >img && "
     "\"$MZEXE\" P img /dev/null 15360",
     1, "mzexe: /dev/null: not a regular file\n",
     [] { EXPECT_TRUE(std::filesystem::is_character_file("/dev/null")); }},
    {"MzexeCutShort",
     "{ printf '\\000\\000\\320\\007'; head -c 1996 /dev/zero; } >img && "
     "echo old >out.exe && trap '' XFSZ && ulimit -f 1 && "
     "\"$MZEXE\" P img out.exe 15360 >/dev/null",
     1, "mzexe: out.exe: write failed: File too large\n",
     [] { EXPECT_EQ(read_file("out.exe"), OLD); }},
};

INSTANTIATE_TEST_SUITE_P(Mzexe, ToolOutput, testing::ValuesIn(MZEXE_CASES),
                         [](const testing::TestParamInfo<OutputCase> &p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(Artwork, ToolOutput, testing::ValuesIn(OUTPUT_CASES),
                         [](const testing::TestParamInfo<OutputCase> &p) { return p.param.name; });

}  // namespace
