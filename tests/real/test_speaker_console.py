"""The speaker's console on a second monitor with a talk file that has notes,
a duration and minutes per hold, in one show run: the console shows the
current hold's picture (what the room sees) beside the next one's, each
carrying its hold's frame code; the page's state carries the notes and a
remaining time that falls with the time passed and stands while P pauses the
clock; G 1 2 Return stands the show exactly on hold 12."""
import json
import os
import re
import socket
import subprocess
import time
import unittest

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

    def stands_at(self, xvfb, hold):
        """The show, the console's current and next picture all at their holds."""
        frame, after = HOLDS[hold][0], HOLDS[hold + 1][0]
        self.assertEqual(harness.wait_for_still_at(xvfb, frame, 60, LEFT), frame)
        self.assertEqual(harness.wait_for_still_at(xvfb, frame, 30, CURRENT), frame)
        self.assertEqual(harness.wait_for_still_at(xvfb, after, 30, NEXT), after)
        harness.wait_until(lambda: self.status()["hold"] == hold, 5, what=f"the state at {hold}")

    def test_pictures_clock_notes_and_a_jump(self):
        port = free_port()
        args = ["--unattended", "--screen", "LEFT", "--console", "PULT", "--remote", str(port)]
        with harness.Xvfb(*SCREEN) as xvfb:
            harness.split_screen(xvfb, [LEFT, PULT])
            with harness.Program(xvfb, "presenter", self.work, self.env, args) as show:
                self.client, self.auth = self.pair(show, port)
                self.stands_at(xvfb, 0)  # about 30 s: the intro, the gap, 749 frames
                self.check_clock(xvfb)
                for key in ("g", "1", "2", "Return"):
                    xvfb.press(key)
                self.stands_at(xvfb, 12)
                state = self.status()
                self.assertEqual(state["notes"], NOTES[12])
                self.assertIn("behind", state)
                xvfb.press("Escape")
                self.assertEqual(show.wait(30), 0)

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
        harness.wait_until(lambda: self.status()["clockPaused"], 5, what="the clock paused")
        paused = self.status()["remaining"]
        time.sleep(2.5)  # a pause of some seconds, which must not count
        self.assertEqual(self.status()["remaining"], paused)
        xvfb.press("p")
        harness.wait_until(lambda: not self.status()["clockPaused"], 5, what="the clock again")
        harness.wait_until(lambda: self.status()["remaining"] < paused, 5,
                           what="the remaining time falling again")


if __name__ == "__main__":
    unittest.main()
