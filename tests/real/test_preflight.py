"""--check on the demo talk and on a talk with every kind of problem: one line
per file, each problem named, the exit code; no X display is needed."""
import os
import random
import subprocess
import unittest

import harness

PRESENTER = os.path.join(harness.BUILD_DIR, "apps", "presenter")
FILES = ["intro.mpg", "Cinematics.avi", "Cinematics 800600.avi", "GFX\\ende.ogg",
         "GFX\\explode.ogg", "GFX\\start.wav", "background01.ogg", "GFX\\background_2.ogg",
         "GFX\\background_3.ogg", "GFX\\background_4_lang.ogg"]


def random_bytes(path, length=200000):
    return random.Random(path).randbytes(length)


def check(talk):
    env = dict(os.environ, DISPLAY=":4711")  # no server there: --check opens no window
    return subprocess.run([PRESENTER, "--talk", talk, "--check"], capture_output=True,
                          text=True, timeout=300, env=env, cwd="/")


class PreflightTest(unittest.TestCase):
    def test_the_demo_talk_passes(self):
        done = check(harness.demo_talk_dir())
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        lines = done.stdout.splitlines()
        for path in FILES:
            self.assertEqual(sum(line.startswith(f"found    {path}:") for line in lines), 1, path)
        self.assertIn("found    Cinematics.avi: movie, 25.000 frames/s", done.stdout)
        self.assertRegex(done.stdout, r"reaches  Cinematics.avi: every hold and the end of the "
                                      r"show \(\d+ frames, 3404 needed\)")
        self.assertRegex(done.stdout, r"found    GFX\\ende.ogg: sound, \d+\.\d s")
        self.assertEqual(lines[-1], "all is well")

    def test_every_problem_is_named(self):
        talk = harness.demo_copy(
            remove=["Cinematics.avi", os.path.join("GFX", "background_2.ogg")],
            replace={"intro.mpg": random_bytes("intro.mpg"),
                     "Cinematics 800600.avi": harness.demo_bytes("intro.mpg"),
                     os.path.join("GFX", "ende.ogg"): random_bytes("ende.ogg")})
        self.addCleanup(harness.remove_dir, talk)
        done = check(talk)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        for problem in ("PROBLEM: Cinematics.avi: missing",
                        "PROBLEM: intro.mpg: not a movie",
                        "PROBLEM: Cinematics 800600.avi: too short (",
                        "PROBLEM: GFX\\background_2.ogg: missing",
                        "PROBLEM: GFX\\ende.ogg: not playable",
                        "5 problem(s)"):
            self.assertIn(problem, done.stdout)
        self.assertIn("found    GFX\\explode.ogg: sound", done.stdout)


if __name__ == "__main__":
    unittest.main()
