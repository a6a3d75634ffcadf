"""--suggest-holds on a generated H.264 movie in MP4 (with B-frames: pictures
are decoded in another order than shown): slides standing still for known
stretches between moving pictures. The printed talk.toml holds on exactly the
first frame of each still of a second or more (not on the shorter one), also
where a slide only gains a line of text, and ends at the last still. The same
movie with its repeated pictures dropped (variable rate: a still is one
picture shown long) is numbered as the player numbers it, at the container's
average rate. A file that is no movie is refused in one line. No X display
is needed.

A deck rendered from a real PDF (tools/deck_movie.py: crossfades, a keyframe
every 12 frames, one slowly zooming slide): the holds are exactly the first
frames that show each still slide's settled picture, found here in the movie
as ffmpeg decodes it, none inside a still, none in the zoom. The printed
movie is named from its own folder, so that the talk file works there."""
import fractions
import math
import os
import subprocess
import tomllib
import unittest

import numpy
from PIL import Image, ImageDraw, ImageFont

import harness
import deck_movie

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


DECK_SIZE = (1280, 720)  # blocks of 10 x 10 pixels in the scan's 128 x 72
DECK_GOP = 12            # a keyframe every 0.48 s: inside every still slide
# (page, seconds fully shown, zooming): pages 7 to 10 are steps of one slide,
# each adding a line, so their crossfades leave only faint ghosts.
DECK = [(1, 1.6, False), (7, 1.4, False), (8, 1.4, False), (9, 2.0, True), (10, 1.4, False),
        (11, 1.4, False)]
# A picture shows a slide's settled picture when no more than LET_GO of its
# blocks lie more than SETTLED_LEVEL gray levels off it, and it carries less
# than GHOST_SHARE of the slide before.
LET_GO = 3
SETTLED_LEVEL = 8
GHOST_SHARE = 1 / 30


def deviation(picture, settled):
    """The level by which more than LET_GO blocks of the picture lie off the settled one."""
    return numpy.sort(numpy.abs(picture - settled), axis=None)[-(LET_GO + 1)]


def ghost_share(picture, settled, before):
    """How much of the slide before the picture carries: its difference from the
    settled picture along the difference of the two slides (a crossfade's step
    k of n: 1 - k/n)."""
    if before is None:
        return 0.0
    away = before - settled
    return float(((picture - settled) * away).sum() / (away * away).sum())


def first_settled(pictures, span, before, lead):
    """The first frame, at most `lead` frames before a slide's nominal span, of
    the run of pictures showing the slide's settled picture (the median of the
    span's middle) that holds the middle's first picture; the settled picture;
    how clearly that frame and the one before are told apart."""
    first, end = span
    settled = numpy.median(pictures[first + 6:end - 4], axis=0)

    def shows(frame):
        return (deviation(pictures[frame], settled) <= SETTLED_LEVEL and
                abs(ghost_share(pictures[frame], settled, before)) < GHOST_SHARE)

    frame = first + 6
    while frame > max(0, first - lead) and shows(frame - 1):
        frame -= 1
    inside = (deviation(pictures[frame], settled) <= SETTLED_LEVEL - 1.5 and
              abs(ghost_share(pictures[frame], settled, before)) <= GHOST_SHARE / 2)
    outside = frame == 0 or (deviation(pictures[frame - 1], settled) >= SETTLED_LEVEL + 3 or
                             abs(ghost_share(pictures[frame - 1], settled, before)) >=
                             1.5 * GHOST_SHARE)
    return frame, settled, inside and outside


def key_frames(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                          "frame=key_frame", "-of", "csv=p=0", path], capture_output=True,
                         text=True, check=True, timeout=TIMEOUT).stdout.split()
    return [index for index, key in enumerate(out) if key == "1"]


class DeckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = harness.scratch_dir("velandor-deck-")
        os.mkdir(os.path.join(cls.folder, "deck"))
        cls.movie = os.path.join(cls.folder, "deck", "Vortrag.mp4")
        deck_movie.make_deck_movie(cls.movie, DECK, DECK_SIZE, DECK_GOP)

    @classmethod
    def tearDownClass(cls):
        harness.remove_dir(cls.folder)

    def expected_holds(self):
        """The first settled frame of every still slide, and the zoom's frames."""
        pictures = deck_movie.decoded_gray(self.movie, DECK_SIZE)
        spans = deck_movie.nominal_stills(DECK)
        lead = round(deck_movie.FADE_SECONDS * deck_movie.FPS)
        keys = key_frames(self.movie)
        holds, before = [], None
        for (page, _, zoom), span in zip(DECK, spans):
            if zoom:
                continue
            frame, before, clear = first_settled(pictures, span, before, lead)
            # Neither the start nor the picture before it lies near the bounds.
            self.assertTrue(clear, f"page {page}: no clear start at {frame}")
            self.assertTrue(any(frame < key < span[1] for key in keys), f"page {page}: no keyframe")
            holds.append(frame)
        zooming = spans[[zoom for _, _, zoom in DECK].index(True)]
        return holds, range(zooming[0] - lead, zooming[1] + lead)

    def test_the_holds_are_the_first_settled_frames_of_the_slides(self):
        expected, zoom = self.expected_holds()
        done = suggest(os.path.join("deck", "Vortrag.mp4"), self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        talk = tomllib.loads(done.stdout)
        holds = [hold["frame"] for hold in talk["hold"]]
        self.assertEqual(holds, expected, done.stderr)
        self.assertEqual([hold for hold in holds if hold in zoom], [])
        # Named from its own folder: the talk file lives beside the movie.
        self.assertEqual(talk["movie"], "Vortrag.mp4")


if __name__ == "__main__":
    unittest.main()
