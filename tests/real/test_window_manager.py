"""The presenter under a window manager, on one Xvfb screen split into two
monitors. Under both: the launcher with its outer corner where it belongs and
the feedback window focused, its comment saved. Under xfwm4, which honours the
Motif hints: the launcher without minimise and maximise (openbox keeps both on
every resizable window by design). Under openbox: the show covering the chosen
monitor with the keys reaching it."""
import os
import subprocess
import unittest

import harness
from launcher_support import EDITOR, SEND_BUTTON, Scratch
from show_facts import DISPLAY_TITLE, FEEDBACK_TITLE, HOLD_FRAMES, LAUNCHER_AT, LAUNCHER_TITLE

SCREEN = (2304, 768)
MONITORS = [("LEFT", 0, 0, 1024, 768), ("BEAMER", 1024, 0, 1280, 720)]
HOLD0, HOLD1 = HOLD_FRAMES[:2]
LAUNCHER_CORNER = LAUNCHER_AT  # under a window manager: the outer top-left, frame included
WAIT = 60
MINIMISE_AND_MAXIMISE = {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                         "_NET_WM_ACTION_MAXIMIZE_VERT"}
COMMENT = "Gut erklärt"


class WindowManager:
    """A window manager on the test's display, ended with it."""

    COMMANDS = {"xfwm4": ["dbus-run-session", "xfwm4", "--compositor=off"],
                "openbox": ["openbox"]}

    def __init__(self, xvfb, name):
        self.xvfb, self.name = xvfb, name

    def __enter__(self):
        self.proc = subprocess.Popen(self.COMMANDS[self.name], env=self.xvfb.env(),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        harness.wait_until(self.running, 20, what=f"{self.name} to take the screen")
        return self

    def running(self):
        root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.xvfb.env(),
                              capture_output=True, text=True, timeout=20).stdout
        return "window id" in root

    def __exit__(self, *exc):
        harness.end_group(self.proc)


def window_property(xvfb, window, name):
    out = subprocess.run(["xprop", "-id", window, name], env=xvfb.env(), capture_output=True,
                         text=True, timeout=20).stdout
    return out.split("=", 1)[1].strip() if "=" in out else ""


def client_area(xvfb, window):
    """(x, y, width, height) of a window's client area on the screen, from
    xwininfo: xdotool adds the frame's offset a second time under a window
    manager that reparents."""
    out = subprocess.run(["xwininfo", "-id", window], env=xvfb.env(), capture_output=True,
                         text=True, timeout=20, check=True).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(values[key]) for key in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def outer_corner(xvfb, window):
    """The outer top-left corner of a managed window: its client position less
    the frame the window manager drew round it."""
    x, y, _, _ = client_area(xvfb, window)
    extents = window_property(xvfb, window, "_NET_FRAME_EXTENTS")
    left, _, top, _ = (int(v) for v in extents.split(",")) if extents else (0, 0, 0, 0)
    return x - left, y - top


class WindowManagerTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def test_xfwm4_launcher_closed(self):
        self.run_presenter("xfwm4", honours_motif=True, show=False)

    def test_openbox_show(self):
        self.run_presenter("openbox", honours_motif=False, show=True)

    def run_presenter(self, manager, honours_motif, show):
        with harness.Xvfb(*SCREEN) as xvfb, WindowManager(xvfb, manager):
            for name, x, y, w, h in MONITORS:
                subprocess.run(["xrandr", "--setmonitor", name, f"{w}/{w // 4}x{h}/{h // 4}+{x}+{y}",
                                "none"], env=xvfb.env(), check=True, timeout=20)
            env = self.scratch.env(harness.SILENT_SOUND)
            with harness.Program(xvfb, "presenter", self.work, env, ["--screen", "BEAMER"]) as program:
                launcher = xvfb.find_window(LAUNCHER_TITLE, WAIT)
                harness.wait_until(lambda: window_property(xvfb, launcher, "_NET_FRAME_EXTENTS"),
                                   WAIT, what="the launcher's frame")
                self.assertEqual(outer_corner(xvfb, launcher), LAUNCHER_CORNER)
                actions = set(a.strip() for a in
                              window_property(xvfb, launcher, "_NET_WM_ALLOWED_ACTIONS").split(","))
                self.assertIn("_NET_WM_ACTION_CLOSE", actions)
                self.assertIn("_NET_WM_ACTION_RESIZE", actions)
                if honours_motif:
                    self.assertFalse(actions & MINIMISE_AND_MAXIMISE, actions)
                if show:
                    self.show_to_hold_1(xvfb, program)
                else:
                    harness.close_window(xvfb, launcher)
                feedback = xvfb.find_window(FEEDBACK_TITLE, WAIT)
                harness.wait_until(lambda: xvfb.xdotool("getwindowfocus").strip() == feedback,
                                   WAIT, what="the feedback window focused")
                harness.click_in_window(xvfb, feedback, EDITOR[0] + 20, EDITOR[1] + 20)
                xvfb.xdotool("type", "--delay", "20", COMMENT)
                harness.click_in_window(xvfb, feedback, SEND_BUTTON[0] + SEND_BUTTON[2] // 2,
                                        SEND_BUTTON[1] + SEND_BUTTON[3] // 2)
                self.assertEqual(program.wait(WAIT), 0, program.stderr)
        with open(self.scratch.feedback_file(), encoding="utf-8") as f:
            self.assertIn(COMMENT, f.read())

    def show_to_hold_1(self, xvfb, program):
        harness.start_show(xvfb, program)
        display = xvfb.find_window(DISPLAY_TITLE, WAIT)
        _, x, y, w, h = MONITORS[1]
        self.assertEqual(client_area(xvfb, display), (x, y, w, h))
        self.assertEqual(self.still(xvfb, HOLD0, 90), HOLD0)
        xvfb.press("Prior")  # Page Up: forward
        self.assertEqual(self.still(xvfb, HOLD1, 30), HOLD1)
        xvfb.press("Escape")

    @staticmethod
    def still(xvfb, frame, timeout):
        _, x, y, w, h = MONITORS[1]
        scale = min(w / 1024, h / 768)
        pw, ph = int(1024 * scale + 0.5), int(768 * scale + 0.5)
        area = ("BEAMER", x + (w - pw) // 2, y + (h - ph) // 2, pw, ph)
        return harness.wait_for_still_at(xvfb, frame, timeout, area)


if __name__ == "__main__":
    unittest.main()
