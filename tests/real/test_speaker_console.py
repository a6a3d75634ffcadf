"""The speaker's console on a second monitor with a talk file that has notes,
a duration and minutes per hold, in one show run: the console shows the
current hold's picture (what the room sees) beside the next one's, each
carrying its hold's frame code; the page's state carries the notes and a
remaining time that falls with the time passed and stands while P pauses the
clock; G 1 2 Return stands the show exactly on hold 12; GET /api/picture/current
answers the current hold's picture. After the show its rehearsal record names
each hold the show stood at with the times the test saw, and --rehearsals
prints them in lines that fit 80 columns."""
import glob
import io
import json
import os
import re
import socket
import subprocess
import time
import tomllib
import unittest

import numpy
from PIL import Image

import harness
from show_facts import HOLDS
from test_remote import Client

# name, x, y, width, height: the show on LEFT, the console on PULT.
LEFT = ("LEFT", 0, 0, 1024, 768)
PULT = ("PULT", 1024, 0, 1280, 720)
SCREEN = (2304, 768)
# The two pictures on the console's 1280 x 720 canvas, which PULT shows 1:1.
CURRENT = ("current", PULT[1] + 20, PULT[2] + 100, 480, 360)
NEXT = ("next", PULT[1] + 520, PULT[2] + 100, 480, 360)
NOTES = {0: "Begrüßen,\ndann die Gliederung", 12: "Der Reaktor von oben"}
SLOT_SECONDS = 20 * 60
TITLE = "3D Velandor"  # the built-in talk's, which --print-talk gives the file
CLOSE = 0.5  # seconds: a record's time against the moment the test saw or did it


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def speaker_talk():
    """The built-in talk as its talk.toml with a slot, notes and minutes."""
    text = subprocess.run([os.path.join(harness.BUILD_DIR, "apps", "presenter"), "--print-talk"],
                          check=True, capture_output=True, text=True, timeout=30).stdout
    text = re.sub(r"^(finale_from_frame = \d+\n)", r'\1duration = "20:00"\n', text, count=1,
                  flags=re.M)
    for hold, notes in NOTES.items():
        frame = HOLDS[hold][0]
        escaped = notes.replace("\n", "\\n")
        text = text.replace(f"\nframe = {frame}\n",
                            f'\nframe = {frame}\nnotes = "{escaped}"\nminutes = 1.5\n', 1)
    return text.encode()


class SpeakerConsole(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy(replace={"talk.toml": speaker_talk()})
        self.addCleanup(harness.remove_dir, self.work)
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        self.pin_file = os.path.join(runtime, "velandor-remote-pin")
        self.env = {**harness.SILENT_SOUND, "XDG_CONFIG_HOME": self.work,
                    "XDG_STATE_HOME": self.work, "XDG_RUNTIME_DIR": runtime}

    def pair(self, show, port):
        """Unattended, the PIN is in its file, which the program names on standard error."""
        def written():
            show.err.seek(0)
            return f"the PIN is in {self.pin_file}".encode() in show.err.read()
        harness.wait_until(written, 30, what="the PIN file named on standard error")
        with open(self.pin_file) as f:
            pin = f.read().strip()
        client = Client(port)
        status, headers, _ = client.pin(pin)
        self.assertEqual(status, 200)
        token = re.match(r"velandor=([0-9a-f]{32});", headers["Set-Cookie"]).group(1)
        return client, {"Authorization": f"Bearer {token}"}

    def status(self):
        code, _, body = self.client.request("GET", "/api/status", self.auth)
        self.assertEqual(code, 200)
        return json.loads(body)

    def first_seen(self, xvfb, frame):
        """The moment the show's monitor first shows the frame: its hold reached."""
        _, x, y, w, h = LEFT
        seen = []
        def shown():
            code = harness.frame_code(harness.screen_pixels(xvfb)[y:y + h, x:x + w])
            if code == frame:
                seen.append(time.monotonic())
            return bool(seen)
        harness.wait_until(shown, 60, interval=0.01, what=f"frame {frame} on the show")
        return seen[0]

    def current_picture(self):
        """The frame code of GET /api/picture/current, None while there is none."""
        code, headers, body = self.client.request("GET", "/api/picture/current", self.auth)
        if code == 404:
            return None
        self.assertEqual(code, 200)
        self.assertEqual(headers.get("Content-Type"), "image/png")
        return harness.frame_code(numpy.asarray(Image.open(io.BytesIO(body)).convert("RGB")))

    def stands_at(self, xvfb, hold):
        """The show, the console's current and next picture and the current
        picture served all at their holds; the moment the hold was reached."""
        frame, after = HOLDS[hold][0], HOLDS[hold + 1][0]
        reached = self.first_seen(xvfb, frame)
        self.assertEqual(harness.wait_for_still_at(xvfb, frame, 10, LEFT), frame)
        self.assertEqual(harness.wait_for_still_at(xvfb, frame, 30, CURRENT), frame)
        self.assertEqual(harness.wait_for_still_at(xvfb, after, 30, NEXT), after)
        harness.wait_until(lambda: self.status()["hold"] == hold, 5, what=f"the state at {hold}")
        harness.wait_until(lambda: self.current_picture() == frame, 10,
                           what=f"the current picture of hold {hold}")
        return reached

    def test_pictures_clock_notes_and_a_jump(self):
        port = free_port()
        args = ["--unattended", "--screen", "LEFT", "--console", "PULT", "--remote", str(port)]
        with harness.Xvfb(*SCREEN) as xvfb:
            harness.split_screen(xvfb, [LEFT, PULT])
            with harness.Program(xvfb, "presenter", self.work, self.env, args) as show:
                self.client, self.auth = self.pair(show, port)
                did = {"reached": {0: self.stands_at(xvfb, 0)}}  # about 30 s: intro, gap, 749 frames
                did["paused"] = self.check_clock(xvfb)
                for key in ("g", "1", "2", "Return"):
                    xvfb.press(key)
                did["left"] = {0: time.monotonic()}
                did["reached"][12] = self.stands_at(xvfb, 12)
                state = self.status()
                self.assertEqual(state["notes"], NOTES[12])
                self.assertIn("behind", state)
                xvfb.press("Escape")
                did["left"][12] = time.monotonic()
                self.assertEqual(show.wait(30), 0)
        self.check_rehearsal(did)

    def check_clock(self, xvfb):
        first, since = self.status(), time.monotonic()
        self.assertEqual(first["notes"], NOTES[0])
        self.assertFalse(first["clockPaused"])
        self.assertLessEqual(first["remaining"], SLOT_SECONDS)
        self.assertGreater(first["remaining"], SLOT_SECONDS - 60)
        harness.wait_until(lambda: first["remaining"] - self.status()["remaining"] >= 3, 10,
                           what="the remaining time falling")
        fell, passed = first["remaining"] - self.status()["remaining"], time.monotonic() - since
        self.assertLess(abs(fell - passed), 1.5)  # whole seconds, rounded up
        xvfb.press("p")
        pause_began = time.monotonic()
        harness.wait_until(lambda: self.status()["clockPaused"], 5, what="the clock paused")
        paused = self.status()["remaining"]
        time.sleep(2.5)  # a pause of some seconds, which must not count
        self.assertEqual(self.status()["remaining"], paused)
        xvfb.press("p")
        resumed = time.monotonic()
        harness.wait_until(lambda: not self.status()["clockPaused"], 5, what="the clock again")
        harness.wait_until(lambda: self.status()["remaining"] < paused, 5,
                           what="the remaining time falling again")
        return resumed - pause_began

    def check_rehearsal(self, did):
        """One record: holds 0 and 12 (the jump stood at none between), each
        shown as long as the test left it there, the pause told apart; then the
        table of --rehearsals."""
        records = glob.glob(os.path.join(self.work, "velandor", "rehearsals", TITLE, "*.toml"))
        self.assertEqual(len(records), 1, records)
        with open(records[0], "rb") as f:
            record = tomllib.load(f)
        self.assertEqual(record["title"], TITLE)
        self.assertFalse(record["stopped"])
        stays = record["hold"]
        self.assertEqual([s["hold"] for s in stays], [0, 12])
        self.assertEqual([s["label"] for s in stays], [HOLDS[0][1], HOLDS[12][1]])
        for stay in stays:
            hold = stay["hold"]
            self.assertLess(abs(stay["shown"] - (did["left"][hold] - did["reached"][hold])), CLOSE,
                            stay)
        self.assertLess(abs((stays[1]["reached"] - stays[0]["reached"]) -
                            (did["reached"][12] - did["reached"][0])), CLOSE, stays)
        self.assertLess(abs(stays[0]["paused"] - did["paused"]), CLOSE, stays)
        self.assertEqual(stays[1]["paused"], 0)
        table = subprocess.run(
            [os.path.join(harness.BUILD_DIR, "apps", "presenter"), "--rehearsals", "--talk",
             self.work], env={**os.environ, **self.env}, check=True, capture_output=True,
            text=True, timeout=30).stdout
        for line in table.splitlines():
            self.assertLess(len(line), 80, line)
        self.assertIn(f'Rehearsals of "{TITLE}": 1 run\n', table)
        self.assertIn(f"Run 1: {record['started']}\n", table)
        for stay in stays:
            talked = round(stay["shown"] * 1000) - round(stay["paused"] * 1000)  # ms
            seconds = (talked + 500) // 1000
            row = next(l for l in table.splitlines() if l.startswith(f"{stay['hold']:4d} "))
            # The plan's 1:30 at both; the run's time, and the mean of one run, within it.
            time_text = f"{seconds // 60}:{seconds % 60:02d}"
            self.assertTrue(row.endswith(f"1:30    {time_text}    {time_text}"), row)


if __name__ == "__main__":
    unittest.main()
