// mzexe.cpp - turns the DOS build's flat program image into an MS-DOS .EXE: an MZ header without
// relocations in front of the image, sized from the layout record the linker script puts at its
// start (entry point, end of the stack).
//
// Usage: mzexe NAME IMAGE OUT LIMIT
//
// NAME is what the size report calls the program. The header asks for all free memory (the program gives back what it does not need) and starts
// the program with CS = SS = its load segment. The header and image together may take at most
// LIMIT bytes; over it, or on any other problem, one line on stderr, status 1, and OUT as it was
// (it is written whole or not at all, and must be a regular file if it exists).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../output_file.h"
#include "../whole_file.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const size_t HEADER_BYTES = 32;  // the 28 bytes of fields, rounded up to whole paragraphs
const size_t PAGE = 512;
const size_t MAX_IMAGE = 1 << 20;  // all that real mode can address; LIMIT is checked later

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "mzexe: %s\n", why.c_str());
    std::exit(1);
}

Bytes read_file(const char *path)
{
    Bytes b;
    std::string why;
    if (!read_whole_file(path, MAX_IMAGE, b, why))
        fail(std::string(path) + ": " + why);
    return b;
}

void put16(Bytes &b, size_t at, size_t value)
{
    b[at] = (uint8_t)value;
    b[at + 1] = (uint8_t)(value >> 8);
}

size_t paragraphs(size_t bytes)
{
    return (bytes + 15) / 16;
}

// "15360" as "15,360".
std::string grouped(size_t n)
{
    std::string s = std::to_string(n);
    for (int at = (int)s.size() - 3; at > 0; at -= 3)
        s.insert((size_t)at, ",");
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        fail("usage: mzexe NAME IMAGE OUT LIMIT");
    const char *name = argv[1], *image_path = argv[2], *out_path = argv[3];
    char *end = nullptr;
    unsigned long limit = std::strtoul(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0')
        fail(std::string("LIMIT must be a number of bytes, not '") + argv[4] + "'");

    Bytes image = read_file(image_path);
    if (image.size() < 4)
        fail(std::string(image_path) + ": no layout record");
    size_t entry = image[0] | image[1] << 8;
    size_t stack_top = image[2] | image[3] << 8;
    size_t total = HEADER_BYTES + image.size();
    size_t pages = (total + PAGE - 1) / PAGE;

    std::printf("%s: %s bytes of code (limit %s)\n", name, grouped(total).c_str(),
                grouped(limit).c_str());
    if (total > limit)
        fail("the program is " + grouped(total - limit) + " bytes over its limit");
    if (entry >= image.size() || stack_top == 0 || stack_top < image.size())
        fail(std::string(image_path) + ": the layout record does not fit the image");

    // DOS loaders may read the whole last page; the memory behind the image must take it.
    size_t loaded = pages * PAGE - HEADER_BYTES;
    size_t needed = stack_top > loaded ? stack_top : loaded;
    size_t minalloc = paragraphs(needed) - paragraphs(image.size());

    Bytes exe(HEADER_BYTES, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    put16(exe, 0x02, total % PAGE);  // bytes in the last page, 0 for a full one
    put16(exe, 0x04, pages);
    put16(exe, 0x06, 0);                  // relocations
    put16(exe, 0x08, HEADER_BYTES / 16);  // header paragraphs
    put16(exe, 0x0A, minalloc);
    put16(exe, 0x0C, 0xFFFF);              // maxalloc
    put16(exe, 0x0E, 0);                   // SS, relative to the load segment
    put16(exe, 0x10, stack_top & 0xFFFE);  // SP
    put16(exe, 0x12, 0);                   // checksum, unused
    put16(exe, 0x14, entry);               // IP
    put16(exe, 0x16, 0);                   // CS, relative to the load segment
    put16(exe, 0x18, 0x1C);                // where the (empty) relocation table would be
    put16(exe, 0x1A, 0);                   // overlay number
    exe.insert(exe.end(), image.begin(), image.end());

    tools::OutputFile out;
    std::string error;
    if (!out.open(out_path, tools::OutputFile::REFUSE, error))
        fail(error);
    if (std::fwrite(exe.data(), 1, exe.size(), out.stream()) != exe.size()) {
        int err = errno;
        out.discard();  // fail() exits without running destructors
        fail(std::string(out_path) + ": write failed: " + std::strerror(err));
    }
    if (!out.commit(error))
        fail(error);
    return 0;
}
