"""The kiosk under Xvfb, with nobody at the keyboard: every hold of the demo
talk stands exactly on its frame for a little over 3.5 s, the credits play, the
show starts again from frame 0 (no intro) and holds at hold 0 again; Escape then
ends the program through the feedback window, exit code 0, no temporary copy
left. One long run: the whole talk plays once."""
import os
import unittest

import harness
from launcher_support import Scratch, wait_window

HOLD_FRAMES = [749, 855, 941, 1021, 1100, 1202, 1609, 1658, 1696, 1770, 1889, 2015, 2087,
               2148, 2184, 2227, 2305, 2330, 2359, 2379, 2403, 2447, 2477, 2511]
ADVANCE_WAIT = 3.5  # seconds a hold stands before the kiosk moves on
HELD = 1.5          # a picture seen this long is a hold, not a frame of the movie playing
LATE = 1.5          # how much longer than the wait a hold may stand on a busy machine
END_FRAME = 3394    # the restart comes with the first frame past it
WAIT = 60


class KioskTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def watch_until_restarted(self, xvfb, show, runs):
        """Polls the screen until, after the credits, hold 0 stands again."""
        def restarted():
            if not show.running():
                raise AssertionError(f"kiosk ended: {show.proc.returncode}")
            runs.poll()
            seen_credits = any(HOLD_FRAMES[-1] < r.frame < harness.INTRO_CODES for r in runs.runs)
            last = runs.runs[-1] if runs.runs else None
            return (seen_credits and last.frame == HOLD_FRAMES[0]
                    and runs.last_poll - last.first_seen >= HELD)
        # Intro, 2.3 s gap, 3394 frames at 25 a second, 24 waits, 749 frames again.
        harness.wait_until(restarted, 600, interval=0.1, what="hold 0 after the restart")

    def check_holds(self, runs):
        held = [r for r in runs.runs if r.shortest() >= HELD and r.frame < harness.INTRO_CODES]
        stills = [(r.frame, round(r.shortest(), 2), round(r.longest(), 2)) for r in runs.runs
                  if r.shortest() > 0]
        self.assertEqual([r.frame for r in held], HOLD_FRAMES + [HOLD_FRAMES[0]],
                         f"holds in order, each exactly on its frame; stills seen: {stills}")
        for r in held[:-1]:
            print(f"hold at {r.frame}: {r.shortest():.2f} to {r.longest():.2f} s", flush=True)
            with self.subTest(frame=r.frame):
                # The hold began after the poll before it was seen, and ended
                # between its last poll and the first that saw another frame.
                self.assertGreaterEqual(r.longest(), ADVANCE_WAIT, "held shorter than the wait")
                self.assertLessEqual(r.shortest(), ADVANCE_WAIT + LATE, "held far too long")

    def check_restart(self, runs):
        frames = [r.frame for r in runs.runs]
        talk = [f for f in frames if f < harness.INTRO_CODES]
        top = frames.index(max(talk))
        self.assertGreater(frames[top], END_FRAME - 60, "credits played to their end")
        self.assertLessEqual(frames[top], END_FRAME + 6, "played on past the end")
        after = frames[top + 1:]
        self.assertTrue(after and after[0] < 150, f"restart from frame 0: {after[:3]}")
        self.assertEqual(after, sorted(after), "the restarted movie plays forward")

    def test_unattended_round_restart_and_escape(self):
        env = self.scratch.env({"ALSOFT_DRIVERS": "null"})
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "kiosk", self.work, env) as show:
            harness.start_show(xvfb, show)
            runs = harness.FrameRuns(xvfb)
            self.watch_until_restarted(xvfb, show, runs)
            self.check_holds(runs)
            self.check_restart(runs)
            self.assertTrue(os.path.exists(self.scratch.temp_copy()), "no temporary copy made")

            xvfb.press("Escape")  # below frame 2610: no finale
            feedback = wait_window(xvfb, "Feedback", WAIT)
            self.assertFalse(harness.window_exists(xvfb, harness.DISPLAY_TITLE))
            harness.close_window(xvfb, feedback)
            self.assertEqual(show.wait(WAIT), 0, show.stderr)
        self.assertFalse(os.path.exists(self.scratch.temp_copy()), "temporary copy left")


if __name__ == "__main__":
    unittest.main()
