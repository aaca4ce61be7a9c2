// move_host.cpp - the shared block moves on the stand-in PC, written to standard output as the DOS
// move probe writes them, for the DOSBox test to compare.
#include "headless/headless.h"
#include "machine/machine.h"
#include "move_report.h"

int main()
{
    headless::Headless display(headless::Headless::NEVER);
    machine::Machine machine(display);
    machine.echo_output(stdout);
    return machine.run(move_cases::report);
}
