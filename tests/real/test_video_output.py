"""How the movies reach the screen under Xvfb. Forced onto the GPU path
(--video-output gpu: the player's OpenGL output on Mesa's software rasteriser)
the show holds exactly, Back lands exactly, B blacks the screen and F1's
overlay stands over the movie. Where that path cannot start (no OpenGL, a
hardware decoder that does not exist) the show says so in one line and plays
on the CPU path; left to choose (auto), it takes the CPU path, as Xvfb has no
GPU."""
import unittest

import harness
import test_overlay as overlay
from show_facts import HOLD_FRAMES

FALLBACK_LINE = "the GPU output did not start"
PLAYING_FRAMES = range(50, 700)  # from two seconds into the main movie, before hold 0
# Shared objects of Mesa's OpenGL drivers (swrast_dri.so and its kin, or the
# gallium library of newer Mesa): mapped only where OpenGL draws in the process.
MESA_DRIVER_MARKS = ("_dri.so", "libgallium")


def opengl_mapped(pid):
    with open(f"/proc/{pid}/maps") as maps:
        text = maps.read()
    return any(mark in text for mark in MESA_DRIVER_MARKS)


def wait_for_playing(xvfb):
    """Waits until the main movie shows a frame of PLAYING_FRAMES, then a later one."""
    def frame_in(frames):
        frame = harness.shown_frame(xvfb)
        return frame if frame in frames else None
    first = harness.wait_until(lambda: frame_in(PLAYING_FRAMES), 60, interval=0.05,
                               what="the main movie playing")
    harness.wait_until(lambda: frame_in(range(first + 1, PLAYING_FRAMES.stop)), 10,
                       interval=0.05, what="the main movie moving on")


def fallback_lines(stderr):
    return [line for line in stderr.splitlines() if FALLBACK_LINE in line]


class VideoOutputTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def show(self, xvfb, output, env=None):
        extra = {**harness.SILENT_SOUND, **(env or {})}
        return harness.Program(xvfb, "presenter", self.work, extra, ["--video-output", output])

    def press_for_still(self, xvfb, key, frame):
        xvfb.press(key)
        self.assertEqual(harness.wait_for_still(xvfb, frame, 30), frame, key)

    def test_gpu_path_holds_back_black_and_overlay(self):
        with harness.Xvfb() as xvfb, self.show(xvfb, "gpu") as show:
            harness.start_show(xvfb, show)
            self.assertEqual(harness.wait_for_still(xvfb, HOLD_FRAMES[0], 120), HOLD_FRAMES[0])
            self.assertTrue(opengl_mapped(show.proc.pid), "no OpenGL driver in the show")
            self.press_for_still(xvfb, "Prior", HOLD_FRAMES[1])
            # Back: an exact seek a few frames before hold 0, then played on to it.
            self.press_for_still(xvfb, "BackSpace", HOLD_FRAMES[0])

            xvfb.press("b")
            harness.wait_until(lambda: harness.colour_share(harness.screen_pixels(xvfb),
                                                            (0, 0, 0)) > 0.999,
                               20, what="the black screen")
            self.press_for_still(xvfb, "b", HOLD_FRAMES[0])  # the same frame again

            plain = harness.screen_pixels(xvfb)
            xvfb.press("F1")
            shot = harness.wait_until(lambda: overlay.shot_with_lines(xvfb), 30, interval=0.1,
                                      what="the overlay over the movie")[0]
            self.assertEqual(harness.frame_code(shot), HOLD_FRAMES[0])
            self.assertLess(overlay.outside_corner_diff(shot, plain), 1.0)
            self.assertTrue(show.running(), show.stderr)
        self.assertEqual(fallback_lines(show.stderr), [], show.stderr)

    def test_a_gpu_path_that_cannot_start_falls_back_to_the_cpu(self):
        cases = [
            ("no OpenGL", {"__EGL_VENDOR_LIBRARY_FILENAMES": "/nonexistent"},
             "no OpenGL output"),
            ("no such hardware decoder", {"VELANDOR_HWDEC": "nonexistent-decoder"},
             "hardware decoder"),
        ]
        for name, env, reason in cases:
            with self.subTest(name), harness.Xvfb() as xvfb, self.show(xvfb, "gpu", env) as show:
                harness.start_show(xvfb, show)
                wait_for_playing(xvfb)
                self.assertTrue(show.running(), show.stderr)
            lines = fallback_lines(show.stderr)
            self.assertEqual(len(lines), 1, show.stderr)
            self.assertIn(reason, lines[0])

    def test_auto_takes_the_cpu_path_under_xvfb(self):
        with harness.Xvfb() as xvfb, self.show(xvfb, "auto") as show:
            harness.start_show(xvfb, show)
            wait_for_playing(xvfb)
            self.assertFalse(opengl_mapped(show.proc.pid), "OpenGL loaded under Xvfb")
        self.assertEqual(fallback_lines(show.stderr), [], show.stderr)


if __name__ == "__main__":
    unittest.main()
