"""The keyboard, movie player and display facilities driven directly (tests/bench's
platform_probe) under Xvfb: exact moves on MPEG-1 and XviD, exact pauses, the
end of a movie, text over a playing movie, and the presented surface."""
import os
import subprocess
import time
import unittest

import harness
from show_facts import INTRO_CODES


class Probe:
    """platform_probe in the demo talk's folder; one command, one answer line."""

    def __init__(self, xvfb, work):
        self.proc = subprocess.Popen(
            [os.path.join(harness.BUILD_DIR, "tests", "bench", "platform_probe")], cwd=work,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            env=xvfb.env(harness.SILENT_SOUND))

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def answer(self):
        return self.proc.stdout.readline().strip()

    def __call__(self, command):
        self.send(command)
        return self.answer()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def dark_share(shot, box):
    x0, y0, x1, y1 = box
    return (shot[y0:y1, x0:x1].mean(axis=2) < 40).mean()


class MoviePlayerTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)
        self.xvfb = harness.Xvfb().__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.probe = Probe(self.xvfb, self.work)
        self.addCleanup(self.probe.close)
        self.assertEqual(self.probe("open 1024 768"), "ok")

    def still(self, code):
        return harness.wait_for_still(self.xvfb, code, 10)

    def test_moves_and_pauses_land_on_exact_frames(self):
        # (file, code offset of its frames, [(move to, run to)])
        cases = [("intro.mpg", INTRO_CODES, [(40, 43), (12, 15), (60, 61)]),
                 ("Cinematics.avi", 0, [(746, 749), (2474, 2477), (1099, 1100)])]
        for number, (path, offset, steps) in enumerate(cases):
            with self.subTest(movie=path):
                self.assertEqual(self.probe(f"load {number} {path}"), "ok")
                self.probe(f"play {number}")
                for move, run in steps:
                    self.probe(f"pause {number}")
                    self.probe(f"move {number} {move}")
                    self.assertEqual(self.probe(f"query {number}"), "0")  # moved while paused
                    self.assertEqual(self.still(offset + move), offset + move)
                    self.assertEqual(self.probe(f"runto {number} {run} 10000"), str(run))
                    self.assertEqual(self.still(offset + run), offset + run)
                self.probe(f"stop {number}")

    def test_the_query_that_meets_the_end_stops_and_rewinds(self):
        self.assertEqual(self.probe("load 1 intro.mpg"), "ok")
        self.probe("play 1")
        self.probe("move 1 70")
        statuses = []
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and (not statuses or statuses[-1] != "0"):
            statuses.append(self.probe("query 1"))
        self.assertEqual(statuses[-1], "0")
        self.assertTrue(all(int(s) <= 74 for s in statuses), statuses)  # clamped to the last
        self.assertEqual(self.probe("query 1"), "0")  # stopped: resume does nothing
        self.probe("resume 1")
        self.assertEqual(self.probe("query 1"), "0")
        self.probe("play 1")  # played again from its first frame
        self.assertLess(int(self.probe("runto 1 5 5000")), 10)

    def test_text_shows_over_the_movie_and_the_present_shows_the_surface(self):
        text_box = (12, 12, 50, 22)  # inside the box behind "FPS: 1234"
        self.assertEqual(self.probe("font 0 12 Arial"), "ok")
        self.assertEqual(self.probe("load 0 Cinematics.avi"), "ok")
        self.probe("play 0")
        self.probe("runto 0 100 10000")
        self.assertEqual(self.still(100), 100)
        before = dark_share(harness.screen_pixels(self.xvfb), text_box)
        self.probe("text 10 10 FPS: 1234")  # white on a black box
        harness.wait_until(lambda: dark_share(harness.screen_pixels(self.xvfb), text_box) > 0.5,
                           5, what="text over the movie")
        self.probe("cleartext")
        harness.wait_until(lambda: dark_share(harness.screen_pixels(self.xvfb), text_box)
                           <= before + 0.05, 5, what="text removed")
        # Presenting hides the movie: the surface (black, with the text) is seen.
        self.probe("present")
        def surface_shown():
            shot = harness.screen_pixels(self.xvfb)
            return harness.frame_code(shot) is None and dark_share(shot, (0, 100, 1024, 768)) > 0.99
        harness.wait_until(surface_shown, 5, what="the presented surface")
        shot = harness.screen_pixels(self.xvfb)
        self.assertGreater((shot[10:24, 10:120].mean(axis=2) > 200).mean(), 0.05)  # the text


    def test_keys_report_scan_codes_once_per_release(self):
        self.probe.send("keys 8000")
        time.sleep(0.5)
        # (xdotool key name, scan code); held keys report only when let go
        keys = [("Prior", 201), ("BackSpace", 14), ("5", 6), ("0", 11), ("Return", 28),
                ("Control_L", 29), ("Up", 200), ("F1", 59), ("Escape", 1)]
        for name, _ in keys:
            self.xvfb.press(name)
        self.xvfb.xdotool("keydown", "space")
        time.sleep(0.5)  # many examinations see it held: it reports nothing yet
        self.xvfb.xdotool("keyup", "space")
        seen = [int(code) for code in self.probe.answer().split()]
        self.assertEqual(sorted(seen), sorted([code for _, code in keys] + [57]))


if __name__ == "__main__":
    unittest.main()
