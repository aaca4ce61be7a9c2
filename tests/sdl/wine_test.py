#!/usr/bin/env python3
"""wine_test.py - valdorin-win.exe, the Windows build, under Wine on a private Xvfb: what the window
shows, which keys end it, closing, and its messages.

usage: wine_test.py CHECK --exe PATH --capture PATH --resource PATH [--readme PATH]
CHECK is one of: title, close, messages, statuses, manifest. Each but manifest (which reads the
program's file) makes its own Wine prefix (64-bit, in a temporary folder) and X server, and stops
everything it started. Exits with 77 (skipped) when there is no valdorin-win.exe or no Wine.

Wine shows the program's windows inside its virtual desktop, a 1280 x 1024 X window: without a
window manager, Wine takes two seconds to destroy a window of its own on the bare X server.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test  # noqa: E402
import xserver  # noqa: E402
from window_test import Failure, check, press  # noqa: E402

SKIPPED = 77
# Wine starts a program in a second or two; a fresh prefix takes several more.
PATIENCE = 30
# The window valdorin opens on a 1280 x 1024 desktop, as on X11: 3 x 320 x 240.
CLIENT = (960, 720)


class Prefix:
    """A private 64-bit Wine prefix whose desktop is a 1280 x 1024 virtual one."""

    def __init__(self, session):
        self.dir = tempfile.mkdtemp(prefix="valdorin-wine-")
        # No Mono or Gecko installer dialogs, and no menu entries written into the home folder.
        self.env = session.env(WINEPREFIX=os.path.join(self.dir, "prefix"), WINEARCH="win64",
                               WINEDEBUG="-all",
                               WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d")

    def __enter__(self):
        try:
            for key, name, value in (("Explorer", "Desktop", "Default"),
                                     ("Explorer\\Desktops", "Default", "1280x1024")):
                r = self.wine(["reg", "add", "HKCU\\Software\\Wine\\" + key, "/v", name,
                               "/d", value, "/f"])
                check(r.returncode == 0, "wine reg add failed: %s" % r.stderr)
        except BaseException:
            self.__exit__()
            raise
        return self

    def wine(self, args, **kw):
        return subprocess.run(["wine"] + args, env=self.env, capture_output=True, text=True,
                              timeout=120, **kw)

    def __exit__(self, *exc):
        # The prefix's own server, and with it any process still running in the prefix.
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        shutil.rmtree(self.dir, ignore_errors=True)
        return False


class Run(window_test.Run):
    """One run of valdorin-win.exe in the prefix, in a folder with VALDORIN.EXE."""

    def __init__(self, session, prefix, args):
        self.dir = tempfile.mkdtemp(prefix="valdorin-wine-run-")
        shutil.copy(args.resource, os.path.join(self.dir, "VALDORIN.EXE"))
        self.out = open(os.path.join(self.dir, "stdout"), "w+")
        self.err = open(os.path.join(self.dir, "stderr"), "w+")
        self.proc = session.start(["wine", args.exe], cwd=self.dir, env=prefix.env,
                                  stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err)
        self.window = None


def with_run(session, prefix, args, body):
    window_test.watch_run(session, Run(session, prefix, args), body, PATIENCE)


def client_area(session, window):
    """Where the window's client area is on the screen. The X window holds the frame Wine draws
    in its desktop: equal borders left, right and below, the caption above."""
    x, y, w, h = window_test.geometry(session, window)
    border = (w - CLIENT[0]) // 2
    check(border >= 0 and w - CLIENT[0] == 2 * border and h - CLIENT[1] >= 2 * border,
          "window with its frame is %dx%d: no %dx%d client area in it" % ((w, h) + CLIENT))
    return x + border, y + h - CLIENT[1] - border, CLIENT[0], CLIENT[1]


def title_shown(session, geom, pixels, palette):
    deadline = time.monotonic() + PATIENCE
    while True:
        compared, bad = window_test.compare_title(session, geom, pixels, palette, 3)
        if not bad or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    check(compared > 2000, "only %d pixels to compare" % compared)
    check(not bad, "%d of %d pixels wrong, e.g. at %s (in the picture area): shown %s, should "
          "be %s" % ((len(bad), compared) + (bad[0] if bad else (None,) * 3)))


def ended_cleanly(run, what):
    try:
        status = run.proc.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        raise Failure("still running %d s after %s" % (PATIENCE, what))
    check(status == 0, "exit status %d after %s; stderr: %s" % (status, what, run.stderr()))
    check(run.stdout() == "" and run.stderr() == "",
          "output after %s: %r, %r" % (what, run.stdout(), run.stderr()))


def check_title(args):
    pixels, palette = window_test.title_frame(args)
    with xserver.Session(fbdir=True) as session, Prefix(session) as prefix:
        def body(run):
            title_shown(session, client_area(session, run.window), pixels, palette)
            press(session, run.window, "Shift_L", "Control_L", "Caps_Lock", "Caps_Lock")
            time.sleep(1.0)
            check(run.running(), "a modifier-only press ended the run")
            press(session, run.window, "space")
            ended_cleanly(run, "a space")
        with_run(session, prefix, args, body)


def check_close(args):
    # taskkill without /f sends WM_CLOSE, as the window's close button does.
    with xserver.Session() as session, Prefix(session) as prefix:
        def body(run):
            r = prefix.wine(["taskkill", "/im", os.path.basename(args.exe)])
            check(r.returncode == 0, "taskkill failed: %s%s" % (r.stdout, r.stderr))
            ended_cleanly(run, "WM_CLOSE")
        with_run(session, prefix, args, body)


def check_messages(args):
    # Started from a console (here, with standard streams), messages print there as on Linux.
    with xserver.Session() as session, Prefix(session) as prefix, \
            tempfile.TemporaryDirectory(prefix="valdorin-wine-nofile-") as d:
        # A copy of the program alone in a folder: no VALDORIN.EXE where it looks.
        exe = shutil.copy(args.exe, d)
        no_window = "valdorin: cannot open a window ("
        not_found = "valdorin: no VALDORIN.EXE found: VALDORIN.EXE: No such file or directory; "
        # The usage line names the program as a user types it.
        usage = "usage: valdorin-win [--fullscreen] [--help] [--version]"
        cases = [("no VALDORIN.EXE", [], {}, 1, "VALDORIN.EXE corrupted!\r\n", not_found),
                 ("--version", ["--version"], {}, 0, "valdorin ", ""),
                 ("--help", ["--help"], {}, 0, usage + "\r\n", ""),
                 ("a bad option", ["--bogus"], {}, 2, "",
                  "valdorin: unknown option '--bogus'; " + usage + "\r\n")]
        cases += [("SDL_VIDEODRIVER=" + driver, [], {"SDL_VIDEODRIVER": driver}, 1, "", no_window)
                  for driver in ("dummy", "offscreen", "evdev")]
        for name, options, env, want_status, want_out, want_err in cases:
            r = subprocess.run(["wine", exe] + options, cwd=d, env=dict(prefix.env, **env),
                               capture_output=True, stdin=subprocess.DEVNULL,
                               timeout=PATIENCE * 2)
            out, err = r.stdout.decode(), r.stderr.decode()
            check(r.returncode == want_status,
                  "%s: exit status %d, not %d" % (name, r.returncode, want_status))
            check(out.startswith(want_out) and (out == want_out or want_status == 0),
                  "%s: output %r, not %r" % (name, out, want_out))
            check(err.startswith(want_err) and err.count("\n") == (1 if want_err else 0),
                  "%s: messages %r" % (name, err))

        # Asked for on a command line, --version is answered there and never in a box, even with
        # both streams sent to the null device (as `valdorin --version >NUL 2>&1` checks for it).
        proc = session.start(["wine", exe, "--version"], cwd=d, env=prefix.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        box = xserver.wait_for(lambda: session.run(["xdotool", "search", "--onlyvisible", "--name",
                                                    "^valdorin$"]).split() or
                               ("gone" if proc.poll() is not None else None), PATIENCE, step=0.2)
        check(box == "gone", "--version with both streams to the null device: %s" %
              ("a box" if box else "still running %d s later" % PATIENCE))
        check(proc.wait() == 0, "--version with both streams to the null device: exit status %d"
              % proc.returncode)

        # Started as a double click starts it, with neither a console nor standard streams, the
        # message comes in a message box; dismissing it ends the run with the same status.
        proc = session.start(["wine", "start", "/wait", os.path.basename(args.exe)], cwd=d,
                             env=prefix.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def message_box():
            # Smaller than the intro's window, should that show for a moment before it.
            for w in session.run(["xdotool", "search", "--onlyvisible", "--name",
                                  "^VALDORIN$"]).split():
                try:
                    if window_test.geometry(session, w)[2] < CLIENT[0]:
                        return w
                except KeyError:
                    pass  # gone before it could be measured
            return "gone" if proc.poll() is not None else None
        box = xserver.wait_for(message_box, PATIENCE, step=0.2)
        check(box and box != "gone", "no VALDORIN.EXE, started from the desktop: no message box")
        press(session, box, "Return")
        try:
            status = proc.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("still running %d s after the message box was dismissed" % PATIENCE)
        check(status == 1, "exit status %d after the message box, not 1" % status)


def check_statuses(args):
    # What the read-me says of the exit status holds: 1 when VALDORIN.EXE is missing (the
    # messages check runs that), and a file that is there but is not the intro's still runs,
    # ending with 0 after a key like any run.
    with open(args.readme, encoding="utf-8") as f:
        readme = " ".join(f.read().split())
    for claim in ("1 when VALDORIN.EXE is missing or cannot be read",
                  "A VALDORIN.EXE that is there but damaged still runs"):
        check(claim in readme, "the read-me does not say %r" % claim)
    with xserver.Session() as session, Prefix(session) as prefix, \
            tempfile.TemporaryDirectory(prefix="valdorin-wine-empty-") as d:
        empty = argparse.Namespace(**vars(args))
        empty.resource = os.path.join(d, "VALDORIN.EXE")
        open(empty.resource, "wb").close()

        def body(run):
            time.sleep(1.0)
            press(session, run.window, "space")
            ended_cleanly(run, "a space, with an empty VALDORIN.EXE")
        with_run(session, prefix, empty, body)


def pe_resource(path, type_id, name_id):
    """The bytes of resource `type_id`/`name_id` (its first language) in the PE file `path`, or
    None."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", "%s is no PE file" % path)
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], \
        struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    pe32_plus = struct.unpack_from("<H", data, optional)[0] == 0x20B
    resources_rva = struct.unpack_from("<I", data, optional + (112 if pe32_plus else 96) + 16)[0]

    def offset(rva):
        for i in range(sections):
            at = optional + optional_size + 40 * i
            size, va, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            if va <= rva < va + max(size, raw_size):
                return raw + rva - va
        raise Failure("RVA %#x is in no section of %s" % (rva, path))

    base = offset(resources_rva)

    def entry(directory, wanted):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, to = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if wanted is None or name == wanted:
                return to
        return None

    types = entry(0, type_id)
    names = types is not None and entry(types & 0x7FFFFFFF, name_id)
    language = names and entry(names & 0x7FFFFFFF, None)
    if not language:
        return None
    rva, size = struct.unpack_from("<II", data, base + language)
    return data[offset(rva):offset(rva) + size]


def check_manifest(args):
    # Windows reads the manifest, resource 1 of type 24, as the program starts: per-monitor DPI
    # awareness v2 where Windows has it, per monitor (true/pm) where it knows only the older word.
    manifest = pe_resource(args.exe, 24, 1)
    check(manifest, "valdorin-win.exe holds no manifest")
    root = ElementTree.fromstring(manifest)
    settings = "{http://schemas.microsoft.com/SMI/%s/WindowsSettings}%s"
    awareness = root.find(".//" + settings % ("2016", "dpiAwareness"))
    aware = root.find(".//" + settings % ("2005", "dpiAware"))
    check(awareness is not None and
          [w.strip() for w in awareness.text.split(",")][0] == "PerMonitorV2",
          "the manifest's dpiAwareness is %r, not PerMonitorV2 first" %
          (awareness.text if awareness is not None else None))
    check(aware is not None and aware.text.strip().lower() == "true/pm",
          "the manifest's dpiAware is %r, not true/pm" % (aware.text if aware is not None else None))


CHECKS = {"title": check_title, "close": check_close, "messages": check_messages,
          "statuses": check_statuses, "manifest": check_manifest}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("check", choices=sorted(CHECKS))
    ap.add_argument("--exe", required=True)
    ap.add_argument("--capture", required=True)
    ap.add_argument("--resource", required=True)
    ap.add_argument("--readme", default=os.devnull)
    args = ap.parse_args()
    for name in ("exe", "capture", "resource", "readme"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if not os.path.exists(args.exe) or not shutil.which("wine"):
        print("skipped %s: no %s or no wine" % (args.check, args.exe))
        return SKIPPED
    return window_test.run_check(CHECKS, args)


if __name__ == "__main__":
    sys.exit(main())
