#!/usr/bin/env python3
"""window_test.py - valdorin's window on a private Xvfb: what it shows, which keys end it, closing.

usage: window_test.py CHECK --valdorin PATH --capture PATH --resource PATH
CHECK is one of: no-display, answers, depth-8, title, title-16, fullscreen, fullscreen-bare, icon,
keys, close, signals, no-resource, edges, wayland.
Each starts its own X server (none for no-display) and stops everything it started, whatever
happens.
"""
import argparse
import array
import ctypes
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import sysconfig
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import indexed_png  # noqa: E402
import xserver  # noqa: E402

FRAME_W, FRAME_H = 320, 200
# A window that opened but has not shown the title yet, or an exit still under way, gets this long.
PATIENCE = 10


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- Reading pictures -----------------------------------------------------------------------------

def read_indexed_png(path):
    """(pixels, palette) of an 8-bit indexed PNG: 320 x 200 indices, 256 (r, g, b)."""
    try:
        _, _, palette, pixels = indexed_png.read(path)
    except ValueError as e:
        raise Failure(str(e))
    return pixels, palette + [(0, 0, 0)] * (256 - len(palette))


class Screenshot:
    """The X server's whole screen, from the XWD image Xvfb keeps of it in its -fbdir folder.
    Colours come back as 8-bit levels; `tolerance` is what the screen's own depth can be off by."""

    def __init__(self, fbdir):
        with open(os.path.join(fbdir, "Xvfb_screen0"), "rb") as f:
            data = f.read()
        h = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = h[0], h[4], h[5]
        lsb_first, bits, stride, ncolours = h[7] == 0, h[11], h[12], h[19]
        check(bits in (16, 32) and stride == bits // 8 * self.width,
              "screen is %d bits a pixel, %d bytes a line: not one read here" % (bits, stride))
        self.pixels = array.array("H" if bits == 16 else "I")
        start = header_size + 12 * ncolours
        self.pixels.frombytes(data[start:start + stride * self.height])
        if lsb_first != (sys.byteorder == "little"):
            self.pixels.byteswap()
        self.channels = [((m & -m).bit_length() - 1, m, m // (m & -m)) for m in h[14:17]]
        self.tolerance = 2 + max((255 + top - 1) // top if top < 255 else 0
                                 for _, _, top in self.channels)

    def rgb(self, x, y):
        v = self.pixels[y * self.width + x]
        return tuple(((v & m) >> s) * 255 // top for s, m, top in self.channels)


# ---- Talking to the X server ----------------------------------------------------------------------

def geometry(session, window):
    """x, y, width, height of a window's client area on the screen, from xwininfo."""
    info = {}
    for line in session.run(["xwininfo", "-id", window]).splitlines():
        key, _, value = line.strip().partition(":")
        info[key] = value.strip()
    return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
            int(info["Width"]), int(info["Height"]))


def press(session, window, *keys):
    session.run(["xdotool", "windowfocus", "--sync", window])
    session.run(["xdotool", "key"] + list(keys))


def ask_to_close(session, window):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x.XOpenDisplay(session.display.encode())
    check(display, "cannot reach the X server")
    e = Event()
    e.xclient.type = 33  # ClientMessage
    e.xclient.window = int(window)
    e.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, int(window), 0, 0, ctypes.byref(e))
    x.XFlush(display)
    x.XCloseDisplay(display)


# ---- One run of valdorin --------------------------------------------------------------------------

class Run:
    def __init__(self, session, args, env=None, options=()):
        self.dir = tempfile.mkdtemp(prefix="valdorin-window-")
        shutil.copy(args.resource, os.path.join(self.dir, "VALDORIN.EXE"))
        self.out = open(os.path.join(self.dir, "stdout"), "w+")
        self.err = open(os.path.join(self.dir, "stderr"), "w+")
        self.pacing_log = os.path.join(self.dir, "pacing")
        self.proc = session.start([args.valdorin] + list(options), cwd=self.dir,
                                  env=dict(env or session.env(),
                                           VALDORIN_PACING_LOG=self.pacing_log),
                                  stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err)
        self.window = None

    def stdout(self):
        self.out.seek(0)
        return self.out.read()

    def stderr(self):
        self.err.seek(0)
        return self.err.read()

    def running(self):
        return self.proc.poll() is None

    def presents(self):
        """(tick, time in ns) of each frame presented so far, from the pacing log."""
        with open(self.pacing_log) as f:
            return [tuple(int(v) for v in line.split()) for line in f if line.endswith("\n")]

    def ended_with_one_line(self, what, words, others=()):
        """Ended with status 1 and one line of its own on stderr naming what happened; `others`
        are lines that libraries may print."""
        try:
            status = self.proc.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("still running %d s after %s" % (PATIENCE, what))
        lines = [line for line in self.stderr().splitlines() if line not in others]
        check(status == 1, "exit status %d after %s; stderr: %r" % (status, what, self.stderr()))
        check(len(lines) == 1 and lines[0].startswith("valdorin: ") and words in lines[0],
              "after %s stderr should be one line saying %r: %r" % (what, words, self.stderr()))
        check(self.stdout() == "", "unexpected output after %s: %r" % (what, self.stdout()))

    def ended_cleanly(self, what, others=()):
        """Ended with status 0 and nothing said; `others` are lines that libraries may print."""
        try:
            status = self.proc.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("still running %d s after %s" % (PATIENCE, what))
        check(status == 0, "exit status %d after %s; stderr: %s" % (status, what, self.stderr()))
        check(self.stdout() == "", "unexpected output after %s: %r" % (what, self.stdout()))
        said = [line for line in self.stderr().splitlines() if line not in others]
        check(not said, "unexpected messages after %s: %r" % (what, self.stderr()))

    def close(self):
        self.out.close()
        self.err.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def with_run(session, args, body):
    watch_run(session, Run(session, args), body)


def watch_run(session, run, body, patience=PATIENCE):
    """Waits for the started run's window, calls body(run), and ends and clears the run after."""
    try:
        run.window = xserver.find_window(session, run.proc, patience)
        check(run.window, "no window appeared; stderr: " + run.stderr())
        body(run)
    finally:
        if run.running():
            run.proc.kill()
            run.proc.wait()
        run.close()


# ---- The checks -----------------------------------------------------------------------------------

def title_frame(args):
    """The title screen and its palette, as the headless PC shows them before the first frame."""
    with tempfile.TemporaryDirectory(prefix="valdorin-title-") as d:
        shutil.copy(args.resource, os.path.join(d, "VALDORIN.EXE"))
        subprocess.run([args.capture, "--frames", "0", "--png", "title.png"], cwd=d, check=True,
                       stdout=subprocess.DEVNULL, timeout=60)
        return read_indexed_png(os.path.join(d, "title.png"))


def picture_area(w, h):
    """The 4:3 area inside a w x h client area, as a 4:3 monitor would fill it."""
    if w * 240 >= h * 320:
        aw, ah = (h * 320 * 2 + 240) // 480, h
    else:
        aw, ah = w, (w * 240 * 2 + 320) // 640
    return (w - aw) // 2, (h - ah) // 2, aw, ah


def axis_model(frame_len, out_len):
    """How each output pixel along an axis samples the frame: (near, far, share of far). The frame
    is scaled up by the smallest whole factor that covers out_len, nearest, then sampled linearly
    at output pixel centres, clamped at the edges."""
    factor = max(1, -(-out_len // frame_len))
    scaled = frame_len * factor
    taps = []
    for i in range(out_len):
        u = min(max((i + 0.5) * scaled / out_len - 0.5, 0.0), scaled - 1.0)
        t = int(u)
        taps.append((t // factor, min(t + 1, scaled - 1) // factor, u - t))
    return taps


def compare_title(session, geom, pixels, palette, row_step, stars_too=False, shot=None,
                  stop_at_first=False):
    """(pixels compared, mismatches) between the window, every row_step-th row of its picture
    area, and the frame `pixels` as the scaling model shows it. Unless `stars_too`, pixels that
    read a pixel of index 0 are left out: stars pass there."""
    wx, wy, w, h = geom
    ax, ay, aw, ah = picture_area(w, h)
    xs, ys = axis_model(FRAME_W, aw), axis_model(FRAME_H, ah)
    shot = shot or Screenshot(session.fbdir)
    compared, bad = 0, []
    for j in range(0, ah, row_step):
        y0, y1, fy = ys[j]
        for i in range(aw):
            x0, x1, fx = xs[i]
            idx = (pixels[y0 * FRAME_W + x0], pixels[y0 * FRAME_W + x1],
                   pixels[y1 * FRAME_W + x0], pixels[y1 * FRAME_W + x1])
            if 0 in idx and not stars_too:
                continue
            c = [palette[k] for k in idx]
            want = [(c[0][n] * (1 - fx) + c[1][n] * fx) * (1 - fy) +
                    (c[2][n] * (1 - fx) + c[3][n] * fx) * fy for n in range(3)]
            got = shot.rgb(wx + ax + i, wy + ay + j)
            compared += 1
            if any(abs(g - e) > shot.tolerance for g, e in zip(got, want)):
                bad.append(((i, j), got, tuple(round(v) for v in want)))
                if stop_at_first:
                    return compared, bad
    return compared, bad


# The system calls a thread sleeps in until a moment on the clock, by machine: nanosleep and
# clock_nanosleep, which os::wait_until comes down to.
SLEEP_CALLS = {"x86_64": (35, 230), "aarch64": (101, 115)}


def all_stopped(pid):
    """Whether every thread of the process has stopped on its SIGSTOP."""
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                if f.read().rpartition(")")[2].split()[0] not in ("T", "t"):
                    return False
    except FileNotFoundError:
        return False  # a thread came or went while we looked
    return True


def stop_between_frames(run):
    """Stops the run while its main thread sleeps until its next frame is due. SDL waits for the X
    server at each present, and the pacing log gets its line before the sleep: so every frame
    presented is then on the screen, and the last line of the log names the last of them. A stop
    that lands elsewhere (in a present, or reading events) is undone, and the next comes after the
    next frame presented; the log says how many it took."""
    machine = os.uname().machine
    check(machine in SLEEP_CALLS, "the system calls a sleep comes down to on %s are not known "
          "here: add them to SLEEP_CALLS" % machine)
    deadline = time.monotonic() + PATIENCE
    stops = 0
    while True:
        presented = len(run.presents())
        run.proc.send_signal(signal.SIGSTOP)
        stops += 1
        check(xserver.wait_for(lambda: all_stopped(run.proc.pid), PATIENCE),
              "the run did not stop within %d s of its SIGSTOP" % PATIENCE)
        with open("/proc/%d/syscall" % run.proc.pid) as f:
            call = f.read().split()[0]
        if call.isdigit() and int(call) in SLEEP_CALLS[machine]:
            if stops > 1:
                print("stopped the run %d times before one stop found it between frames" % stops)
            return
        run.proc.send_signal(signal.SIGCONT)
        check(time.monotonic() < deadline, "in %d stops over %d s the run was never found "
              "sleeping between frames" % (stops, PATIENCE))
        check(xserver.wait_for(lambda: len(run.presents()) > presented, PATIENCE),
              "no frame presented within %d s" % PATIENCE)


def check_whole_frame(session, run, args, palette, geom, what):
    """With the run stopped between frames, the whole picture, stars included, is the frame the
    headless PC has after as many passes as the clock's last presented tick says (or a pass
    either side): so the changes of every frame before it reached the window whole, to their last
    row and column."""
    # Half a second of frames first, so that the stars have moved on from the title's.
    shown = len(run.presents())
    check(xserver.wait_for(lambda: len(run.presents()) >= shown + 35, PATIENCE),
          "%s: not 35 frames presented within %d s" % (what, PATIENCE))
    stop_between_frames(run)
    try:
        tick = run.presents()[-1][0]
        shot = Screenshot(session.fbdir)
    finally:
        run.proc.send_signal(signal.SIGCONT)
    with tempfile.TemporaryDirectory(prefix="valdorin-frames-") as frames_dir:
        shutil.copy(args.resource, os.path.join(frames_dir, "VALDORIN.EXE"))
        subprocess.run([args.capture, "--frames", str(tick + 2), "--raw", "frames.raw"],
                       cwd=frames_dir, check=True, stdout=subprocess.DEVNULL, timeout=60)
        with open(os.path.join(frames_dir, "frames.raw"), "rb") as f:
            raw = f.read()
    size = FRAME_W * FRAME_H
    for n in range(max(0, tick - 3), tick + 3):
        frame = raw[n * size:(n + 1) * size]
        compared, bad = compare_title(session, geom, frame, palette, 3, stars_too=True, shot=shot,
                                      stop_at_first=True)
        if not bad:
            return
    raise Failure("%s: the picture at tick %d is none of frames %d to %d of the headless run"
                  % (what, tick, max(0, tick - 3), tick + 2))


def check_title_shown(session, run, pixels, palette, what, row_step=3, geom=None):
    """Waits for the window to show the title, and fails if it never shows it right."""
    geom = geom or geometry(session, run.window)
    deadline = time.monotonic() + PATIENCE
    while True:
        compared, bad = compare_title(session, geom, pixels, palette, row_step)
        if not bad or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    check(compared > 2000, "%s: only %d pixels to compare" % (what, compared))
    check(not bad, "%s: %d of %d pixels wrong, e.g. at %s (in the picture area): shown %s, "
          "should be %s" % ((what, len(bad), compared) + (bad[0] if bad else (None,) * 3)))
    return geom


def check_bars_black(session, geom):
    wx, wy, w, h = geom
    ax, ay, aw, ah = picture_area(w, h)
    shot = Screenshot(session.fbdir)
    bars = [(x, y) for y in range(0, h, 5) for x in list(range(ax)) + list(range(ax + aw, w))]
    bars += [(x, y) for x in range(0, w, 5) for y in list(range(ay)) + list(range(ay + ah, h))]
    for x, y in bars:
        check(shot.rgb(wx + x, wy + y) == (0, 0, 0), "bar pixel %d,%d is not black" % (x, y))


def check_title(args):
    pixels, palette = title_frame(args)
    with xserver.Session(fbdir=True) as session:
        def body(run):
            x, y, w, h = geometry(session, run.window)
            # 1280 x 1024: three quarters is 960 x 768, and 3 x 320 x 240 the largest multiple.
            check((w, h) == (960, 720), "default window is %dx%d, not 960x720" % (w, h))
            # Every third row: three whole columns a frame pixel, rows blended only at edges.
            geom = check_title_shown(session, run, pixels, palette, "default window")
            check_whole_frame(session, run, args, palette, geom, "default window")

            # Modifiers alone, lock keys and Alt+Enter put nothing in the keyboard buffer.
            # The run reads its events before each frame: five frames after the keys have
            # reached the server, it has taken them all.
            press(session, run.window, "Shift_L", "Control_L", "Alt_L", "Super_L", "Caps_Lock",
                  "Caps_Lock", "Num_Lock", "Num_Lock", "ISO_Level3_Shift", "alt+Return")
            pressed = len(run.presents())
            xserver.wait_for(lambda: len(run.presents()) >= pressed + 5 or not run.running(),
                             PATIENCE)
            check(run.running(), "a modifier-only press or Alt+Enter ended the run")

            # Any size: a 4:3 picture between black bars.
            session.run(["xdotool", "windowmove", "--sync", run.window, "0", "0"])
            for size in ((1000, 700), (700, 900)):
                session.run(["xdotool", "windowsize", "--sync", run.window] + [str(v) for v in size])
                geom = check_title_shown(session, run, pixels, palette, "%dx%d window" % size,
                                         row_step=5)
                check(geom[2:] == size, "window is %dx%d, asked for %dx%d" % (geom[2:] + size))
                check_bars_black(session, geom)

            press(session, run.window, "space")
            run.ended_cleanly("a space")
            check(not session.run(["xdotool", "search", "--onlyvisible", "--name", "^VALDORIN$"]),
                  "the window is still there after the run")
        with_run(session, args, body)


def check_title_16(args):
    # A 16-bit screen: the picture is drawn apart and converted on its way to the window.
    pixels, palette = title_frame(args)
    with xserver.Session(fbdir=True, depth=16) as session:
        def body(run):
            check_title_shown(session, run, pixels, palette, "16-bit screen")
            press(session, run.window, "Return")
            run.ended_cleanly("Enter")
        with_run(session, args, body)


def check_fullscreen(args):
    # --fullscreen fills the screen from the first frame, the title 4:3 in it; Alt+Enter still
    # brings back the window. On Weston: SDL asks a window manager for full screen, and the bare
    # X server has none.
    pixels, palette = title_frame(args)
    with xserver.Session(fbdir=True) as session:
        _, env = xserver.start_weston(session)
        session.run(["xdotool", "mousemove"] + [str(v - 1) for v in xserver.SCREEN])
        run = Run(session, args, env, options=["--fullscreen"])

        def settles_at(width, what):
            # By width alone: where the window lies, Weston's panel may touch it at the top.
            geom = xserver.wait_for(
                lambda: (wayland_geometry(session) or (0, 0, 0, 0))[2] == width and
                wayland_geometry(session), PATIENCE)
            check(geom, "%s: the picture is at %r, not %d wide" %
                  (what, wayland_geometry(session), width))
            return geom
        try:
            geom = settles_at(xserver.SCREEN[0], "--fullscreen")
            check(geom == (0, 0) + xserver.SCREEN, "--fullscreen: the picture is at %r" % (geom,))
            check_title_shown(session, run, pixels, palette, "--fullscreen", row_step=5,
                              geom=geom)
            session.run(["xdotool", "key", "alt+Return"])
            settles_at(960, "Alt+Enter after --fullscreen")
            session.run(["xdotool", "key", "space"])
            run.ended_cleanly("a space", LIBDECOR_WITHOUT_PLUGINS)
        finally:
            if run.running():
                run.proc.kill()
                run.proc.wait()
            run.close()


def check_fullscreen_bare(args):
    # SDL asks a window manager for full screen; the bare X server has none, and --fullscreen
    # then gives the window it would have had, as the README and the manual page say.
    with xserver.Session() as session:
        def body(run):
            time.sleep(1.0)  # long enough for a full-screen request to have been answered
            w, h = geometry(session, run.window)[2:]
            check((w, h) != xserver.SCREEN, "--fullscreen without a window manager filled the "
                  "screen: the documents need a word less")
            said = "%d x %d" % (w, h)
            for doc in args.docs:
                if doc.endswith(".6"):
                    text = subprocess.run(["mandoc", "-T", "ascii", "-O", "width=500", doc],
                                          capture_output=True, text=True, check=True).stdout
                    text = re.sub(".\b", "", text)
                else:
                    with open(doc, encoding="utf-8") as f:
                        text = f.read().replace("\u00d7", "x")
                text = " ".join(text.split())
                check(re.search(r"without a window manager[^.]*\b%s\b" % said, text),
                      "%s does not say that --fullscreen without a window manager gives a %s "
                      "window" % (os.path.basename(doc), said))
            press(session, run.window, "alt+Return")
            time.sleep(1.0)
            check(geometry(session, run.window)[2:] == (w, h),
                  "Alt+Enter without a window manager made the window %dx%d, not %s" %
                  (geometry(session, run.window)[2:] + (said,)))
            press(session, run.window, "space")
            run.ended_cleanly("a space")
        watch_run(session, Run(session, args, options=["--fullscreen"]), body)


def window_icon(session, window):
    """The window's _NET_WM_ICON as (width, height, [ARGB values]), from xprop."""
    text = session.run(["xprop", "-notype", "-id", window, "32c", "_NET_WM_ICON"])
    values = [int(v) for v in text.partition("=")[2].replace(",", " ").split()]
    check(len(values) > 2, "the window has no icon: %r" % text[:200])
    return values[0], values[1], values[2:]


def check_icon(args):
    # The window carries the icon drawart drew, pixel for pixel (X takes it as ARGB words).
    with open(args.icon, "rb") as f:
        rgba = f.read()
    want = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
            for i in range(0, len(rgba), 4)]
    with xserver.Session() as session:
        def body(run):
            w, h, pixels = window_icon(session, run.window)
            check((w, h) == (48, 48), "the window's icon is %dx%d, not 48x48" % (w, h))
            check(pixels[:w * h] == want, "the window's icon is not drawart's")
            press(session, run.window, "space")
            run.ended_cleanly("a space")
        with_run(session, args, body)


def check_keys(args):
    # A character, an extended key, a function key and keys of the numeric keypad.
    with xserver.Session() as session:
        for key in ("a", "Escape", "Up", "F1", "KP_Enter", "ctrl+c"):
            with_run(session, args, lambda run: (press(session, run.window, key),
                                                 run.ended_cleanly("key " + key)))


def check_close(args):
    with xserver.Session() as session:
        with_run(session, args, lambda run: (ask_to_close(session, run.window),
                                             run.ended_cleanly("WM_DELETE_WINDOW")))


def check_signals(args):
    with xserver.Session() as session:
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with_run(session, args, lambda run: (run.proc.send_signal(sig),
                                                 run.ended_cleanly(sig.name)))


def peak_memory(pid):
    """The most memory the process has had resident, in bytes."""
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmHWM:"))


def huge_window(session, run, pixels, palette):
    # 27000 x 20300 pixels: a picture that size would take over 2 GB to draw in 32 bits. The
    # window's own surface is SDL's (when it can make one at all); beside it the picture may take
    # what an 8192 x 6144 one does, and a little more.
    w, h = 27000, 20300
    session.run(["xdotool", "windowsize", run.window, str(w), str(h)], timeout=60)
    # Once the window has its size, five frames later the run has taken the change and made what
    # it makes for it (or ended).
    check(xserver.wait_for(lambda: not run.running() or
                           geometry(session, run.window)[2:] == (w, h), PATIENCE),
          "the window is not %d x %d within %d s" % (w, h, PATIENCE))
    resized = len(run.presents())
    xserver.wait_for(lambda: len(run.presents()) >= resized + 5 or not run.running(), PATIENCE)
    check(run.running(), "the run ended in a %d x %d window: %r" % (w, h, run.stderr()))
    bound = w * h * (2 if session.depth == 16 else 4) + 8192 * 6144 * 4 + 256 * 2 ** 20
    check(peak_memory(run.proc.pid) <= bound, "%d MB of memory in a %d x %d window" %
          (peak_memory(run.proc.pid) // 2 ** 20, w, h))
    session.run(["xdotool", "windowsize", "--sync", run.window, "960", "720"], timeout=60)
    check_title_shown(session, run, pixels, palette, "960x720 after a huge window", row_step=5)
    press(session, run.window, "space")
    run.ended_cleanly("a space after a huge window")


def server_killed(session, run, pixels, palette):
    server = session.procs[0]
    server.kill()
    server.wait()
    run.ended_with_one_line("the X server was killed", "X server")


def window_destroyed(session, run, pixels, palette):
    session.run(["xdotool", "windowclose", run.window])
    run.ended_with_one_line("its window was destroyed", "window was destroyed")


def hidden_window(session, run, pixels, palette):
    xserver.wait_for(run.presents, PATIENCE)
    session.run(["xdotool", "windowunmap", "--sync", run.window])
    time.sleep(0.2)  # a frame under way when it went
    hidden = len(run.presents())
    time.sleep(1.5)
    check(run.running(), "the run ended while its window was hidden")
    check(len(run.presents()) == hidden,
          "%d frames presented while the window was hidden" % (len(run.presents()) - hidden))
    session.run(["xdotool", "windowmap", "--sync", run.window])
    check(xserver.wait_for(lambda: len(run.presents()) > hidden, PATIENCE),
          "no frame presented once the window was shown again")
    # The clock ran on while hidden: the tick shown next is where the time since the start says.
    ticks = run.presents()
    start_ns = ticks[0][1] - (ticks[0][0] * 10 ** 12) // 70086
    tick, at = ticks[hidden]
    expected = (at - start_ns) * 70086 // 10 ** 12
    check(abs(tick - expected) <= 2, "shown again at tick %d, %d s after the start: the clock "
          "should be at %d" % (tick, (at - start_ns) // 10 ** 9, expected))
    check_title_shown(session, run, pixels, palette, "shown again", row_step=5)
    press(session, run.window, "space")
    run.ended_cleanly("a space after the window was hidden")


# What the user, another program or the display can do to the window: (name, screen depth, case).
EDGE_CASES = (
    ("a huge window on a 16-bit screen", 16, huge_window),
    ("a huge window on a 24-bit screen", 24, huge_window),
    ("the X server killed", 24, server_killed),
    ("the window destroyed by another program", 24, window_destroyed),
    ("the window hidden, then shown again", 24, hidden_window),
)


def check_edges(args):
    pixels, palette = title_frame(args)
    failures = []
    for name, depth, case in EDGE_CASES:
        with xserver.Session(fbdir=True, depth=depth) as session:
            try:
                with_run(session, args, lambda run: case(session, run, pixels, palette))
            except Failure as f:
                failures.append("%s: %s" % (name, f))
    check(not failures, "; ".join(failures))


def wayland_geometry(session):
    """x, y, width, height of the picture on Weston's output: the box in which most of each row and
    column is black, whatever stars sit on its edges. Only the picture's own black counts: the
    title bar that libdecor's plugin draws above it is nearly black, (8, 7, 6), and Weston's
    background and panel have black only in scattered pixels."""
    shot = Screenshot(session.fbdir)
    colour = sum(m for _, m, _ in shot.channels)
    w = shot.width
    black_rows = [[x for x, v in enumerate(shot.pixels[y * w:(y + 1) * w]) if not v & colour]
                  for y in range(shot.height)]
    ys = [y for y, xs in enumerate(black_rows) if len(xs) >= w // 4]
    if not ys:
        return None
    columns = [0] * w
    for y in ys:
        for x in black_rows[y]:
            columns[x] += 1
    xs = [x for x, n in enumerate(columns) if n >= len(ys) // 2]
    if not xs:
        return None
    return xs[0], ys[0], xs[-1] + 1 - xs[0], ys[-1] + 1 - ys[0]


# What SDL's decorations library says when no plugin of it is installed.
LIBDECOR_WITHOUT_PLUGINS = ("Couldn't open plugin directory: No such file or directory",
                            "No plugins found, falling back on no decorations")
# The plugin Debian's libdecor recommends, which a desktop installed the usual way has: it draws a
# title bar and a shadow around the window, outside the picture.
LIBDECOR_PLUGIN = "/usr/lib/%s/libdecor/plugins-1/libdecor-cairo.so" % sysconfig.get_config_var(
    "MULTIARCH")


def check_wayland(args):
    # Weston on the private X server; valdorin its Wayland client, as on a Wayland desktop: once
    # with libdecor's plugin drawing the window's frame, once without any.
    check(os.path.exists(LIBDECOR_PLUGIN), "libdecor's plugin is not installed: " + LIBDECOR_PLUGIN)
    failures = []
    with tempfile.TemporaryDirectory(prefix="valdorin-no-plugins-") as empty:
        for decor, env in (("with libdecor's plugin", {}),
                           ("without a libdecor plugin", {"LIBDECOR_PLUGIN_DIR": empty})):
            try:
                wayland_runs(args, env, decorated=not env)
            except Failure as f:
                failures.append("%s: %s" % (decor, f))
    check(not failures, "; ".join(failures))


def wayland_runs(args, extra_env, decorated):
    pixels, palette = title_frame(args)
    with xserver.Session(fbdir=True) as session:
        weston, env = xserver.start_weston(session)
        env = dict(env, **extra_env)
        # Weston draws its pointer into the picture: keep it in a corner, on the background.
        corner = [str(v - 1) for v in xserver.SCREEN]
        session.run(["xdotool", "mousemove"] + corner)
        # Losing the compositor ends the run as losing the X server does, never as a success.
        for end in ("key", "SIGTERM", "compositor killed"):
            run = Run(session, args, env)
            try:
                geom = xserver.wait_for(lambda: run.running() and wayland_geometry(session),
                                        PATIENCE)
                check(geom, "no picture appeared; stderr: " + run.stderr())
                geom = xserver.wait_for(
                    lambda: (wayland_geometry(session) or (0, 0, 0, 0))[2:] == (960, 720) and
                    wayland_geometry(session), PATIENCE)
                check(geom, "the window is not 960 x 720: %s" % (wayland_geometry(session),))
                check_title_shown(session, run, pixels, palette, "Wayland", row_step=5, geom=geom)
                shot = Screenshot(session.fbdir)
                above = shot.rgb(geom[0] + 10, geom[1] - 10) if geom[1] >= 10 else None
                # The plugin's title bar is dark; Weston's background is a light grey.
                check(above is not None and (max(above) < 32) == decorated,
                      "above the picture is %r: libdecor's title bar %s" %
                      (above, "missing" if decorated else "drawn without its plugin"))
                if end == "key":
                    session.run(["xdotool", "key", "space"])
                elif end == "SIGTERM":
                    run.proc.send_signal(signal.SIGTERM)
                else:
                    weston.kill()
                    weston.wait()
                    run.ended_with_one_line("Weston was killed", "Wayland compositor",
                                            LIBDECOR_WITHOUT_PLUGINS)
                    continue
                run.ended_cleanly("a %s on Wayland" % end, LIBDECOR_WITHOUT_PLUGINS)
            finally:
                if run.running():
                    run.proc.kill()
                    run.proc.wait()
                run.close()


def check_no_display(args):
    with tempfile.TemporaryDirectory(prefix="valdorin-nodisplay-") as d:
        shutil.copy(args.resource, os.path.join(d, "VALDORIN.EXE"))
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        # No display at all, and one named but not there (the only server that could answer is
        # one this machine does not run: a display number past any Xvfb's).
        # Drivers that show nothing to anyone count as no display, even when asked for by name.
        cases = [("unset", base), ("absent", dict(base, DISPLAY=":65000"))]
        cases += [("absent, SDL_VIDEODRIVER=" + driver,
                   dict(base, DISPLAY=":65000", SDL_VIDEODRIVER=driver))
                  for driver in ("dummy", "offscreen", "evdev")]
        for name, env in cases:
            try:
                r = subprocess.run([args.valdorin], cwd=d, env=env, capture_output=True, text=True,
                                   stdin=subprocess.DEVNULL, timeout=PATIENCE * 2)
            except subprocess.TimeoutExpired:
                raise Failure("DISPLAY %s: still running after %d s" % (name, PATIENCE * 2))
            lines = r.stderr.splitlines()
            check(r.returncode == 1, "DISPLAY %s: exit status %d, not 1" % (name, r.returncode))
            check(len(lines) == 1, "DISPLAY %s: %d lines on stderr: %r" % (name, len(lines), r.stderr))
            check(lines[0].startswith("valdorin: cannot open a window (") and "SDL: " in lines[0]
                  and "valdorin-capture" in lines[0], "DISPLAY %s: stderr %r" % (name, lines[0]))
            check(r.stdout == "", "DISPLAY %s: output %r" % (name, r.stdout))


def check_depth_8(args):
    # A screen SDL cannot draw on is named for what it is, not taken for no display at all.
    with xserver.Session(depth=8) as session, \
            tempfile.TemporaryDirectory(prefix="valdorin-depth8-") as d:
        shutil.copy(args.resource, os.path.join(d, "VALDORIN.EXE"))
        r = subprocess.run([args.valdorin], cwd=d, env=session.env(), capture_output=True,
                           text=True, stdin=subprocess.DEVNULL, timeout=PATIENCE * 2)
        check(r.returncode == 1, "an 8-bit screen: exit status %d, not 1" % r.returncode)
        check(r.stderr == "valdorin: this screen's colour depth is not supported; valdorin needs "
              "15 bits a pixel or more\n", "an 8-bit screen: stderr %r" % r.stderr)


def check_no_resource(args):
    # The message goes to standard output, and nowhere else when that is closed: not into the X
    # connection, which would otherwise get descriptor 1 (and hang the exit in XSync). Standard
    # error gets one line of valdorin's own naming each place looked, with the system's reason. A
    # copy of the program runs, so that none lies beside it.
    with xserver.Session() as session, tempfile.TemporaryDirectory(prefix="valdorin-nofile-") as d:
        d = os.path.realpath(d)
        program = shutil.copy(args.valdorin, d)
        for name, shell in (("stdout open", 'exec "$0"'), ("stdout closed", 'exec "$0" >&-')):
            out = open(os.path.join(d, "out"), "w+")
            err = open(os.path.join(d, "err"), "w+")
            proc = session.start(["sh", "-c", shell, program], cwd=d, env=session.env(),
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                status = proc.wait(timeout=PATIENCE)
            except subprocess.TimeoutExpired:
                raise Failure("%s: still running after %d s" % (name, PATIENCE))
            out.seek(0)
            err.seek(0)
            printed, messages = out.read(), err.read()
            check(status == 1, "%s: exit status %d, not 1" % (name, status))
            want = "VALDORIN.EXE corrupted!\n" if name == "stdout open" else ""
            check(printed == want, "%s: output %r, not %r" % (name, printed, want))
            check("corrupted" not in messages, "%s: the message on stderr: %r" % (name, messages))
            cause = ("valdorin: no VALDORIN.EXE found: VALDORIN.EXE: No such file or directory; "
                     "%s/VALDORIN.EXE: No such file or directory; %s/../share/games/valdorin/"
                     "VALDORIN.EXE: No such file or directory\n" % (d, d))
            check(messages == cause, "%s: stderr %r, not %r" % (name, messages, cause))

        # Started from a launcher or a file manager, with every standard stream on the null
        # device, the same words come in a message box; dismissing it ends the run with status 1.
        proc = session.start([program], cwd=d, env=session.env(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # SDL names its box in UTF-8 only, which xdotool's search does not read.
            def message_box():
                tree = session.run(["xwininfo", "-root", "-tree"])
                return [line.split()[0] for line in tree.splitlines()
                        if '"VALDORIN":' in line] or proc.poll() is not None
            box = xserver.wait_for(message_box, PATIENCE)
            check(box and box is not True, "no message box with nobody to read the streams")
            press(session, box[0], "Return")
            status = proc.wait(timeout=PATIENCE)
            check(status == 1, "exit status %d after the message box, not 1" % status)
        except subprocess.TimeoutExpired:
            raise Failure("still running %d s after the message box was dismissed" % PATIENCE)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()

        # Typed at a terminal, with both output streams thrown away, someone saw the command: no
        # box, and the run ends at once.
        typist, terminal = pty.openpty()
        try:
            proc = session.start([program], cwd=d, env=session.env(), stdin=terminal,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                status = proc.wait(timeout=PATIENCE)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise Failure("typed at a terminal: still running after %d s, on a message box"
                              % PATIENCE)
            check(status == 1, "typed at a terminal: exit status %d, not 1" % status)
        finally:
            os.close(typist)
            os.close(terminal)


def check_answers(args):
    # --help, --version and a usage error answer on the command line that asked for them, and end
    # at once: never in a message box, even with both streams on the null device or closed.
    with xserver.Session() as session, tempfile.TemporaryDirectory(prefix="valdorin-answers-") as d:
        version = "valdorin " + subprocess.run([args.valdorin, "--version"], capture_output=True,
                                               text=True).stdout.split()[1] + "\n"
        cases = (  # what, how the shell starts it, status, the start of what it prints
            ("--version, stderr to the null device", '"$0" --version 2>/dev/null', 0, version),
            ("--version, stderr closed", '"$0" --version 2>&-', 0, version),
            ("--help, stderr to the null device", '"$0" --help 2>/dev/null', 0, "usage: "),
            ("a bad option, stderr to the null device", '"$0" --bogus 2>/dev/null', 2, ""),
            ("a bad option, stdout closed", '"$0" --bogus >&-', 2, ""),
            ("--version, both to the null device", '"$0" --version >/dev/null 2>&1', 0, ""),
            ("--help, both closed", '"$0" --help >&- 2>&-', 1, ""),
            ("a bad option, both to the null device", '"$0" --bogus >/dev/null 2>&1', 2, ""),
            ("a bad option, both closed", '"$0" --bogus >&- 2>&-', 2, ""),
        )
        for what, shell, want_status, want_out in cases:
            # Where the shell does not send them elsewhere, the streams go to files.
            out = open(os.path.join(d, "out"), "w+")
            err = open(os.path.join(d, "err"), "w+")
            proc = session.start(["sh", "-c", "exec " + shell, args.valdorin], cwd=d,
                                 env=session.env(), stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=err)
            try:
                try:
                    status = proc.wait(timeout=PATIENCE)
                except subprocess.TimeoutExpired:
                    raise Failure("%s: still running after %d s, waiting on a message box" %
                                  (what, PATIENCE))
                out.seek(0)
                printed = out.read()
                check(status == want_status, "%s: exit status %d, not %d" % (what, status,
                                                                            want_status))
                check(printed.startswith(want_out) and (want_out or not printed),
                      "%s: output %r" % (what, printed))
            finally:
                out.close()
                err.close()
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()


CHECKS = {"no-display": check_no_display, "answers": check_answers,
          "fullscreen-bare": check_fullscreen_bare, "title": check_title, "title-16": check_title_16,
          "keys": check_keys, "fullscreen": check_fullscreen, "icon": check_icon,
          "edges": check_edges, "wayland": check_wayland, "close": check_close,
          "signals": check_signals, "no-resource": check_no_resource, "depth-8": check_depth_8}


def run_check(checks, args):
    """Runs check args.check, printing its outcome; returns the script's exit status."""
    try:
        checks[args.check](args)
    except Failure as f:
        print("FAIL %s: %s" % (args.check, f))
        return 1
    print("ok %s" % args.check)
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("check", choices=sorted(CHECKS))
    ap.add_argument("--valdorin", required=True)
    ap.add_argument("--capture", required=True)
    ap.add_argument("--resource", required=True)
    ap.add_argument("--icon", default=os.devnull)
    ap.add_argument("--docs", nargs="*", default=[],
                    help="the README and the manual page, which must say what the window does")
    args = ap.parse_args()
    args.docs = [os.path.abspath(d) for d in args.docs]
    for name in ("valdorin", "capture", "resource", "icon"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    return run_check(CHECKS, args)


if __name__ == "__main__":
    sys.exit(main())
