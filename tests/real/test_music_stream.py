"""Ogg Vorbis tracks streamed by the real sound mixer (tests/bench's
platform_probe, no display), heard through SDL's disk writer:
a looped track joins its end to its start with no gap and no click, whether it
spans many streaming buffers or is shorter than one; a loop seam inside a fade
leaves the level moving smoothly; a track played once ends and reports so."""
import os
import subprocess
import tempfile
import time
import unittest

import numpy

import harness

RATE = 44100
PERIOD = 100               # samples of the 441 Hz test tone: a whole number of periods loops seamlessly
AMPLITUDE = 0.8
LONG_FRAMES = 88200        # 2 s: longer than the streamed head and several buffers
SHORT_FRAMES = 4400        # 0.1 s: shorter than one streaming buffer (8192 frames)
# Largest second difference of the tone as heard (the mixer plays a stereo
# track at its full level): 0.8 (2 pi / PERIOD)^2 = 0.0032; a lost or repeated
# sample at a seam adds up to 0.8 (2 pi / PERIOD) = 0.050, times the cosine of
# the tone's phase there (0.43 at the end of the streamed head).
CLICK = 0.006
EDGE = 0.05                # seconds left out where a play starts and where a stop cuts


def tone(path, frames):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                    "lavfi", "-i", f"sine=frequency=441:sample_rate={RATE}:duration=3",
                    "-af", f"atrim=end_sample={frames},volume={AMPLITUDE / 0.125:.3f}",
                    "-ac", "2", "-c:a", "libvorbis", "-q:a", "8", path], check=True)


class Probe:
    """platform_probe with the wave capture; one command, one answer line."""

    def __init__(self, work, env):
        full = dict(os.environ)
        full.pop("DISPLAY", None)
        full.update(env)
        self.proc = subprocess.Popen(
            [os.path.join(harness.BUILD_DIR, "tests", "bench", "platform_probe")], cwd=work,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            env=full)

    def __call__(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def exit(self):
        self.proc.stdin.write("exit\n")
        self.proc.stdin.flush()
        self.proc.wait(30)  # closing the device completes the capture


def sounding_runs(samples, gap=0.2):
    """(start, end) sample indices of the stretches heard, apart by more than gap
    seconds of exact silence (the capture's silence is exact zero). A shorter
    gap shows as a click."""
    heard = numpy.flatnonzero(samples != 0)
    if len(heard) == 0:
        return []
    breaks = numpy.flatnonzero(numpy.diff(heard) > gap * RATE)
    starts = [heard[0]] + list(heard[breaks + 1])
    ends = list(heard[breaks] + 1) + [heard[-1] + 1]
    return list(zip(starts, ends))


def worst_click(samples):
    second = numpy.abs(samples[2:] - 2 * samples[1:-1] + samples[:-2])
    return float(second.max()), int(second.argmax()) + 1


class StreamedMusicTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="velandor-stream-")
        self.addCleanup(harness.remove_dir, self.work)
        tone(os.path.join(self.work, "long.ogg"), LONG_FRAMES)
        tone(os.path.join(self.work, "short.ogg"), SHORT_FRAMES)
        env, self.wave = harness.wave_capture_config(self.work)
        self.probe = Probe(self.work, env)
        self.addCleanup(lambda: self.probe.proc.poll() is None and self.probe.proc.kill())
        self.assertEqual(self.probe("sinit"), "ok")
        self.long = self.probe("sload -1 long.ogg")
        self.short = self.probe("sload -1 short.ogg")
        self.assertNotIn("0", (self.long, self.short))

    def play_for(self, sound, seconds, loop=1):
        self.probe(f"svol {sound} 100")
        self.probe(f"splay {sound} {loop}")
        time.sleep(seconds)  # the disk writer mixes in real time: this is the sound's length
        self.probe(f"sstop {sound}")

    def heard(self):
        self.probe.exit()
        samples, rate = harness.read_wave(self.wave)
        self.assertEqual(rate, RATE)
        return samples

    def test_loops_join_without_gap_or_click(self):
        self.play_for(self.long, 5.0)    # two and a half loops, across head, ring and seam
        time.sleep(0.3)
        self.play_for(self.short, 1.5)   # fifteen loops of a track shorter than a buffer
        samples = self.heard()
        runs = sounding_runs(samples)
        self.assertEqual(len(runs), 2, f"stretches heard: {runs}")
        edge = int(EDGE * RATE)
        peaks = []
        for (start, end), name, least in zip(runs, ("long", "short"), (4.5, 1.2)):
            self.assertGreater((end - start) / RATE, least, f"{name} track cut short")
            inside = samples[start + edge:end - edge]
            click, at = worst_click(inside)
            print(f"\n{name}: heard {(end - start) / RATE:.2f} s, largest second "
                  f"difference {click:.4f} at {(start + edge + at) / RATE:.3f} s")
            self.assertLess(click, CLICK, f"{name}: a click at {(start + edge + at) / RATE:.3f} s")
            # Every tenth of a second at the same level: nothing missing, nothing doubled.
            tenth = RATE // 10
            levels = [numpy.abs(inside[i:i + tenth]).max()
                      for i in range(0, len(inside) - tenth, tenth)]
            self.assertLess(max(levels) - min(levels), 0.02 * max(levels), f"{name}: {levels}")
            peaks.append(max(levels))
        self.assertAlmostEqual(peaks[0], peaks[1], delta=0.02 * peaks[0])

    def test_a_seam_inside_a_fade_and_the_end_of_a_track_played_once(self):
        # The short track loops five times a second while its volume steps down
        # from 100 to 0, as the crossfade lowers an outgoing track.
        self.probe(f"svol {self.short} 100")
        self.probe(f"splay {self.short} 1")
        for volume in range(100, -1, -4):
            self.probe(f"svol {self.short} {volume}")
            time.sleep(0.04)
        self.probe(f"sstop {self.short}")
        time.sleep(0.5)
        # Played once, the long track reports playing until its end, then not.
        self.probe(f"svol {self.long} 100")
        self.probe(f"splay {self.long} 0")
        started = time.monotonic()
        self.assertEqual(self.probe(f"splaying {self.long}"), "1")
        harness.wait_until(lambda: self.probe(f"splaying {self.long}") == "0", 10,
                           what="the end of the track played once")
        played = time.monotonic() - started
        self.assertGreater(played, LONG_FRAMES / RATE - 0.3)
        samples = self.heard()
        runs = sounding_runs(samples)
        self.assertEqual(len(runs), 2, f"stretches heard: {runs}")
        (fade_start, fade_end), (once_start, once_end) = runs
        fade = samples[fade_start + int(EDGE * RATE):fade_end - int(EDGE * RATE)]
        click, at = worst_click(fade)
        self.assertLess(click, CLICK, f"fade: a click at {at / RATE:.3f} s into it")
        # Level per tenth of a second never rises while the volume falls.
        tenth = RATE // 10
        levels = [numpy.abs(fade[i:i + tenth]).max() for i in range(0, len(fade) - tenth, tenth)]
        self.assertTrue(all(b <= a + 0.01 for a, b in zip(levels, levels[1:])), levels)
        self.assertLess(levels[-1], levels[0] / 4, levels)
        # The track played once is heard whole, once.
        self.assertAlmostEqual((once_end - once_start) / RATE, LONG_FRAMES / RATE, delta=0.05)


if __name__ == "__main__":
    unittest.main()
