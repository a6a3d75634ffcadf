"""A speaker's own movie under Xvfb: a talk folder holding nothing but
talk.toml and an H.264 MP4 with B-frames and a long GOP (the short demo talk's
frames with their frame code). The presenter: the launcher and the feedback
window under the talk's title, every hold exact on Next, Back and a digit, no
hold past end_frame in the file and still Next from the last hold plays to the
end, the finale with the program's own effects heard, exit 0. Then talk files
whose media are not local files: refused with their line, or not played, and
nothing opened on the network."""
import os
import shutil
import socket
import threading
import time
import unittest

import harness
from launcher_support import Scratch, wait_window
from show_facts import START_BUTTON, centre

WAIT = 60
FINALE = 240        # seconds: the finale moves per displayed frame, slow on a busy machine
HOLDS = [60, 130, 200, 270]  # the short demo movie's holds; none past the end in the file
END_FRAME = 335
TITLE = "Mein eigener Vortrag"
CLOSING_HZ = 261.63  # the lowest note of the program's own closing sound
BLAST_HZ = 100       # well inside the own explosion's low-passed noise, below every note
AUDIBLE_DB = -110   # the closing chord's note, against exact-zero silence
BLAST_DB = -80      # the explosion at 100 Hz; the closing sound's own leak there stays below -94


def talk_toml(movie="Vortrag.mp4"):
    holds = "".join(f"\n[[hold]]\nframe = {frame}\n" for frame in HOLDS)
    return (f'title = "{TITLE}"\nmovie = "{movie}"\nend_frame = {END_FRAME}\n'
            f'finale_from_frame = 280\nfeedback_text = "Danke fürs Zuhören!"\n' + holds)


class Listener:
    """A TCP server on loopback that counts the connections it is offered."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.accepted = 0
        self.done = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.done:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                continue
            self.accepted += 1
            conn.close()

    def close(self):
        self.done = True
        self.thread.join(5)
        self.sock.close()


class SpeakerMovieTest(harness.SharedXvfbTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.media = harness.scratch_dir()
        harness.make_demo_mp4(cls.media, "Vortrag.mp4")

    @classmethod
    def tearDownClass(cls):
        harness.remove_dir(cls.media)
        super().tearDownClass()

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.talk = os.path.join(self.scratch.root, "talk")
        os.makedirs(self.talk)
        shutil.copy(os.path.join(self.media, "Vortrag.mp4"), self.talk)

    def write_talk(self, text):
        with open(os.path.join(self.talk, "talk.toml"), "w") as f:
            f.write(text)

    def still(self, frame):
        return harness.wait_for_still(self.xvfb, frame, WAIT)

    def test_a_folder_with_talk_toml_and_an_mp4_plays_the_whole_show(self):
        self.write_talk(talk_toml())
        self.assertEqual(sorted(os.listdir(self.talk)), ["Vortrag.mp4", "talk.toml"])
        env, wave = harness.wave_capture_config(self.scratch.root)
        with harness.Program(self.xvfb, "presenter", self.talk, self.scratch.env(env)) as show:
            launcher = wait_window(self.xvfb, TITLE, WAIT)
            harness.click_in_window(self.xvfb, launcher, *centre(START_BUTTON))
            self.assertEqual(self.still(HOLDS[0]), HOLDS[0])
            self.xvfb.press("Prior")
            self.assertEqual(self.still(HOLDS[1]), HOLDS[1], "Next")
            self.xvfb.press("Next")
            self.assertEqual(self.still(HOLDS[0]), HOLDS[0], "Back")
            self.xvfb.press("3")
            self.assertEqual(self.still(HOLDS[3]), HOLDS[3], "the digit 3")
            self.xvfb.press("Prior")
            ended_at = time.monotonic()
            feedback = wait_window(self.xvfb, f"Feedback: {TITLE}", FINALE)
            self.assertGreater(time.monotonic() - ended_at, 10.1, "the finale ran")
            harness.close_window(self.xvfb, feedback)
            self.assertEqual(show.wait(WAIT), 0, show.stderr)
        samples, rate = harness.read_wave(wave)
        levels = harness.tone_levels(samples, rate, [CLOSING_HZ, BLAST_HZ])
        closing = harness.onset(levels, 0, AUDIBLE_DB)
        blast = harness.onset(levels, 1, BLAST_DB)
        print(f"\nclosing sound heard at {closing} s, explosion at {blast} s", flush=True)
        self.assertIsNotNone(closing, "the program's own closing sound never heard")
        self.assertIsNotNone(blast, "the program's own explosion never heard")
        self.assertGreater(blast, closing + 1.5, "the explosion follows the 2 s pause")

    def refused(self, entry_key, value, expected_line, extra=""):
        text = talk_toml().replace('movie = "Vortrag.mp4"\n', "")
        self.write_talk(text.replace("end_frame", f'{entry_key} = "{value}"\n{extra}end_frame', 1))
        with harness.Program(self.xvfb, "presenter", self.talk, self.scratch.env()) as show:
            self.assertEqual(show.wait(WAIT), 2, show.stderr)
        self.assertIn(f"talk.toml:{expected_line}: '{entry_key}' \"{value}\"", show.stderr)
        return show.stderr

    def test_media_that_are_not_local_files_are_refused_and_nothing_is_fetched(self):
        listener = Listener()
        self.addCleanup(listener.close)
        url = f"http://127.0.0.1:{listener.port}/talk.mp4"
        with self.subTest("a URL"):
            self.assertIn("URL or player protocol", self.refused("movie", url, 2))
        with self.subTest("a player protocol"):
            self.assertIn("URL or player protocol", self.refused("movie", "av://lavfi:testsrc", 2))
        with self.subTest("a playlist by its name"):
            self.assertIn("playlist", self.refused("movie", "liste.m3u", 2))
        with self.subTest("a pipe"):
            os.mkfifo(os.path.join(self.talk, "pipe.mp4"))
            self.assertIn("not a regular file", self.refused("movie", "pipe.mp4", 2))
        # A playlist under a movie's name is no movie: the player follows none
        # of its entries; --check names it, and the show refuses the talk file
        # before any window, as it refuses every other fault of the file.
        with open(os.path.join(self.talk, "versteckt.mp4"), "w") as f:
            f.write(f"#EXTM3U\n#EXTINF:10,talk\n{url}\n")
        self.write_talk(talk_toml("versteckt.mp4"))
        with self.subTest("a hidden playlist, --check"):
            with harness.Program(self.xvfb, "presenter", self.talk, self.scratch.env(),
                                 args=["--check"]) as check:
                self.assertEqual(check.wait(WAIT), 1, check.stderr)
            self.assertIn("versteckt.mp4: not a movie", check.stdout)
        with self.subTest("a hidden playlist, the show"):
            with harness.Program(self.xvfb, "presenter", self.talk, self.scratch.env(),
                                 args=["--unattended"]) as show:
                self.assertEqual(show.wait(WAIT), 2, show.stderr)
            self.assertIn("talk.toml:2: 'movie' \"versteckt.mp4\" cannot be played", show.stderr)
        self.assertEqual(listener.accepted, 0, "a connection was made to the talk's URL")


if __name__ == "__main__":
    unittest.main()
