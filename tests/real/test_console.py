"""The presenter console on a second monitor of one Xvfb screen split by
`xrandr --setmonitor`: the console covers that monitor and nothing of the
show's; after Next, Back and a digit its still of the next hold carries exactly
that hold's frame code, also with the keys given to the console's window, and a
click on the strip's box of a hold opens the overview there, from which Return
goes to it; it is gone before the feedback window comes. The demo talk at 25 frames a second:
its holds are shown exactly (at 250 a second the shown movie's moves land a
frame early, which is the movie player's matter, not the console's)."""
import unittest

import harness
from show_facts import CONSOLE_TITLE, FEEDBACK_TITLE, HOLD_FRAMES, HOLDS

# name, x, y, width, height: the show on LEFT, the console on PULT.
LEFT = ("LEFT", 0, 0, 1024, 768)
PULT = ("PULT", 1024, 0, 1280, 720)
SCREEN = (2304, 768)
# The next hold's still on the console's 1280 x 720 canvas, which PULT shows 1:1.
STILL = ("still", PULT[1] + 520, PULT[2] + 100, 480, 360)
# The strip of every hold along the canvas' foot: a box each, 20 pixels in from either side.
STRIP_MIDDLE_Y = 692


def strip_box_middle(hold):
    width = (1280 - 40) // len(HOLDS)  # every hold registered, those past the end too
    return 20 + hold * width + width // 2


class ConsoleTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def console_still(self, xvfb, frame, timeout=60):
        """Waits until the console's still shows frame, then checks it stays."""
        return harness.wait_for_still_at(xvfb, frame, timeout, STILL)

    def show_and_console(self, xvfb, hold):
        shown, next_hold = HOLD_FRAMES[hold], HOLD_FRAMES[hold + 1]
        self.assertEqual(harness.wait_for_still_at(xvfb, shown, 60, LEFT), shown)
        self.assertEqual(self.console_still(xvfb, next_hold), next_hold)

    def test_console_follows_the_keys_with_the_next_holds_still(self):
        with harness.Xvfb(*SCREEN) as xvfb:
            harness.split_screen(xvfb, [LEFT, PULT])
            with harness.Program(xvfb, "presenter", self.work, harness.SILENT_SOUND,
                                 ["--screen", "LEFT", "--console", "PULT"]) as show:
                harness.start_show(xvfb, show)
                console = xvfb.find_window(CONSOLE_TITLE, 60)
                self.assertEqual(harness.window_geometry(xvfb, console), PULT[1:])
                self.show_and_console(xvfb, 0)  # about 30 s: the intro, the gap, 749 frames
                for key, hold in (("Right", 1), ("BackSpace", 0), ("5", 5)):
                    with self.subTest(key=key):
                        xvfb.press(key)
                        self.show_and_console(xvfb, hold)
                # The speaker clicked the console: the keys still drive the show.
                xvfb.xdotool("windowfocus", "--sync", console)
                xvfb.press("BackSpace")
                self.show_and_console(xvfb, 4)
                # A click on the strip's box of hold 9 opens the overview there; Return goes to it.
                harness.click(xvfb, PULT[1] + strip_box_middle(9), PULT[2] + STRIP_MIDDLE_Y)
                xvfb.press("Return")
                self.show_and_console(xvfb, 9)
                xvfb.press("Escape")
                feedback = xvfb.find_window(FEEDBACK_TITLE, 60)
                self.assertFalse(harness.window_exists(xvfb, CONSOLE_TITLE))
                harness.close_window(xvfb, feedback)
                self.assertEqual(show.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
