"""Feedback texts nobody would type: 1 MB, and one with bytes that are not
UTF-8. Each is pasted into the feedback editor as a person pastes, from the X
clipboard (xclip owns it) with Ctrl+V, then sent with "Senden", to the local
mail server and, without settings, to the local feedback file. The 1 MB text
arrives whole; the bytes that are not UTF-8 arrive as U+FFFD, one per
ill-formed piece (Python's "replace" decoding makes the same choice), and all
the well-formed text around them is kept."""
import email
import email.policy
import os
import subprocess
import unittest

import harness
import test_feedback as feedback
from launcher_support import WAIT, Scratch, at_feedback_window
from show_facts import FEEDBACK_SUBJECT

# Bytes. xclip hands a selection above about 1 MiB over in pieces (INCR), and
# the toolkit's paste gives up on such a transfer when any other event (the
# release of Ctrl+V itself) comes in between: the editor then stays empty.
ONE_MB = 1_000_000


def big_text():
    """Exactly ONE_MB bytes of UTF-8 in numbered lines with umlauts."""
    line = "Größe, Grüße und Gedankenstriche – Zeile %06d der langen Kritik.\n"
    text = "".join(line % n for n in range(ONE_MB // len(line.encode()) + 1)).encode()
    text = text[:ONE_MB - 64]
    text = text[:text.rfind(b"\n") + 1]
    return text + b"x" * (ONE_MB - len(text))


NOT_UTF8 = (b"Anfang gut. \xff\xfe Latin-1: Gr\xfc\xdfe. Abgeschnitten: \xe2\x82 weiter.\n"
            b"Zweite Zeile \xf0\x9f\x98\x80 mit Gr\xc3\xbc\xc3\x9fen, \xed\xa0\x80 und \xc0\xaf Ende")


class Clipboard:
    """xclip holding `data` as the CLIPBOARD selection (UTF8_STRING) until
    closed; `served(n)` tells when it has answered n paste requests."""

    def __init__(self, xvfb, folder, data):
        self.path = os.path.join(folder, "clipboard")
        with open(self.path, "wb") as f:
            f.write(data)
        self.log = os.path.join(folder, "xclip.log")
        with open(self.log, "w") as out:
            self.proc = subprocess.Popen(
                ["xclip", "-quiet", "-verbose", "-selection", "clipboard", "-t", "UTF8_STRING",
                 "-i", self.path], env=xvfb.env(), stdin=subprocess.DEVNULL, stdout=out,
                stderr=subprocess.STDOUT)
        harness.wait_until(lambda: self.served(0), WAIT, what="xclip owning the clipboard")

    def served(self, count):
        with open(self.log) as f:
            return f"selection request number {count + 1}" in f.read()

    def close(self):
        harness.end_process(self.proc, WAIT)


class PastedFeedbackTest(unittest.TestCase):
    def new_scratch(self):
        scratch = Scratch()
        self.addCleanup(scratch.remove)
        return scratch

    def paste_and_send(self, data, scratch, settings=None):
        """Pastes data into the feedback window, sends it, expects exit code 0."""
        if settings:
            scratch.write_settings(settings)
        with at_feedback_window(scratch, feedback.PASSWORD) as (xvfb, program):
            clipboard = Clipboard(xvfb, scratch.root, data)
            try:
                xvfb.xdotool("key", "ctrl+v")
                # Answered: the text is on its way to the editor ahead of the click.
                harness.wait_until(lambda: clipboard.served(1), WAIT, what="the paste answered")
                feedback.FeedbackTest.send(xvfb)
                self.assertEqual(program.wait(WAIT + 30), 0, program.stderr)
            finally:
                clipboard.close()

    def mailed_body(self, data):
        scratch = self.new_scratch()
        with feedback.MailServer(scratch.root) as server:
            self.paste_and_send(data, scratch, server.settings())
        self.assertEqual(server.recorder.logins, [(feedback.LOGIN, feedback.PASSWORD)])
        self.assertEqual(len(server.recorder.messages), 1, "the comment was not mailed")
        mail = email.message_from_bytes(server.recorder.messages[0][2],
                                        policy=email.policy.default)
        self.assertEqual(mail["Subject"], FEEDBACK_SUBJECT)
        return mail.get_content()

    def kept_text(self, data):
        scratch = self.new_scratch()
        self.paste_and_send(data, scratch)
        path = scratch.feedback_file()
        self.assertTrue(os.path.exists(path), "the comment was lost")
        with open(path, "rb") as f:
            return f.read().decode("utf-8")  # the whole file is UTF-8

    def test_one_megabyte_arrives_whole(self):
        text = big_text()
        self.assertEqual(len(text), ONE_MB)
        with self.subTest(delivery="mail"):
            self.assertEqual(self.mailed_body(text), text.decode())
        with self.subTest(delivery="local file"):
            kept = self.kept_text(text)
            self.assertIn("\n" + text.decode() + "\n", kept)

    def test_bytes_not_utf8_become_replacement_marks(self):
        expected = NOT_UTF8.decode("utf-8", "replace")
        self.assertEqual(expected.count("\ufffd"), 10)
        with self.subTest(delivery="mail"):
            self.assertEqual(self.mailed_body(NOT_UTF8), expected)
        with self.subTest(delivery="local file"):
            self.assertIn("\n" + expected + "\n", self.kept_text(NOT_UTF8))


if __name__ == "__main__":
    unittest.main()
