"""Real-program test harness: a private Xvfb, the programs under it, keys as a
person presses them, screenshots, and bounded waits. Every test starts and ends
its own Xvfb and processes; nothing is left running."""
import contextlib
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import numpy
from PIL import Image

BUILD_DIR = os.environ.get("BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
SOURCE_DIR = os.environ.get("SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))
# The titles, controls and hold frames the tests look for live with the demo
# generator (tools/show_facts.py); a test imports show_facts after harness.
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools"))
from show_facts import (BLOCK, CODE_BLOCKS, CODE_LEFT, CODE_TOP, DISPLAY_TITLE,  # noqa: E402
                        LAUNCHER_TITLE, LOW_QUALITY_BOX, START_BUTTON, centre)


def end_process(proc, grace=10):
    """Asks a process to end (SIGTERM) and kills it when it has not ended within
    grace seconds; a process that has ended already is only reaped."""
    if proc.poll() is None:
        proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def end_group(proc, grace=10):
    """Ends a process started with start_new_session=True and everything in its
    process group: a wrapper such as dbus-run-session dies on SIGTERM without
    ending the bus it started, which would be left running."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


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
        self.size = (width, height)
        self.geometry = f"{width}x{height}x{depth}"
        self.proc = None
        self.display = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        # -noreset: by default the server resets when its last client leaves,
        # which a program between two connections (the desktop capture closes
        # its own before the launcher opens one) can bring about; a client that
        # connects meanwhile (a screen grab) is then refused and fails.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.geometry,
             "-nolisten", "tcp", "+extension", "MIT-SHM", "-noreset"],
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
        end_process(self.proc, 5)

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
            found = window_ids(self, name, visible_only=False)
            return found[0] if found else None
        return wait_until(search, timeout, what=f"window '{name}'")

    def find_display(self, name, timeout=20):
        """The show's display: the window of that title that covers the screen
        (a talk file's launcher carries the same title)."""
        def search():
            for window in window_ids(self, name, visible_only=False):
                if window_geometry(self, window)[2:] == self.size:
                    return window
            return None
        return wait_until(search, timeout, what=f"display '{name}'")

    def screenshot(self):
        """The whole screen as an RGB numpy array (height, width, 3)."""
        out = subprocess.run(["import", "-display", self.display, "-window", "root", "png:-"],
                             capture_output=True, timeout=20, check=True).stdout
        with tempfile.SpooledTemporaryFile() as f:
            f.write(out)
            f.seek(0)
            return numpy.asarray(Image.open(f).convert("RGB"))


class SharedXvfbTest(unittest.TestCase):
    """Cases of one class share one private X server, started before the first
    case and ended after the last."""

    xvfb = None

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.__exit__(None, None, None)


class Program:
    """A built program started in a working directory under an Xvfb."""

    def __init__(self, xvfb, name, workdir, extra_env=None, args=()):
        self.xvfb = xvfb
        self.path = os.path.join(BUILD_DIR, "apps", name)
        self.args = list(args)
        self.workdir = workdir
        self.extra_env = extra_env or {}
        self.proc = None
        self.stdout = self.stderr = ""

    def __enter__(self):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([self.path, *self.args], cwd=self.workdir, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err,
                                     env=self.xvfb.env(self.extra_env))
        return self

    def wait(self, timeout):
        code = self.proc.wait(timeout)
        self._collect()
        return code

    def running(self):
        return self.proc.poll() is None

    def output(self):
        """What the program has written to standard output so far."""
        self.out.seek(0)
        return self.out.read().decode("utf-8", "replace")

    def errors(self):
        """What the program has written to standard error so far."""
        self.err.seek(0)
        return self.err.read().decode("utf-8", "replace")

    def _collect(self):
        for f, attr in ((self.out, "stdout"), (self.err, "stderr")):
            f.seek(0)
            setattr(self, attr, f.read().decode("utf-8", "replace"))

    def __exit__(self, kind, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._collect()
        self.out.close()
        self.err.close()
        if kind is not None:  # the test failed: what the program said helps find why
            sys.stderr.write(f"--- {self.path} wrote on standard error:\n{self.stderr[-4000:]}\n")


class BusyCores:
    """Processes that keep every core busy while the block runs, as other work on
    a speaker's laptop would; each is a spinning interpreter at normal priority."""

    def __init__(self, count=None):
        self.count = count or os.cpu_count() or 2
        self.procs = []

    def __enter__(self):
        for _ in range(self.count):
            self.procs.append(subprocess.Popen(["/usr/bin/python3", "-c", "while True: pass"]))
        return self

    def __exit__(self, *exc):
        for proc in self.procs:
            proc.kill()
            proc.wait()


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


def window_ids(xvfb, name, visible_only=True):
    """Ids of the windows whose title is exactly name: the mapped ones, or with
    visible_only False every one, mapped or not. The one lookup of a window by
    its title."""
    visible = ["--onlyvisible"] if visible_only else []
    out = xvfb.xdotool("search", *visible, "--name", f"^{re.escape(name)}$", check=False)
    return out.split()


def click(xvfb, x, y):
    """A left click at screen position (x, y)."""
    xvfb.xdotool("mousemove", str(x), str(y))
    xvfb.xdotool("click", "1")


def close_window(xvfb, window_id):
    """Asks a window to close, as its close box does (WM_DELETE_WINDOW); works
    without a window manager."""
    x11 = xlib()
    # Xlib's own handler would end the test process when the window has gone
    # meanwhile (its program ended): the error is kept and raised instead.
    errors = []
    handler = X_ERROR_HANDLER(lambda display, event: errors.append(event) or 0)
    previous = x11.XSetErrorHandler(ctypes.cast(handler, ctypes.c_void_p))
    try:
        with x_connection(xvfb) as display:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = int(window_id)
            event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, int(window_id), 0, 0, ctypes.byref(event))
            x11.XSync(display, 0)
    finally:
        x11.XSetErrorHandler(previous)
    if errors:
        raise RuntimeError(f"window {window_id} is gone")


def demo_talk_dir(variant="normal"):
    """The demo talk, made once per build tree (the script locks and marks it).
    Variant "fast": the same frames at 250 a second on a small picture; "short"
    and "long": own talks (tools/make-demo-talk.sh says what they hold), "long"
    a minute of 1920 x 1080 H.264 with a key frame every 10 s, its holds in
    demo_talk.LONG_HOLDS."""
    path = os.path.join(BUILD_DIR, "demo-talk" if variant == "normal" else f"demo-talk-{variant}")
    subprocess.run([os.path.join(SOURCE_DIR, "tools", "make-demo-talk.sh"), path, variant],
                   check=True, timeout=1200)
    return path


def make_demo_mp4(folder, name):
    """The short demo talk's 360 frames with their frame code as H.264 in MP4:
    3 B-frames, a key frame every 250 frames, so a seek lands far from a key frame."""
    tools = os.path.join(SOURCE_DIR, "tools")
    frames = subprocess.Popen([sys.executable, os.path.join(tools, "demo_talk.py"), "short"],
                              stdout=subprocess.PIPE, cwd=tools)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                    "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "1024x768", "-r", "25",
                    "-i", "-", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                    "-g", "250", "-bf", "3", "-pix_fmt", "yuv420p",
                    os.path.join(folder, name)], stdin=frames.stdout, check=True)
    frames.stdout.close()
    frames.wait()


def demo_bytes(path, fraction=1.0):
    """The first fraction of a demo-talk file's bytes."""
    with open(os.path.join(demo_talk_dir(), path), "rb") as f:
        data = f.read()
    return data[:int(len(data) * fraction)]


def demo_copy(replace=None, remove=(), variant="normal"):
    """A working directory linking the demo talk's files; `replace` maps a
    relative path to new bytes, `remove` lists paths left out."""
    source = demo_talk_dir(variant)
    work = scratch_dir("velandor-show-")
    for folder, _, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        os.makedirs(os.path.join(work, relative), exist_ok=True)
        for name in files:
            path = os.path.normpath(os.path.join(relative, name))
            if name.startswith(".") or path in remove:
                continue
            os.symlink(os.path.join(folder, name), os.path.join(work, path))
    for path, data in (replace or {}).items():
        target = os.path.join(work, path)
        if os.path.lexists(target):
            os.remove(target)
        with open(target, "wb") as f:
            f.write(data)
    return work


def split_screen(xvfb, monitors):
    """Makes monitors of one Xvfb screen with `xrandr --setmonitor`, each
    (name, x, y, width, height) in pixels (millimetres only for xrandr's syntax).
    They last as long as the server (which runs with -noreset)."""
    for name, x, y, w, h in monitors:
        subprocess.run(["xrandr", "--setmonitor", name, f"{w}/{w // 4}x{h}/{h // 4}+{x}+{y}",
                        "none"], env=xvfb.env(), check=True, timeout=20)


def window_exists(xvfb, name):
    """A window of that title exists, mapped or not."""
    return bool(window_ids(xvfb, name, visible_only=False))


def start_show(xvfb, program, low_quality=False, timeout=60):
    """Waits for the launcher or the display. In the launcher: ticks low quality
    when asked and clicks "Referat Starten". Returns False when low quality was
    asked for but there is no launcher to choose it in."""
    def either():
        for name in (LAUNCHER_TITLE, DISPLAY_TITLE):
            found = window_ids(xvfb, name, visible_only=False)
            if found:
                return name, found[0]
        if not program.running():
            raise AssertionError(f"program ended early: {program.proc.returncode}")
        return None
    name, window = wait_until(either, timeout, what="launcher or display")
    if name == DISPLAY_TITLE:
        return not low_quality
    if low_quality:
        box_x, box_y, _, box_height = LOW_QUALITY_BOX  # the tick: a square of the box's height
        click_in_window(xvfb, window, box_x + box_height // 2, box_y + box_height // 2)
    click_in_window(xvfb, window, *centre(START_BUTTON))
    xvfb.find_window(DISPLAY_TITLE, timeout)
    return True


def click_in_window(xvfb, window, x, y):
    """A left click, held briefly, at client position (x, y) of a window."""
    xvfb.xdotool("mousemove", "--window", window, str(x), str(y))
    xvfb.xdotool("mousedown", "1")
    time.sleep(0.05)
    xvfb.xdotool("mouseup", "1")


# The frame code of the demo talk's movies is laid out in show_facts. The movie
# covers the screen in both display modes, so the blocks are found at the same
# fractions of a 1024 x 768 frame.


def frame_code(shot, screen_height=None, top=0):
    """The frame number a screenshot shows, or None when no code is readable.
    A shot of a band of rows of a screen screen_height high, starting at row
    `top` (CodeSampler), is read at the same places as the whole screen."""
    height, width = screen_height or shot.shape[0], shot.shape[1]
    radius = max(2, width // 90)
    values = []
    for i in range(CODE_BLOCKS):
        cx = int((CODE_LEFT + BLOCK * i + BLOCK // 2) * width / 1024)
        cy = int((CODE_TOP + BLOCK // 2) * height / 768) - top
        patch = shot[cy - radius:cy + radius, cx - radius:cx + radius]
        values.append(patch.astype(numpy.float32).mean())
    return code_from_levels(values)


def code_from_levels(values):
    """The frame number from the code blocks' mean levels (0-255), or None when a
    block is neither clearly dark nor clearly light or the parity is wrong."""
    if any(70 < v < 185 for v in values):
        return None
    bits = [1 if v >= 128 else 0 for v in values]
    if bits[0] != 1 or sum(bits[1:13]) % 2 != bits[13]:
        return None
    number = 0
    for bit in bits[1:13]:
        number = number * 2 + bit
    return number


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent (24 longs)."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 16)]


X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11 = None


def xlib():
    """libX11, loaded once, with every call the tests make typed."""
    global _x11
    if _x11 is not None:
        return _x11
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    display, window = ctypes.c_void_p, ctypes.c_ulong
    x11.XOpenDisplay.restype = display
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [display]
    x11.XDefaultRootWindow.restype = window
    x11.XDefaultRootWindow.argtypes = [display]
    x11.XDefaultScreen.argtypes = [display]
    x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [display, ctypes.c_int]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [display, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [display, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [display, window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XSetErrorHandler.restype = ctypes.c_void_p
    x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x11.XSetWindowBackground.argtypes = [display, window, ctypes.c_ulong]
    x11.XClearWindow.argtypes = [display, window]
    x11.XSelectInput.argtypes = [display, window, ctypes.c_long]
    x11.XSync.argtypes = [display, ctypes.c_int]
    x11.XFlush.argtypes = [display]
    x11.XPending.argtypes = [display]
    x11.XNextEvent.argtypes = [display, ctypes.c_void_p]
    _x11 = x11
    return x11


def open_display(xvfb):
    """A new Xlib connection to the test's server; the caller closes it (XCloseDisplay)."""
    display = xlib().XOpenDisplay(xvfb.display.encode())
    if not display:
        raise RuntimeError("cannot open " + xvfb.display)
    return display


@contextlib.contextmanager
def x_connection(xvfb):
    """An Xlib connection to the test's server while in use."""
    display = open_display(xvfb)
    try:
        yield display
    finally:
        xlib().XCloseDisplay(display)


def screen_pixels(xvfb):
    """The whole screen as RGB (height, width, 3): one GetImage of the root
    window. (xwd reads window by window where windows of several visuals are
    mapped, and fails when one of them changes meanwhile.)"""
    x11 = xlib()
    with x_connection(xvfb) as display:
        screen = x11.XDefaultScreen(display)
        width, height = x11.XDisplayWidth(display, screen), x11.XDisplayHeight(display, screen)
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), 0, 0, width, height,
                              ALL_PLANES, ZPIXMAP)
        if not image:
            raise RuntimeError("GetImage of the root window failed")
        try:
            info = image.contents
            if info.bits_per_pixel != 32:
                return xvfb.screenshot()
            raw = ctypes.string_at(info.data, info.bytes_per_line * info.height)
            rows = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(info.height, info.bytes_per_line)
            pixels = rows[:, :info.width * 4].reshape(info.height, info.width, 4)
            # Least significant byte first: blue, green, red, unused.
            return pixels[:, :, [2, 1, 0]] if info.byte_order == 0 else pixels[:, :, [1, 2, 3]]
        finally:
            x11.XDestroyImage(image)


class CodeSampler:
    """Reads the frame code many times a second: one connection kept open, and
    only the band of rows that holds the code fetched (a tenth of the screen).
    Use as a context manager; sample() is the code shown, None when unreadable."""

    def __init__(self, xvfb):
        self.xvfb = xvfb
        self.display = None

    def __enter__(self):
        x11 = xlib()
        self.display = open_display(self.xvfb)
        screen = x11.XDefaultScreen(self.display)
        self.width = x11.XDisplayWidth(self.display, screen)
        self.height = x11.XDisplayHeight(self.display, screen)
        self.top = int(CODE_TOP * self.height / 768)
        self.rows = int((CODE_TOP + BLOCK) * self.height / 768) - self.top
        return self

    def __exit__(self, *exc):
        xlib().XCloseDisplay(self.display)

    def sample(self):
        x11 = xlib()
        image = x11.XGetImage(self.display, x11.XDefaultRootWindow(self.display), 0, self.top,
                              self.width, self.rows, ALL_PLANES, ZPIXMAP)
        if not image:
            raise RuntimeError("GetImage of the code's band failed")
        try:
            info = image.contents
            raw = ctypes.string_at(info.data, info.bytes_per_line * info.height)
            rows = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(info.height, info.bytes_per_line)
            band = rows[:, :info.width * 4].reshape(info.height, info.width, 4)[:, :, :3]
        finally:
            x11.XDestroyImage(image)
        return frame_code(band, self.height, self.top)


def shown_frame(xvfb):
    return frame_code(screen_pixels(xvfb))


def wait_for_frame(xvfb, frame, timeout):
    seen = []  # the codes read, for the message when the frame never comes

    def shown():
        code = shown_frame(xvfb)
        if not seen or seen[-1] != code:
            seen.append(code)
        return code == frame
    try:
        return wait_until(shown, timeout, interval=0.1, what=f"frame {frame} on screen")
    except TimeoutError as error:
        shot = save_screen(xvfb)
        raise TimeoutError(f"{error}; the codes read, in turn: {seen[-12:]}; "
                           f"the screen then: {shot}") from None


def save_screen(xvfb):
    """Keeps what the screen shows as a PNG, and its windows as text beside it,
    for a failure's reader; the picture's path."""
    from PIL import Image
    fd, path = tempfile.mkstemp(prefix="velandor-screen-", suffix=".png")
    os.close(fd)
    Image.fromarray(screen_pixels(xvfb)).save(path)
    with open(path[:-4] + ".windows.txt", "w") as f:
        subprocess.run(["xwininfo", "-root", "-tree"], stdout=f, stderr=subprocess.STDOUT,
                       env=xvfb.env(), timeout=10, check=False)
    return path


def wait_for_still(xvfb, frame, timeout, settle=0.6):
    """Waits until the frame is shown, then checks it stays: the movie holds on it."""
    wait_for_frame(xvfb, frame, timeout)
    time.sleep(settle)  # a held picture must not move within this time
    return shown_frame(xvfb)


def wait_for_still_at(xvfb, frame, timeout, monitor, settle=0.6):
    """wait_for_still on one monitor, (name, x, y, width, height) of the screen."""
    _, x, y, w, h = monitor
    def code():
        return frame_code(screen_pixels(xvfb)[y:y + h, x:x + w])
    wait_until(lambda: code() == frame, timeout, interval=0.1,
               what=f"frame {frame} on {monitor[0]}")
    time.sleep(settle)  # a held picture must not move within this time
    return code()


# ---- sound capture ------------------------------------------------------------

CAPTURE_RATE = 44100  # what the mixer asks of its device; SDL's disk writer keeps it
SILENT_SOUND = {"SDL_AUDIODRIVER": "dummy"}  # a sound device that plays nothing, in real time


def wave_capture_config(folder):
    """The environment that sends everything the sound mixer plays to
    folder/heard.raw, through SDL's disk writer, in real time (32-bit float
    stereo at 44.1 kHz, no header: silence is exact zero, and the quietest
    volume step is still heard); returns (environment, capture path)."""
    wave = os.path.join(folder, "heard.raw")
    return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": wave}, wave


def read_wave(path):
    """Samples of a capture of wave_capture_config as float mono, and the rate;
    read to its last whole frame (the writer may still be writing)."""
    with open(path, "rb") as f:
        data = f.read()
    frame = 4 * 2  # 32-bit float stereo
    samples = numpy.frombuffer(data[:len(data) // frame * frame], dtype="<f4")
    return samples.reshape(-1, 2).mean(axis=1), CAPTURE_RATE


def tone_levels(samples, rate, frequencies, window=0.25):
    """Per window of `window` seconds, the level (dB) of each frequency."""
    size = int(rate * window)
    count = len(samples) // size
    frames = samples[:count * size].reshape(count, size) * numpy.hanning(size)
    spectrum = numpy.abs(numpy.fft.rfft(frames, axis=1)) / size
    bins = [int(round(f * size / rate)) for f in frequencies]
    levels = spectrum[:, bins] + 1e-15
    return 20 * numpy.log10(levels)


def onset(levels, column, threshold_db, window=0.25):
    """Time in seconds of the first window where the column passes the threshold."""
    above = numpy.nonzero(levels[:, column] > threshold_db)[0]
    return None if len(above) == 0 else above[0] * window


# ---- desktop picture, runs of shown frames ------------------------------------

class DesktopColour:
    """Paints the root window in one colour while in use, so a desktop snapshot
    taken meanwhile is told apart from black. The connection stays open until
    the end: Xvfb resets the root window when its last client leaves."""

    def __init__(self, xvfb, rgb):
        self.xvfb = xvfb
        self.pixel = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        self.x11 = xlib()
        self.display = None

    def __enter__(self):
        self.display = open_display(self.xvfb)
        root = self.x11.XDefaultRootWindow(self.display)
        self.x11.XSetWindowBackground(self.display, root, self.pixel)
        self.x11.XClearWindow(self.display, root)
        self.x11.XSync(self.display, 0)
        return self

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.display)


def colour_share(shot, rgb, tolerance=24):
    """Share of the screen's pixels within tolerance of a colour, 0.0 to 1.0."""
    near = numpy.abs(shot.astype(numpy.int16) - numpy.array(rgb, numpy.int16)) <= tolerance
    return float(near.all(axis=2).mean())


class FrameRun:
    """One picture held on screen, as polls saw it (monotonic seconds): it came
    after `before` and by `first_seen`, stayed to `last_seen`, and was gone by
    `after` (None while it lasts)."""

    def __init__(self, frame, before, now):
        self.frame = frame
        self.before = before
        self.first_seen = self.last_seen = now
        self.after = None

    def longest(self):
        """The most it can have lasted."""
        return (self.after or self.last_seen) - self.before

    def shortest(self):
        """The least it lasted."""
        return self.last_seen - self.first_seen


class FrameRuns:
    """The frames the screen showed, polled and kept as runs of FrameRun. A poll
    that reads no code (a picture in change) neither ends nor starts a run."""

    def __init__(self, xvfb):
        self.xvfb = xvfb
        self.runs = []
        self.last_poll = self.last_read = time.monotonic()

    def poll(self):
        frame = shown_frame(self.xvfb)
        now = self.last_poll = time.monotonic()
        if frame is None:
            return None
        last = self.runs[-1] if self.runs else None
        if last and last.frame == frame:
            last.last_seen = now
        else:
            if last:
                last.after = now
            self.runs.append(FrameRun(frame, self.last_read, now))
        self.last_read = now
        return frame
