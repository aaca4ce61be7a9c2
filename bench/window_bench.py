#!/usr/bin/env python3
"""window_bench.py - what the intro in a window costs and how evenly it runs, beside the headless run.

Builds valdorin, valdorin-capture and VALDORIN.EXE optimised into build-bench/ (or uses --build
DIR as it stands), starts a private Xvfb and runs valdorin at its default window size with
VALDORIN_PACING_LOG set. Prints:
  - CPU used per second of animation by valdorin (the scheduler's nanosecond count over all its
    threads, and the clock-tick count of /proc/PID/stat beside it), goal at most 2% of one core;
  - frame pacing over 700 presented frames: the mean period and how far it is from 14.268 ms
    (goal within 0.05%), the 99th percentile of each period's deviation (goal within 1 ms), how
    many ticks went unpresented because the display was late, and the time per tick of the
    animation's clock over the same frames, fitted to every present (drift would show there);
  - how late the machine wakes a C program that does nothing but sleep to each tick, and what
    that costs it: the floor under the pacing and CPU figures;
  - time from starting the process to the first presented title frame;
  - CPU per second of animation (70 frames) of valdorin-capture on its virtual clock.
The figures depend on the machine and on what else runs on it: run it on a quiet machine.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "sdl"))
import xserver  # noqa: E402

PERIOD_NS = 1e12 / 70086
PACING_FRAMES = 700


def build(directory):
    if not os.path.exists(os.path.join(directory, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", TOP, "-B", directory, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", directory, "-j", str(os.cpu_count() or 1), "--target",
                    "valdorin", "valdorin-capture", "valdorin_exe"], check=True,
                   stdout=subprocess.DEVNULL)


def ticks_cpu_ns(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")


def window_run(directory, seconds):
    log = os.path.join(directory, "pacing.log")
    with xserver.Session() as x:
        started = time.monotonic_ns()
        proc = x.start([os.path.join(directory, "valdorin")], cwd=directory,
                       env=x.env(VALDORIN_PACING_LOG=log), stdout=subprocess.DEVNULL)
        if not xserver.find_window(x, proc):
            sys.exit("window_bench: valdorin opened no window")
        time.sleep(1.0)  # past the start and the first frames
        cpu0, ticks0, t0 = xserver.cpu_ns(proc.pid), ticks_cpu_ns(proc.pid), time.monotonic_ns()
        time.sleep(seconds)
        cpu1, ticks1, t1 = xserver.cpu_ns(proc.pid), ticks_cpu_ns(proc.pid), time.monotonic_ns()
        proc.send_signal(signal.SIGINT)
        status = proc.wait(timeout=10)
    if status != 0:
        sys.exit("window_bench: valdorin ended with status %d" % status)
    with open(log) as f:
        presents = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    os.unlink(log)
    return {
        "cpu": (cpu1 - cpu0) / (t1 - t0),
        "cpu_ticks": (ticks1 - ticks0) / (t1 - t0),
        "first_frame_ms": (presents[0][1] - started) / 1e6,
        "presents": presents,
    }


def pacing(presents):
    # From the second second on: the first frames include the window's own start.
    start = next(i for i, p in enumerate(presents) if p[0] >= 70)
    window = presents[start:start + PACING_FRAMES + 1]
    if len(window) < PACING_FRAMES + 1:
        sys.exit("window_bench: only %d frames presented; run longer" % len(presents))
    periods = [b[1] - a[1] for a, b in zip(window, window[1:])]
    deviations = sorted(abs(p - PERIOD_NS) for p in periods)
    skipped = (window[-1][0] - window[0][0]) - len(periods)
    mean = statistics.mean(periods)
    pace = statistics.linear_regression([t for t, _ in window], [ns for _, ns in window]).slope
    return {
        "mean_ms": mean / 1e6,
        "mean_off_pct": 100 * (mean - PERIOD_NS) / PERIOD_NS,
        "pace_off_pct": 100 * (pace - PERIOD_NS) / PERIOD_NS,
        "p99_ms": deviations[int(0.99 * len(deviations)) - 1] / 1e6,
        "max_ms": deviations[-1] / 1e6,
        "skipped": skipped,
    }


SLEEPER = r"""
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}
static long long cpu(void)
{
    long long ns = 0;
    FILE *f = fopen("/proc/self/schedstat", "r");
    if (f && fscanf(f, "%lld", &ns) != 1)
        ns = 0;
    if (f)
        fclose(f);
    return ns;
}
static int later(const void *a, const void *b)
{
    long long x = *(const long long *)a, y = *(const long long *)b;
    return (x > y) - (x < y);
}
int main(int argc, char **argv)
{
    int n = atoi(argv[1]);
    long long *late = malloc(sizeof *late * n), start = now(), cpu0 = cpu();
    for (int i = 1; i <= n; i++) {
        long long when = start + (long long)i * 1000000000000LL / 70086;
        struct timespec t = {when / 1000000000, when % 1000000000};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL);
        late[i - 1] = now() - when;
    }
    long long cpu1 = cpu(), end = now();
    qsort(late, n, sizeof *late, later);
    printf("%lld %f\n", late[n * 99 / 100 - 1], (double)(cpu1 - cpu0) / (end - start));
    return 0;
}
"""


def bare_sleeper(frames):
    """A C program that does nothing but sleep to each tick: how late this machine wakes it (99th
    percentile, ms) and what that costs it (share of a core). The floor under the pacing and CPU
    figures measured here at about the same time."""
    with tempfile.TemporaryDirectory(prefix="valdorin-sleeper-") as d:
        source, program = os.path.join(d, "sleeper.c"), os.path.join(d, "sleeper")
        with open(source, "w") as f:
            f.write(SLEEPER)
        subprocess.run(["cc", "-O2", "-o", program, source], check=True)
        late, cpu = subprocess.run([program, str(frames)], check=True, capture_output=True,
                                   text=True).stdout.split()
    return int(late) / 1e6, float(cpu)


def headless_cpu(directory, frames):
    def cpu(n):
        proc = subprocess.Popen([os.path.join(directory, "valdorin-capture"), "--frames", str(n)],
                                cwd=directory, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            sys.exit("window_bench: valdorin-capture ended with status %d" % proc.returncode)
        return usage.ru_utime + usage.ru_stime
    runs = sorted(cpu(frames) - cpu(0) for _ in range(5))
    return runs[len(runs) // 2] / (frames / 70.086)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", help="a build folder to use as it stands (default: build "
                    "build-bench/)")
    ap.add_argument("--seconds", type=float, default=12, help="seconds of animation measured")
    args = ap.parse_args()
    directory = args.build or os.path.join(TOP, "build-bench")
    if not args.build:
        build(directory)
    directory = os.path.abspath(directory)
    if args.seconds < PACING_FRAMES / 70 + 1:
        sys.exit("window_bench: --seconds must be at least %d" % (PACING_FRAMES / 70 + 1))

    floor_late, floor_cpu = bare_sleeper(PACING_FRAMES)
    w = window_run(directory, args.seconds)
    p = pacing(w["presents"])
    h = headless_cpu(directory, 70086)
    print("valdorin under Xvfb %dx%d, default window, %.0f s measured" %
          (xserver.SCREEN[0], xserver.SCREEN[1], args.seconds))
    print("  CPU per second of animation     %6.2f %% of a core (clock ticks: %.2f %%; goal <= 2 %%)"
          % (100 * w["cpu"], 100 * w["cpu_ticks"]))
    print("  mean frame period over %d      %8.4f ms (%+.4f %% of 14.268 ms; goal within 0.05 %%)"
          % (PACING_FRAMES, p["mean_ms"], p["mean_off_pct"]))
    print("  99th percentile deviation        %6.3f ms (largest %.3f ms; goal within 1 ms)"
          % (p["p99_ms"], p["max_ms"]))
    print("  ticks not presented (late)       %6d; time per tick %+.4f %% of 14.268 ms"
          % (p["skipped"], p["pace_off_pct"]))
    print("  a bare 70 Hz sleeper here: woken %.3f ms late (99th percentile), %.2f %% of a core"
          % (floor_late, 100 * floor_cpu))
    print("  process start to first frame     %6.1f ms" % w["first_frame_ms"])
    print("valdorin-capture, virtual clock")
    print("  CPU per second of animation     %8.4f %% of a core (%.1f us per 70 frames)"
          % (100 * h, 1e6 * h))


if __name__ == "__main__":
    main()
