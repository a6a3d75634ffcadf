"""Media copied in a hurry: sound files swapped, cut short or empty, movies cut
short or empty, no display, no writable temporary folder. Each case has a clear
outcome and the program neither crashes nor hangs."""
import os
import socket
import subprocess
import threading
import time
import unittest

import harness
import test_feedback as feedback
from launcher_support import WAIT, Scratch, at_feedback_window, dismiss_message
from show_facts import DISPLAY_TITLE, FEEDBACK_MESSAGE_TITLE, INTRO_CODES, MOVIE_ERROR_TITLE

TRACKS = ["background01.ogg", os.path.join("GFX", "background_2.ogg"),
          os.path.join("GFX", "background_3.ogg"), os.path.join("GFX", "background_4_lang.ogg"),
          os.path.join("GFX", "ende.ogg"), os.path.join("GFX", "explode.ogg")]
START_SOUND = os.path.join("GFX", "start.wav")


class BadInputTest(unittest.TestCase):
    def work_dir(self, **changes):
        work = harness.demo_copy(**changes)
        self.addCleanup(harness.remove_dir, work)
        return work

    def assert_main_movie_runs(self, xvfb, show, timeout=60):
        """The main movie is seen moving, and the program is still there."""
        def frame():
            # A program that ended is a failure of its own, not a missing picture.
            if not show.running():
                show.wait(5)
                raise AssertionError(f"program ended: {show.proc.returncode}\n{show.stderr}")
            return harness.shown_frame(xvfb)
        first = harness.wait_until(
            lambda: (frame() or INTRO_CODES) < INTRO_CODES and frame(),
            timeout, interval=0.1, what="the main movie")
        harness.wait_until(lambda: (frame() or 0) > first, 20, interval=0.1,
                           what="the main movie moving")
        self.assertTrue(show.running(), show.stderr)

    def test_without_display_a_message_and_exit_code_1(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        work = self.work_dir()
        for program in ("presenter", "kiosk"):
            with self.subTest(program=program):
                done = subprocess.run([os.path.join(harness.BUILD_DIR, "apps", program)],
                                      cwd=work, env=env, stdin=subprocess.DEVNULL,
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertNotEqual(done.stderr.strip(), "")

    def test_sound_files_swapped_cut_or_empty_leave_the_show_running(self):
        wav, ogg = harness.demo_bytes(START_SOUND), harness.demo_bytes("background01.ogg")
        cases = [
            ("ogg that is a wav and wav that is an ogg", {"background01.ogg": wav, START_SOUND: ogg}),
            ("zero-byte", {path: b"" for path in TRACKS + [START_SOUND]}),
            ("truncated", {path: harness.demo_bytes(path, 0.5) for path in TRACKS + [START_SOUND]}),
        ]
        for name, replace in cases:
            with self.subTest(sound=name), harness.Xvfb() as xvfb, \
                    harness.Program(xvfb, "presenter", self.work_dir(replace=replace),
                                    harness.SILENT_SOUND) as show:
                harness.start_show(xvfb, show)
                self.assert_main_movie_runs(xvfb, show)

    def test_empty_intro_escape_brings_the_main_movie(self):
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work_dir(replace={"intro.mpg": b""}),
                                harness.SILENT_SOUND) as show:
            harness.start_show(xvfb, show)
            # Longer than the gap before the intro phase: the show waits there, and
            # no main-movie frame may show meanwhile.
            deadline = time.monotonic() + 4
            while time.monotonic() < deadline:
                frame = harness.shown_frame(xvfb)
                self.assertTrue(frame is None or frame >= INTRO_CODES, frame)
                time.sleep(0.2)
            xvfb.press("Escape")
            self.assert_main_movie_runs(xvfb, show)

    def test_truncated_intro_plays_its_first_part_then_the_main_movie(self):
        replace = {"intro.mpg": harness.demo_bytes("intro.mpg", 0.5)}
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work_dir(replace=replace),
                                harness.SILENT_SOUND) as show:
            harness.start_show(xvfb, show)
            harness.wait_until(lambda: (harness.shown_frame(xvfb) or 0) >= INTRO_CODES,
                               30, interval=0.1, what="the intro's first part")
            self.assert_main_movie_runs(xvfb, show)

    def test_empty_main_movie_brings_the_movie_message(self):
        replace = {"Cinematics.avi": b"", "Cinematics 800600.avi": b""}
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work_dir(replace=replace),
                                harness.SILENT_SOUND) as show:
            harness.start_show(xvfb, show)
            harness.wait_until(lambda: not show.running()
                               or harness.window_exists(xvfb, MOVIE_ERROR_TITLE), 30,
                               what="the movie message")
            if not show.running():
                self.assertEqual(show.wait(5), 1, show.stderr)
            self.assertFalse(harness.window_exists(xvfb, DISPLAY_TITLE))

    def test_truncated_main_movie_plays_its_first_part(self):
        replace = {"Cinematics.avi": harness.demo_bytes("Cinematics.avi", 0.3)}
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work_dir(replace=replace),
                                harness.SILENT_SOUND) as show:
            harness.start_show(xvfb, show)
            self.assert_main_movie_runs(xvfb, show)

    def test_no_writable_temporary_folder_the_show_still_starts(self):
        # /proc takes no new files, not even from root.
        env = {**harness.SILENT_SOUND, "TMPDIR": "/proc", "XDG_RUNTIME_DIR": "/proc"}
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work_dir(), env) as show:
            harness.start_show(xvfb, show)
            self.assert_main_movie_runs(xvfb, show)


class SilentServer:
    """A TCP server on the loopback address: `greeting` None accepts and never
    answers (a hung server); else it sends the greeting and closes."""

    def __init__(self, greeting=None):
        self.greeting = greeting
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.accepted = []
        self.thread = threading.Thread(target=self.serve, daemon=True)

    def serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.accepted.append(conn)
            if self.greeting:
                conn.sendall(self.greeting)
                conn.close()

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.listener.close()
        for conn in self.accepted:
            conn.close()
        self.thread.join(5)

    def settings(self):
        return (f'smtpServer = "127.0.0.1:{self.port}"\nmailAddress = "{feedback.ADDRESS}"\n'
                f'login = "{feedback.LOGIN}"\n')


class MailFaultTest(unittest.TestCase):
    """A mail server that refuses, hangs or shows a certificate nobody vouches
    for: the comment is kept in the local feedback file, a message tells that
    the mail was not delivered (once the mail's time-out, 20 s, has passed for
    the hanging one), and one line on standard error why; the program ends with
    exit code 0, the password is sent nowhere."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def send_comment(self, settings, text, reason):
        self.scratch.write_settings(settings)
        with at_feedback_window(self.scratch, feedback.PASSWORD) as (xvfb, program):
            feedback.FeedbackTest.type_text(xvfb, text)
            feedback.FeedbackTest.send(xvfb)
            dismiss_message(xvfb, FEEDBACK_MESSAGE_TITLE, WAIT + 30)
            self.assertEqual(program.wait(WAIT), 0)
        path = self.scratch.feedback_file()
        self.assertTrue(os.path.exists(path), "the comment was lost")
        with open(path, encoding="utf-8") as f:
            self.assertIn(f"\n{text}\n", f.read())
        self.assertNotIn(feedback.PASSWORD, program.stdout + program.stderr)
        told = [line for line in program.stderr.splitlines() if line.startswith("feedback: ")]
        self.assertEqual(len(told), 1, program.stderr)
        self.assertRegex(told[0], "^feedback: mail not delivered: .*" + reason)

    def test_refusing_server(self):
        with SilentServer(b"554 5.3.2 no service here\r\n") as server:
            self.send_comment(server.settings(), "abgewiesen", "554")

    def test_hanging_server(self):
        with SilentServer() as server:
            self.send_comment(server.settings(), "haengt", "[Tt]ime")

    def test_certificate_nobody_vouches_for(self):
        other = feedback.MailServer(self.scratch.root)  # its certificate is trusted instead
        with feedback.MailServer(os.path.join(self.scratch.root, "work")) as server:
            settings = server.settings().replace(server.cert, other.cert)
            self.send_comment(settings, "falsches Zertifikat", "")
        self.assertEqual(server.recorder.logins, [], "the password went to an unverified server")
        self.assertEqual(server.recorder.messages, [])


if __name__ == "__main__":
    unittest.main()
