// move_report.h - the shared table of block moves run through pc.h, written as text.
#ifndef TESTS_DOS_MOVE_REPORT_H
#define TESTS_DOS_MOVE_REPORT_H

namespace move_cases {

// Runs every move of CASES on a block from pc::farmalloc and writes, with pc::printf, the
// destination's bytes after it and a hash of the whole block; exits with status 1 when the block
// cannot be had. The same program on two platforms writes the same text when their moves agree.
void report();

}  // namespace move_cases

#endif
