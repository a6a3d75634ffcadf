"""The finale on the real display under Xvfb: the black tile grid breaks up
from the centre of the explosion, and the last presented picture is the desktop
as it was before the display opened (its top-left part in the 800 x 600 mode)."""
import contextlib
import os
import re
import subprocess
import threading
import unittest

import numpy
from PIL import Image

import harness

PROBE = os.path.join(harness.BUILD_DIR, "tests", "bench", "finale_probe")
DARK = 30          # a channel maximum below this is a tile, never the test picture
BLOCK = 64         # the test picture's colour blocks, in pixels
TOLERANCE = 8      # channel levels; larger differences count as a mismatch
# Longer than any test waits: the finale is ended by Escape once the picture
# has turned into the snapshot, however many passes a second the machine makes
# (every tile has left after 553 passes).
DURATION_MS = 600000


def test_picture(width=1024, height=768):
    """Blocks of distinct bright colours (no channel below 60, none magenta)."""
    ys, xs = numpy.mgrid[0:height, 0:width]
    bx, by = xs // BLOCK, ys // BLOCK
    r = 60 + (bx * 37 + by * 11) % 190
    g = 60 + (bx * 13 + by * 53) % 190
    b = 60 + (bx * 71 + by * 29) % 120
    return numpy.dstack([r, g, b]).astype(numpy.uint8)


def dark_fraction(shot, x0, y0, x1, y1):
    return float((shot[y0:y1, x0:x1].max(axis=2) < DARK).mean())


def mismatch(shot, expected):
    """The share of pixels whose largest channel difference exceeds TOLERANCE."""
    diff = numpy.abs(shot.astype(int) - expected.astype(int)).max(axis=2)
    return float((diff > TOLERANCE).mean()), float(diff.mean())


@contextlib.contextmanager
def held_connection(xvfb):
    """An X connection kept open, so that the server does not reset, and the root
    window lose its picture, when the last other client leaves."""
    with harness.x_connection(xvfb):
        yield


class Probe:
    """finale_probe under an Xvfb; its output lines are collected as they come."""

    def __init__(self, xvfb, *args, env=None):
        self.proc = subprocess.Popen([PROBE, *map(str, args)], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     env=xvfb.env(env), text=True)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.strip())

    def said(self, text):
        return text in self.lines

    def said_numbers(self, pattern):
        """The numbers of the first line matching the regular expression, or None."""
        for line in self.lines:
            found = re.fullmatch(pattern, line)
            if found:
                return [int(n) for n in found.groups()]
        return None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)
        self.reader.join(10)
        self.proc.stdout.close()


class FinaleOnTheRealDisplay(unittest.TestCase):
    def run_finale(self, width, height, expected_view, limit, watch=None):
        """Runs the finale over the test picture, calling watch(screenshot) while
        it answers True, until the screen shows expected_view(picture) (with a
        mismatching share below limit); then Escape ends it. Returns the picture and the last presented one."""
        picture = test_picture()
        view = expected_view(picture)
        with harness.Xvfb() as xvfb, held_connection(xvfb):
            folder = harness.scratch_dir()
            self.addCleanup(harness.remove_dir, folder)
            path = os.path.join(folder, "desktop.png")
            Image.fromarray(picture).save(path)
            # display answers 1 here although it has set the background; the
            # screenshot below is the check.
            subprocess.run(["display", "-window", "root", path], env=xvfb.env(), timeout=30)
            harness.wait_until(lambda: mismatch(xvfb.screenshot(), picture)[0] < 0.001, 20,
                               what="the test picture on the root window")
            probe = Probe(xvfb, width, height, DURATION_MS)
            try:
                harness.wait_until(lambda: probe.said("explosion"), 30, what="the explosion")
                while watch and watch(xvfb.screenshot()):
                    pass
                harness.wait_until(lambda: mismatch(xvfb.screenshot(), view)[0] < limit, 240,
                                   interval=1.0, what="the snapshot on the display")
                # Held over several passes, so that a pass sees it held.
                xvfb.press("Escape", hold=0.5)
                harness.wait_until(lambda: probe.said("done"), 30, what="the end of the finale")
                last = xvfb.screenshot()
                self.assertIn("captured 1024 768", probe.lines)
                xvfb.press("Escape", hold=0.5)
                self.assertEqual(probe.proc.wait(20), 0)
            finally:
                probe.close()
        return view, last

    def test_grid_breaks_up_from_the_centre_and_the_desktop_shows_at_the_end(self):
        centre, outer = [], []

        def watch(shot):
            # Around the centre (512, 384) against a patch 300 pixels up and left of
            # it, until the outer patch has broken up too.
            centre.append(dark_fraction(shot, 444, 316, 604, 476))
            outer.append(dark_fraction(shot, 150, 60, 310, 220))
            return outer[-1] > 0.5

        picture, last = self.run_finale(1024, 768, lambda picture: picture, 0.01, watch)
        breaking = [c for c, o in zip(centre, outer) if o > 0.5 and c < o - 0.25]
        self.assertTrue(breaking, f"centre {centre} outer {outer}")
        share, mean = mismatch(last, picture)
        self.assertLess(share, 0.01, f"mean difference {mean}")

    def test_low_quality_shows_the_top_left_of_the_same_picture(self):
        def top_left(picture):
            # The 800 x 600 picture fills the 1024 x 768 screen, scaled by 1.28.
            part = Image.fromarray(picture[:600, :800]).resize((1024, 768), Image.NEAREST)
            return numpy.asarray(part)

        view, last = self.run_finale(800, 600, top_left, 0.03)
        share, mean = mismatch(last, view)
        self.assertLess(share, 0.03, f"mean difference {mean}")


# A finale that ends by itself: its fade-out alone, 200 passes.
FADE_PASSES = 200


class FinalePace(unittest.TestCase):
    def test_software_renderer_without_vsync_keeps_the_refresh_rate(self):
        """Where the renderer cannot wait for the vertical blank, the passes are
        paced to the refresh rate: 200 fade passes take 200 refresh periods.
        Xvfb names no refresh rate, so 60 Hz is used, and there SDL's software
        renderer does not pace its presents itself (it does where a rate is
        named). A small display keeps a software pass, a few milliseconds on an
        idle machine, within a period, so that the presents, not the drawing,
        set the pace; where other work leaves the pass longer than a period
        (a load average of 10 on 2 cores did), the rate falls short of it."""
        env = {"SDL_RENDER_DRIVER": "software"}
        with harness.Xvfb(320, 240) as xvfb:
            probe = Probe(xvfb, 320, 240, 0, env=env)
            try:
                harness.wait_until(lambda: probe.said("done"), 60, what="the end of the finale")
                hz, vsync = probe.said_numbers(r"pace (\d+) vsync (\d)")
                took_ms, = probe.said_numbers(r"took (\d+) ms")
                xvfb.press("Escape", hold=0.5)
                self.assertEqual(probe.proc.wait(20), 0)
            finally:
                probe.close()
        self.assertEqual(vsync, 0, "the software renderer reported vsync")
        rate = FADE_PASSES * 1000 / took_ms
        print(f"{rate:.1f} passes a second at {hz} Hz", flush=True)
        self.assertLess(abs(rate - hz), 0.1 * hz, f"{FADE_PASSES} passes took {took_ms} ms")


if __name__ == "__main__":
    unittest.main()
