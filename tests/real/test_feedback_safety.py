"""The audience's comment is never lost in silence, with the real presenter
under Xvfb: it is in the local feedback file before the mail is tried (a kill
during a delivery to a server that never answers loses nothing); a comment
that can be neither mailed nor written brings a message and the window stays;
on a full disk the feedback file stays byte for byte as it was, no fragment of
the entry in it; a settings file whose password others can read is refused
with the fix."""
import errno
import os
import signal
import subprocess
import time
import unittest

import harness
import test_feedback as feedback
from launcher_support import WAIT, Scratch, at_feedback_window, dismiss_message, wait_window
from show_facts import FEEDBACK_MESSAGE_TITLE, FEEDBACK_TITLE
from test_bad_inputs import SilentServer

KILL_AFTER = 3.0  # seconds of a delivery that hangs


class FeedbackSafetyTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def kept(self):
        path = self.scratch.feedback_file()
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8") as f:
            return f.read()

    def type_and_send(self, xvfb, text):
        feedback.FeedbackTest.type_text(xvfb, text)
        feedback.FeedbackTest.send(xvfb)

    def test_killed_during_a_delivery_that_hangs_keeps_the_comment(self):
        with SilentServer() as server:
            self.scratch.write_settings(server.settings())
            with at_feedback_window(self.scratch, feedback.PASSWORD) as (xvfb, program):
                self.type_and_send(xvfb, "gerettet")
                harness.wait_until(lambda: server.accepted, WAIT, what="the delivery begun")
                deadline = time.monotonic() + KILL_AFTER
                while time.monotonic() < deadline:  # the window is serviced while it sends
                    self.assertTrue(program.running())
                    self.assertTrue(harness.window_ids(xvfb, FEEDBACK_TITLE))
                    time.sleep(0.2)
                program.proc.send_signal(signal.SIGKILL)
                program.wait(WAIT)
        self.assertIn("\ngerettet\n", self.kept())
        self.assertNotIn("verschickt", self.kept())
        self.assertNotIn(feedback.PASSWORD, self.kept())

    def test_no_server_and_a_read_only_data_folder_brings_a_message(self):
        # A read-only bind mount: even root gets "read-only file system" there.
        done = subprocess.run(["mount", "--bind", "-o", "ro", self.scratch.data,
                               self.scratch.data], capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            self.skipTest("mount is not available here: " + done.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", self.scratch.data], timeout=20)
        with at_feedback_window(self.scratch, feedback.PASSWORD) as (xvfb, program):
            self.type_and_send(xvfb, "bleibt im Fenster")
            dismiss_message(xvfb, FEEDBACK_MESSAGE_TITLE)
            self.assertTrue(program.running(), "the window stays open with the text")
            self.assertTrue(harness.window_ids(xvfb, FEEDBACK_TITLE))
            harness.close_window(xvfb, wait_window(xvfb, FEEDBACK_TITLE))
            self.assertEqual(program.wait(WAIT), 0)
        self.assertEqual(self.kept(), "")

    def fill_up(self, folder):
        """Writes a file into folder until its file system is full."""
        with open(os.path.join(folder, "filler"), "wb", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"\0" * 4096)
            except OSError as error:
                self.assertEqual(error.errno, errno.ENOSPC)

    def test_a_full_disk_leaves_the_feedback_file_as_it_was(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small tmpfs needs root")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs",
                               self.scratch.data], capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            self.skipTest("mount is not available here: " + done.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", self.scratch.data], timeout=20)
        os.makedirs(os.path.dirname(self.scratch.feedback_file()), mode=0o700)
        # The old entries end a little short of a page: the new entry would
        # fill that page's rest and then meet the full disk.
        before = ("----- Feedback | 2026-01-01 | an <x@example.org> -----\n" + "alt " * 990 +
                  "\n\n").encode()
        with open(self.scratch.feedback_file(), "wb") as f:
            f.write(before)
        os.chmod(self.scratch.feedback_file(), 0o600)
        self.fill_up(self.scratch.data)
        with at_feedback_window(self.scratch, None) as (xvfb, program):
            self.type_and_send(xvfb, "passt nicht mehr auf die Platte " * 6)
            dismiss_message(xvfb, FEEDBACK_MESSAGE_TITLE)
            harness.close_window(xvfb, wait_window(xvfb, FEEDBACK_TITLE))
            self.assertEqual(program.wait(WAIT), 0)
        with open(self.scratch.feedback_file(), "rb") as f:
            self.assertEqual(f.read(), before)

    def test_settings_readable_by_others_are_refused(self):
        with feedback.MailServer(self.scratch.root) as server:
            path = self.scratch.write_settings(server.settings() +
                                               f'password = "{feedback.PASSWORD}"\n')
            os.chmod(path, 0o644)
            with at_feedback_window(self.scratch, "") as (xvfb, program):
                self.type_and_send(xvfb, "nur lokal")
                dismiss_message(xvfb, FEEDBACK_MESSAGE_TITLE)
                self.assertEqual(program.wait(WAIT), 0)
        self.assertEqual(server.recorder.logins, [])
        self.assertEqual(server.recorder.messages, [], "nothing is mailed")
        self.assertIn("\nnur lokal\n", self.kept())
        self.assertNotIn(feedback.PASSWORD, self.kept())


if __name__ == "__main__":
    unittest.main()
