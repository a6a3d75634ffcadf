"""Media copied in a hurry, table by table: every media file missing in turn;
an empty, a cut and a garbage file in place of the movies and the Ogg tracks;
a main movie of another frame rate and picture size; a read-only working
folder; a temporary folder too small for the movie copy. Every run goes the
whole way, from the launcher to the feedback window's close box: the expected
outcome on screen, then exit code 0 (1 after the movie message: the show could
not start) and no file left in the temporary folder.
Cases already run elsewhere (test_bad_inputs, test_show_failures) are not
repeated here."""
import os
import random
import subprocess
import sys
import time
import unittest

import harness
from launcher_support import Scratch, dismiss_message, wait_window
from show_facts import DISPLAY_TITLE, FEEDBACK_TITLE, HOLD_FRAMES, INTRO_CODES, MOVIE_ERROR_TITLE

INTRO = "intro.mpg"
MOVIE = "Cinematics.avi"
LOW_MOVIE = "Cinematics 800600.avi"
START_SOUND = os.path.join("GFX", "start.wav")
MUSIC = ["background01.ogg", os.path.join("GFX", "background_2.ogg"),
         os.path.join("GFX", "background_3.ogg"), os.path.join("GFX", "background_4_lang.ogg")]
EFFECTS = [os.path.join("GFX", "ende.ogg"), os.path.join("GFX", "explode.ogg")]
TRACKS = MUSIC + EFFECTS
WAIT = 30     # seconds: bound of every wait for a window, a frame or the program's end
FINALE = 240  # seconds: the finale moves per displayed frame, slow on a busy machine

# Outcomes on screen.
PLAYS = "the main movie plays"
WAITS = "the intro phase waits for Escape, then the main movie plays"
MESSAGE = "the movie message, then the feedback window"


def damaged(path, kind):
    """The file's bytes made empty, cut to a third, or replaced by random bytes
    of the same length (a fixed seed per file, so a failure can be repeated)."""
    data = harness.demo_bytes(path)
    if kind == "zero-byte":
        return b""
    if kind == "truncated":
        return data[:len(data) // 3]
    return random.Random(path).randbytes(len(data))


class ShowRuns(harness.SharedXvfbTest):
    """One Xvfb per class; each case runs the presenter in a fresh working
    folder with a private home and temporary folder."""

    def work_dir(self, **changes):
        work = harness.demo_copy(**changes)
        self.addCleanup(harness.remove_dir, work)
        return work

    def scratch(self):
        scratch = Scratch()
        self.addCleanup(scratch.remove)
        return scratch

    def run_show(self, work, outcome, low_quality=False, finale=False, scratch=None,
                 during=None):
        """Runs the presenter through one outcome and on to its end: Escape,
        or with `finale` a jump to the end of the credits, where the finale
        runs first. `during(xvfb, show)` runs while the main movie plays."""
        scratch = scratch or self.scratch()
        env = scratch.env(harness.SILENT_SOUND)
        xvfb = self.xvfb
        with harness.Program(xvfb, "presenter", work, env) as show:
            self.assertTrue(harness.start_show(xvfb, show, low_quality))
            if outcome == MESSAGE:
                dismiss_message(xvfb, MOVIE_ERROR_TITLE, WAIT)
                self.assertFalse(harness.window_exists(xvfb, DISPLAY_TITLE))
            else:
                if outcome == WAITS:
                    self.assert_nothing_plays(xvfb, 3.5)
                    xvfb.press("Escape")
                self.assert_main_movie_moves(xvfb, show)
                if during:
                    during(xvfb, show)
                if finale:
                    self.jump_to_the_end(xvfb)
                else:
                    xvfb.press("Escape")
            harness.close_window(xvfb, wait_window(xvfb, FEEDBACK_TITLE,
                                                   FINALE if finale else WAIT))
            self.assertEqual(show.wait(WAIT), 1 if outcome == MESSAGE else 0, show.stderr)
        self.assertEqual(self.files_in(scratch.tmp), [], "left in the temporary folder")
        return show

    def assert_nothing_plays(self, xvfb, seconds):
        """Longer than the 2300 ms gap: no movie picture may come meanwhile."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertIsNone(harness.shown_frame(xvfb))
            time.sleep(0.2)

    def assert_main_movie_moves(self, xvfb, show):
        def main_frame():
            frame = harness.shown_frame(xvfb)
            return frame if frame is not None and frame < INTRO_CODES else None
        first = harness.wait_until(main_frame, WAIT + 30, interval=0.1, what="the main movie")
        harness.wait_until(lambda: (main_frame() or 0) > first, WAIT, interval=0.1,
                           what="the main movie moving")
        self.assertTrue(show.running(), show.stderr)

    @staticmethod
    def jump_to_the_end(xvfb):
        """Digit 0 heads for hold 23, two Page Ups for hold 25, Page Down steps
        back to hold 24: the movie is moved to 3393 and plays on past 3394,
        where the show ends with the finale (the display stays, the movie's
        picture goes: tiles over the desktop)."""
        for key in ("0", "Prior", "Prior", "Next"):
            xvfb.press(key)
        harness.wait_until(lambda: harness.window_exists(xvfb, DISPLAY_TITLE)
                           and harness.shown_frame(xvfb) is None, WAIT, interval=0.1,
                           what="the finale")

    @staticmethod
    def files_in(folder):
        return sorted(os.path.relpath(os.path.join(top, name), folder)
                      for top, _, names in os.walk(folder) for name in names)


class MissingMediaTest(ShowRuns):
    """Each of the ten media files the show reads, missing on its own. The
    intro and the high-quality movie missing are run in test_show_failures
    (the intro phase waits; the movie message); here the rest, each with the
    quality in which the file is read."""

    def test_each_file_missing_in_turn(self):
        # (missing file, low quality, outcome, through the finale)
        cases = [
            (INTRO, True, WAITS, False),
            (MOVIE, True, PLAYS, False),        # low quality reads the other file only
            (LOW_MOVIE, True, MESSAGE, False),
            (LOW_MOVIE, False, PLAYS, False),
            (START_SOUND, False, PLAYS, False),
        ] + [(track, False, PLAYS, False) for track in MUSIC] + [
            (effect, False, PLAYS, True) for effect in EFFECTS]
        for path, low, outcome, finale in cases:
            with self.subTest(missing=path, low_quality=low, outcome=outcome):
                self.run_show(self.work_dir(remove=[path]), outcome, low, finale)


class DamagedMediaTest(ShowRuns):
    """An empty, a cut and a garbage file in place of a movie or of every Ogg
    track and the start sound at once. The empty and the cut intro and
    high-quality movie and the empty and cut sounds without the finale are in
    test_bad_inputs; garbage intro and movie as a byte pattern in
    test_show_failures."""

    def test_damaged_sounds_leave_the_show_and_its_finale_running(self):
        for kind in ("zero-byte", "truncated", "garbage"):
            replace = {path: damaged(path, kind) for path in TRACKS + [START_SOUND]}
            with self.subTest(sounds=kind):
                self.run_show(self.work_dir(replace=replace), PLAYS, finale=True)

    def test_damaged_movies(self):
        # (file, kind, low quality, outcome)
        cases = [
            (LOW_MOVIE, "zero-byte", True, MESSAGE),
            (LOW_MOVIE, "truncated", True, PLAYS),
            (LOW_MOVIE, "garbage", True, MESSAGE),
            (MOVIE, "garbage", False, MESSAGE),
            (INTRO, "garbage", False, WAITS),
        ]
        for path, kind, low, outcome in cases:
            with self.subTest(movie=path, kind=kind, outcome=outcome):
                work = self.work_dir(replace={path: damaged(path, kind)})
                self.run_show(work, outcome, low)


class OtherMovieFormatTest(ShowRuns):
    """A main movie at 30 frames a second and 640 x 480 instead of 25 and
    1024 x 768. The player counts frames at the movie's own rate, so the show
    holds at the same frame numbers, reached sooner (hold 0 at 749 after
    25 s instead of 30 s); the picture is scaled to cover the display."""

    FRAMES = HOLD_FRAMES[1] + 25  # 25 frames past hold 1

    def other_movie(self):
        folder = harness.scratch_dir("velandor-movie-")
        self.addCleanup(harness.remove_dir, folder)
        path = os.path.join(folder, MOVIE)
        frames = subprocess.Popen([sys.executable, os.path.join(harness.SOURCE_DIR, "tools",
                                                                "demo_talk.py"),
                                   "main", str(self.FRAMES)], stdout=subprocess.PIPE)
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                        "rawvideo", "-pix_fmt", "rgb24", "-s", "1024x768", "-r", "30", "-i", "-",
                        "-vf", "scale=640:480", "-c:v", "libxvid", "-q:v", "3", "-g", "30",
                        "-bf", "0", "-pix_fmt", "yuv420p", path],
                       stdin=frames.stdout, check=True, timeout=600)
        frames.stdout.close()
        self.assertEqual(frames.wait(60), 0)
        with open(path, "rb") as f:
            return f.read()

    def test_other_rate_and_size_holds_at_the_same_frames(self):
        held = []

        def holds(xvfb, show):
            held.append(harness.wait_for_still(xvfb, HOLD_FRAMES[0], 60))
            xvfb.press("Prior")
            held.append(harness.wait_for_still(xvfb, HOLD_FRAMES[1], WAIT))
            self.assertTrue(show.running(), show.stderr)

        work = self.work_dir(replace={MOVIE: self.other_movie()})
        self.run_show(work, PLAYS, during=holds)
        self.assertEqual(held, HOLD_FRAMES[:2])


class FoldersTest(ShowRuns):
    """The working folder read-only, the temporary folder full."""

    def mount(self, *args):
        done = subprocess.run(["mount", *args], capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            self.skipTest("mount is not available here (it needs root and the right to "
                          "mount): " + done.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", args[-1]], timeout=20)

    def test_read_only_working_folder(self):
        # A read-only bind mount: even root gets "read-only file system" there.
        work = self.work_dir()
        readonly = harness.scratch_dir("velandor-readonly-")
        self.addCleanup(os.rmdir, readonly)
        self.mount("--bind", work, readonly)
        subprocess.run(["mount", "-o", "remount,bind,ro", readonly], check=True, timeout=20)
        with self.assertRaises(OSError):
            open(os.path.join(readonly, "probe"), "w").close()
        self.run_show(readonly, PLAYS)

    def test_full_temporary_folder(self):
        # A 1 MiB file system for TMPDIR; the movie copy needs several times
        # that. The free space is checked first: no copy is begun, none is
        # left while the show plays, and the show does not depend on it.
        scratch = self.scratch()
        self.mount("-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs", scratch.tmp)
        self.assertGreater(len(harness.demo_bytes(MOVIE)), 2 << 20)

        def no_copy(xvfb, show):
            self.assertEqual(self.files_in(scratch.tmp), [], "a copy that cannot fit")

        self.run_show(self.work_dir(), PLAYS, scratch=scratch, during=no_copy)

    def test_pipe_or_device_as_the_movie_is_not_copied(self):
        # In low quality the show plays the small movie; the big one, which the
        # preload reads, is a pipe nobody writes to or a link to /dev/zero,
        # either of which could feed a copy for ever.
        for name in ("pipe", "device"):
            with self.subTest(name):
                work = self.work_dir(remove=(MOVIE,))
                if name == "pipe":
                    os.mkfifo(os.path.join(work, MOVIE))
                else:
                    os.symlink("/dev/zero", os.path.join(work, MOVIE))
                scratch = self.scratch()

                def no_copy(xvfb, show):
                    self.assertEqual(self.files_in(scratch.tmp), [], "nothing is copied")

                self.run_show(work, PLAYS, low_quality=True, scratch=scratch, during=no_copy)

if __name__ == "__main__":
    unittest.main()
