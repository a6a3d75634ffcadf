"""Missing or damaged media and a missing sound device: the show goes on where
it can, and stops with the movie message where it cannot, never crashing."""
import os
import time
import unittest

import harness
from show_facts import DISPLAY_TITLE, HOLD_FRAMES, INTRO_CODES, MOVIE_ERROR_TITLE

GARBAGE = bytes(range(256)) * 64  # neither a movie nor an Ogg stream


class FailureTest(unittest.TestCase):
    def work_dir(self, **changes):
        work = harness.demo_copy(**changes)
        self.addCleanup(harness.remove_dir, work)
        return work

    def main_movie_seen(self, xvfb, timeout):
        harness.wait_until(lambda: (harness.shown_frame(xvfb) or INTRO_CODES) <
                           INTRO_CODES, timeout, interval=0.1, what="the main movie")

    def test_without_playable_intro_the_intro_lasts_until_escape(self):
        for name, changes in [("missing", {"remove": ["intro.mpg"]}),
                              ("damaged", {"replace": {"intro.mpg": GARBAGE}})]:
            with self.subTest(intro=name), harness.Xvfb() as xvfb, \
                    harness.Program(xvfb, "presenter", self.work_dir(**changes),
                                    harness.SILENT_SOUND) as show:
                harness.start_show(xvfb, show)
                time.sleep(3)  # longer than the gap: nothing plays while the intro phase waits
                self.assertIsNone(harness.shown_frame(xvfb))
                xvfb.press("Escape")
                self.main_movie_seen(xvfb, 20)
                self.assertTrue(show.running(), show.stderr)

    def test_without_playable_main_movie_the_movie_message_comes(self):
        for name, changes in [("missing", {"remove": ["Cinematics.avi"]}),
                              ("damaged", {"replace": {"Cinematics.avi": GARBAGE * 16}})]:
            with self.subTest(movie=name), harness.Xvfb() as xvfb, \
                    harness.Program(xvfb, "presenter", self.work_dir(**changes),
                                    harness.SILENT_SOUND) as show:
                harness.start_show(xvfb, show)
                def message_or_end():
                    if not show.running():
                        return True
                    return harness.window_exists(xvfb, MOVIE_ERROR_TITLE)
                harness.wait_until(message_or_end, 30, what="the movie message")
                if not show.running():  # a show that cannot start is a failure: 1
                    self.assertEqual(show.wait(5), 1, show.stderr)
                # The display is closed before the message is shown.
                self.assertFalse(harness.window_exists(xvfb, DISPLAY_TITLE))

    def test_without_music_tracks_the_show_runs_silent(self):
        work = self.work_dir(remove=["background01.ogg"],
                             replace={os.path.join("GFX", "background_2.ogg"): GARBAGE})
        env, wave = harness.wave_capture_config(work)
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "presenter", work, env) as show:
            harness.start_show(xvfb, show)
            harness.wait_until(lambda: 520 <= (harness.shown_frame(xvfb) or 0) < 4000, 90,
                               interval=0.2, what="frame 520")
            self.assertTrue(show.running(), show.stderr)
        samples, rate = harness.read_wave(wave)
        levels = harness.tone_levels(samples, rate, [220, 440])
        self.assertLess(levels.max(), -200, "a missing or damaged track was heard")

    def test_without_sound_device_keys_still_work(self):
        work = self.work_dir()
        no_device = {"SDL_AUDIODRIVER": "nosuchbackend"}  # no device can be opened
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", work, no_device) as show:
            harness.start_show(xvfb, show)
            self.main_movie_seen(xvfb, 30)
            xvfb.press("1")  # hold 1: the guard moves to hold 0, the movie plays on to 855
            self.assertEqual(harness.wait_for_still(xvfb, HOLD_FRAMES[1], 30), HOLD_FRAMES[1])
            self.assertTrue(show.running(), show.stderr)


if __name__ == "__main__":
    unittest.main()
