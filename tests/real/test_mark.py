"""--mark under Xvfb on a speaker's talk folder: talk.toml and a generated
H.264 MP4 (B-frames, a long GOP) carrying the frame code. By keys alone: Right
steps exactly one frame at a time, H marks a hold, Page Up jumps to the next
hold and H there removes it, S writes talk.toml (the old one kept as
talk.toml.bak, the speaker's labels and comments kept), Escape leaves with exit
code 0. The kiosk then holds on exactly the holds written."""
import os
import tomllib

import harness
from launcher_support import Scratch
from show_facts import MARK_STRIP_HEIGHT

WAIT = 60
STEPS = 20  # Right presses from frame 0: a hold marked there
HOLDS = [60, 130, 200, 270]  # the short demo movie's holds, as the speaker wrote them
TALK = ('title = "Markiert"\nmovie = "Vortrag.mp4"\nend_frame = 335\nfinale_from_frame = 280\n' +
        "".join(f'\n# Halt bei {frame}\n[[hold]]\nframe = {frame}\nlabel = "Folie {frame}"\n'
                for frame in HOLDS))


def movie_area(width=1024, height=768):
    """Where --mark shows the 4:3 movie: above the strip, its aspect kept, centred."""
    above = height - MARK_STRIP_HEIGHT
    shown = round(above * 4 / 3)
    return ("the movie above the strip", (width - shown) // 2, 0, shown, above)


class MarkTest(harness.SharedXvfbTest):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.talk = os.path.join(self.scratch.root, "talk")
        os.makedirs(self.talk)
        harness.make_demo_mp4(self.talk, "Vortrag.mp4")
        self.talk_file = os.path.join(self.talk, "talk.toml")
        with open(self.talk_file, "w") as f:
            f.write(TALK)

    def written(self):
        with open(self.talk_file) as f:
            return f.read()

    def mark_by_keys(self):
        area = movie_area()
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Program(self.xvfb, "presenter", self.talk, env, args=["--mark"]) as mark:
            self.assertEqual(harness.wait_for_still_at(self.xvfb, 0, WAIT, area), 0)
            for _ in range(STEPS):
                self.xvfb.press("Right")
            self.assertEqual(harness.wait_for_still_at(self.xvfb, STEPS, WAIT, area), STEPS)
            self.xvfb.press("h")
            self.xvfb.press("Prior")
            self.assertEqual(harness.wait_for_still_at(self.xvfb, HOLDS[0], WAIT, area), HOLDS[0])
            self.xvfb.press("h")
            self.xvfb.press("s")
            harness.wait_until(lambda: self.written() != TALK, WAIT, what="talk.toml written")
            self.xvfb.press("Escape")
            self.assertEqual(mark.wait(WAIT), 0, mark.stderr)

    def test_holds_marked_by_keys_are_written_and_held_by_the_show(self):
        self.mark_by_keys()
        with open(self.talk_file + ".bak") as f:
            self.assertEqual(f.read(), TALK)
        text = self.written()
        written = [STEPS] + HOLDS[1:]
        talk = tomllib.loads(text)
        self.assertEqual([h["frame"] for h in talk["hold"]], written)
        self.assertEqual([h["label"] for h in talk["hold"]],
                         ["Halt 0"] + [f"Folie {frame}" for frame in HOLDS[1:]])
        self.assertNotIn(f"# Halt bei {HOLDS[0]}", text)
        self.assertIn(f"# Halt bei {HOLDS[1]}", text)
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Program(self.xvfb, "kiosk", self.talk, env, args=["--unattended"]) as show:
            for frame in written:
                self.assertEqual(harness.wait_for_still(self.xvfb, frame, WAIT), frame)
            harness.end_process(show.proc)
            self.assertEqual(show.wait(10), 0, show.stderr)
