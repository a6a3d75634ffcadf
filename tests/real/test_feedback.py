"""The feedback window of the real presenter under Xvfb and the delivery of a
comment: to a mail server on the loopback address that the test starts
(STARTTLS with a certificate the test makes, login required), set up by the
operator's guide's feedback.conf example, or, when none is set or it cannot be used, to
the local feedback file, with a message when a tried mail was not delivered.
The way there is the launcher's close box; no movies are needed."""
import asyncio
import email
import email.policy
import os
import socket
import ssl
import subprocess
import threading
import unittest

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

import harness
from launcher_support import (EDITOR, SEND_BUTTON, WAIT, Scratch, at_feedback_window, client_point,
                              dismiss_message, wait_window)
from show_facts import FEEDBACK_AT, FEEDBACK_MESSAGE_TITLE, FEEDBACK_SUBJECT, FEEDBACK_TITLE

LOGIN = "talks"
PASSWORD = "pw-7Qx!e9-never-shown"  # only ever in the environment of the program
ADDRESS = "talks@example.org"
# The guide's example names these two places of a site; the test puts its own in.
GUIDE_SERVER = "mail.example.org:587"
GUIDE_CA_FILE = "/path/to/ca.pem"
GUIDE_PASSWORD = "..."  # as the example writes it


def guide_feedback_conf():
    """The operator's guide's feedback.conf example, verbatim: the toml block
    after the heading "## Feedback mail" of docs/operator.md."""
    with open(os.path.join(harness.SOURCE_DIR, "docs", "operator.md"), encoding="utf-8") as f:
        guide = f.read()
    section = guide[guide.index("## Feedback mail"):]
    start = section.index("```toml\n") + len("```toml\n")
    return section[start:section.index("```", start)]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recorder:
    """aiosmtpd handler and authenticator that keep what arrived; LOGIN with
    `password` is let in."""

    def __init__(self, password=PASSWORD):
        self.password = password
        self.messages = []
        self.logins = []
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.messages.append((envelope.mail_from, list(envelope.rcpt_tos), envelope.content))
        return "250 OK"

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        with self.lock:
            self.logins.append((auth_data.login.decode(), auth_data.password.decode()))
        ok = auth_data.login == LOGIN.encode() and auth_data.password == self.password.encode()
        return AuthResult(success=ok)


class MailServer:
    """A local SMTP server: with STARTTLS and required login, or (tls False)
    plain text only, offering login without TLS."""

    def __init__(self, folder, tls=True, password=PASSWORD):
        self.recorder = Recorder(password)
        self.port = free_port()
        self.cert = os.path.join(folder, "server-cert.pem")
        key = os.path.join(folder, "server-key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", self.cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True, timeout=60)
        options = dict(authenticator=self.recorder, auth_required=True)
        if tls:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(self.cert, key)
            options.update(tls_context=context, require_starttls=True, auth_require_tls=True)
        else:
            options.update(auth_require_tls=False)
        self.controller = Controller(self.recorder, hostname="127.0.0.1", port=self.port,
                                     **options)

    def __enter__(self):
        self.controller.start()
        return self

    def __exit__(self, *exc):
        self.controller.stop()

    def settings(self):
        return (f'smtpServer = "127.0.0.1:{self.port}"\nmailAddress = "{ADDRESS}"\n'
                f'login = "{LOGIN}"\ncaFile = "{self.cert}"\n')

    def guide_settings(self):
        """The guide's example with this server's address and certificate."""
        text = guide_feedback_conf()
        for place in (GUIDE_SERVER, GUIDE_CA_FILE):
            if text.count(f'"{place}"') != 1:
                raise AssertionError(f"the guide's example no longer names {place} once")
        return (text.replace(f'"{GUIDE_SERVER}"', f'"127.0.0.1:{self.port}"')
                .replace(f'"{GUIDE_CA_FILE}"', f'"{self.cert}"'))


class FeedbackTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def run_feedback(self, actions, server_settings=None, password=PASSWORD):
        """Runs the presenter to the feedback window through the launcher's
        close box, does actions(xvfb), and expects exit code 0; returns the
        program's output. password None: no password in the environment."""
        if server_settings:
            os.chmod(self.scratch.write_settings(server_settings), 0o600)
        with at_feedback_window(self.scratch, password) as (xvfb, program):
            actions(xvfb)
            self.assertEqual(program.wait(WAIT), 0)
        return program.stdout + program.stderr

    @staticmethod
    def type_text(xvfb, text):
        for number, line in enumerate(text.split("\n")):
            if number:
                xvfb.xdotool("key", "Return")
            if line:
                xvfb.xdotool("type", "--delay", "20", line)

    @staticmethod
    def click_editor(xvfb):
        harness.click(xvfb, *client_point(FEEDBACK_AT, EDITOR))

    @staticmethod
    def send(xvfb):
        harness.click(xvfb, *client_point(FEEDBACK_AT, SEND_BUTTON))

    def type_and_send(self, text):
        def actions(xvfb):
            self.type_text(xvfb, text)
            self.send(xvfb)
        return actions

    def kept_locally(self):
        path = self.scratch.feedback_file()
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read()

    def assert_password_nowhere(self, output):
        self.assertNotIn(PASSWORD, output)
        for folder, _, files in os.walk(self.scratch.root):
            for name in files:
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    self.assertNotIn(PASSWORD.encode(), f.read(), path)

    def test_guide_settings_mail_over_starttls_from_the_address_to_itself(self):
        """Each value of the example has a comment after it: none of them may
        reach the value (the login with the file's password, the address, the
        server, the certificate all as written)."""
        text = "Sehr gut!\nZweite Zeile."
        with MailServer(self.scratch.root, password=GUIDE_PASSWORD) as server:
            output = self.run_feedback(self.type_and_send(text), server.guide_settings(),
                                       password=None)
        self.assertEqual(server.recorder.logins, [(LOGIN, GUIDE_PASSWORD)])
        self.assertEqual(len(server.recorder.messages), 1)
        sender, recipients, content = server.recorder.messages[0]
        self.assertEqual(sender, ADDRESS)
        self.assertEqual(recipients, [ADDRESS])
        mail = email.message_from_bytes(content, policy=email.policy.default)
        self.assertEqual(mail["Subject"], FEEDBACK_SUBJECT)
        self.assertEqual(mail.get_content(), text)
        kept = self.kept_locally() or ""
        self.assertIn(f"\n{text}\n", kept, "kept before the mail was tried")
        self.assertIn("----- verschickt: Velandor - Feedback | ", kept, "marked as mailed")
        self.assertNotIn("feedback:", output, "nothing to tell")

    def test_single_space_is_the_body(self):
        with MailServer(self.scratch.root) as server:
            self.run_feedback(self.type_and_send(" "), server.settings())
        self.assertEqual(len(server.recorder.messages), 1)
        mail = email.message_from_bytes(server.recorder.messages[0][2],
                                        policy=email.policy.default)
        self.assertEqual(mail.get_content(), " ")

    def test_close_box_sends_nothing(self):
        def actions(xvfb):
            self.type_text(xvfb, "nicht abgeschickt")
            harness.close_window(xvfb, wait_window(xvfb, FEEDBACK_TITLE))
        with MailServer(self.scratch.root) as server:
            self.run_feedback(actions, server.settings())
        self.assertEqual(server.recorder.messages, [])
        self.assertEqual(server.recorder.logins, [])
        self.assertIsNone(self.kept_locally())

    def test_empty_text_is_refused_each_time_then_a_text_is_kept(self):
        def actions(xvfb):
            for _ in range(3):
                self.send(xvfb)
                dismiss_message(xvfb, FEEDBACK_MESSAGE_TITLE)
                self.assertTrue(harness.window_ids(xvfb, FEEDBACK_TITLE), "the window stays open")
            self.click_editor(xvfb)  # the keys went back to the button last pressed
            self.type_text(xvfb, "jetzt aber")
            self.send(xvfb)
        self.run_feedback(actions)  # no settings: no server
        kept = self.kept_locally()
        self.assertIsNotNone(kept)
        self.assertIn(FEEDBACK_SUBJECT, kept)
        self.assertIn("\njetzt aber\n", kept)
        self.assertEqual(os.stat(self.scratch.feedback_file()).st_mode & 0o777, 0o600)

    def told_and_kept(self, text):
        """Actions: text sent, the message that the mail was not delivered
        dismissed; checks afterwards: exactly one line on standard error."""
        def actions(xvfb):
            self.type_text(xvfb, text)
            self.send(xvfb)
            dismiss_message(xvfb, FEEDBACK_MESSAGE_TITLE, WAIT + 25)  # the mail's time-out: 20 s
        return actions

    def assert_told_once(self, output, reason):
        told = [line for line in output.splitlines() if line.startswith("feedback: ")]
        self.assertEqual(len(told), 1, output)
        self.assertRegex(told[0], "^feedback: mail not delivered: [^;]*" + reason + "[^;.]*;")
        self.assertTrue(told[0].endswith("; the comment is kept in " +
                                         self.scratch.feedback_file()), told[0])

    def test_server_down_is_told_and_the_comment_kept(self):
        settings = (f'smtpServer = "127.0.0.1:{free_port()}"\nmailAddress = "{ADDRESS}"\n'
                    f'login = "{LOGIN}"\n')
        output = self.run_feedback(self.told_and_kept("Server weg"), settings)
        self.assertIn("\nServer weg\n", self.kept_locally() or "")
        self.assertNotIn("verschickt", self.kept_locally() or "")
        self.assert_told_once(output, "[Cc]onnect")
        self.assert_password_nowhere(output)

    def test_login_is_never_sent_without_tls(self):
        with MailServer(self.scratch.root, tls=False) as server:
            output = self.run_feedback(self.told_and_kept("ohne TLS"), server.settings())
        self.assertEqual(server.recorder.logins, [], "the password went out in plain text")
        self.assertEqual(server.recorder.messages, [])
        self.assertIn("\nohne TLS\n", self.kept_locally() or "")
        self.assert_told_once(output, "STARTTLS")
        self.assert_password_nowhere(output)


if __name__ == "__main__":
    unittest.main()
