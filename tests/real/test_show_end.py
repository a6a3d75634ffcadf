"""The presenter's end of show under Xvfb: from hold 23 the credits play, the
finale breaks the picture into black tiles through which the desktop, as it
looked at start-up, returns; then the feedback window comes, and its close box
ends the program with exit code 0 and the temporary movie copy gone."""
import os
import time
import unittest

import numpy

import harness
from launcher_support import Scratch, wait_window
from show_facts import DISPLAY_TITLE, FEEDBACK_TITLE, HOLD_FRAMES, ZERO_KEY_HOLD

DESKTOP = (70, 150, 230)  # brighter than any picture of the demo talk
BLACK = (0, 0, 0)
LAST_HOLD_KEY, LAST_HOLD_FRAME = "0", HOLD_FRAMES[ZERO_KEY_HOLD]
WAIT = 60
FINALE = 240  # seconds: the finale moves per displayed frame, and frames are slow on a busy machine
CENTRE = (slice(284, 484), slice(412, 612))  # where the tiles part first


def shares(shot):
    return harness.colour_share(shot, BLACK), harness.colour_share(shot, DESKTOP)


def likeness(shot):
    """How far the picture has come from black towards the desktop colour, 0.0
    (black) to 1.0, averaged over its pixels."""
    colour = numpy.array(DESKTOP, numpy.float64)
    return float((shot.reshape(-1, 3) @ colour).mean() / (colour @ colour))


class ShowEndTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def test_presenter_plays_the_finale_after_the_credits_and_ends(self):
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Xvfb() as xvfb, harness.DesktopColour(xvfb, DESKTOP):
            with harness.Program(xvfb, "presenter", self.work, env) as show:
                harness.start_show(xvfb, show)
                self.assertEqual(harness.wait_for_still(xvfb, HOLD_FRAMES[0], 120), HOLD_FRAMES[0])
                harness.wait_until(lambda: os.path.exists(self.scratch.temp_copy()), WAIT,
                                   what="the temporary copy")
                xvfb.press(LAST_HOLD_KEY)
                self.assertEqual(harness.wait_for_still(xvfb, LAST_HOLD_FRAME, WAIT),
                                 LAST_HOLD_FRAME)
                xvfb.press("Prior")
                # The credits: 884 frames at 25 a second.
                harness.wait_until(lambda: (harness.shown_frame(xvfb) or 0) >= 3300, 90,
                                   interval=0.2, what="the end of the credits")

                started = time.monotonic()

                # Shots count only while the display still covers the screen.
                def finale_shot(test):
                    shot = harness.screen_pixels(xvfb)
                    if not harness.window_exists(xvfb, DISPLAY_TITLE):
                        raise AssertionError("display closed before the finale was seen")
                    return [shot] if test(shot) else None

                def breaking_up(shot):
                    black, desktop = shares(shot)
                    return black > 0.3 and 0.02 < desktop < 0.7
                first = harness.wait_until(lambda: finale_shot(breaking_up), FINALE, interval=0.1,
                                           what="black tiles with the desktop between them")[0]
                print(f"tiles breaking up {time.monotonic() - started:.1f} s after the credits",
                      flush=True)

                def desktop_back(shot):
                    return (likeness(shot[CENTRE]) > 0.8
                            and likeness(shot) > likeness(first) + 0.1)
                harness.wait_until(lambda: finale_shot(desktop_back), FINALE, interval=0.1,
                                   what="the desktop picture back at the centre")
                print(f"desktop back {time.monotonic() - started:.1f} s", flush=True)

                feedback = wait_window(xvfb, FEEDBACK_TITLE, FINALE)
                print(f"feedback window {time.monotonic() - started:.1f} s", flush=True)
                self.assertFalse(harness.window_exists(xvfb, DISPLAY_TITLE))
                self.assertTrue(show.running())
                harness.close_window(xvfb, feedback)
                self.assertEqual(show.wait(WAIT), 0, show.stderr)
        self.assertFalse(os.path.exists(self.scratch.temp_copy()), "temporary copy left")
        self.assertFalse(os.path.exists(self.scratch.feedback_file()), "nothing was submitted")


if __name__ == "__main__":
    unittest.main()
