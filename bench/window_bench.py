#!/usr/bin/env python3
"""window_bench.py - the window's CPU beside DOSBox's, how evenly it runs, and the headless run.

Builds valdorin, valdorin-capture and VALDORIN.EXE optimised into build-bench/ (or uses --build
DIR as it stands). Side by side, over the same seconds, each on a private Xvfb of its own:
valdorin at its default window size with VALDORIN_PACING_LOG set, DOSBox running VALDORIN.EXE in
a window of the same size (output surface, scaler normal3x, aspect on, no sound), and a C program
that does nothing but sleep to each 70.086 Hz tick. Repeated --runs times. Prints:
  - CPU used by each, and by its X server, as shares of a core (the scheduler's nanosecond count
    over all threads), medians over the runs, and valdorin's total over DOSBox's (the floor is
    what 70 wake-ups a second cost: the sleeper's figure);
  - frame pacing over 700 presented frames: the mean period and how far it is from 14.268 ms
    (goal within 0.05%), the 99th percentile of each period's deviation (goal within 1 ms), how
    many ticks went unpresented because the display was late, and the time per tick of the
    animation's clock over the same frames, fitted to every present (drift would show there);
  - how late the machine wakes the sleeper: the floor under the pacing figures;
  - time from starting the process to the first presented title frame;
  - CPU per second of animation (70 frames) of valdorin-capture on its virtual clock.
With --wayland, instead: valdorin on Weston (its X11 backend on an Xvfb of its own) beside
valdorin on Xvfb, through SDL's default GL renderer and through each one named; SDL 2 can put a
window's surface on Wayland only through a GL texture drawn whole each frame.
The figures depend on the machine and on what else runs on it: run it on a quiet machine.
"""
import argparse
import os
import shutil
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


DOSBOX_CONF = """\
[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
[render]
frameskip=0
aspect=true
scaler=normal3x
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[autoexec]
mount c "%s"
c:
VALDORIN.EXE
exit
"""


def start_dosbox(x, directory, work):
    """DOSBox running VALDORIN.EXE in a 960 x 720 window (320 x 200 tripled, then stretched to
    4:3), the way a user would see the DOS program; its process and window."""
    drive, home = os.path.join(work, "drive"), os.path.join(work, "home")
    os.makedirs(drive)
    os.makedirs(home)
    shutil.copy(os.path.join(directory, "VALDORIN.EXE"), drive)
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(DOSBOX_CONF % drive)
    # Now and then DOSBox's SDL fails to reach a server that has just started: try again.
    for _ in range(3):
        proc = x.start(["dosbox", "-conf", conf], cwd=work, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=x.env(HOME=home, SDL_AUDIODRIVER="dummy"))
        window = xserver.find_window(x, proc, search=("--class", "dosbox"))
        if window:
            return proc, window
    sys.exit("window_bench: DOSBox opened no window")


def window_size(x, window):
    out = x.run(["xdotool", "getwindowgeometry", window])
    return out.split("Geometry:")[1].split()[0] if "Geometry:" in out else "?"


def side_by_side(directory, seconds):
    """valdorin and DOSBox, each on an X server of its own, and a bare sleeper, all measured over
    the same seconds: each one's CPU and its X server's, as shares of a core."""
    log = os.path.join(directory, "pacing.log")
    with xserver.Session() as xv, xserver.Session() as xd, \
            tempfile.TemporaryDirectory(prefix="valdorin-dosbox-") as work:
        started = time.monotonic_ns()
        proc = xv.start([os.path.join(directory, "valdorin")], cwd=directory,
                        env=xv.env(VALDORIN_PACING_LOG=log), stdout=subprocess.DEVNULL)
        window = xserver.find_window(xv, proc)
        if not window:
            sys.exit("window_bench: valdorin opened no window")
        dosbox, dosbox_window = start_dosbox(xd, directory, work)
        time.sleep(3.0)  # past both starts and DOSBox's own boot into the intro
        sizes = (window_size(xv, window), window_size(xd, dosbox_window))
        procs = (proc, xv.procs[0], dosbox, xd.procs[0])
        with tempfile.TemporaryDirectory(prefix="valdorin-sleeper-") as d:
            sleeper = subprocess.Popen([compile_sleeper(d), str(int(seconds * 70.086))],
                                       stdout=subprocess.PIPE, text=True)
            cpu0, ticks0, t0 = ([xserver.cpu_ns(p.pid) for p in procs], ticks_cpu_ns(proc.pid),
                                time.monotonic_ns())
            time.sleep(seconds)
            cpu1, ticks1, t1 = ([xserver.cpu_ns(p.pid) for p in procs], ticks_cpu_ns(proc.pid),
                                time.monotonic_ns())
            late, sleeper_cpu = sleeper.communicate()[0].split()
        proc.send_signal(signal.SIGINT)
        status = proc.wait(timeout=10)
    if status != 0:
        sys.exit("window_bench: valdorin ended with status %d" % status)
    with open(log) as f:
        presents = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    os.unlink(log)
    share = [(b - a) / (t1 - t0) for a, b in zip(cpu0, cpu1)]
    return {
        "valdorin": share[0], "valdorin_x": share[1], "dosbox": share[2], "dosbox_x": share[3],
        "cpu_ticks": (ticks1 - ticks0) / (t1 - t0),
        "sleeper": float(sleeper_cpu), "sleeper_late_ms": int(late) / 1e6,
        "first_frame_ms": (presents[0][1] - started) / 1e6,
        "presents": presents, "sizes": sizes,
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


def wayland_beside_x11(directory, seconds, renderer=None):
    """valdorin on Weston (Wayland, on an Xvfb of its own) and on Xvfb alone, side by side: each
    one's CPU and its servers' (Weston and the Xvfb under it), as shares of a core."""
    with xserver.Session() as xw, xserver.Session() as xx:
        weston, env = xserver.start_weston(xw)
        if renderer:
            env["SDL_FRAMEBUFFER_ACCELERATION"] = renderer
        valdorin = os.path.join(directory, "valdorin")
        on_wayland = xw.start([valdorin], cwd=directory, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        on_x11 = xx.start([valdorin], cwd=directory, env=xx.env(), stdout=subprocess.DEVNULL)
        if not xserver.find_window(xx, on_x11):
            sys.exit("window_bench: valdorin opened no window on X11")
        time.sleep(3.0)
        if on_wayland.poll() is not None:
            sys.exit("window_bench: valdorin ended at once on Wayland")
        groups = ((on_wayland, weston, xw.procs[0]), (on_x11, xx.procs[0]))
        cpu0, t0 = [[xserver.cpu_ns(p.pid) for p in g] for g in groups], time.monotonic_ns()
        time.sleep(seconds)
        cpu1, t1 = [[xserver.cpu_ns(p.pid) for p in g] for g in groups], time.monotonic_ns()
    return [[(b - a) / (t1 - t0) for a, b in zip(g0, g1)] for g0, g1 in zip(cpu0, cpu1)]


def compile_sleeper(directory):
    """A C program that does nothing but sleep to each tick for as many ticks as it is told, then
    prints how late this machine woke it (99th percentile, ns) and what that cost it (share of a
    core): the floor under the pacing and CPU figures."""
    source, program = os.path.join(directory, "sleeper.c"), os.path.join(directory, "sleeper")
    with open(source, "w") as f:
        f.write(SLEEPER)
    subprocess.run(["cc", "-O2", "-o", program, source], check=True)
    return program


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
    ap.add_argument("--runs", type=int, default=3, help="side-by-side runs; medians are shown")
    ap.add_argument("--wayland", action="store_true", help="only valdorin on Wayland (Weston) "
                    "beside valdorin on X11, through each GL renderer SDL offers there")
    args = ap.parse_args()
    directory = args.build or os.path.join(TOP, "build-bench")
    if not args.build:
        build(directory)
    directory = os.path.abspath(directory)
    if args.seconds < PACING_FRAMES / 70 + 1:
        sys.exit("window_bench: --seconds must be at least %d" % (PACING_FRAMES / 70 + 1))
    if shutil.which("dosbox") is None:
        sys.exit("window_bench: dosbox is missing; tools/setup.sh installs it")

    if args.wayland:
        print("valdorin on Weston beside valdorin on Xvfb, %.0f s measured, %d runs (medians; each "
              "run in brackets), %% of a core" % (args.seconds, args.runs))
        for renderer in (None, "opengl", "opengles2"):
            runs = [wayland_beside_x11(directory, args.seconds, renderer)
                    for _ in range(max(1, args.runs))]
            wl = [sum(r[0]) for r in runs]
            x11 = [sum(r[1]) for r in runs]
            print("  Wayland, renderer %-9s program %6.2f, Weston %5.2f, its Xvfb %5.2f: total "
                  "%6.2f [%s]; X11 beside it: total %5.2f [%s]" % (
                      renderer or "SDL picks", 100 * statistics.median(r[0][0] for r in runs),
                      100 * statistics.median(r[0][1] for r in runs),
                      100 * statistics.median(r[0][2] for r in runs),
                      100 * statistics.median(wl), " ".join("%.2f" % (100 * v) for v in wl),
                      100 * statistics.median(x11), " ".join("%.2f" % (100 * v) for v in x11)))
        return

    runs = [side_by_side(directory, args.seconds) for _ in range(max(1, args.runs))]
    w = runs[0]
    p = pacing(w["presents"])
    h = headless_cpu(directory, 70086)

    def median(key):
        return statistics.median(r[key] for r in runs)

    print("Side by side under Xvfb %dx%d, %.0f s measured, %d runs (medians; each run in "
          "brackets)" % (xserver.SCREEN[0], xserver.SCREEN[1], args.seconds, len(runs)))
    print("  %-30s %8s %8s %8s" % ("% of a core", "program", "X server", "total"))
    rows = (("valdorin (window %s)" % w["sizes"][0], "valdorin", "valdorin_x"),
            ("DOSBox (window %s)" % w["sizes"][1], "dosbox", "dosbox_x"),
            ("a bare 70 Hz sleeper", "sleeper", None))
    for name, own, server in rows:
        total = [r[own] + (r[server] if server else 0) for r in runs]
        print("  %-30s %8.2f %8s %8.2f   [%s]" % (
            name, 100 * median(own), "%.2f" % (100 * median(server)) if server else "",
            100 * statistics.median(total), " ".join("%.2f" % (100 * t) for t in total)))
    ratios = [(r["valdorin"] + r["valdorin_x"]) / (r["dosbox"] + r["dosbox_x"]) for r in runs]
    print("  valdorin / DOSBox, program and server: %.3f   [%s]"
          % (statistics.median(ratios), " ".join("%.3f" % v for v in ratios)))
    print("valdorin, first run")
    print("  CPU per second of animation     %6.2f %% of a core (clock ticks: %.2f %%)"
          % (100 * w["valdorin"], 100 * w["cpu_ticks"]))
    print("  mean frame period over %d      %8.4f ms (%+.4f %% of 14.268 ms; goal within 0.05 %%)"
          % (PACING_FRAMES, p["mean_ms"], p["mean_off_pct"]))
    print("  99th percentile deviation        %6.3f ms (largest %.3f ms; goal within 1 ms)"
          % (p["p99_ms"], p["max_ms"]))
    print("  ticks not presented (late)       %6d; time per tick %+.4f %% of 14.268 ms"
          % (p["skipped"], p["pace_off_pct"]))
    print("  the bare sleeper beside it woken %.3f ms late (99th percentile)"
          % w["sleeper_late_ms"])
    print("  process start to first frame     %6.1f ms" % w["first_frame_ms"])
    print("valdorin-capture, virtual clock")
    print("  CPU per second of animation     %8.4f %% of a core (%.1f us per 70 frames)"
          % (100 * h, 1e6 * h))


if __name__ == "__main__":
    main()
