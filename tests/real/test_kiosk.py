"""The kiosk under Xvfb, with nobody at the keyboard: every hold of the demo
talk stands exactly on its frame for a little over 3.5 s, the credits play, the
show starts again from frame 0 (no intro) and holds at hold 0 again; Escape then
ends the program through the feedback window, exit code 0, no temporary copy
left. One long run: the whole talk plays once."""
import os
import subprocess
import time
import unittest

import harness
from launcher_support import Scratch, wait_window
from show_facts import (ADVANCE_WAIT, DISPLAY_TITLE, END_FRAME, FEEDBACK_TITLE, HOLD_FRAMES,
                        INTRO_CODES, MAIN_START_GAP)

HELD = 1.5          # a picture seen this long is a hold, not a frame of the movie playing
LATE = 1.5          # how much longer than the wait a hold may stand on a busy machine
WAIT = 60
# libfaketime (Debian's faketime package) fakes the monotonic clock of one
# process as the real time plus an offset; ShowClock is that clock in
# milliseconds as a wrapping signed 32-bit number.
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
WRAP_IN = 75        # seconds from the program's start to ShowClock's wrap
FPS = 25


class KioskRun(unittest.TestCase):
    """A scratch home and a copy of the demo talk for one kiosk run."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)


class KioskTest(KioskRun):
    def watch_until_restarted(self, xvfb, show, runs):
        """Polls the screen until, after the credits, hold 0 stands again."""
        def restarted():
            if not show.running():
                raise AssertionError(f"kiosk ended: {show.proc.returncode}")
            runs.poll()
            seen_credits = any(HOLD_FRAMES[-1] < r.frame < INTRO_CODES for r in runs.runs)
            last = runs.runs[-1] if runs.runs else None
            return (seen_credits and last.frame == HOLD_FRAMES[0]
                    and runs.last_poll - last.first_seen >= HELD)
        # Intro, 2.3 s gap, 3394 frames at 25 a second, 24 waits, 749 frames again.
        harness.wait_until(restarted, 600, interval=0.1, what="hold 0 after the restart")

    def check_holds(self, runs):
        held = [r for r in runs.runs if r.shortest() >= HELD and r.frame < INTRO_CODES]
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
        talk = [f for f in frames if f < INTRO_CODES]
        top = frames.index(max(talk))
        self.assertGreater(frames[top], END_FRAME - 60, "credits played to their end")
        self.assertLessEqual(frames[top], END_FRAME + 6, "played on past the end")
        after = frames[top + 1:]
        self.assertTrue(after and after[0] < 150, f"restart from frame 0: {after[:3]}")
        self.assertEqual(after, sorted(after), "the restarted movie plays forward")

    def test_unattended_round_restart_and_escape(self):
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "kiosk", self.work, env) as show:
            harness.start_show(xvfb, show)
            runs = harness.FrameRuns(xvfb)
            self.watch_until_restarted(xvfb, show, runs)
            self.check_holds(runs)
            self.check_restart(runs)
            self.assertTrue(os.path.exists(self.scratch.temp_copy()), "no temporary copy made")

            xvfb.press("Escape")  # below frame 2610: no finale
            feedback = wait_window(xvfb, FEEDBACK_TITLE, WAIT)
            self.assertFalse(harness.window_exists(xvfb, DISPLAY_TITLE))
            harness.close_window(xvfb, feedback)
            self.assertEqual(show.wait(WAIT), 0, show.stderr)
        self.assertFalse(os.path.exists(self.scratch.temp_copy()), "temporary copy left")


def clock_shift(wrap_in):
    """A libfaketime offset in whole seconds that turns ShowClock from INT32_MAX
    to INT32_MIN about wrap_in seconds from now, and that moment (time.time())."""
    target_ms = time.time_ns() // 1_000_000 + wrap_in * 1000
    offset_ms = (2**31 - target_ms) % 2**32
    offset_s = offset_ms // 1000
    return offset_s, (target_ms + offset_ms - offset_s * 1000) / 1000


def faked_monotonic(env):
    """time.monotonic() of a process started with env, and the real time then."""
    out = subprocess.run(["/usr/bin/python3", "-c", "import time; print(time.monotonic())"],
                         env=dict(os.environ, **env), capture_output=True, text=True,
                         timeout=20, check=True).stdout
    return float(out), time.time()


class KioskClockWrapTest(KioskRun):
    """ShowClock wraps while the kiosk waits at hold 0: the wait still lasts its
    3.5 s and the show goes on to hold 1. Without an intro the intro phase lasts
    until Escape, and hold 0 comes a fixed time after it (the 2.3 s gap and 749
    frames at 25 a second), so Escape is pressed such that the hold begins about
    half a wait before the wrap."""

    def setUp(self):
        super().setUp()
        harness.remove_dir(self.work)
        self.work = harness.demo_copy(remove=("intro.mpg",))

    def test_wait_across_the_wrap(self):
        offset, wrap_time = clock_shift(WRAP_IN)
        wrap_at = wrap_time - time.time() + time.monotonic()  # as the frame runs count
        fake = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": f"+{offset}s"}
        monotonic, now = faked_monotonic(fake)
        self.assertAlmostEqual(monotonic, now + offset, delta=1.0, msg="libfaketime's clock")
        env = self.scratch.env(dict(fake, **harness.SILENT_SOUND))
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "kiosk", self.work, env) as show:
            harness.start_show(xvfb, show)
            escape_at = wrap_at - ADVANCE_WAIT / 2 - MAIN_START_GAP - HOLD_FRAMES[0] / FPS
            self.assertLess(time.monotonic(), escape_at, "start-up too slow for the wrap")
            time.sleep(escape_at - time.monotonic())
            xvfb.press("Escape")  # ends the intro phase
            runs = harness.FrameRuns(xvfb)

            def at_hold_1():
                if not show.running():
                    raise AssertionError(f"kiosk ended: {show.proc.returncode}")
                runs.poll()
                last = runs.runs[-1] if runs.runs else None
                return last and last.frame == HOLD_FRAMES[1] and last.shortest() >= HELD
            harness.wait_until(at_hold_1, WAIT + WRAP_IN, interval=0.1, what="hold 1")
        # Hold 0 is the still before hold 1 (whether it stands on its exact
        # frame is the holds test's concern, not this one's).
        stills = [r for r in runs.runs[:-1] if r.shortest() >= HELD]
        self.assertEqual(len(stills), 1, [(r.frame, round(r.shortest(), 2)) for r in runs.runs
                                          if r.shortest() > 0])
        hold = stills[0]
        print(f"hold 0 across the wrap: {hold.shortest():.2f} to {hold.longest():.2f} s, "
              f"first seen {hold.first_seen - wrap_at:+.2f} s from the wrap", flush=True)
        self.assertLess(hold.first_seen, wrap_at, "the hold began after the wrap")
        self.assertGreater(hold.last_seen, wrap_at, "the hold ended before the wrap")
        self.assertGreaterEqual(hold.longest(), ADVANCE_WAIT, "held shorter than the wait")
        self.assertLessEqual(hold.shortest(), ADVANCE_WAIT + LATE, "held far too long")


if __name__ == "__main__":
    unittest.main()
