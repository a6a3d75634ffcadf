"""Stop requests from outside under Xvfb: SIGTERM, SIGINT and SIGHUP in every
phase of the presenter (launcher while the preload runs, intro, main movie at a
hold, finale, feedback window with a typed text) and the kiosk at a hold. Each
ends the program in order within 2 s: exit code 0 for SIGTERM, 128 + n for the
others, nothing in the temporary folder, no window and no child process left,
the typed text in the local feedback file. The show phases play the fast demo
talk, so each case is short."""
import fcntl
import os
import signal
import time
import unittest

import harness
from launcher_support import WAIT, Scratch, at_feedback_window, wait_window
from show_facts import (DISPLAY_TITLE, FEEDBACK_TITLE, HOLD_FRAMES, INTRO_CODES,
                        LAUNCHER_TITLE)
from test_bad_media import FINALE, ShowRuns

SIGNALS = [("TERM", signal.SIGTERM, 0), ("INT", signal.SIGINT, 130),
           ("HUP", signal.SIGHUP, 129)]
STOP_BOUND = 2.0  # seconds from the signal to the end of the process
TITLES = [LAUNCHER_TITLE, DISPLAY_TITLE, FEEDBACK_TITLE]


def children(pid):
    """Process ids of pid's direct children, over all its threads."""
    found = []
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/children") as f:
                found += [int(c) for c in f.read().split()]
        except FileNotFoundError:  # a thread that ended since the listing had none left
            pass
    return found


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    with open(f"/proc/{pid}/stat") as f:
        return f.read().split(")")[-1].split()[0] != "Z"


class LeasedPreload:
    """Cinematics.avi as a plain file the test holds a write lease on: the
    preload's open waits until the lease is given up (or the program ends), so
    the preload runs as long as the test wants."""

    def __init__(self, folder):
        path = os.path.join(folder, "Cinematics.avi")
        with open(path, "wb") as f:
            f.write(b"m" * 4096)
        self.previous = signal.signal(signal.SIGIO, signal.SIG_IGN)  # the lease-break notice
        self.fd = os.open(path, os.O_WRONLY)
        fcntl.fcntl(self.fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)

    def release(self):
        os.close(self.fd)
        signal.signal(signal.SIGIO, self.previous)


class StopSignalTest(harness.SharedXvfbTest):

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def stop_and_check(self, program, sig, code, xvfb=None):
        """Sends sig, then checks the orderly end."""
        xvfb = xvfb or self.xvfb
        pid = program.proc.pid
        kids = children(pid)
        sent = time.monotonic()
        program.proc.send_signal(sig)
        self.assertEqual(program.wait(STOP_BOUND), code, program.stderr)
        print(f"ended {time.monotonic() - sent:.2f} s after the signal", flush=True)
        self.assertEqual([k for k in kids if alive(k)], [], "child processes left")
        for title in TITLES:
            self.assertEqual(harness.window_ids(xvfb, title), [], f"window {title} left")
        self.assertEqual(ShowRuns.files_in(self.scratch.tmp), [], "left in the temporary folder")

    def show(self, name="presenter"):
        work = harness.demo_copy(variant="fast")
        self.addCleanup(harness.remove_dir, work)
        env = self.scratch.env(harness.SILENT_SOUND)
        return harness.Program(self.xvfb, name, work, env)

    def still_near(self, hold_frame):
        """Waits for the main movie standing still at a hold. At 250 frames a
        second the player may stand a frame or two past the hold's frame."""
        def still():
            frame = harness.shown_frame(self.xvfb)
            if frame is None or not hold_frame - 2 <= frame <= hold_frame + 5:
                return False
            time.sleep(0.3)  # a held picture does not move within this time
            return harness.shown_frame(self.xvfb) == frame
        harness.wait_until(still, WAIT + 30, interval=0.1, what=f"the hold at {hold_frame}")

    def at_first_hold(self, program):
        self.assertTrue(harness.start_show(self.xvfb, program))
        self.still_near(HOLD_FRAMES[0])

    def to_the_finale(self):
        """Digit 0 heads for the talk's last hold; from there Page Up plays
        the credits, past whose end the finale runs (the movie's picture
        goes, the display stays). One key at a time: a loaded machine may
        see two quick presses of one key as one."""
        self.xvfb.press("0")
        self.still_near(HOLD_FRAMES[-1])
        self.xvfb.press("Prior")
        harness.wait_until(lambda: harness.window_exists(self.xvfb, DISPLAY_TITLE)
                           and harness.shown_frame(self.xvfb) is None, FINALE, interval=0.1,
                           what="the finale")

    def test_launcher_while_the_preload_runs(self):
        for name, sig, code in SIGNALS:
            with self.subTest(name):
                preload = LeasedPreload(self.scratch.work)
                try:
                    with harness.Program(self.xvfb, "presenter", self.scratch.work,
                                         self.scratch.env()) as program:
                        wait_window(self.xvfb, LAUNCHER_TITLE)
                        self.stop_and_check(program, sig, code)
                finally:
                    preload.release()

    def test_intro(self):
        for name, sig, code in SIGNALS:
            with self.subTest(name), self.show() as program:
                self.assertTrue(harness.start_show(self.xvfb, program))
                harness.wait_until(lambda: (harness.shown_frame(self.xvfb) or 0)
                                   >= INTRO_CODES, WAIT, interval=0.1, what="the intro")
                self.stop_and_check(program, sig, code)

    def test_main_movie_at_a_hold(self):
        for name, sig, code in SIGNALS:
            with self.subTest(name), self.show() as program:
                self.at_first_hold(program)
                self.stop_and_check(program, sig, code)

    def test_finale(self):
        for name, sig, code in SIGNALS:
            with self.subTest(name), self.show() as program:
                self.at_first_hold(program)
                self.to_the_finale()
                self.stop_and_check(program, sig, code)

    def test_kiosk_at_a_hold(self):
        for name, sig, code in SIGNALS:
            with self.subTest(name), self.show("kiosk") as program:
                self.at_first_hold(program)
                self.stop_and_check(program, sig, code)

    def test_feedback_window_keeps_the_typed_text(self):
        for name, sig, code in SIGNALS:
            with self.subTest(name):
                scratch = Scratch()
                self.addCleanup(scratch.remove)
                self.scratch = scratch
                text = f"halb getippt {name}"
                with at_feedback_window(scratch, "pw") as (xvfb, program):
                    xvfb.xdotool("type", "--delay", "20", text)
                    self.stop_and_check(program, sig, code, xvfb)
                with open(scratch.feedback_file(), encoding="utf-8") as f:
                    self.assertIn(f"\n{text}\n", f.read())


if __name__ == "__main__":
    unittest.main()
