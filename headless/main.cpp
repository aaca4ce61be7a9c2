// main.cpp - valdorin-headless: the intro on the null platform, the smallest whole program over
// the driver. It finds VALDORIN.EXE as the desktop programs do, runs the intro until a key comes
// after 640 frames, and says how many frames it was shown and their hash: what a new platform's
// run must show too.
#include <inttypes.h>
#include <stdio.h>

#include <string>

#include "../machine/loader.h"
#include "../machine/resource_search.h"
#include "../os/streams.h"
#include "headless.h"

static const long FRAMES = 640;

int main(int argc, char **)
{
    os::keep_std_streams_open();
    if (argc > 1) {
        fputs("valdorin-headless: takes no arguments\n", stderr);
        return 2;
    }
    headless::Headless sink(FRAMES);
    machine::ResourceSearch resource = machine::find_resource();
    machine::Machine machine(sink);
    machine::use_resource(machine, resource);
    machine.echo_output(stdout);  // what the intro prints, as it prints it
    int status = machine::run_intro(machine);
    // The intro only learns that its file would not open; the person is told why.
    std::string why = machine::resource_failure(machine, resource);
    if (!why.empty())
        fprintf(stderr, "valdorin-headless: %s\n", why.c_str());
    printf("%ld frames, hash %016" PRIx64 "\n", sink.frames(), sink.hash());
    return status;
}
