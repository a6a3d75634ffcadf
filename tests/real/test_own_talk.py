"""An own talk under Xvfb: the short demo talk (tools/make-demo-talk.sh DIR
short), a talk.toml beside a 360-frame movie with the frame code, no intro,
four holds before its end_frame and two music cues. The kiosk, alone: the
display takes the talk's title, every hold stands exactly on its frame, both
cues are heard in the wave capture, and past end_frame the show starts again
from frame 0. The presenter: Next at each hold, and past end_frame the finale
over a display that stays, then the feedback window."""
import os
import time
import tomllib
import unittest

import harness
from launcher_support import Scratch, wait_window
from show_facts import START_BUTTON, centre

HELD = 1.5      # a picture seen this long is a hold, not a frame of the movie playing
FPS = 25
WAIT = 60
FINALE = 240    # seconds: the finale moves per displayed frame, slow on a busy machine
AUDIBLE_DB = -135  # silence is exact zero in the float capture
WINDOW = 0.25   # seconds per analysed window of the capture
SLACK = 0.75    # seconds: screen polling and window granularity
PAST_END = 6    # frames a poll may see past end_frame before the end takes the picture
TONES = {"music/anfang.ogg": 300, "music/mitte.ogg": 770}  # as make-demo-talk.sh makes them


def short_talk():
    """The short demo talk's folder (made once per build) and its talk.toml."""
    folder = harness.demo_talk_dir("short")
    with open(os.path.join(folder, "talk.toml"), "rb") as f:
        return tomllib.load(f)


class OwnTalkTest(harness.SharedXvfbTest):
    def setUp(self):
        self.talk = short_talk()
        # A talk file's windows carry its title.
        self.feedback_title = f"Feedback: {self.talk['title']}"
        self.holds = [h["frame"] for h in self.talk["hold"]]
        self.end = self.talk["end_frame"]
        self.talk_holds = [f for f in self.holds if f <= self.end]  # held; the rest lie past the end
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.work = harness.demo_copy(variant="short")
        self.addCleanup(harness.remove_dir, self.work)

    def start(self, show):
        """Clicks the launcher's start button; the display comes under the talk's title."""
        launcher = wait_window(self.xvfb, self.talk["title"], WAIT)
        harness.click_in_window(self.xvfb, launcher, *centre(START_BUTTON))
        self.xvfb.find_display(self.talk["title"], WAIT)
        self.assertTrue(show.running(), show.stderr)
        return time.monotonic()

    def end_by_escape(self, show):
        self.xvfb.press("Escape")  # below finale_from_frame: straight to the feedback window
        harness.close_window(self.xvfb, wait_window(self.xvfb, self.feedback_title, WAIT))
        self.assertEqual(show.wait(WAIT), 0, show.stderr)

    def watch_kiosk_round(self, show):
        """Frame runs from the first frame to a few polls after the restart."""
        runs = harness.FrameRuns(self.xvfb)

        def restarted():
            if not show.running():
                raise AssertionError(f"kiosk ended: {show.proc.returncode}")
            runs.poll()
            frames = [r.frame for r in runs.runs]
            top = frames.index(max(frames)) if frames else 0
            return frames and frames[top] > self.talk_holds[-1] and len(frames) > top + 3
        # 2.3 s gap, 360 frames at 25 a second, four waits of 3.5 s.
        harness.wait_until(restarted, 120, interval=0.1, what="the restart after end_frame")
        return runs

    def check_cues(self, wave, display_at, cue_seen_at):
        samples, rate = harness.read_wave(wave)
        cues = self.talk["music"]
        levels = harness.tone_levels(samples, rate, [TONES[c["file"]] for c in cues], WINDOW)
        first = harness.onset(levels, 0, AUDIBLE_DB, WINDOW)
        second = harness.onset(levels, 1, AUDIBLE_DB, WINDOW)
        print(f"\ncue 1 heard at {first} s, cue 2 at {second} s; frame {cues[1]['frame']} "
              f"seen at {cue_seen_at - display_at:.2f} s", flush=True)
        self.assertIsNotNone(first, "the first cue never heard")
        self.assertIsNotNone(second, "the second cue never heard")
        # The capture starts as the sound device opens, just before the display.
        self.assertLess(first, cues[1]["frame"] / FPS, "the first cue comes from frame 0 on")
        self.assertGreater(second, cue_seen_at - display_at - SLACK,
                           "the second cue came before its frame")

    def test_kiosk_holds_cues_and_restart_at_end_frame(self):
        env, wave = harness.wave_capture_config(self.scratch.root)
        with harness.Program(self.xvfb, "kiosk", self.work, self.scratch.env(env)) as show:
            display_at = self.start(show)
            runs = self.watch_kiosk_round(show)
            self.end_by_escape(show)
        frames = [r.frame for r in runs.runs]
        held = [r.frame for r in runs.runs if r.shortest() >= HELD]
        stills = [(r.frame, round(r.shortest(), 2)) for r in runs.runs if r.shortest() > 0]
        self.assertEqual(held, self.talk_holds,
                         f"every hold exactly on its frame; stills seen: {stills}")
        top = frames.index(max(frames))
        self.assertGreater(frames[top], self.talk_holds[-1], "the credits played")
        self.assertLessEqual(frames[top], self.end + PAST_END, "played on past end_frame")
        after = frames[top + 1:]
        self.assertLess(after[0], self.holds[0], f"restart from frame 0: {after}")
        cue_frame = self.talk["music"][1]["frame"]
        cue_seen_at = next(r.first_seen for r in runs.runs if r.frame >= cue_frame)
        self.check_cues(wave, display_at, cue_seen_at)

    def test_presenter_plays_the_finale_past_end_frame(self):
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Program(self.xvfb, "presenter", self.work, env) as show:
            self.start(show)
            for frame in self.talk_holds:
                with self.subTest(hold=frame):
                    self.assertEqual(harness.wait_for_still(self.xvfb, frame, WAIT), frame)
                self.xvfb.press("Prior")
            seen = []

            def past_the_end():
                code = harness.shown_frame(self.xvfb)
                if code is not None:
                    seen.append(code)
                return seen and max(seen) >= self.end - PAST_END
            harness.wait_until(past_the_end, WAIT, interval=0.1, what="the end of the credits")
            # The finale keeps the display for its 10.1 s; an end without it would not.
            ended_at = time.monotonic()
            feedback = wait_window(self.xvfb, self.feedback_title, FINALE)
            print(f"\nfeedback window {time.monotonic() - ended_at:.1f} s after the credits",
                  flush=True)
            self.assertGreater(time.monotonic() - ended_at, 10.1 - SLACK, "no finale")
            self.assertFalse(harness.window_exists(self.xvfb, self.talk["title"]))
            self.assertLessEqual(max(seen), self.end + PAST_END, "played on past end_frame")
            harness.close_window(self.xvfb, feedback)
            self.assertEqual(show.wait(WAIT), 0, show.stderr)
        self.assertFalse(os.path.exists(self.scratch.temp_copy()), "temporary copy left")


if __name__ == "__main__":
    unittest.main()
