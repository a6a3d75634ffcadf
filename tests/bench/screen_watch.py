"""Watches the demo talk's frame code on an X screen a few hundred times a
second and sends keys and clicks through XTest, so the benchmark times both
players from outside in the same way: when an input was sent, and when the
screen first showed its effect.

The strip read is the row of code blocks that harness.frame_code reads (the
same block centres, squares and thresholds), taken straight from the X server
with XGetImage: about a millisecond a read instead of an xwd process."""
import ctypes
import threading
import time

import numpy

import harness


def _xlib():
    x11 = harness.xlib()
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class Connection:
    """One X connection; Xlib connections are used from one thread each."""

    def __init__(self, xvfb):
        self.x11 = _xlib()
        self.display = self.x11.XOpenDisplay(xvfb.display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + xvfb.display)
        screen = self.x11.XDefaultScreen(self.display)
        self.width = self.x11.XDisplayWidth(self.display, screen)
        self.height = self.x11.XDisplayHeight(self.display, screen)
        self.root = self.x11.XDefaultRootWindow(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Input(Connection):
    """Keys and mouse buttons as XTest events; each method returns the
    monotonic time the releasing event was flushed to the server (the players
    act on the release)."""

    def __init__(self, xvfb):
        super().__init__(xvfb)
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]

    def press(self, keysym, hold=0.05):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(keysym.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        time.sleep(hold)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return time.monotonic()

    def click(self, hold=0.05):
        """A left click where the pointer is."""
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XFlush(self.display)
        time.sleep(hold)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)
        return time.monotonic()


class Strip(Connection):
    """Reads the frame code from the row of code blocks."""

    def __init__(self, xvfb):
        super().__init__(xvfb)
        self.radius = max(2, self.width // 90)
        self.top = int((656 + 32) * self.height / 768) - self.radius
        self.centres = [int((64 + 64 * i + 32) * self.width / 1024)
                        for i in range(harness.CODE_BLOCKS)]

    def read(self):
        """The frame number shown, or None when no code is readable."""
        size = 2 * self.radius
        image = self.x11.XGetImage(self.display, self.root, 0, self.top, self.width, size,
                                   harness.ALL_PLANES, harness.ZPIXMAP)
        if not image:
            return None
        try:
            info = image.contents
            if info.bits_per_pixel != 32:
                raise RuntimeError("the frame code strip needs a 32-bit screen")
            rows = numpy.frombuffer(ctypes.string_at(info.data, info.bytes_per_line * size),
                                    dtype=numpy.uint8).reshape(size, info.bytes_per_line)
            pixels = rows[:, :self.width * 4].reshape(size, self.width, 4)[:, :, :3]
        finally:
            self.x11.XDestroyImage(image)
        values = [pixels[:, c - self.radius:c + self.radius].mean() for c in self.centres]
        return harness.code_from_levels(values)


class Watcher:
    """Polls the strip on a thread of its own and keeps the runs of frames the
    screen showed: [frame, first_seen, last_seen] in monotonic seconds. A read
    without a code (a picture in change, the black gap) neither ends nor starts
    a run. on_frame(frame, now), when given, is called on the watcher's thread
    as each run begins. Use as a context manager."""

    def __init__(self, xvfb, interval=0.002, on_frame=None):
        self.xvfb = xvfb
        self.interval = interval
        self.on_frame = on_frame
        self.runs = []
        self.reads = 0
        self.started_at = time.monotonic()
        self.stopped_at = None
        self.stopping = False
        self.thread = None
        self.error = None

    def __enter__(self):
        self.thread = threading.Thread(target=self._poll, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping = True
        self.thread.join(10)
        self.stopped_at = time.monotonic()

    def _poll(self):
        strip = Strip(self.xvfb)
        try:
            while not self.stopping:
                frame = strip.read()
                now = time.monotonic()
                self.reads += 1
                if frame is not None:
                    if self.runs and self.runs[-1][0] == frame:
                        self.runs[-1][2] = now
                    else:
                        self.runs.append([frame, now, now])
                        if self.on_frame:
                            self.on_frame(frame, now)
                time.sleep(self.interval)
        except Exception as error:  # noqa: BLE001 - reported to the waiting thread
            self.error = error
        finally:
            strip.close()

    def reads_per_second(self):
        end = self.stopped_at or time.monotonic()
        return self.reads / max(1e-9, end - self.started_at)

    def check(self):
        if self.error:
            raise self.error

    def still(self, settle):
        """(frame, first_seen) of the picture shown unchanged for settle seconds,
        or None."""
        self.check()
        if not self.runs:
            return None
        frame, first, last = self.runs[-1]
        now = time.monotonic()
        return (frame, first) if now - first >= settle and now - last < 0.1 else None

    def first_after(self, since, accept):
        """First time a frame for which accept(frame) holds began to show after since."""
        for frame, first, _ in list(self.runs):
            if first >= since and accept(frame):
                return first
        return None

    def frames_between(self, low, high):
        """Distinct frames low..high the screen showed."""
        return {frame for frame, _, _ in list(self.runs) if low <= frame <= high}
