"""Holds that do more, under Xvfb at 1920 x 1080. The presenter on the long
demo talk (1080p H.264, a key frame every 10 s, the frame code), with a wait
of its own at hold 1 and a loop at hold 2 from deep inside a key-frame
interval: hold 1 moves on by itself; at hold 2 the frame codes sampled for
10 s stay within the loop, wrap at least twice and no sampled picture is
black; Next in a pass plays it out and stands exactly on hold 3. The kiosk on
the short demo talk, its holds given short waits of their own, sampled at 50
a second across two restarts: no black picture, and the restart goes on from
frame 0. How long the last frame before a wrap or a restart stood is printed,
a figure for docs/benchmarks.md: it grows with the machine's load."""
import ctypes
import os
import time
import unittest

import numpy

import harness
from launcher_support import Scratch, wait_window
from show_facts import BLOCK, CODE_BLOCKS, CODE_LEFT, CODE_TOP, START_BUTTON, centre

WAIT = 60
SCREEN = (1920, 1080)
FPS = 25
RATE = 50               # samples a second
LOOP_SECONDS = 10
BLACK_LEVEL = 24        # a sample whose code band is this dark all over is a black picture
LONG_HOLDS = [60, 240, 465, 740]  # the long demo talk's first holds (demo_talk.LONG_HOLDS)
OWN_WAIT = 1.5          # seconds: hold 1's advance_after
LOOP_FROM = 400         # hold 2 (465) loops from here, 150 frames past the key frame at 250
SHORT_WAIT = 0.3        # seconds: each hold's advance_after in the kiosk run


class Sampler:
    """Reads the frame code from a band of the screen across its whole width,
    through one Xlib connection: a full 1080p picture takes too long to fetch
    fifty times a second. Each sample is (monotonic seconds, code or None, black)."""

    def __init__(self, xvfb):
        self.x11 = harness.xlib()
        self.display = harness.open_display(xvfb)
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.width, self.height = xvfb.size
        self.top = int(CODE_TOP * self.height / 768)
        self.rows = int(BLOCK * self.height / 768)

    def close(self):
        self.x11.XCloseDisplay(self.display)

    def sample(self):
        image = self.x11.XGetImage(self.display, self.root, 0, self.top, self.width, self.rows,
                                   harness.ALL_PLANES, harness.ZPIXMAP)
        if not image:
            raise RuntimeError("GetImage failed")
        try:
            info = image.contents
            raw = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        finally:
            self.x11.XDestroyImage(image)
        rows = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(self.rows, -1)
        band = rows[:, :self.width * 4].reshape(self.rows, self.width, 4)[:, :, :3]
        luminance = band.astype(numpy.float32).mean(axis=2)
        black = bool(band.max() < BLACK_LEVEL)
        radius = max(2, self.width // 90)
        middle = self.rows // 2
        values = []
        for i in range(CODE_BLOCKS):
            cx = int((CODE_LEFT + BLOCK * i + BLOCK // 2) * self.width / 1024)
            values.append(luminance[middle - radius:middle + radius, cx - radius:cx + radius].mean())
        return time.monotonic(), harness.code_from_levels(values), black

    def run(self, seconds, stop=None):
        """Samples at RATE a second for `seconds`, or until stop(samples) is true."""
        samples = []
        start = time.monotonic()
        due = start
        while time.monotonic() - start < seconds:
            samples.append(self.sample())
            if stop and stop(samples):
                break
            due += 1 / RATE
            time.sleep(max(0.0, due - time.monotonic()))
        return samples


def wraps(codes):
    """Indices where the code goes down: the picture went back."""
    return [i for i in range(1, len(codes)) if codes[i] < codes[i - 1]]


def longest_stand(samples, frame):
    """Seconds from the first sample of `frame` in a run to the first sample of
    the next code, longest over the runs: how long that picture stood, at most."""
    longest, since = 0.0, None
    for at, code, _ in samples:
        if code is None:
            continue
        if code == frame and since is None:
            since = at
        elif code != frame and since is not None:
            longest = max(longest, at - since)
            since = None
    return longest


class HoldLoopTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def talk_copy(self, variant, edit):
        """A copy of a demo talk whose talk.toml is changed by `edit` (text -> text)."""
        folder = harness.demo_talk_dir(variant)
        with open(os.path.join(folder, "talk.toml")) as f:
            text = edit(f.read())
        work = harness.demo_copy(replace={"talk.toml": text.encode()}, variant=variant)
        self.addCleanup(harness.remove_dir, work)
        return work

    def start(self, xvfb, title):
        launcher = wait_window(xvfb, title, WAIT)
        harness.click_in_window(xvfb, launcher, *centre(START_BUTTON))
        xvfb.find_display(title, WAIT)

    def test_presenter_waits_of_their_own_and_a_loop(self):
        def edit(text):
            text = text.replace("frame = 240\n", f"frame = 240\nadvance_after = {OWN_WAIT}\n")
            return text.replace("frame = 465\n", f"frame = 465\nloop_from = {LOOP_FROM}\n")
        work = self.talk_copy("long", edit)
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Xvfb(*SCREEN) as xvfb, \
                harness.Program(xvfb, "presenter", work, env) as show:
            self.start(xvfb, "Langer Vortrag")
            sampler = Sampler(xvfb)
            try:
                self.first_holds(xvfb, sampler)
                self.loop(xvfb, sampler)
            finally:
                sampler.close()
            xvfb.press("Escape")  # before finale_from_frame: straight to the feedback window
            harness.close_window(xvfb, wait_window(xvfb, "Feedback: Langer Vortrag", WAIT))
            self.assertEqual(show.wait(WAIT), 0, show.stderr)

    def first_holds(self, xvfb, sampler):
        harness.wait_for_still(xvfb, LONG_HOLDS[0], WAIT)
        xvfb.press("Right")
        # Hold 1 stands about its own wait and moves on with no key.
        samples = sampler.run(WAIT, lambda s: s[-1][1] is not None and s[-1][1] > LONG_HOLDS[1])
        held = [at for at, code, _ in samples if code == LONG_HOLDS[1]]
        self.assertTrue(held, "hold 1 was shown")
        stood = held[-1] - held[0]
        print(f"hold 1 with its own wait of {OWN_WAIT} s stood {stood:.2f} s", flush=True)
        self.assertGreater(stood, OWN_WAIT - 0.25, "hold 1 left before its wait")
        self.assertLess(stood, OWN_WAIT + 1.5, "hold 1 did not move on by itself")

    def loop(self, xvfb, sampler):
        hold = LONG_HOLDS[2]
        sampler.run(WAIT, lambda s: s[-1][1] == hold)
        samples = sampler.run(LOOP_SECONDS)
        codes = [code for _, code, _ in samples if code is not None]
        black = [at for at, _, dark in samples if dark]
        turns = wraps(codes)
        print(f"loop {LOOP_FROM}..{hold}: {len(samples)} samples, {len(turns)} wraps "
              f"(from {[codes[i - 1] for i in turns]} to {[codes[i] for i in turns]}), "
              f"codes {min(codes)}..{max(codes)}; its last frame stood at most "
              f"{longest_stand(samples, hold) * 1000:.0f} ms, its first "
              f"{longest_stand(samples, LOOP_FROM) * 1000:.0f} ms "
              f"(a frame lasts {1000 / FPS:.0f} ms)", flush=True)
        self.assertGreaterEqual(len(samples), LOOP_SECONDS * RATE * 0.8, "sampled too slowly")
        self.assertFalse(black, "a black picture in the loop")
        self.assertGreaterEqual(min(codes), LOOP_FROM)
        self.assertLessEqual(max(codes), hold)
        self.assertGreaterEqual(len(turns), 2, "the loop wrapped at least twice")
        for i in turns:
            self.assertEqual(codes[i - 1], hold, "each pass shows the hold's own frame last")
            self.assertLess(codes[i], LOOP_FROM + 4, f"a wrap to the stretch's start: {codes[i]}")
        # Next in a pass: it plays out, then on to hold 3, which stands exactly.
        sampler.run(WAIT, lambda s: s[-1][1] is not None and s[-1][1] < hold - 20)
        xvfb.press("Right")
        harness.wait_for_still(xvfb, LONG_HOLDS[3], WAIT)

    def test_kiosk_restarts_without_black(self):
        work = self.talk_copy(
            "short", lambda text: text.replace("[[hold]]\n", f"[[hold]]\nadvance_after = {SHORT_WAIT}\n"))
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "kiosk", work, env) as show:
            self.start(xvfb, "Kurzvortrag")
            sampler = Sampler(xvfb)
            try:
                samples = sampler.run(
                    180, lambda s: len(wraps([c for _, c, _ in s if c is not None and c < 4000]))
                    >= 2 and s[-1][1] is not None and s[-1][1] > 60)
            finally:
                sampler.close()
            self.assertTrue(show.running(), show.errors())
            xvfb.press("Escape")
            harness.close_window(xvfb, wait_window(xvfb, "Feedback: Kurzvortrag", WAIT))
            self.assertEqual(show.wait(WAIT), 0, show.stderr)
        self.check_restarts(samples)

    def check_restarts(self, samples):
        started = next(i for i, (_, code, _) in enumerate(samples) if code is not None)
        shown = samples[started:]
        black = [round(at - shown[0][0], 2) for at, _, dark in shown if dark]
        self.assertFalse(black, f"black pictures at {black} s")
        codes = [(at, code) for at, code, _ in shown if code is not None]
        turns = wraps([code for _, code in codes])
        self.assertEqual(len(turns), 2, "two restarts")
        for i in turns:
            before, after = codes[i - 1][1], codes[i][1]
            run = i - 1
            while run > 0 and codes[run - 1][1] == before:
                run -= 1
            stood = codes[i][0] - codes[run][0]
            print(f"restart: frame {before} then frame {after}; frame {before} stood at most "
                  f"{stood * 1000:.0f} ms (a frame lasts {1000 / FPS:.0f} ms, a sample "
                  f"{1000 / RATE:.0f} ms)", flush=True)
            self.assertGreaterEqual(before, 333, "the cycle played to its end")
            self.assertLess(after, 4, "the next cycle starts from its first frames")

if __name__ == "__main__":
    unittest.main()
