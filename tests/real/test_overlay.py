"""The diagnostics overlay over the movie under Xvfb: F1 shows the four lines as
white text on black boxes at their places in the top-left corner, over the held
and over the running movie, leaving the rest of the picture alone; F1 again
removes them."""
import subprocess
import unittest

import numpy
from PIL import ImageFont

import harness
from show_facts import HOLD_FRAMES

CORNER = (100, 400)  # rows, columns of the screen that the overlay may touch
LINE_TOPS = (10, 25, 50, 65)
LINE_LEFT = 10
WIDTH_SLACK = 3  # pixels between the box and the text's width as measured here


def overlay_font():
    """The face the overlay's font 0 ("Arial", 12 points taken as pixels) resolves to."""
    path = subprocess.run(["fc-match", "-f", "%{file}", "Arial"], capture_output=True,
                          text=True, check=True).stdout
    return ImageFont.truetype(path, 12)


def grey(shot):
    """Pixels without colour: the black boxes and the white text on them (the
    demo talk's backgrounds are all coloured)."""
    s = shot.astype(numpy.int16)
    return (abs(s[:, :, 0] - s[:, :, 1]) < 20) & (abs(s[:, :, 1] - s[:, :, 2]) < 20)


def boxes(shot):
    """Per line top: (first, last) column of the box that starts there, or None.
    A box column is grey over all the box's rows."""
    height = box_height(shot)
    if height == 0:
        return [None] * len(LINE_TOPS)
    mask = grey(shot)
    found = []
    for top in LINE_TOPS:
        columns = mask[top:top + height, :CORNER[1]].all(axis=0)
        if not columns[LINE_LEFT]:
            found.append(None)
            continue
        last = LINE_LEFT
        while last + 1 < CORNER[1] and columns[last + 1]:
            last += 1
        found.append((LINE_LEFT, last))
    return found


def box_height(shot):
    """Rows of the first box: grey rows running down from the first line's top."""
    column = grey(shot)[:, LINE_LEFT]
    height = 0
    while column[LINE_TOPS[0] + height]:
        height += 1
    return height


def shot_with_lines(xvfb):
    """[screen] when all four boxes are on it, else None."""
    shot = harness.screen_pixels(xvfb)
    return [shot] if all(boxes(shot)) else None


def corner_differs(shot, plain):
    return bool((shot[:CORNER[0], :CORNER[1]] != plain[:CORNER[0], :CORNER[1]]).any())


def outside_corner_diff(shot, plain):
    diff = numpy.abs(shot.astype(numpy.int16) - plain.astype(numpy.int16))
    diff[:CORNER[0], :CORNER[1]] = 0
    return float(diff.mean())


class OverlayTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)
        self.font = overlay_font()

    def text_width(self, text):
        return self.font.getlength(text)

    def assert_box(self, box, text, what):
        self.assertIsNotNone(box, f"no box for {what}")
        self.assertEqual(box[0], LINE_LEFT, what)
        width = box[1] - box[0] + 1
        self.assertLessEqual(abs(width - self.text_width(text)), WIDTH_SLACK,
                             f"{what}: box {width} px wide for {text!r}")

    def assert_lines(self, shot, plain, frame, hold, status):
        """The four boxes at their places, sized to their texts, white text on
        black inside, the gap between the pairs and everything else untouched."""
        height = box_height(shot)
        self.assertTrue(10 <= height <= 15, f"box height {height}")  # lines are 15 px apart
        found = boxes(shot)
        fps = found[0]
        self.assertIsNotNone(fps, "no box for line 1")
        self.assertGreaterEqual(fps[1] - fps[0] + 1, self.text_width("FPS: 1") - WIDTH_SLACK)
        self.assertLessEqual(fps[1] - fps[0] + 1, self.text_width("FPS: 99999999") + WIDTH_SLACK)
        self.assert_box(found[1], f"Current Frame: {frame}", "line 2")
        self.assert_box(found[2], f"Haltepunkt: {hold}", "line 3")
        self.assert_box(found[3], f"Movie Status: {status}", "line 4")
        for top, box in zip(LINE_TOPS, found):
            inside = shot[top:top + height, box[0]:box[1] + 1].astype(numpy.int16).sum(axis=2)
            self.assertGreater((inside < 60).mean(), 0.5, f"black box at {top}")
            self.assertGreater((inside > 600).mean(), 0.03, f"white text at {top}")
        band = slice(LINE_TOPS[1] + height, LINE_TOPS[2])
        self.assertFalse(grey(shot)[band, :CORNER[1]].any(), "the band between the pairs")
        self.assertFalse(grey(shot)[:LINE_TOPS[0], :CORNER[1]].any(), "above the first line")
        if plain is not None:
            self.assertLess(outside_corner_diff(shot, plain), 1.0, "picture outside the corner")

    def test_f1_shows_the_four_lines_and_f1_again_removes_them(self):
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, harness.SILENT_SOUND) as show:
            harness.start_show(xvfb, show)
            self.assertEqual(harness.wait_for_still(xvfb, HOLD_FRAMES[0], 120), HOLD_FRAMES[0])
            plain = harness.screen_pixels(xvfb)
            self.assertEqual(boxes(plain), [None] * 4, "no overlay before F1")

            xvfb.press("F1")
            shot = harness.wait_until(lambda: shot_with_lines(xvfb), 30, interval=0.1,
                                      what="overlay shown")[0]
            # Held at hold 0: the hold step does not query the movie, the status is empty.
            self.assert_lines(shot, plain, HOLD_FRAMES[0], 0, "")
            self.assertEqual(harness.frame_code(shot), HOLD_FRAMES[0])

            xvfb.press("F1")
            harness.wait_until(lambda: not corner_differs(harness.screen_pixels(xvfb), plain), 30,
                               interval=0.1, what="overlay removed")
            self.assertEqual(harness.shown_frame(xvfb), HOLD_FRAMES[0])

            # Over the running movie: on the way to hold 1 the status names the frame queried.
            xvfb.press("F1")
            harness.wait_until(lambda: shot_with_lines(xvfb), 30, interval=0.1,
                               what="overlay shown again")
            xvfb.press("Prior")

            def running_shot():
                s = harness.screen_pixels(xvfb)
                frame = harness.frame_code(s)
                return [s] if frame is not None and 760 <= frame <= 840 and all(boxes(s)) else None
            shot = harness.wait_until(running_shot, 30, interval=0.05,
                                      what="overlay while playing")[0]
            self.assert_lines(shot, None, 100, 1, "Status: 100")  # three digits, as any frame here
            self.assertTrue(show.running(), show.stderr)


if __name__ == "__main__":
    unittest.main()
