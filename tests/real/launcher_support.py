"""Shared pieces of the launcher and feedback tests: a scratch home with its
own temporary, configuration and data folders, the controls the tests read,
and readings of the launcher's controls from a screenshot."""
import contextlib
import os

import numpy

import harness
from show_facts import FEEDBACK_TITLE, LAUNCHER_AT, LAUNCHER_TITLE

# Client rectangles (x, y, width, height) of the launcher's and the feedback
# window's controls the tests read; the start button is in show_facts.
PROGRESS_BAR = (130, 270, 400, 20)
STATUS_TEXT = (130, 240, 400, 20)
SEND_BUTTON = (200, 380, 190, 50)
EDITOR = (10, 120, 560, 250)
WAIT = 20  # seconds: bound of every wait for a window or a file


class Scratch:
    """A working folder for the program and a home with private XDG folders."""

    def __init__(self):
        self.root = harness.scratch_dir()
        self.work = self._make("work")
        self.home = self._make("home")
        self.tmp = self._make("tmp")
        self.config = self._make("home/.config")
        self.data = self._make("home/.local/share")

    def _make(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def env(self, extra=None):
        env = {"HOME": self.home, "TMPDIR": self.tmp, "XDG_CONFIG_HOME": self.config,
               "XDG_DATA_HOME": self.data, "XDG_RUNTIME_DIR": ""}
        if extra:
            env.update(extra)
        return env

    def temp_folder(self):
        return os.path.join(self.tmp, f"velandor-{os.geteuid()}")

    def temp_copy(self):
        return os.path.join(self.temp_folder(), "Cinematics.avi")

    def feedback_file(self):
        return os.path.join(self.data, "velandor", "feedback.txt")

    def write_settings(self, text):
        folder = os.path.join(self.config, "velandor")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "feedback.conf")
        with open(path, "w") as f:
            f.write(text)
        return path

    def remove(self):
        harness.remove_dir(self.root)


def client_point(origin, rect):
    """Screen position of the centre of a control's client rectangle."""
    return origin[0] + rect[0] + rect[2] // 2, origin[1] + rect[1] + rect[3] // 2


def region(shot, origin, rect, grow=0):
    x, y = origin[0] + rect[0] - grow, origin[1] + rect[1] - grow
    return shot[y:y + rect[3] + 2 * grow, x:x + rect[2] + 2 * grow]


def background(shot, origin):
    """The window's background colour: its top-left client pixel."""
    return shot[origin[1] + 2, origin[0] + 2]


def drawn_box(shot, origin, area):
    """Bounding box (x0, y0, x1, y1), client coordinates, of everything in area
    that differs from the window's background; None when nothing is drawn."""
    part = region(shot, origin, area)
    differs = numpy.any(part != background(shot, origin), axis=2)
    rows, cols = numpy.nonzero(differs)
    if len(rows) == 0:
        return None
    return (area[0] + cols.min(), area[1] + rows.min(), area[0] + cols.max(),
            area[1] + rows.max())


def progress_fill(shot):
    """Filled share of the launcher's progress bar, 0.0 to 1.0, from the green
    pixels along its middle row."""
    row = region(shot, LAUNCHER_AT, PROGRESS_BAR)[PROGRESS_BAR[3] // 2]
    inner = row[3:-3]
    green = (inner[:, 1] > 120) & (inner[:, 0] < 90) & (inner[:, 2] < 90)
    return float(green.sum()) / len(inner)


def wait_window(xvfb, title, timeout=WAIT):
    return harness.wait_until(lambda: (harness.window_ids(xvfb, title) or [None])[0], timeout,
                              what=f"window '{title}'")


def wait_window_gone(xvfb, title, timeout=WAIT):
    harness.wait_until(lambda: not harness.window_ids(xvfb, title), timeout,
                       what=f"window '{title}' gone")


def dismiss_message(xvfb, title, timeout=WAIT):
    """Clicks the OK button of the message box titled title (centred at its
    bottom) and waits until the box has gone."""
    box = wait_window(xvfb, title, timeout)
    x, y, width, height = harness.window_geometry(xvfb, box)
    harness.click(xvfb, x + width // 2, y + height - 25)
    wait_window_gone(xvfb, title)


@contextlib.contextmanager
def at_feedback_window(scratch, password):
    """The presenter run in scratch's folder with password as the mail password
    (None: no password in the environment), its launcher closed by the close
    box, so the feedback window comes at once; yields (xvfb, program) once that
    window has the keyboard."""
    env = scratch.env(None if password is None else {"VELANDOR_FEEDBACK_PASSWORD": password})
    with harness.Xvfb() as xvfb, harness.Program(xvfb, "presenter", scratch.work,
                                                  env) as program:
        harness.close_window(xvfb, wait_window(xvfb, LAUNCHER_TITLE))
        window = wait_window(xvfb, FEEDBACK_TITLE)
        # The window takes the keyboard by itself: no click needed to type.
        harness.wait_until(lambda: xvfb.xdotool("getwindowfocus").strip() == window, WAIT,
                           what="the feedback window's keyboard focus")
        yield xvfb, program
