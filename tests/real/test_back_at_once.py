"""Back at once on a 1920 x 1080 screen, with the long demo talk (1080p H.264,
a key frame every 10 s, holds deep inside the intervals): Back from a hold 9 s
after the previous one shows the previous hold's frame code within 100 ms of
the key (sampled at 50 a second), from the hold's still decoded ahead, and then
the player stands exactly there, its own picture (the movie's frame at full
size, not the smaller still). A digit to a hold far ahead: there at once too
where its still is decoded, and standing exactly there; a digit back to a
passed hold: as Back."""
import os
import subprocess
import time
import unittest

import numpy

import harness
from demo_talk import LONG_HOLDS
from launcher_support import Scratch, wait_window
from show_facts import START_BUTTON, centre

WAIT = 60
SIZE = (1920, 1080)
SAMPLE_SECONDS = 1 / 50
AT_ONCE = 0.1        # seconds from the key's release to the target's code on screen
STANDING = 3.0       # seconds the target must then stay, sampled throughout
LIMIT = 2.0          # seconds a far jump's exact seek may take on a busy machine
# The player's own frame is as sharp as a decode of it at full size: the
# energy of the screen's steps from pixel to pixel, against the decode's, is at
# least this share; the still, 640 pixels wide and scaled up, has about 0.35.
OWN_PICTURE = 0.8
HOLDS = [frame for frame, _ in LONG_HOLDS]
TITLE = "Langer Vortrag"


def decoded_frame(movie, frame):
    """Frame `frame` of the movie as RGB at its own size, decoded by ffmpeg."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", movie, "-vf",
                          f"select=eq(n\\,{frame})", "-vsync", "0", "-frames:v", "1",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True, timeout=120).stdout
    return numpy.frombuffer(out, numpy.uint8).reshape(SIZE[1], SIZE[0], 3)


def sharpness(picture):
    """The mean squared step of luminance from one pixel to the next in a row."""
    luminance = picture.astype(numpy.float32).mean(axis=2)
    return float((numpy.diff(luminance, axis=1) ** 2).mean())


def picture_rect(shot):
    """First and last rows and columns that are not black: where the picture lies."""
    level = shot.astype(numpy.int32).sum(axis=2)
    rows = numpy.where(level.max(axis=1) > 40)[0]
    columns = numpy.where(level.max(axis=0) > 40)[0]
    return int(rows[0]), int(rows[-1]), int(columns[0]), int(columns[-1])


class BackAtOnceTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.talk = harness.demo_copy(variant="long")
        self.addCleanup(harness.remove_dir, self.talk)

    def start_xvfb(self, size):
        self.xvfb = harness.Xvfb(*size).__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)

    def start_show(self):
        show = harness.Program(self.xvfb, "presenter", self.talk, self.scratch.env()).__enter__()
        self.addCleanup(show.__exit__, None, None, None)
        launcher = wait_window(self.xvfb, TITLE, WAIT)
        harness.click_in_window(self.xvfb, launcher, *centre(START_BUTTON))
        return show

    def leave(self, show):
        self.xvfb.press("Escape")
        harness.close_window(self.xvfb, wait_window(self.xvfb, f"Feedback: {TITLE}", WAIT))
        self.assertEqual(show.wait(WAIT), 0, show.stderr)

    def jump(self, key, target):
        """Presses the key and samples the code at 50 a second: the seconds from
        the release to the target's code, and the codes read until it stood
        STANDING seconds after."""
        with harness.CodeSampler(self.xvfb) as sampler:
            self.xvfb.xdotool("keydown", key)
            time.sleep(0.05)
            self.xvfb.xdotool("keyup", key)
            released = time.monotonic()
            first, seen = None, []
            while time.monotonic() - released < (first or LIMIT) + STANDING:
                code = sampler.sample()
                now = time.monotonic() - released
                if first is None and code == target:
                    first = now
                if first is not None:
                    seen.append(code)
                time.sleep(max(0.0, SAMPLE_SECONDS - (time.monotonic() - released - now)))
        return first, seen

    def assert_stands_on(self, frame, what):
        shot = harness.screen_pixels(self.xvfb)
        self.assertEqual(harness.frame_code(shot), frame, what)
        own = decoded_frame(os.path.join(self.talk, "Lang.mp4"), frame)
        share = sharpness(shot) / sharpness(own)
        print(f"\n{what}: sharpness against the movie's own frame {share:.2f}", flush=True)
        self.assertGreater(share, OWN_PICTURE, f"{what}: the player's own picture")

    def test_back_and_a_far_digit_show_the_target_at_once_and_stand_exactly_there(self):
        self.start_xvfb(SIZE)
        show = self.start_show()
        self.assertEqual(harness.wait_for_still(self.xvfb, HOLDS[0], WAIT), HOLDS[0])
        self.xvfb.press("Prior")
        self.assertEqual(harness.wait_for_still(self.xvfb, HOLDS[1], WAIT), HOLDS[1])
        self.xvfb.press("Prior")  # 9 s of movie to the next hold
        self.assertEqual(harness.wait_for_still(self.xvfb, HOLDS[2], WAIT), HOLDS[2])
        # The far hold's still is the fifth decoded: on a busy machine it
        # may not be ready yet, and the digit then goes the old way.
        for key, target, what, at_once in (("Next", HOLDS[1], "Back", AT_ONCE),
                                           ("4", HOLDS[4], "the digit 4", LIMIT),
                                           ("2", HOLDS[2], "the digit 2, back", AT_ONCE)):
            first, seen = self.jump(key, target)
            print(f"\n{what}: frame {target} on screen {first} s after the key", flush=True)
            self.assertIsNotNone(first, f"{what}: frame {target} never shown")
            self.assertLessEqual(first, at_once, f"{what}: not at once")
            self.assertEqual(set(seen), {target}, f"{what}: the hold stays exact")
            self.assert_stands_on(target, what)
        self.leave(show)

    def test_the_still_stands_where_the_movie_does_on_a_screen_of_another_shape(self):
        """A 4:3 screen: the 16:9 movie stands between black bands above and
        below, and Back's still exactly in the movie's place."""
        self.start_xvfb((1024, 768))
        show = self.start_show()
        top, bottom = (768 - 576) // 2, (768 + 576) // 2  # 1024 x 576 in the middle

        def stands_on(frame):
            code = lambda: harness.frame_code(harness.screen_pixels(self.xvfb)[top:bottom])
            harness.wait_until(lambda: code() == frame, WAIT, what=f"frame {frame}")
        for hold in HOLDS[:3]:
            stands_on(hold)
            if hold != HOLDS[2]:
                self.xvfb.press("Prior")
        self.xvfb.press("Next")
        still = harness.screen_pixels(self.xvfb)  # Back plays 3 frames after the seek
        stands_on(HOLDS[1])
        time.sleep(0.6)  # the player's picture must stand by now
        own = harness.screen_pixels(self.xvfb)
        self.assertLess(sharpness(still), 0.6 * sharpness(own), "the still was shown")
        self.assertEqual(harness.frame_code(still[top:bottom]), HOLDS[1])
        self.assertEqual(picture_rect(still), picture_rect(own))
        self.assertEqual(picture_rect(own), (top, bottom - 1, 0, 1023))
        self.leave(show)


if __name__ == "__main__":
    unittest.main()
