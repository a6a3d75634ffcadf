"""The movie at its own shape on monitors of other shapes, under Xvfb. Movies
made here carry the frame code at fractions of their own frame and a white
disc: a 16:9 movie fills a 1920 x 1080 screen (the code read across the whole
screen, the disc as wide as high); a 4:3 movie stands pillarboxed on it with
black beside it over a coloured desktop, on the CPU and on the GPU video
output, and its finale uncovers the desktop at its own geometry (markers
painted on the desktop before start-up show at their own x); a 16:9 movie
stored anamorphic (4:3 pixels, wide samples) stands letterboxed on a
1024 x 768 screen."""
import ctypes
import os
import subprocess
import unittest

import numpy

import harness
from launcher_support import Scratch, wait_window
from show_facts import BLOCK, CODE_BITS, CODE_BLOCKS, CODE_LEFT, CODE_TOP, START_BUTTON, centre

WAIT = 60
FINALE = 120
TITLE = "Formtest"
FRAMES = 75
HOLDS = [25, 50]
FINALE_FROM = 30  # Escape at the second hold plays the finale, at the first it does not
DESKTOP = (40, 150, 90)    # the painted desktop
MARKER = (230, 40, 200)    # bars painted on it, full height
MARKERS = [(100, 40), (1000, 40)]  # (x, width) on a 1920 x 1080 screen: beside and under the picture
DARK = 16  # black: no channel above this
DISC_LEVEL = 128  # the disc is white on a dark ground; its edge at half level


def talk_toml(movie):
    holds = "".join(f"\n[[hold]]\nframe = {frame}\n" for frame in HOLDS)
    return (f'title = "{TITLE}"\nmovie = "{movie}"\nend_frame = {FRAMES - 5}\n'
            f"finale_from_frame = {FINALE_FROM}\n" + holds)


def frame_picture(number, width, height):
    """One frame at its display size: a dark ground, a white disc, the frame code."""
    picture = numpy.full((height, width, 3), (30, 30, 60), numpy.uint8)
    ys, xs = numpy.mgrid[0:height, 0:width]
    radius = 0.28 * height
    disc = (xs - width / 2) ** 2 + (ys - 0.4 * height) ** 2 <= radius ** 2
    picture[disc] = 255
    bits = [1] + [(number >> (CODE_BITS - 1 - i)) & 1 for i in range(CODE_BITS)]
    bits.append(sum(bits[1:]) % 2)
    sx, sy = width / 1024, height / 768

    def box(left, top, right, bottom, level):
        picture[int(top * sy):int(bottom * sy), int(left * sx):int(right * sx)] = level
    box(CODE_LEFT - 16, CODE_TOP - 16, CODE_LEFT + CODE_BLOCKS * BLOCK + 16, CODE_TOP + BLOCK + 16,
        128)
    for i, bit in enumerate(bits):
        left = CODE_LEFT + BLOCK * i
        box(left, CODE_TOP, left + BLOCK, CODE_TOP + BLOCK, 255 if bit else 0)
    return picture


def make_movie(path, width, height, stored=None):
    """H.264 of FRAMES frames drawn at width x height; stored (w, h): the
    pixels kept at that size, with the sample aspect that shows them at width x height."""
    scale = []
    if stored:
        sar = f"{width * stored[1]}/{height * stored[0]}"
        scale = ["-vf", f"scale={stored[0]}:{stored[1]},setsar={sar}"]
    encoder = subprocess.Popen(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-r", "25", "-i", "-", *scale,
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-g", "25",
         "-pix_fmt", "yuv420p", path], stdin=subprocess.PIPE)
    for number in range(FRAMES):
        encoder.stdin.write(frame_picture(number, width, height).tobytes())
    encoder.stdin.close()
    if encoder.wait(120) != 0:
        raise RuntimeError(f"ffmpeg could not make {path}")


class PaintedDesktop:
    """The root window in DESKTOP with MARKER bars (child windows of the root,
    as a desktop's icons would be) while in use; the connection stays open,
    as Xvfb resets the root window when its last client leaves."""

    def __init__(self, xvfb, bars):
        self.xvfb = xvfb
        self.bars = bars
        self.x11 = harness.xlib()
        self.display = None

    def __enter__(self):
        x11 = self.x11
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.display = harness.open_display(self.xvfb)
        root = x11.XDefaultRootWindow(self.display)
        x11.XSetWindowBackground(self.display, root, pixel(DESKTOP))
        x11.XClearWindow(self.display, root)
        height = self.xvfb.size[1]
        for x, width in self.bars:
            bar = x11.XCreateSimpleWindow(self.display, root, x, 0, width, height, 0,
                                          pixel(MARKER), pixel(MARKER))
            x11.XMapWindow(self.display, bar)
        x11.XSync(self.display, 0)
        return self

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.display)


def pixel(rgb):
    return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]


def near(shot, rgb, tolerance=30):
    return (numpy.abs(shot.astype(numpy.int16) - numpy.array(rgb, numpy.int16))
            <= tolerance).all(axis=2)


def black_share(region):
    return float((region.max(axis=2) <= DARK).mean())


def disc_size(shot):
    """Width and height of the white disc: the bright pixels above the code."""
    top = shot[:int(shot.shape[0] * (CODE_TOP - 16) / 768)]
    bright = top.astype(numpy.int16).mean(axis=2) >= DISC_LEVEL
    rows = numpy.nonzero(bright.any(axis=1))[0]
    columns = numpy.nonzero(bright.any(axis=0))[0]
    return columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1


def marker_columns(shot):
    """Columns that show the marker in most rows: (first, last) of each run."""
    columns = numpy.nonzero(near(shot, MARKER).mean(axis=0) > 0.5)[0]
    runs = []
    for x in columns:
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(r) for r in runs]


class ScreenShapeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.media = harness.scratch_dir()
        make_movie(os.path.join(cls.media, "breit.mp4"), 640, 360)
        make_movie(os.path.join(cls.media, "schmal.mp4"), 480, 360)
        make_movie(os.path.join(cls.media, "anamorph.mp4"), 640, 360, stored=(480, 360))

    @classmethod
    def tearDownClass(cls):
        harness.remove_dir(cls.media)

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def start(self, xvfb, movie, output="cpu"):
        """The presenter on a talk of that movie, started from its launcher."""
        talk = os.path.join(self.scratch.root, "talk")
        os.makedirs(talk, exist_ok=True)
        os.symlink(os.path.join(self.media, movie), os.path.join(talk, movie))
        with open(os.path.join(talk, "talk.toml"), "w") as f:
            f.write(talk_toml(movie))
        show = harness.Program(xvfb, "presenter", talk, self.scratch.env(harness.SILENT_SOUND),
                               ["--video-output", output]).__enter__()
        self.addCleanup(show.__exit__, None, None, None)
        launcher = wait_window(xvfb, TITLE, WAIT)
        harness.click_in_window(xvfb, launcher, *centre(START_BUTTON))
        xvfb.find_display(TITLE, WAIT)
        return show

    def hold(self, xvfb, frame, area):
        """Waits until the picture in area (x, y, width, height) stands on the frame."""
        x, y, w, h = area

        def code():
            return harness.frame_code(harness.screen_pixels(xvfb)[y:y + h, x:x + w])
        harness.wait_until(lambda: code() == frame, WAIT, interval=0.1, what=f"frame {frame}")
        shot = harness.screen_pixels(xvfb)
        self.assertEqual(harness.frame_code(shot[y:y + h, x:x + w]), frame)
        return shot

    def end_without_finale(self, xvfb, show):
        xvfb.press("Escape")
        harness.close_window(xvfb, wait_window(xvfb, f"Feedback: {TITLE}", WAIT))
        self.assertEqual(show.wait(WAIT), 0, show.stderr)

    def assert_round(self, shot, what):
        width, height = disc_size(shot)
        self.assertAlmostEqual(width / height, 1.0, delta=0.01, msg=f"{what}: {width} x {height}")

    def assert_strips_black(self, shot):
        """The picture covers columns 239 to 1678; a column at each edge may blend with it."""
        self.assertEqual(black_share(shot[:, :238]), 1.0, "left strip")
        self.assertEqual(black_share(shot[:, 1680:]), 1.0, "right strip")

    def test_a_wide_movie_fills_a_wide_screen_undistorted(self):
        with harness.Xvfb(1920, 1080) as xvfb:
            show = self.start(xvfb, "breit.mp4")
            shot = self.hold(xvfb, HOLDS[0], (0, 0, 1920, 1080))  # the code across the whole width
            self.assert_round(shot, "the disc")
            self.end_without_finale(xvfb, show)

    def test_a_narrow_movie_stands_pillarboxed_and_the_finale_shows_the_desktop_as_it_was(self):
        with harness.Xvfb(1920, 1080) as xvfb, PaintedDesktop(xvfb, MARKERS):
            show = self.start(xvfb, "schmal.mp4")
            shot = self.hold(xvfb, HOLDS[0], (240, 0, 1440, 1080))
            self.assert_round(shot[:, 240:1680], "the disc")
            self.assert_strips_black(shot)
            xvfb.press("Prior")
            self.hold(xvfb, HOLDS[1], (240, 0, 1440, 1080))
            xvfb.press("Escape")  # past finale_from_frame: the finale

            seen = []  # the marker runs of the last screenshot, for the message

            def markers_at_their_place():
                shot = harness.screen_pixels(xvfb)
                if not harness.window_exists(xvfb, TITLE):
                    raise AssertionError(f"the display closed first; markers seen: {seen}")
                seen[:] = marker_columns(shot)
                return len(seen) == len(MARKERS) and all(
                    abs(first - x) <= 2 and abs(last - (x + width - 1)) <= 2
                    for (x, width), (first, last) in zip(MARKERS, seen))
            try:
                harness.wait_until(markers_at_their_place, FINALE, interval=0.1,
                                   what="the desktop's markers at their own x in the finale")
            except TimeoutError as e:
                self.fail(f"{e}; marker columns last seen: {seen}, wanted {MARKERS}")
            harness.close_window(xvfb, wait_window(xvfb, f"Feedback: {TITLE}", FINALE))
            self.assertEqual(show.wait(WAIT), 0, show.stderr)

    def test_beside_a_narrow_movie_on_the_gpu_output_is_black(self):
        with harness.Xvfb(1920, 1080) as xvfb, PaintedDesktop(xvfb, MARKERS):
            show = self.start(xvfb, "schmal.mp4", "gpu")
            shot = self.hold(xvfb, HOLDS[0], (240, 0, 1440, 1080))
            self.assert_strips_black(shot)
            self.end_without_finale(xvfb, show)
        self.assertNotIn("the GPU output did not start", show.stderr)

    def test_an_anamorphic_wide_movie_stands_letterboxed_on_a_4_3_screen(self):
        with harness.Xvfb(1024, 768) as xvfb, PaintedDesktop(xvfb, [(100, 40)]):
            show = self.start(xvfb, "anamorph.mp4")
            shot = self.hold(xvfb, HOLDS[0], (0, 96, 1024, 576))
            self.assert_round(shot[96:672], "the disc")
            # The picture's rows 96 to 671; a row at each edge may blend with it.
            self.assertEqual(black_share(shot[:95]), 1.0, "top band")
            self.assertEqual(black_share(shot[673:]), 1.0, "bottom band")
            self.end_without_finale(xvfb, show)


if __name__ == "__main__":
    unittest.main()
