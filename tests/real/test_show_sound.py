"""The music heard during a show, captured by SDL's disk writer:
"background01.ogg" (220 Hz) starts in the gap between intro and main movie,
"GFX\\background_2.ogg" (440 Hz) takes over after frame 495; in a paced loop
a cue that cuts a running fade short leaves only its own track playing."""
import os
import time
import unittest

import numpy

import harness
from show_facts import INTRO_CODES

TRACK1_HZ, TRACK2_HZ = 220, 440
AUDIBLE_DB = -135  # silence is exact zero; loop clicks and leakage stay below -145 dB
WINDOW = 0.25     # seconds per analysed window
SLACK = 0.75      # seconds: screen polling and window granularity


class MusicTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)

    def watch_show(self, xvfb, show):
        """Wall-clock times of: display shown, intro seen, main movie seen, frame 495 passed."""
        harness.start_show(xvfb, show)
        times = {"display": time.monotonic()}
        def seen(name, test):
            def check():
                code = harness.shown_frame(xvfb)
                if code is not None and test(code):
                    times.setdefault(name, time.monotonic())
                    return True
                return False
            return check
        harness.wait_until(seen("intro", lambda c: c >= INTRO_CODES), 20, what="intro")
        harness.wait_until(seen("main", lambda c: c < INTRO_CODES), 20, what="main movie")
        harness.wait_until(seen("495", lambda c: 495 <= c < INTRO_CODES), 60,
                           what="frame 495")
        return times

    def wait_for_onset(self, wave, column, timeout):
        """Reads the capture as it is written until the tone is heard."""
        def heard():
            samples, rate = harness.read_wave(wave)
            levels = harness.tone_levels(samples, rate, [TRACK1_HZ, TRACK2_HZ], WINDOW)
            return harness.onset(levels, column, AUDIBLE_DB, WINDOW) is not None
        harness.wait_until(heard, timeout, interval=1.0, what="a track in the capture")

    def test_track_two_takes_over_after_frame_495(self):
        env, wave = harness.wave_capture_config(self.work)
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "presenter", self.work, env) as show:
            times = self.watch_show(xvfb, show)
            # The fade runs per tick: its length depends on the loop's rate.
            self.wait_for_onset(wave, 1, 90)
            time.sleep(3 * WINDOW)
            self.assertTrue(show.running(), show.stderr)
        samples, rate = harness.read_wave(wave)
        levels = harness.tone_levels(samples, rate, [TRACK1_HZ, TRACK2_HZ], WINDOW)
        first = harness.onset(levels, 0, AUDIBLE_DB, WINDOW)
        second = harness.onset(levels, 1, AUDIBLE_DB, WINDOW)
        self.assertIsNotNone(first, "background01.ogg never heard")
        self.assertIsNotNone(second, "background_2.ogg never heard")
        # The capture starts when the sound device opens, just before the display.
        start = times["display"]
        print(f"\ntrack 1 heard at {first:.2f} s, track 2 at {second:.2f} s; intro seen at "
              f"{times['intro'] - start:.2f} s, main movie at {times['main'] - start:.2f} s, "
              f"frame 495 at {times['495'] - start:.2f} s")
        self.assertGreater(first, times["intro"] - start - SLACK - 1.0)
        self.assertLess(first, times["main"] - start + SLACK)
        self.assertGreater(second, times["495"] - start - SLACK)
        self.assertGreater(second, first + 2.3 + 495 / 25 - 1.0)
        # Track 1 is faded out while track 2 is faded in.
        peak = levels[int(second / WINDOW):, 0].max()
        last = levels[-3:-1].mean(axis=0)
        self.assertLess(last[0], peak, "track 1 not faded out")


# Two cues 25 frames apart in a talk of the demo's media: the second comes
# while the first track still fades in.
CROSSFADE = 4.0
FADES_TALK = f"""title = "3D Velandor"
intro = "intro.mpg"
movie = "Cinematics.avi"
end_frame = 3394
finale_from_frame = 2610
crossfade = {CROSSFADE}

[[music]]
frame = 0
file = "background01.ogg"
volume = 30

[[music]]
frame = 25
file = "GFX/background_2.ogg"
volume = 35
"""


class PacedFadeTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)
        with open(os.path.join(self.work, "talk.toml"), "w") as f:
            f.write(FADES_TALK)

    def test_a_cue_during_a_fade_leaves_only_its_track_at_1000_hz(self):
        env, wave = harness.wave_capture_config(self.work)
        with harness.Xvfb() as xvfb, harness.Program(
                xvfb, "presenter", self.work, env, ["--unattended", "--tick-rate", "1000"]) as show:
            def levels():
                samples, rate = harness.read_wave(wave)
                return harness.tone_levels(samples, rate, [TRACK1_HZ, TRACK2_HZ], WINDOW)
            harness.wait_until(lambda: os.path.exists(wave), 30, what="the capture")
            harness.wait_until(lambda: harness.onset(levels(), 1, AUDIBLE_DB, WINDOW) is not None,
                               60, interval=0.5, what="the second track")
            second = harness.onset(levels(), 1, AUDIBLE_DB, WINDOW)
            # Heard well past the bound, to see the first track stay gone.
            until = second + CROSSFADE + 3
            harness.wait_until(lambda: len(levels()) * WINDOW > until, 30, interval=0.5,
                               what="the capture past the fade")
            self.assertTrue(show.running(), show.errors())
        heard = levels()
        first = harness.onset(heard, 0, AUDIBLE_DB, WINDOW)
        self.assertIsNotNone(first, "background01.ogg never heard")
        track1 = numpy.nonzero(heard[:, 0] > AUDIBLE_DB)[0]
        gone = (track1[-1] + 1) * WINDOW  # the end of its last audible window
        print(f"\ntrack 1 heard from {first:.2f} s to {gone:.2f} s, track 2 from {second:.2f} s")
        self.assertLess(first, second)
        self.assertGreater(gone, second, "track 1 stopped before track 2 came in")
        self.assertLessEqual(gone, second + CROSSFADE + 1.0)
        self.assertGreater(heard[-2:, 1].min(), AUDIBLE_DB, "track 2 not playing on")


if __name__ == "__main__":
    unittest.main()
