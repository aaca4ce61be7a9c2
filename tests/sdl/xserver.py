"""xserver.py - a private X server and the processes run on it, for valdorin's window tests and bench.

Xvfb picks a free display number itself (-displayfd), so runs side by side never collide. Every
process started here is stopped by its pid when the `with` block ends, however it ends; a
SIGTERM or SIGHUP ends the block like an error, and should this script be killed outright, the
kernel sends them SIGTERM as it dies.
"""
import ctypes
import os
import select
import signal
import subprocess
import tempfile
import time

SCREEN = (1280, 1024)
PR_SET_PDEATHSIG = 1


def _die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _exit_on_signal(signum, frame):
    raise SystemExit(128 + signum)


class Session:
    def __init__(self, fbdir=False, depth=24):
        self.depth = depth
        self.tmp = tempfile.TemporaryDirectory(prefix="valdorin-x-")
        self.fbdir = self.tmp.name if fbdir else None
        self.procs = []
        self.display = None

    def __enter__(self):
        self.handlers = {s: signal.signal(s, _exit_on_signal) for s in (signal.SIGTERM, signal.SIGHUP)}
        try:
            self._start_server()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_server(self):
        read_end, write_end = os.pipe()
        args = ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                "%dx%dx%d" % (SCREEN + (self.depth,)), "-nolisten", "tcp", "-noreset"]
        if self.fbdir:
            args += ["-fbdir", self.fbdir]
        log = open(os.path.join(self.tmp.name, "xvfb.log"), "wb")
        try:
            server = subprocess.Popen(args, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                      stdout=log, stderr=log, start_new_session=True,
                                      preexec_fn=_die_with_parent)
        finally:
            os.close(write_end)
            log.close()
        self.procs.append(server)
        number = b""
        deadline = time.monotonic() + 15
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or server.poll() is not None or not select.select([pipe], [], [], left)[0]:
                    raise RuntimeError("Xvfb did not start: " + self.server_log())
                chunk = pipe.read(16)
                if not chunk:
                    raise RuntimeError("Xvfb did not start: " + self.server_log())
                number += chunk
        self.display = ":" + number.decode().strip()

    def server_log(self):
        try:
            with open(os.path.join(self.tmp.name, "xvfb.log"), errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return "(no log)"

    def env(self, **extra):
        """The environment for a client of this server: no other display reachable."""
        e = {k: v for k, v in os.environ.items()
             if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SDL_VIDEODRIVER")}
        e["DISPLAY"] = self.display
        e.update(extra)
        return e

    def start(self, args, **kw):
        """Starts a process that this session stops at its end."""
        p = subprocess.Popen(args, start_new_session=True, preexec_fn=_die_with_parent, **kw)
        self.procs.append(p)
        return p

    def run(self, args, timeout=10):
        """Runs an X client (xdotool, xwininfo) on this server and returns its standard output."""
        return subprocess.run(args, env=self.env(), capture_output=True, text=True,
                              timeout=timeout).stdout

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    p.send_signal(signal.SIGTERM)
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs.clear()
        self.tmp.cleanup()
        for s, handler in getattr(self, "handlers", {}).items():
            signal.signal(s, handler)
        return False


def start_weston(session, name="valdorin-wayland"):
    """Weston on this X server (its X11 backend, drawing with pixman: it has a seat, so keys
    typed on the X server reach its clients), with a runtime folder of its own. Returns its
    process and the environment of a Wayland client: no DISPLAY, so SDL takes wayland."""
    runtime = os.path.join(session.tmp.name, "runtime")
    os.mkdir(runtime, 0o700)
    log_path = os.path.join(session.tmp.name, "weston.log")
    env = session.env(XDG_RUNTIME_DIR=runtime)
    with open(log_path, "wb") as log:
        proc = session.start(["weston", "--backend=x11-backend.so", "--use-pixman",
                              "--socket=" + name, "--width=%d" % SCREEN[0],
                              "--height=%d" % SCREEN[1]],
                             env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    socket = os.path.join(runtime, name)
    if not wait_for(lambda: os.path.exists(socket) or proc.poll() is not None, 15) or \
            proc.poll() is not None:
        with open(log_path, errors="replace") as f:
            raise RuntimeError("weston did not start: " + f.read()[-2000:])
    client = dict(env, WAYLAND_DISPLAY=name)
    del client["DISPLAY"]
    return proc, client


def wait_for(check, timeout, step=0.05):
    """Polls `check` until it gives something true or `timeout` seconds pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step)


def find_window(session, proc, timeout=15, search=("--name", "^VALDORIN$")):
    """The id of the visible valdorin window (or the one `search` finds), once it is mapped; None
    if it never is."""
    def look():
        if proc.poll() is not None:
            return "gone"
        out = session.run(["xdotool", "search", "--onlyvisible"] + list(search))
        ids = out.split()
        return ids[0] if ids else None
    found = wait_for(look, timeout)
    return None if found in (None, "gone") else found


def cpu_ns(pid):
    """CPU time the process has used so far, in nanoseconds: the scheduler's own count over all
    its threads, far finer than the clock ticks of /proc/PID/stat."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total
