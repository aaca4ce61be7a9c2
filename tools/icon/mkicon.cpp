// mkicon.cpp - cuts a square out of an indexed PNG, palette kept: the page's favicon from the
// title's own artwork, until the program has an icon of its own.
//
// Usage: mkicon IN.png X Y SIZE OUT.png
//
// The SIZE x SIZE square whose top-left pixel is X, Y must lie inside IN. Any problem: one line on
// stderr, status 1, and OUT is left as it was.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../png/indexed_png.h"

// A whole number 0..9999, written in plain decimal digits, or -1.
static int number(const char *s)
{
    std::string t = s;
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(s);
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mkicon IN.png X Y SIZE OUT.png\n");
        return 1;
    }
    int x = number(argv[2]), y = number(argv[3]), size = number(argv[4]);
    if (x < 0 || y < 0 || size < 1) {
        std::fprintf(stderr, "mkicon: X and Y must be whole numbers, SIZE at least 1\n");
        return 1;
    }
    png::IndexedImage in, out;
    std::string error;
    if (!png::read_indexed(argv[1], in, error)) {
        std::fprintf(stderr, "mkicon: %s\n", error.c_str());
        return 1;
    }
    if (x + size > in.width || y + size > in.height) {
        std::fprintf(stderr, "mkicon: %s: a %d x %d square at %d, %d does not fit in %d x %d\n",
                     argv[1], size, size, x, y, in.width, in.height);
        return 1;
    }
    out.width = out.height = size;
    out.palette = in.palette;
    for (int row = y; row < y + size; row++) {
        const uint8_t *from = &in.pixels[(size_t)row * in.width + x];
        out.pixels.insert(out.pixels.end(), from, from + size);
    }
    if (!png::write_indexed(argv[5], out, error)) {
        std::fprintf(stderr, "mkicon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
