"""The X server gone, on the real program: killed during the show (as a
display manager restarting it does), the presenter ends within 2 s with exit
code 1, one line saying so, no abort and no core, and the temporary movie
copy removed. Started without any X display, either program says so in one
line naming its manual page and exits 1."""
import os
import subprocess
import time
import unittest

import harness
from show_facts import HOLDS

LOSS_LINE = "display: the X server went away; the show ends"
END_SECONDS = 2.0


class DisplayLoss(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)
        self.tmp = harness.scratch_dir("velandor-tmp-")
        self.addCleanup(harness.remove_dir, self.tmp)

    def test_a_killed_x_server_ends_the_show_with_exit_1(self):
        copy = os.path.join(self.tmp, f"velandor-{os.geteuid()}", "Cinematics.avi")
        env = {**harness.SILENT_SOUND, "TMPDIR": self.tmp, "HOME": self.work,
               "XDG_CONFIG_HOME": self.work, "XDG_DATA_HOME": self.work}
        xvfb = harness.Xvfb()
        with xvfb, harness.Program(xvfb, "presenter", self.work, env) as show:
            harness.start_show(xvfb, show)  # the launcher's preload makes the copy
            harness.wait_until(lambda: 300 <= (harness.shown_frame(xvfb) or 0) < HOLDS[0][0], 90,
                               what="the talk's movie playing towards hold 0")
            harness.wait_until(lambda: os.path.exists(copy), 30, what="the temporary copy")
            xvfb.proc.terminate()  # as a display manager ends it
            killed = time.monotonic()
            code = show.wait(30)
            took = time.monotonic() - killed
        self.assertEqual(code, 1, f"exit code {code} (negative: killed by that signal)")
        self.assertLess(took, END_SECONDS)
        self.assertEqual(show.stderr.count(LOSS_LINE), 1, show.stderr)
        self.assertNotIn("fatal IO error", show.stderr)  # Xlib's own handler never ran
        self.assertFalse(os.path.exists(copy), "the temporary copy is removed")
        self.assertEqual([f for f in os.listdir(self.work) if f.startswith("core")], [])

    def test_without_an_x_display_one_line_and_exit_1(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(harness.SILENT_SOUND)
        for program in ("presenter", "kiosk"):
            for args in ([], ["--unattended"]):
                with self.subTest(program=program, args=args):
                    done = subprocess.run([os.path.join(harness.BUILD_DIR, "apps", program), *args],
                                          cwd=self.work, env=env, capture_output=True, text=True,
                                          timeout=30)
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stderr,
                                     f"no X display: set DISPLAY, see velandor-{program}(1)\n")


if __name__ == "__main__":
    unittest.main()
