"""--check on the demo talk and on a talk with every kind of problem: one line
per file, each problem named, the exit code; no X display is needed. Every
picture of a movie is decoded: a movie damaged in the middle is named with the
time of the damage, one cut short with where its pictures end."""
import os
import random
import re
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
        self.assertEqual(lines[0], f"no talk.toml in {harness.demo_talk_dir()}: checking the "
                                   "built-in talk")
        self.assertRegex(done.stdout, r"read     Cinematics.avi: every picture decoded \(\d+ "
                                      r"pictures, to \d+:\d\d\.\d\)")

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


def make_movie(path, seconds):
    """An H.264 movie whose index stands first, as a movie exported for the web."""
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                    "lavfi", "-i", f"testsrc2=size=320x240:rate=25:duration={seconds}",
                    "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt",
                    "yuv420p", "-movflags", "+faststart", path], check=True, timeout=120)


def minutes(text):
    """Seconds of an "m:ss.s" time."""
    m, s = text.split(":")
    return int(m) * 60 + float(s)


class ReadThroughTest(unittest.TestCase):
    """A talk file's movie of 10 s, damaged in its middle or cut short after 6 s."""

    def talk(self, damage):
        folder = harness.scratch_dir("velandor-check-")
        self.addCleanup(harness.remove_dir, folder)
        movie = os.path.join(folder, "film.mp4")
        make_movie(movie, 10)
        size = os.path.getsize(movie)
        with open(movie, "r+b") as f:
            if damage == "middle":
                f.seek(size // 2)
                f.write(random_bytes("film", 30000))
            else:
                f.truncate(size * 6 // 10)
        with open(os.path.join(folder, "talk.toml"), "w") as f:
            f.write("title = 'Film'\nmovie = 'film.mp4'\nend_frame = 100\n"
                    "finale_from_frame = 100\n[[hold]]\nframe = 10\n")
        return check(folder)

    def test_damage_in_the_middle_is_named_with_its_time(self):
        done = self.talk("middle")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        found = re.findall(r"damaged  film.mp4: pictures that cannot be decoded from "
                           r"(\d+:\d\d\.\d) to (\d+:\d\d\.\d)", done.stdout)
        self.assertTrue(found, done.stdout)
        for start, end in found:
            self.assertTrue(3 <= minutes(start) <= minutes(end) <= 7, done.stdout)
        self.assertIn("PROBLEM: film.mp4: damaged from ", done.stdout)

    def test_a_movie_cut_short_is_named_where_it_ends(self):
        done = self.talk("cut")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        end = re.search(r"short    film.mp4: the pictures end at (\d+:\d\d\.\d) of 0:10\.0: "
                        r"the file is cut short", done.stdout)
        self.assertTrue(end, done.stdout)
        self.assertTrue(4 <= minutes(end.group(1)) <= 7, done.stdout)
        self.assertIn("PROBLEM: film.mp4: cut short at ", done.stdout)


if __name__ == "__main__":
    unittest.main()
