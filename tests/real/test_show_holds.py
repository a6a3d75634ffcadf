"""The show on the demo talk under Xvfb: each hold stands exactly on its frame,
and the keys move between holds, in both display modes, while other processes
keep every core busy."""
import os
import unittest

import harness
from show_facts import HOLD_FRAMES, ZERO_KEY_HOLD

# (key, frame the picture must stand on afterwards), from hold 0 on.
KEY_STEPS = [
    ("Prior", HOLD_FRAMES[1]),      # Page Up: next hold
    ("BackSpace", HOLD_FRAMES[0]),  # back to hold 0 (moved 3 frames before it, plays on)
    ("5", HOLD_FRAMES[5]),          # digit 5: hold 5 (one exact seek straight to it)
    ("0", HOLD_FRAMES[ZERO_KEY_HOLD]),
]


class HoldsTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def run_holds(self, low_quality):
        with harness.BusyCores(), harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, harness.SILENT_SOUND) as show:
            if not harness.start_show(xvfb, show, low_quality):
                self.skipTest("no launcher to choose low quality in")
            # Intro (about 3 s), 2.3 s gap, then 749 frames at 25 fps.
            self.assertEqual(harness.wait_for_still(xvfb, HOLD_FRAMES[0], 90), HOLD_FRAMES[0])
            for key, frame in KEY_STEPS:
                with self.subTest(key=key):
                    xvfb.press(key)
                    self.assertEqual(harness.wait_for_still(xvfb, frame, 30), frame)
            self.assertTrue(show.running(), show.stderr)

    def test_full_quality(self):
        self.run_holds(low_quality=False)

    def test_low_quality(self):
        self.run_holds(low_quality=True)


if __name__ == "__main__":
    unittest.main()
