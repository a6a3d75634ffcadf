"""The programs at a venue: the command line and show.conf, and the show on one
of two monitors that `xrandr --setmonitor` makes of one Xvfb screen (1024 x 768
at the left, 1280 x 720 at the right). On the chosen monitor: the frame codes,
Left arrow, the black screen of B, F5, the remote key profile and the finale
uncovering that monitor's part of the desktop; the other monitor stays as it was.
The chosen monitor removed with `xrandr --delmonitor` and made again: the show
goes to the other monitor and comes back, on the same hold."""
import ctypes
import os
import subprocess
import unittest

import numpy

import harness
from show_facts import (DISPLAY_TITLE, FEEDBACK_TITLE, FINALE_FROM_FRAME, HOLD_FRAMES,
                        LAUNCHER_TITLE, ZERO_KEY_HOLD)

PRESENTER = os.path.join(harness.BUILD_DIR, "apps", "presenter")
KIOSK = os.path.join(harness.BUILD_DIR, "apps", "kiosk")
NO_DISPLAY = {"DISPLAY": ":4711"}  # nothing listens there: a window would fail

# name, x, y, width, height
MONITORS = [("LEFT", 0, 0, 1024, 768), ("BEAMER", 1024, 0, 1280, 720)]
SCREEN = (2304, 768)
ROOT_RGB = (40, 110, 200)    # the desktop behind the show
LEFT_RGB = (200, 150, 40)    # a window of another program on the left monitor
HOLD0, HOLD1 = HOLD_FRAMES[:2]
HOLD23 = HOLD_FRAMES[ZERO_KEY_HOLD]
HALF_UNCOVERED = 0.5  # likeness of the picture to the desktop colour, 0 black to 1
FINALE = 240  # seconds: the finale moves per displayed frame, slow on a busy machine
MOVE = 2  # seconds: the show follows its monitor away and back within this


def run(args, env=None, cwd=None):
    full = dict(os.environ)
    full.update(env or {})
    return subprocess.run(args, capture_output=True, text=True, timeout=60, env=full, cwd=cwd)


class CommandLineTest(unittest.TestCase):
    def test_help_version_and_refusals(self):
        shown = run([PRESENTER, "--help"], NO_DISPLAY)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        for option in ("--talk DIR", "--screen", "--audio-device", "--keys", "--list-screens",
                       "--list-audio-devices", "--check"):
            self.assertIn(option, shown.stdout)
        version = run([KIOSK, "--version"], NO_DISPLAY)
        self.assertEqual((version.returncode, version.stdout.strip()), (0, "kiosk 1.0.0"))
        for args in (["--bogus"], ["--keys", "clicker"], ["--screen"], ["stray"]):
            with self.subTest(args=args):
                refused = run([PRESENTER, *args], NO_DISPLAY)
                self.assertEqual(refused.returncode, 2)
                self.assertIn("Usage: presenter", refused.stderr)
                self.assertEqual(refused.stdout, "")

    def test_show_conf_bad_line_is_named_and_the_command_line_wins(self):
        config = harness.scratch_dir("velandor-conf-")
        self.addCleanup(harness.remove_dir, config)
        os.makedirs(os.path.join(config, "velandor"))
        conf = os.path.join(config, "velandor", "show.conf")
        for text, fault in (
                ('# venue\nscreen = "BEAMER"\nkeys = "clicker"\n',
                 "line 3: bad value for keys: 'clicker'"),
                ("# venue\nscreen = BEAMER   # the projector\n",
                 'line 2: write the value in quotes: screen = "BEAMER"')):
            with open(conf, "w") as f:
                f.write(text)
            bad = run([PRESENTER], dict(NO_DISPLAY, XDG_CONFIG_HOME=config))
            self.assertEqual(bad.returncode, 2)
            self.assertIn(f"presenter: {conf}: {fault}\n", bad.stderr)
        # A talk folder from show.conf, a missing one from the command line: the latter counts.
        with open(conf, "w") as f:
            f.write(f'talk = "{config}"  # the talk\n')
        missing = run([PRESENTER, "--talk", "/nonexistent/talk", "--check"],
                      dict(NO_DISPLAY, XDG_CONFIG_HOME=config))
        self.assertEqual(missing.returncode, 2)
        self.assertIn("cannot enter the talk folder '/nonexistent/talk'", missing.stderr)


class LeftWindow:
    """A plain window of another program covering the left monitor, on the
    connection that keeps the server (and its monitors) alive."""

    def __init__(self, colour):
        self.colour = colour

    def __enter__(self):
        x11, display = self.colour.x11, self.colour.display
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XLowerWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        pixel = (LEFT_RGB[0] << 16) | (LEFT_RGB[1] << 8) | LEFT_RGB[2]
        root = x11.XDefaultRootWindow(display)
        self.window = x11.XCreateSimpleWindow(display, root, 0, 0, 1024, 768, 0, pixel, pixel)
        x11.XMapWindow(display, self.window)
        x11.XLowerWindow(display, self.window)
        x11.XSync(display, 0)
        return self

    def __exit__(self, *exc):
        pass


def region(shot, monitor):
    _, x, y, w, h = monitor
    return shot[y:y + h, x:x + w]


def picture_area(monitor):
    """Where the 4:3 picture lies on a monitor: scaled to fit, centred."""
    name, x, y, w, h = monitor
    scale = min(w / 1024, h / 768)
    pw, ph = int(1024 * scale + 0.5), int(768 * scale + 0.5)
    return (name, x + (w - pw) // 2, y + (h - ph) // 2, pw, ph)


def likeness(shot, rgb):
    """How far a picture has come from black towards a colour, 0.0 (black) to
    1.0, averaged over its pixels."""
    colour = numpy.array(rgb, numpy.float64)
    return float((shot.reshape(-1, 3) @ colour).mean() / (colour @ colour))


def share(shot, monitor, rgb):
    return harness.colour_share(region(shot, monitor), rgb)


class TwoMonitorsTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def frame_on(self, xvfb, monitor):
        return harness.frame_code(region(harness.screen_pixels(xvfb), picture_area(monitor)))

    def untouched(self, xvfb, other, before):
        now = region(harness.screen_pixels(xvfb), other)
        self.assertEqual(float((now != before).any(axis=2).mean()), 0.0,
                         f"{other[0]} was drawn on")

    def still(self, xvfb, frame, timeout, monitor):
        return harness.wait_for_still_at(xvfb, frame, timeout, picture_area(monitor))

    def press_and_hold(self, xvfb, key, monitor, frame):
        xvfb.press(key)
        self.assertEqual(self.still(xvfb, frame, 30, monitor), frame)

    def test_listing_refusal_and_the_show_on_each_monitor(self):
        left, beamer = MONITORS
        with harness.Xvfb(*SCREEN) as xvfb, harness.DesktopColour(xvfb, ROOT_RGB) as colour, \
                LeftWindow(colour):
            harness.split_screen(xvfb, MONITORS)
            listed = run([PRESENTER, "--list-screens"], xvfb.env())
            self.assertEqual(listed.returncode, 0)
            # Xvfb's own output stays listed after the two made with --setmonitor.
            self.assertEqual(listed.stdout.splitlines()[:2],
                             ["0: LEFT 1024x768+0+0", "1: BEAMER 1280x720+1024+0"])
            unknown = run([PRESENTER, "--screen", "ATTIC"], xvfb.env())
            self.assertEqual(unknown.returncode, 2)
            self.assertIn("no screen 'ATTIC'", unknown.stderr)
            self.assertFalse(harness.window_exists(xvfb, LAUNCHER_TITLE))
            self.show_on_left_with_the_remote_profile(xvfb)
            self.show_on_beamer_to_the_finale(xvfb)

    def show_on_left_with_the_remote_profile(self, xvfb):
        left, beamer = MONITORS
        with harness.Program(xvfb, "presenter", self.work, harness.SILENT_SOUND,
                             ["--screen", "0", "--keys", "remote"]) as show:
            harness.start_show(xvfb, show)
            self.assertEqual(self.still(xvfb, HOLD0, 90, left), HOLD0)
            self.assertGreater(share(harness.screen_pixels(xvfb), beamer, ROOT_RGB), 0.999)
            self.press_and_hold(xvfb, "Next", left, HOLD1)    # Page Down: forward
            self.press_and_hold(xvfb, "Prior", left, HOLD0)   # Page Up: back
            xvfb.press("Escape")
            harness.close_window(xvfb, xvfb.find_window(FEEDBACK_TITLE, 30))
            self.assertEqual(show.wait(30), 0)

    def show_on_beamer_to_the_finale(self, xvfb):
        left, beamer = MONITORS
        with harness.Program(xvfb, "presenter", self.work, harness.SILENT_SOUND,
                             ["--screen", "BEAMER"]) as show:
            harness.start_show(xvfb, show)
            self.assertEqual(self.still(xvfb, HOLD0, 90, beamer), HOLD0)
            self.follow_beamer_away_and_back(xvfb)
            # The left monitor: the other program's window and the launcher, as before.
            before = region(harness.screen_pixels(xvfb), left).copy()
            self.assertGreater(harness.colour_share(before, LEFT_RGB), 0.5)
            self.press_and_hold(xvfb, "Left", beamer, HOLD1)
            xvfb.press("b")
            harness.wait_until(lambda: share(harness.screen_pixels(xvfb), beamer, (0, 0, 0))
                               > 0.999, 20, what="black on BEAMER")
            self.untouched(xvfb, left, before)
            self.press_and_hold(xvfb, "b", beamer, HOLD1)      # back, on the same frame
            self.press_and_hold(xvfb, "F5", beamer, HOLD1)     # nothing
            self.press_and_hold(xvfb, "0", beamer, HOLD23)
            xvfb.press("Right")
            harness.wait_until(lambda: (self.frame_on(xvfb, beamer) or 0) >= FINALE_FROM_FRAME, 30,
                               interval=0.1, what="the credits")
            xvfb.press("Escape")
            self.assert_finale_uncovers(xvfb, beamer)
            self.untouched(xvfb, left, before)
            harness.close_window(xvfb, xvfb.find_window(FEEDBACK_TITLE, FINALE))
            self.assertEqual(show.wait(30), 0)

    def follow_beamer_away_and_back(self, xvfb):
        """BEAMER gone: the show covers the first monitor left, LEFT, all of it,
        and BEAMER shows the desktop. BEAMER back: the show is on it again. Each
        within MOVE seconds, held on the hold it was on."""
        left, beamer = MONITORS
        subprocess.run(["xrandr", "--delmonitor", "BEAMER"], env=xvfb.env(), check=True,
                       timeout=20)
        harness.wait_until(lambda: self.frame_on(xvfb, left) == HOLD0, MOVE, interval=0.05,
                           what="the show on LEFT")
        shot = harness.screen_pixels(xvfb)
        self.assertLess(share(shot, left, LEFT_RGB), 0.01)
        self.assertGreater(share(shot, beamer, ROOT_RGB), 0.999)
        harness.split_screen(xvfb, [beamer])
        harness.wait_until(lambda: self.frame_on(xvfb, beamer) == HOLD0, MOVE, interval=0.05,
                           what="the show back on BEAMER")
        self.assertEqual(self.still(xvfb, HOLD0, MOVE, beamer), HOLD0)

    def assert_finale_uncovers(self, xvfb, beamer):
        """While the display is still open its picture (4:3, scaled to fit) turns
        towards the desktop of this monitor alone: once it is half way there,
        the left monitor's window, which a snapshot of the whole screen would
        bring into the picture's left part, is nowhere in it. (Tiles still fly
        when the display closes, so the picture never becomes the desktop whole.)"""
        area = picture_area(beamer)

        def uncovered():
            shot = region(harness.screen_pixels(xvfb), area)
            if not harness.window_exists(xvfb, DISPLAY_TITLE):
                raise AssertionError("the display closed before the desktop showed through")
            return [shot] if likeness(shot, ROOT_RGB) > HALF_UNCOVERED else None
        shot = harness.wait_until(uncovered, FINALE, interval=0.1,
                                  what="the desktop through the finale")[0]
        self.assertLess(harness.colour_share(shot, LEFT_RGB), 0.001)


if __name__ == "__main__":
    unittest.main()
