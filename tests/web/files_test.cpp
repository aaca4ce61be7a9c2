// files_test.cpp - the page's one file, VALDORIN.EXE, as the stand-in PC's DOS reaches it through
// os::open_regular_file: read, seeked, replaced, and no other name.
#include <errno.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include "os/files.h"
#include "web/page_file.h"

// The build's file, as the test has it: ten bytes, 10 to 19.
const uint8_t page_file::BUILTIN[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
const size_t page_file::BUILTIN_SIZE = sizeof page_file::BUILTIN;

namespace {

std::vector<uint8_t> read_all(FILE *f, size_t max = 100)
{
    std::vector<uint8_t> out(max);
    out.resize(fread(out.data(), 1, max, f));
    return out;
}

TEST(PageFile, OnlyValdorinExeOpens)
{
    for (const char *name : {"valdorin.exe", "VALDORIN.EX", "/VALDORIN.EXE", "", "VDLDR.EXE"}) {
        errno = 0;
        EXPECT_EQ(os::open_regular_file(name), nullptr) << name;
        EXPECT_EQ(errno, ENOENT) << name;
    }
}

TEST(PageFile, ReadsAndSeeksTheBuiltInFile)
{
    FILE *f = os::open_regular_file("VALDORIN.EXE");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f, 3), (std::vector<uint8_t>{10, 11, 12}));
    struct Seek {
        long offset;
        int whence;
        int result;  // fseek's
        long at;     // ftell after it
        std::vector<uint8_t> next;
    };
    const Seek seeks[] = {
        {5, SEEK_SET, 0, 5, {15, 16}}, {-4, SEEK_CUR, 0, 3, {13}},  {-2, SEEK_END, 0, 8, {18, 19}},
        {0, SEEK_END, 0, 10, {}},      {25, SEEK_SET, 0, 25, {}},   {-1, SEEK_SET, -1, 25, {}},
        {-11, SEEK_END, -1, 25, {}},   {-10, SEEK_END, 0, 0, {10}},
    };
    for (const Seek &s : seeks) {
        EXPECT_EQ(fseek(f, s.offset, s.whence), s.result) << s.offset << " from " << s.whence;
        EXPECT_EQ(ftell(f), s.at) << s.offset << " from " << s.whence;
        EXPECT_EQ(read_all(f, s.next.size() ? s.next.size() : 1), s.next)
            << s.offset << " from " << s.whence;
        EXPECT_FALSE(ferror(f));
        clearerr(f);
    }
    fclose(f);
}

TEST(PageFile, ReplacedBytesAndIndependentReaders)
{
    std::vector<uint8_t> saved = page_file::bytes();
    page_file::bytes() = {1, 2, 3, 4};
    FILE *a = os::open_regular_file("VALDORIN.EXE"), *b = os::open_regular_file("VALDORIN.EXE");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(read_all(a, 2), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(read_all(b), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(read_all(a), (std::vector<uint8_t>{3, 4}));
    fclose(a);
    fclose(b);

    page_file::bytes().clear();  // an empty file opens, as on a disk, and reads nothing
    FILE *e = os::open_regular_file("VALDORIN.EXE");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(read_all(e).empty());
    EXPECT_TRUE(feof(e));
    fclose(e);
    page_file::bytes() = saved;
}

}  // namespace
