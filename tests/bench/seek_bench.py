"""Back and a far jump on a movie of long key-frame intervals, ours against mpv
doing the same exact seek over its JSON IPC, in alternating rounds under their
own 1920 x 1080 Xvfb, on the long demo talk (1080p H.264, a key frame every
10 s, tools/make-demo-talk.sh DIR long).

- Back: the presenter stands on hold 2 (frame 465) and Back goes to hold 1
  (frame 240, 10 frames before a key frame: 240 frames to decode); mpv stands
  paused on 465 and is sent `seek 9.6... absolute+exact`.
- Far jump: from hold 1 (240) the digit 4 goes to hold 4 (frame 1240, 40 s
  ahead, 240 frames past its key frame); mpv, paused on 240, is sent the exact
  seek to 1240.

Timed from outside alike: from the key's release (ours) or the command's
sending (mpv) to the first picture showing the target's frame code, and to
the target standing: its code with the picture as sharp as the movie's own
frame (ours shows the hold's still first, softer), read from the code's band
of the screen as fast as it can be read. Prints each round, the medians and
the machine's load before and after.

Usage: seek_bench.py [--rounds N]"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real"))
import harness  # noqa: E402
import mpv_peer  # noqa: E402
from demo_talk import LONG_HOLDS  # noqa: E402
from launcher_support import Scratch, wait_window  # noqa: E402
from show_facts import START_BUTTON, centre  # noqa: E402

SIZE = (1920, 1080)
WAIT = 60
LIMIT = 10.0      # seconds a jump may take before the round fails
SHARP = 0.8       # the band's sharpness against the movie's own frame: standing
HOLDS = [frame for frame, _ in LONG_HOLDS]
BACK_FROM, BACK_TO, FAR_TO = HOLDS[2], HOLDS[1], HOLDS[4]
TITLE = "Langer Vortrag"
FPS = 25


def band_sharpness(band):
    luminance = band.astype(numpy.float32).mean(axis=2)
    return float((numpy.diff(luminance, axis=1) ** 2).mean())


class Watch(harness.CodeSampler):
    """The code sampler, also telling how sharp the code's band is."""

    def band(self):
        x11 = harness.xlib()
        image = x11.XGetImage(self.display, x11.XDefaultRootWindow(self.display), 0, self.top,
                              self.width, self.rows, harness.ALL_PLANES, harness.ZPIXMAP)
        info = image.contents
        raw = numpy.frombuffer(harness.ctypes.string_at(info.data, info.bytes_per_line * info.height),
                               dtype=numpy.uint8).reshape(info.height, info.bytes_per_line)
        band = raw[:, :info.width * 4].reshape(info.height, info.width, 4)[:, :, [2, 1, 0]].copy()
        x11.XDestroyImage(image)
        return band

    def timed(self, send, target, reference):
        """Sends, then reads the screen until the target stands: (seconds to its
        first picture, seconds to its standing), from the moment send returned."""
        send()
        start = time.monotonic()
        first = None
        while time.monotonic() - start < LIMIT:
            band = self.band()
            if harness.frame_code(band, self.height, self.top) != target:
                continue
            now = time.monotonic() - start
            first = now if first is None else first
            if band_sharpness(band) >= SHARP * reference:
                return first, now
        raise RuntimeError(f"frame {target} did not stand within {LIMIT} s")


def reference_sharpness(movie, frame, top, rows):
    out = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", movie, "-vf",
                          f"select=eq(n\\,{frame})", "-vsync", "0", "-frames:v", "1",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True, timeout=120).stdout
    picture = numpy.frombuffer(out, numpy.uint8).reshape(SIZE[1], SIZE[0], 3)
    return band_sharpness(picture[top:top + rows])


def press(xvfb, key):
    def send():
        xvfb.xdotool("keydown", key)
        time.sleep(0.05)
        xvfb.xdotool("keyup", key)
    return send


def ours(talk, references):
    scratch = Scratch()
    try:
        with harness.Xvfb(*SIZE) as xvfb, \
                harness.Program(xvfb, "presenter", talk, scratch.env()) as show:
            launcher = wait_window(xvfb, TITLE, WAIT)
            harness.click_in_window(xvfb, launcher, *centre(START_BUTTON))
            for hold in HOLDS[:3]:
                harness.wait_for_still(xvfb, hold, WAIT)
                if hold != BACK_FROM:
                    xvfb.press("Prior")
            time.sleep(2)  # the stills of the holds ahead decode meanwhile
            with Watch(xvfb) as watch:
                back = watch.timed(press(xvfb, "Next"), BACK_TO, references[BACK_TO])
                harness.wait_for_still(xvfb, BACK_TO, WAIT)
                far = watch.timed(press(xvfb, "4"), FAR_TO, references[FAR_TO])
            xvfb.press("Escape")
            harness.close_window(xvfb, wait_window(xvfb, f"Feedback: {TITLE}", WAIT))
            show.wait(WAIT)
        return back, far
    finally:
        scratch.remove()


def mpv(movie, references):
    socket_path = os.path.join(tempfile.mkdtemp(prefix="velandor-seek-"), "mpv.socket")
    with harness.Xvfb(*SIZE) as xvfb:
        env = xvfb.env()
        saved = dict(os.environ)
        os.environ.update(env)
        try:
            player = mpv_peer.Mpv(movie, socket_path)
        finally:
            os.environ.clear()
            os.environ.update(saved)
        try:
            harness.wait_until(lambda: player.request("get_property", "time-pos") is not None,
                               WAIT, what="mpv playing")
            player.request("set_property", "pause", True)
            player.request("seek", "0", "absolute+exact")
            harness.wait_for_frame(xvfb, 0, WAIT)
            first_pts = player.request("get_property", "time-pos")

            def seek(frame):
                # The frame's time as the presenter's player aims at it (mpv_seek.h).
                seconds = f"{first_pts + frame / FPS + 0.004:.6f}"
                return lambda: player.request("seek", seconds, "absolute+exact")
            seek(BACK_FROM)()
            harness.wait_for_still(xvfb, BACK_FROM, WAIT)
            with Watch(xvfb) as watch:
                back = watch.timed(seek(BACK_TO), BACK_TO, references[BACK_TO])
                harness.wait_for_still(xvfb, BACK_TO, WAIT)
                far = watch.timed(seek(FAR_TO), FAR_TO, references[FAR_TO])
        finally:
            player.close()
    return back, far


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    rounds = parser.parse_args().rounds
    source = harness.demo_talk_dir("long")
    movie = os.path.join(source, "Lang.mp4")
    top = int(harness.CODE_TOP * SIZE[1] / 768)
    rows = int((harness.CODE_TOP + harness.BLOCK) * SIZE[1] / 768) - top
    references = {f: reference_sharpness(movie, f, top, rows) for f in (BACK_TO, FAR_TO)}
    print(f"load before: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} "
          f"{os.getloadavg()[2]:.2f} on {os.cpu_count()} cores", flush=True)
    figures = {"ours": [], "mpv": []}
    for round_number in range(rounds):
        for who in ("ours", "mpv") if round_number % 2 == 0 else ("mpv", "ours"):
            if who == "ours":
                talk = harness.demo_copy(variant="long")
                try:
                    result = ours(talk, references)
                finally:
                    harness.remove_dir(talk)
            else:
                result = mpv(movie, references)
            figures[who].append(result)
            (bf, bs), (ff, fs) = result
            print(f"round {round_number + 1} {who}: Back first {bf * 1000:.0f} ms, standing "
                  f"{bs * 1000:.0f} ms; far jump first {ff * 1000:.0f} ms, standing "
                  f"{fs * 1000:.0f} ms", flush=True)
    print(f"load after: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} "
          f"{os.getloadavg()[2]:.2f}", flush=True)
    names = ["Back, first target picture", "Back, target standing",
             "far jump, first new picture", "far jump, target standing"]
    print("| Figure | ours (ms) | mpv exact seek (ms) | ours / mpv |")
    print("|---|---|---|---|")
    for index, name in enumerate(names):
        pick = [lambda r, i=index: r[i // 2][i % 2]][0]
        medians = [statistics.median(pick(r) for r in figures[w]) * 1000 for w in ("ours", "mpv")]
        print(f"| {name} | {medians[0]:.0f} | {medians[1]:.0f} | "
              f"{medians[0] / medians[1]:.2f} |")


if __name__ == "__main__":
    main()
