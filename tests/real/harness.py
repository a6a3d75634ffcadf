"""Real-program test harness: a private Xvfb, the programs under it, keys as a
person presses them, screenshots, and bounded waits. Every test starts and ends
its own Xvfb and processes; nothing is left running."""
import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import time

import numpy
from PIL import Image

BUILD_DIR = os.environ.get("BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
SOURCE_DIR = os.environ.get("SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))


def wait_until(condition, timeout, interval=0.05, what="condition"):
    """Polls condition() until it returns a true value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


class Xvfb:
    """A private X server; use as a context manager."""

    def __init__(self, width=1024, height=768, depth=24):
        self.geometry = f"{width}x{height}x{depth}"
        self.proc = None
        self.display = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.geometry,
             "-nolisten", "tcp", "+extension", "MIT-SHM"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        if extra:
            env.update(extra)
        return env

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                              text=True, timeout=20, check=check).stdout

    def press(self, keysym, hold=0.05):
        """Key down, a short hold, key up: a keyboard read by its state sees it held."""
        self.xdotool("keydown", keysym)
        time.sleep(hold)
        self.xdotool("keyup", keysym)

    def find_window(self, name, timeout=20):
        def search():
            out = self.xdotool("search", "--name", f"^{name}$", check=False).split()
            return out[0] if out else None
        return wait_until(search, timeout, what=f"window '{name}'")

    def screenshot(self):
        """The whole screen as an RGB numpy array (height, width, 3)."""
        out = subprocess.run(["import", "-display", self.display, "-window", "root", "png:-"],
                             capture_output=True, timeout=20, check=True).stdout
        with tempfile.SpooledTemporaryFile() as f:
            f.write(out)
            f.seek(0)
            return numpy.asarray(Image.open(f).convert("RGB"))


class Program:
    """A built program started in a working directory under an Xvfb."""

    def __init__(self, xvfb, name, workdir, extra_env=None):
        self.xvfb = xvfb
        self.path = os.path.join(BUILD_DIR, "apps", name)
        self.workdir = workdir
        self.extra_env = extra_env or {}
        self.proc = None
        self.stdout = self.stderr = ""

    def __enter__(self):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([self.path], cwd=self.workdir, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err,
                                     env=self.xvfb.env(self.extra_env))
        return self

    def wait(self, timeout):
        code = self.proc.wait(timeout)
        self._collect()
        return code

    def running(self):
        return self.proc.poll() is None

    def _collect(self):
        for f, attr in ((self.out, "stdout"), (self.err, "stderr")):
            f.seek(0)
            setattr(self, attr, f.read().decode("utf-8", "replace"))

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._collect()


def scratch_dir(prefix="velandor-test-"):
    """A fresh directory removed by the caller with shutil.rmtree."""
    return tempfile.mkdtemp(prefix=prefix)


def remove_dir(path):
    shutil.rmtree(path, ignore_errors=True)


# ---- Desktop windows (launcher, feedback, message boxes) --------------------

def window_geometry(xvfb, window_id):
    """(x, y, width, height) of a top-level window, in screen pixels."""
    out = xvfb.xdotool("getwindowgeometry", "--shell", window_id)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def window_ids(xvfb, name):
    """Ids of the visible windows whose title is exactly name."""
    out = xvfb.xdotool("search", "--onlyvisible", "--name", f"^{re.escape(name)}$", check=False)
    return out.split()


def click(xvfb, x, y):
    """A left click at screen position (x, y)."""
    xvfb.xdotool("mousemove", str(x), str(y))
    xvfb.xdotool("click", "1")


def close_window(xvfb, window_id):
    """Asks a window to close, as its close box does (WM_DELETE_WINDOW); works
    without a window manager."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 16)]  # an XEvent is 24 longs

    display = x11.XOpenDisplay(xvfb.display.encode())
    if not display:
        raise RuntimeError("cannot open " + xvfb.display)
    try:
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(window_id)
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, int(window_id), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
