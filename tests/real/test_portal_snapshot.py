"""The desktop snapshot in a Wayland session, with a stand-in desktop portal on
a private session bus under Xvfb: the finale shows the picture the portal
answers with, cut to the desktop's size whatever the portal's scale; a portal
that refuses, never answers or is missing leaves the finale over what the X
server reads, after at most the 2 s wait, with one line on standard error
saying why. Not answering is tried both ways: no Response signal after the
call, and no reply to the call itself."""
import os
import re
import subprocess
import unittest

import numpy
from PIL import Image

import harness
from session_bus import PrivateBus
from test_finale import PROBE, Probe, held_connection

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE_PORTAL = os.path.join(HERE, "fake_portal.py")
PORTAL_WAIT_MS = 2000
# Beyond the wait: the bus connection, the call and reading the X server.
WAIT_MARGIN_MS = 1000
ROOT = (64, 160, 96)          # the X server's root window
LEFT, RIGHT = (200, 60, 40), (40, 60, 200)  # the portal's picture, halves
TOLERANCE = 8


class FakePortal:
    def __init__(self, bus, mode, picture=""):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self.proc = subprocess.Popen(["/usr/bin/python3", FAKE_PORTAL, mode, picture], env=env,
                                     stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            self.close()
            raise RuntimeError("the stand-in portal did not start")

    def close(self):
        """Ends the portal; returns what it heard."""
        harness.end_process(self.proc, 5)
        heard = self.proc.stdout.read()
        self.proc.stdout.close()
        return heard


def near(colour, expected):
    return max(abs(int(a) - int(b)) for a, b in zip(colour, expected)) <= TOLERANCE


def shows(xvfb, expected, seen):
    """Whether the screen's left and right quarters show the expected colours."""
    shot = xvfb.screenshot()
    colours = (tuple(shot[300:468, 64:448].mean(axis=(0, 1))),
               tuple(shot[300:468, 576:960].mean(axis=(0, 1))))
    seen.append(colours)
    return all(near(c, e) for c, e in zip(colours, expected))


def capture_ms(lines):
    for line in lines:
        found = re.fullmatch(r"capture took (\d+) ms", line)
        if found:
            return int(found.group(1))
    raise AssertionError(f"no capture time in {lines}")


def portal_picture(folder, width, height):
    picture = numpy.zeros((height, width, 3), numpy.uint8)
    picture[:, : width // 2] = LEFT
    picture[:, width // 2:] = RIGHT
    path = os.path.join(folder, "shot 1.png")  # a space, as the uri escapes it
    Image.fromarray(picture).save(path)
    return path


@unittest.skipUnless(os.path.exists(PROBE), "finale_probe is not built")
class SnapshotThroughThePortal(unittest.TestCase):
    def run_finale(self, mode, expected, picture_size=(2048, 1536)):
        """The finale with the portal in `mode` (None: no portal on the bus),
        until its background has turned into the `expected` left and right
        colours. Returns the probe's lines and what the portal was asked."""
        folder = harness.scratch_dir()
        self.addCleanup(harness.remove_dir, folder)
        picture = portal_picture(folder, *picture_size)
        asked = ""
        with harness.Xvfb() as xvfb, held_connection(xvfb), PrivateBus() as bus:
            subprocess.run(["xsetroot", "-solid", "#%02x%02x%02x" % ROOT], env=xvfb.env(),
                           timeout=20, check=True)
            portal = FakePortal(bus, mode, picture) if mode else None
            env = {"WAYLAND_DISPLAY": "velandor-no-compositor",
                   "DBUS_SESSION_BUS_ADDRESS": bus.address}
            probe = Probe(xvfb, 1024, 768, 600000, 0, env=env)  # no tiles: the snapshot alone
            try:
                harness.wait_until(lambda: probe.said("explosion"), 30, what="the finale")
                seen = []
                try:
                    # Each pass lays the snapshot over the last at a low alpha.
                    harness.wait_until(lambda: shows(xvfb, expected, seen), 30, interval=0.2)
                except TimeoutError:
                    self.fail(f"the finale shows {seen[-1:]}, not {expected}: {probe.lines}")
                xvfb.press("Escape", hold=0.5)
                harness.wait_until(lambda: probe.said("done"), 30, what="the end of the finale")
                xvfb.press("Escape", hold=0.5)
                self.assertEqual(probe.proc.wait(20), 0)
            finally:
                probe.close()
                if portal:
                    asked = portal.close()
        return probe.lines, asked

    def test_the_portal_picture_is_the_snapshot_at_any_scale(self):
        for size in ((1024, 768), (2048, 1536)):  # outputs at scale 1 and 2
            with self.subTest(picture=size):
                lines, asked = self.run_finale("answer", (LEFT, RIGHT), size)
                self.assertIn("captured %d %d" % size, lines)  # the portal's finer pixels kept
                self.assertIn("asked interactive=False", asked)
                self.assertFalse([l for l in lines if "desktop snapshot" in l], lines)

    def test_a_refusing_silent_or_missing_portal_leaves_the_x_snapshot(self):
        for mode, reason, slowest in (
                ("refuse", "refused the screenshot", PORTAL_WAIT_MS),
                ("silent", "did not answer within 2 s", PORTAL_WAIT_MS + WAIT_MARGIN_MS),
                ("hang", "did not answer within 2 s", PORTAL_WAIT_MS + WAIT_MARGIN_MS),
                (None, "cannot be asked", PORTAL_WAIT_MS)):
            with self.subTest(portal=mode):
                lines, _ = self.run_finale(mode, (ROOT, ROOT))
                said = [l for l in lines if l.startswith("desktop snapshot:")]
                self.assertEqual(len(said), 1, lines)
                self.assertIn(reason, said[0])
                took = capture_ms(lines)
                self.assertLess(took, slowest, lines)
                if mode in ("silent", "hang"):
                    self.assertGreaterEqual(took, PORTAL_WAIT_MS, lines)


if __name__ == "__main__":
    unittest.main()
