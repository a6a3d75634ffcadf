"""The launcher window of the real presenter under Xvfb: its controls, the
progress bar during the movie preload, start and close, and the temporary copy
in every way out. Working folders have no movies; the preload source is a
plain file the test holds a write lease on, so the preload's open waits until
the test lets it go: the test decides when the copy is done."""
import fcntl
import os
import signal
import subprocess
import time
import unittest
import wave

import harness
from launcher_support import (PROGRESS_BAR, STATUS_TEXT, WAIT, Scratch, client_point,
                              dismiss_message, drawn_box, progress_fill, region, wait_window,
                              wait_window_gone)
from show_facts import (DISPLAY_TITLE, ERROR_TITLE, FEEDBACK_AT, FEEDBACK_SIZE, FEEDBACK_TITLE,
                        LAUNCHER_AT, LAUNCHER_SIZE, LAUNCHER_TITLE, LOW_QUALITY_BOX,
                        MOVIE_ERROR_TITLE, START_BUTTON)


class LauncherTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def held_preload(self, size=4096):
        """Cinematics.avi, `size` bytes, under a write lease of the test: the
        preload waits in its open until the test closes the returned descriptor
        (the kernel breaks a lease after /proc/sys/fs/lease-break-time, 45 s)."""
        path = os.path.join(self.scratch.work, "Cinematics.avi")
        with open(path, "wb") as f:
            f.write(b"m" * size)
        previous = signal.signal(signal.SIGIO, signal.SIG_IGN)  # the lease-break notice
        self.addCleanup(signal.signal, signal.SIGIO, previous)
        fd = os.open(path, os.O_WRONLY)
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)
        self.addCleanup(lambda: self._close(fd))
        return fd

    @staticmethod
    def _close(fd):
        try:
            os.close(fd)
        except OSError:
            pass

    def program(self, xvfb):
        return harness.Program(xvfb, "presenter", self.scratch.work, self.scratch.env())

    def copy_size(self):
        try:
            return os.lstat(self.scratch.temp_copy()).st_size
        except FileNotFoundError:
            return None

    def close_feedback_and_expect_exit(self, xvfb, program, code=0):
        feedback = wait_window(xvfb, FEEDBACK_TITLE)
        harness.close_window(xvfb, feedback)
        self.assertEqual(program.wait(WAIT), code)
        self.assertFalse(os.path.exists(self.scratch.feedback_file()), "nothing was submitted")

    def check_controls_drawn(self, shot):
        # Each control is drawn where it belongs: the drawn pixels near it
        # start and end at its rectangle (texts inside their rectangles).
        button = drawn_box(shot, LAUNCHER_AT, (220, 300, 220, 70))
        self.assertEqual(button, (230, 310, 429, 359))
        bar = drawn_box(shot, LAUNCHER_AT, (120, 262, 420, 36))
        self.assertEqual(bar, (130, 270, 529, 289))
        box = drawn_box(shot, LAUNCHER_AT, (95, 196, 450, 22))
        self.assertTrue(box and 105 <= box[0] <= 108 and 200 <= box[1] <= 204, box)
        self.assertTrue(box[2] > 300 and box[3] <= 215, box)  # its text runs to the right
        status = drawn_box(shot, LAUNCHER_AT, (120, 232, 420, 30))
        self.assertTrue(status and status[0] >= 130 and status[1] >= 240 and status[3] < 260,
                        status)
        text = drawn_box(shot, LAUNCHER_AT, (0, 0, 650, 195))
        self.assertTrue(text and text[0] >= 10 and text[1] >= 10 and text[2] < 640, text)
        self.assertGreater(text[3] - text[1], 120, "the instructions run over many lines")

    @staticmethod
    def drawn_launcher(xvfb):
        shot = xvfb.screenshot()
        return [shot] if drawn_box(shot, LAUNCHER_AT, PROGRESS_BAR) else None

    def test_controls_progress_and_close_after_preload(self):
        fd = self.held_preload()
        with harness.Xvfb() as xvfb, self.program(xvfb) as program:
            launcher = wait_window(xvfb, LAUNCHER_TITLE)
            self.assertEqual(harness.window_geometry(xvfb, launcher), LAUNCHER_AT + LAUNCHER_SIZE)
            shot = harness.wait_until(lambda: self.drawn_launcher(xvfb), WAIT,
                                      what="launcher drawn")[0]
            self.check_controls_drawn(shot)

            first = progress_fill(shot)
            harness.wait_until(lambda: progress_fill(xvfb.screenshot()) != first, WAIT,
                               what="the progress bar moving")
            running_status = region(xvfb.screenshot(), LAUNCHER_AT, STATUS_TEXT)

            os.close(fd)  # the copy is complete
            harness.wait_until(lambda: progress_fill(xvfb.screenshot()) > 0.99, WAIT,
                               what="a full bar")
            shot = xvfb.screenshot()
            self.assertFalse((region(shot, LAUNCHER_AT, STATUS_TEXT) == running_status).all(),
                             "the status text changed")
            self.assertEqual(self.copy_size(), 4096)
            for _ in range(3):  # it stays full while nothing happens
                time.sleep(0.6)
                self.assertGreater(progress_fill(xvfb.screenshot()), 0.99)

            harness.close_window(xvfb, launcher)
            feedback = wait_window(xvfb, FEEDBACK_TITLE)
            self.assertEqual(harness.window_geometry(xvfb, feedback), FEEDBACK_AT + FEEDBACK_SIZE)
            wait_window_gone(xvfb, LAUNCHER_TITLE)
            self.assertIsNone(self.copy_size(), "the launcher removed the finished copy")
            self.close_feedback_and_expect_exit(xvfb, program)

    def test_close_while_preload_runs(self):
        fd = self.held_preload(1000)
        with harness.Xvfb() as xvfb, self.program(xvfb) as program:
            launcher = wait_window(xvfb, LAUNCHER_TITLE)
            harness.close_window(xvfb, launcher)
            wait_window(xvfb, FEEDBACK_TITLE)
            self._close(fd)  # the preload goes on behind the feedback window
            harness.wait_until(lambda: self.copy_size() == 1000, WAIT, what="the copy done")
            self.close_feedback_and_expect_exit(xvfb, program)
        self.assertIsNone(self.copy_size(), "endShow removed the copy it could open")

    def test_start_while_preload_runs_in_low_quality(self):
        # Ticked, unticked, ticked: the state at the click counts. Only the
        # small movie "Cinematics 800600.avi" is a movie; the big one is the
        # held file the preload is still waiting for, which the show in full quality would
        # fail to load (its message box). In low quality the show runs: no
        # intro, so Escape skips the intro phase and the next Escape ends the
        # show through endShow.
        self.held_preload()
        small = os.path.join(self.scratch.work, "Cinematics 800600.avi")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc=size=800x600:rate=25", "-t", "2", "-c:v", "mpeg4", "-vtag", "XVID",
                        small], check=True, timeout=120)
        with harness.Xvfb() as xvfb, self.program(xvfb) as program:
            wait_window(xvfb, LAUNCHER_TITLE)
            box = (LAUNCHER_AT[0] + LOW_QUALITY_BOX[0] + 6, LAUNCHER_AT[1] + LOW_QUALITY_BOX[1] + 7)
            for _ in range(3):
                harness.click(xvfb, *box)
            self.assertFalse(harness.window_ids(xvfb, DISPLAY_TITLE), "no display before the click")
            harness.click(xvfb, *client_point(LAUNCHER_AT, START_BUTTON))
            wait_window(xvfb, DISPLAY_TITLE, timeout=60)
            self.assertTrue(harness.window_ids(xvfb, LAUNCHER_TITLE), "the launcher stays behind")

            def escape_until_feedback():
                self.assertFalse(harness.window_ids(xvfb, MOVIE_ERROR_TITLE),
                                 "the show looked for the full-quality movie")
                if harness.window_ids(xvfb, FEEDBACK_TITLE):
                    return True
                xvfb.press("Escape")
                time.sleep(1)  # paces the presses; the loop's condition is the window
                return bool(harness.window_ids(xvfb, FEEDBACK_TITLE))

            harness.wait_until(escape_until_feedback, 60, what="the feedback window")
            self.assertFalse(harness.window_ids(xvfb, DISPLAY_TITLE), "the display is closed")
            feedback = wait_window(xvfb, FEEDBACK_TITLE)
            harness.wait_until(lambda: xvfb.xdotool("getwindowfocus").strip() == feedback, WAIT,
                               what="the keys going to the feedback window")
            self.assertFalse(harness.window_ids(xvfb, LAUNCHER_TITLE), "closed by the feedback")
            self.assertIsNone(self.copy_size(), "the preload still waits for its source")
            self.close_feedback_and_expect_exit(xvfb, program)
        self.assertIsNone(self.copy_size())

    def test_start_up_failures_show_their_message_then_feedback(self):
        # A working folder whose movie cannot be played; and a display device
        # that cannot be had (an unknown video driver for the display library).
        with open(os.path.join(self.scratch.work, "Cinematics.avi"), "wb") as f:
            f.write(b"not a movie")
        cases = (("movie cannot be loaded", {}, MOVIE_ERROR_TITLE),
                 ("no display device", {"SDL_VIDEODRIVER": "none-such"}, ERROR_TITLE))
        for name, env, title in cases:
            with self.subTest(name), harness.Xvfb() as xvfb, harness.Program(
                    xvfb, "presenter", self.scratch.work, self.scratch.env(env)) as program:
                wait_window(xvfb, LAUNCHER_TITLE)
                harness.click(xvfb, *client_point(LAUNCHER_AT, START_BUTTON))
                dismiss_message(xvfb, title, timeout=60)
                self.close_feedback_and_expect_exit(xvfb, program, code=1)  # not started
                self.assertIsNone(self.copy_size())

    def test_start_sound_through_the_system_sound_player(self):
        # The desktop's sound service (libcanberra over ALSA) plays into a file
        # here. The start sound is played as it is; without one in the talk
        # folder the program's own, which the build makes, plays instead.
        captured = os.path.join(self.scratch.root, "captured.raw")
        config = os.path.join(self.scratch.root, "asound.conf")
        with open(config, "w") as f:
            f.write(f'pcm.!default {{ type file slave.pcm "nullout" file "{captured}" '
                    'format "raw" }\npcm.nullout { type null }\n')
        gfx = os.path.join(self.scratch.work, "GFX")
        os.mkdir(gfx)
        start = os.path.join(gfx, "start.wav")
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "-b", "16", start, "synth", "0.4",
                        "sine", "440"], check=True, timeout=60)
        own = os.path.join(harness.BUILD_DIR, "share", "velandor", "start.wav")
        for name, sound in (("the folder's start sound", start), ("the program's own", own)):
            with self.subTest(name):
                with wave.open(sound) as w:
                    samples = w.readframes(w.getnframes())
                if sound == own:
                    os.remove(start)
                if os.path.exists(captured):
                    os.remove(captured)
                env = self.scratch.env({"ALSA_CONFIG_PATH": config})
                with harness.Xvfb() as xvfb, harness.Program(xvfb, "presenter", self.scratch.work,
                                                              env) as program:
                    launcher = wait_window(xvfb, LAUNCHER_TITLE)
                    harness.wait_until(lambda: os.path.exists(captured) and
                                       os.path.getsize(captured) >= len(samples), WAIT,
                                       what="the start sound played")
                    harness.close_window(xvfb, launcher)
                    self.close_feedback_and_expect_exit(xvfb, program)
                with open(captured, "rb") as f:
                    self.assertEqual(f.read()[:len(samples)], samples)

    def run_to_feedback_and_exit(self, env=None):
        """Starts the presenter, waits until the preload has copied the movie,
        closes the launcher and the feedback window; returns the copy's
        content as seen before closing."""
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "presenter", self.scratch.work,
                                                      self.scratch.env(env)) as program:
            launcher = wait_window(xvfb, LAUNCHER_TITLE)
            harness.wait_until(lambda: progress_fill(xvfb.screenshot()) > 0.99, WAIT,
                               what="preload done")
            seen = self.read_copy()
            harness.close_window(xvfb, launcher)
            self.close_feedback_and_expect_exit(xvfb, program)
        return seen

    @staticmethod
    def write(path, content):
        with open(path, "wb") as f:
            f.write(content)

    def read_copy(self, path=None):
        path = path or self.scratch.temp_copy()
        if os.path.islink(path) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def test_planted_link_and_stale_copy(self):
        movie = b"the movie " * 500
        with open(os.path.join(self.scratch.work, "Cinematics.avi"), "wb") as f:
            f.write(movie)
        victim = os.path.join(self.scratch.root, "victim")
        cases = [("planted link", lambda path: os.symlink(victim, path)),
                 ("stale copy", lambda path: self.write(path, b"from an earlier run"))]
        for name, plant in cases:
            with self.subTest(name):
                with open(victim, "wb") as f:
                    f.write(b"not yours")
                os.makedirs(self.scratch.temp_folder(), mode=0o700, exist_ok=True)
                plant(self.scratch.temp_copy())
                self.assertEqual(self.run_to_feedback_and_exit(), movie)
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), b"not yours")
                self.assertFalse(os.path.lexists(self.scratch.temp_copy()))

    def test_temporary_folder_taken_by_someone_else(self):
        # The fixed folder under $TMPDIR is a link to a folder open to all:
        # the copy goes to the private runtime folder instead.
        with open(os.path.join(self.scratch.work, "Cinematics.avi"), "wb") as f:
            f.write(b"movie")
        open_folder = os.path.join(self.scratch.root, "open")
        os.mkdir(open_folder)
        os.chmod(open_folder, 0o777)
        os.symlink(open_folder, self.scratch.temp_folder())
        runtime = os.path.join(self.scratch.root, "run")
        os.mkdir(runtime, 0o700)
        seen = []
        self.scratch.temp_copy = lambda: os.path.join(runtime, "velandor", "Cinematics.avi")
        seen.append(self.run_to_feedback_and_exit({"XDG_RUNTIME_DIR": runtime}))
        self.assertEqual(seen, [b"movie"])
        self.assertEqual(os.listdir(open_folder), [])


if __name__ == "__main__":
    unittest.main()
