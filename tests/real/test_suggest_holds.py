"""--suggest-holds on a generated H.264 movie in MP4 (with B-frames: pictures
are decoded in another order than shown): slides standing still for known
stretches between moving pictures. The printed talk.toml holds on exactly the
first frame of each still of a second or more (not on the shorter one), also
where a slide only gains a line of text, and ends at the last still. The same
movie with its repeated pictures dropped (variable rate: a still is one
picture shown long) is numbered as the player numbers it, at the container's
average rate. A file that is no movie is refused in one line. No X display
is needed."""
import fractions
import math
import os
import subprocess
import tomllib
import unittest

import numpy
from PIL import Image, ImageDraw, ImageFont

import harness

PRESENTER = os.path.join(harness.BUILD_DIR, "apps", "presenter")
FPS = 25
SIZE = (640, 480)
TIMEOUT = 120
# (kind, frames): a slide stands still, or the picture moves every frame. The
# slide "added" is the slide before it with one more line of text.
SCRIPT = [("slide", 40), ("moving", 25), ("slide", 30), ("moving", 25),
          ("slide", 20),  # 0.8 s: too short to hold on
          ("moving", 25), ("slide", 35), ("added", 40), ("moving", 25), ("slide", 50),
          ("moving", 25)]
HOLDS = [0, 65, 165, 200, 265]  # the first frames of the stills of 1 s or more above


def font(points):
    path = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans"], capture_output=True,
                          text=True, check=True).stdout
    return ImageFont.truetype(path, points)


def slide(number, extra_line):
    """A slide as a speaker makes them: a coloured ground, a title, lines of text."""
    hue = number * 67 % 256
    picture = Image.new("HSV", SIZE, (hue, 120, 110)).convert("RGB")
    draw = ImageDraw.Draw(picture)
    draw.text((40, 40), f"Folie {number}", font=font(40), fill=(255, 255, 255))
    lines = ["Erster Punkt der Folie", "Zweiter Punkt, etwas länger"]
    if extra_line:
        lines.append("Dritter Punkt, neu dazu")
    for row, line in enumerate(lines):
        draw.text((60, 140 + row * 50), line, font=font(28), fill=(235, 235, 235))
    return numpy.asarray(picture)


def moving(frame):
    """A pattern that moves every frame, as an animation between slides does."""
    y, x = numpy.mgrid[0:SIZE[1], 0:SIZE[0]]
    red = (x + 9 * frame) % 256
    green = (y * 2 + 5 * frame) % 256
    blue = ((x // 40 + y // 40 + frame) % 2) * 200
    return numpy.dstack([red, green, blue]).astype(numpy.uint8)


def frames():
    number = index = 0
    for kind, count in SCRIPT:
        if kind == "slide":
            number += 1
        picture = slide(number, kind == "added") if kind != "moving" else None
        for _ in range(count):
            yield picture if picture is not None else moving(index)
            index += 1


def make_movie(path):
    encoder = subprocess.Popen(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-s", f"{SIZE[0]}x{SIZE[1]}", "-r", str(FPS), "-i", "-",
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "26", "-pix_fmt", "yuv420p",
         "-bf", "3", path], stdin=subprocess.PIPE)
    for picture in frames():
        encoder.stdin.write(picture.tobytes())
    encoder.stdin.close()
    assert encoder.wait(TIMEOUT) == 0, "ffmpeg failed"


def drop_repeated_pictures(source, path):
    """The movie at a variable rate: each picture kept only where it changes."""
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source,
                    "-vf", "mpdecimate", "-fps_mode", "vfr", "-c:v", "libx264", "-preset",
                    "veryfast", "-crf", "26", path], check=True, timeout=TIMEOUT)


def average_rate(path):
    """The container's average frame rate, as the movie player takes it."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                          "stream=avg_frame_rate", "-of", "csv=p=0", path], capture_output=True,
                         text=True, check=True, timeout=TIMEOUT).stdout
    return fractions.Fraction(out.strip())


def suggest(movie, cwd):
    env = dict(os.environ, DISPLAY=":4711")  # no server there: nothing may open a window
    return subprocess.run([PRESENTER, "--suggest-holds", movie], capture_output=True, text=True,
                          timeout=TIMEOUT, env=env, cwd=cwd)


class SuggestHoldsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = harness.scratch_dir("velandor-suggest-")
        make_movie(os.path.join(cls.folder, "Vortrag.mp4"))

    @classmethod
    def tearDownClass(cls):
        harness.remove_dir(cls.folder)

    def suggested(self, movie):
        done = suggest(movie, self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        return tomllib.loads(done.stdout)

    def test_the_holds_are_the_first_frames_of_the_stills(self):
        talk = self.suggested("Vortrag.mp4")
        self.assertEqual([hold["frame"] for hold in talk["hold"]], HOLDS)
        self.assertEqual(talk["end_frame"], HOLDS[-1])
        self.assertEqual(talk["movie"], "Vortrag.mp4")

    def test_a_variable_rate_is_numbered_at_the_average_rate(self):
        drop_repeated_pictures(os.path.join(self.folder, "Vortrag.mp4"),
                               os.path.join(self.folder, "Vortrag-vfr.mp4"))
        rate = average_rate(os.path.join(self.folder, "Vortrag-vfr.mp4"))
        self.assertLess(rate, FPS / 2)  # most pictures were dropped: the rate is really variable
        # frame = round(seconds * rate), halves away from zero as the player rounds
        expected = [math.floor(fractions.Fraction(frame, FPS) * rate + fractions.Fraction(1, 2))
                    for frame in HOLDS]
        talk = self.suggested("Vortrag-vfr.mp4")
        self.assertEqual([hold["frame"] for hold in talk["hold"]], expected)
        self.assertEqual(talk["end_frame"], expected[-1])

    def test_a_file_that_is_no_movie_is_refused_in_one_line(self):
        with open(os.path.join(self.folder, "kaputt.mp4"), "wb") as f:
            f.write(bytes(range(256)) * 400)
        done = suggest("kaputt.mp4", self.folder)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
        self.assertIn("kaputt.mp4", done.stderr)


if __name__ == "__main__":
    unittest.main()
