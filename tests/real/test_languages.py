"""The program in English and in German by the locale: --help, --check and the
phone's page (its HTML fetched over the test's own connection) each in the
language of LANG, the page in the other one for a browser that asks for it; the built-in talk's launcher and feedback window the same
to the pixel in both, for their words are the built-in talk's own, and the
printed talk file the same byte for byte. One show
run per language: the launcher, the page while the show runs, Escape past
the intro and out of the show, the feedback window."""
import http.client
import os
import socket
import subprocess
import unittest

import numpy

import harness
from show_facts import DISPLAY_TITLE, FEEDBACK_TITLE, INTRO_CODES, LAUNCHER_TITLE

WAIT = 60
LANGUAGES = {
    "en": {"LANG": "en_US.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""},
    "de": {"LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""},
}
# What each language says, and the other must not.
HELP = {"en": ["Usage: presenter [OPTION]...", "print this help and exit"],
        "de": ["Aufruf: presenter [OPTION]...", "diese Hilfe ausgeben und beenden"]}
CHECK = {"en": ["checking the built-in talk", "missing  Cinematics.avi", "problem(s)"],
         "de": ["geprüft wird der eingebaute Vortrag", "fehlt    Cinematics.avi", "Problem(e)"]}
PAGE = {"en": ['<html lang="en">', "PIN from the speaker's screen", ">Connect</button>",
               '"Wrong PIN"', '"Hold "'],
        "de": ['<html lang="de">', "PIN vom Bildschirm des Vortragenden", ">Verbinden</button>",
               '"Falsche PIN"', '"Halt "']}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(args, env, cwd):
    program = os.path.join(harness.BUILD_DIR, "apps", "presenter")
    return subprocess.run([program, *args], cwd=cwd, env={**os.environ, **env},
                          capture_output=True, text=True, timeout=60)


def still_screen(xvfb):
    """The screen once two shots a moment apart agree (the preload's bar has stopped)."""
    shots = [xvfb.screenshot()]

    def settled():
        shots.append(xvfb.screenshot())
        return numpy.array_equal(shots[-1], shots[-2])
    harness.wait_until(settled, WAIT, interval=0.3, what="a still screen")
    return shots[-1]


def page_html(port, accept=None):
    """The status and the HTML of the page, for a browser that asks for the
    languages `accept` (an Accept-Language value); None while nothing listens yet."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.request("GET", "/", headers={"Accept-Language": accept} if accept else {})
        answer = connection.getresponse()
        return answer.status, answer.read().decode("utf-8")
    except ConnectionRefusedError:
        return None
    finally:
        connection.close()


class Languages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = harness.demo_copy()
        cls.empty = harness.scratch_dir()
        cls.seen = {language: cls.show_in(language) for language in LANGUAGES}

    @classmethod
    def tearDownClass(cls):
        harness.remove_dir(cls.work)
        harness.remove_dir(cls.empty)

    @classmethod
    def show_in(cls, language):
        """The launcher and the feedback window as shots, and the page, of one run."""
        env = {**harness.SILENT_SOUND, **LANGUAGES[language], "XDG_CONFIG_HOME": cls.work,
               "XDG_STATE_HOME": cls.work}
        port = free_port()
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", cls.work, env, ["--remote", str(port)]) as show:
            xvfb.find_window(LAUNCHER_TITLE, WAIT)
            launcher = still_screen(xvfb)
            harness.start_show(xvfb, show, timeout=WAIT)
            page = harness.wait_until(lambda: page_html(port), WAIT, what="the page")
            asked = {"de": "en-GB,en;q=0.9,de;q=0.5", "en": "de-DE,de;q=0.9"}[language]
            other_page = page_html(port, asked)
            unknown_page = page_html(port, "fr-FR,fr;q=0.9")
            xvfb.find_window(DISPLAY_TITLE, WAIT)
            xvfb.press("Escape")  # the intro's end; the next ends the show
            harness.wait_until(lambda: (harness.shown_frame(xvfb) or INTRO_CODES) < INTRO_CODES,
                               WAIT, interval=0.1, what="the main movie")
            xvfb.press("Escape")
            window = xvfb.find_window(FEEDBACK_TITLE, WAIT)
            feedback = still_screen(xvfb)
            harness.close_window(xvfb, window)
            code = show.wait(WAIT)
        return {"launcher": launcher, "feedback": feedback, "page": page, "code": code,
                "other page": other_page, "unknown page": unknown_page}

    def test_help_and_check_in_the_locales_language(self):
        for args, code, said in ((["--help"], 0, HELP), (["--check"], 1, CHECK)):
            for language, env in LANGUAGES.items():
                with self.subTest(args=args, language=language):
                    done = run(args, env, self.empty)
                    self.assertEqual(done.returncode, code, done.stdout)
                    other = "de" if language == "en" else "en"
                    for text in said[language]:
                        self.assertIn(text, done.stdout)
                    for text in said[other]:
                        self.assertNotIn(text, done.stdout)

    def test_the_talk_file_is_the_same_in_both(self):
        """Machine-read output stays locale-free: --print-talk's numbers and keys."""
        printed = {language: run(["--print-talk"], env, self.empty)
                   for language, env in LANGUAGES.items()}
        self.assertEqual([p.returncode for p in printed.values()], [0, 0])
        self.assertIn("end_frame = 3394", printed["de"].stdout)
        self.assertEqual(printed["de"].stdout, printed["en"].stdout)

    def test_the_phones_page_in_the_locales_language(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                status, html = self.seen[language]["page"]
                self.assertEqual(status, 200)
                other = "de" if language == "en" else "en"
                for text in PAGE[language]:
                    self.assertIn(text, html)
                for text in PAGE[other]:
                    self.assertNotIn(text, html)
                self.assertNotIn("@@", html)
                # A browser that asks for the other language gets it; one that
                # asks for neither, the program's.
                self.assertEqual(self.seen[language]["other page"], self.seen[other]["page"])
                self.assertEqual(self.seen[language]["unknown page"], (status, html))

    def test_the_built_in_talks_windows_are_the_same_in_both(self):
        for window in ("launcher", "feedback"):
            with self.subTest(window=window):
                english, german = self.seen["en"][window], self.seen["de"][window]
                self.assertGreater(english.std(), 0, "the window is drawn")
                self.assertTrue(numpy.array_equal(english, german))
        self.assertEqual([self.seen[language]["code"] for language in LANGUAGES], [0, 0])


if __name__ == "__main__":
    unittest.main()
