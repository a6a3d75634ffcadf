"""--choose-talk in the real presenter under Xvfb: the folder chooser opens
before anything else, at the folder chosen last; Return takes the folder it
shows, the program enters it and the launcher opens, and the folder is
remembered; Escape ends the program at once with 0. No movies are needed: the
launcher opens on any folder."""
import os
import signal
import unittest

import harness
from launcher_support import WAIT, Scratch, wait_window
from show_facts import CHOOSER_TITLE, LAUNCHER_TITLE


class ChooseTalkTest(harness.SharedXvfbTest):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.talk = os.path.join(self.scratch.root, "talks", "abend")
        os.makedirs(self.talk)
        self.state = os.path.join(self.scratch.home, ".local", "state")  # the default
        self.last = os.path.join(self.state, "velandor", "last-talk")

    def remember(self, folder):
        os.makedirs(os.path.dirname(self.last))
        with open(self.last, "w") as f:
            f.write(folder + "\n")

    def run_chooser(self, key):
        """Starts the presenter with --choose-talk, presses key in its chooser;
        returns the program, still running or not."""
        program = harness.Program(self.xvfb, "presenter", self.scratch.work, self.scratch.env(),
                                  args=["--choose-talk"])
        program.__enter__()
        self.addCleanup(program.__exit__, None, None, None)
        chooser = wait_window(self.xvfb, CHOOSER_TITLE)
        self.assertEqual(harness.window_ids(self.xvfb, LAUNCHER_TITLE), [], "the chooser comes first")
        self.xvfb.xdotool("windowfocus", "--sync", str(chooser))
        self.xvfb.press(key)
        return program

    def test_return_takes_the_last_folder_enters_it_and_remembers_it(self):
        self.remember(self.talk)
        program = self.run_chooser("Return")
        wait_window(self.xvfb, LAUNCHER_TITLE)
        self.assertEqual(os.readlink(f"/proc/{program.proc.pid}/cwd"), self.talk)
        with open(self.last) as f:
            self.assertEqual(f.read(), self.talk + "\n")
        program.proc.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(WAIT), 0)

    def test_without_a_remembered_one_it_opens_at_the_working_folder(self):
        program = self.run_chooser("Return")
        wait_window(self.xvfb, LAUNCHER_TITLE)
        self.assertEqual(os.readlink(f"/proc/{program.proc.pid}/cwd"), self.scratch.work)
        with open(self.last) as f:
            self.assertEqual(f.read(), self.scratch.work + "\n")
        self.assertEqual(os.stat(os.path.dirname(self.last)).st_mode & 0o777, 0o700)
        program.proc.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(WAIT), 0)

    def test_escape_ends_at_once_and_keeps_the_last_one(self):
        self.remember(self.talk)
        program = self.run_chooser("Escape")
        self.assertEqual(program.wait(WAIT), 0)
        self.assertEqual(harness.window_ids(self.xvfb, LAUNCHER_TITLE), [])
        with open(self.last) as f:
            self.assertEqual(f.read(), self.talk + "\n")


if __name__ == "__main__":
    unittest.main()
