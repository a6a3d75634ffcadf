"""The libraries' own chatter stays off standard error unless asked for:
ALSA's configuration lines (made certain here by a configuration naming a
card that does not exist) are absent from a normal run and present with
--verbose or VELANDOR_DEBUG=1, while the program's own line about the sound
device is there in every run."""
import os
import unittest

import harness

OWN_LINE = "sound: cannot open device"
ALSA_LINE = "ALSA lib "


class QuietTerminalTest(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)
        conf = os.path.join(self.work, "asound.conf")
        with open(conf, "w") as f:
            f.write('pcm.!default { type hw card "velandor_none" }\n'
                    'ctl.!default { type hw card "velandor_none" }\n')
        self.env = {"SDL_AUDIODRIVER": "alsa", "ALSA_CONFIG_PATH": conf}

    def standard_error(self, args=(), extra_env=None):
        """Standard error of an unattended show up to its own sound line."""
        env = dict(self.env, **(extra_env or {}))
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, env,
                                ["--unattended", *args]) as show:
            harness.wait_until(lambda: OWN_LINE in show.errors() or not show.running(), 30,
                               what="the sound device's line")
            xvfb.find_display(harness.DISPLAY_TITLE, timeout=30)
            self.assertTrue(show.running(), show.errors())
            return show.errors()

    def test_chatter_only_when_asked_for(self):
        cases = [("normal", (), None, False),
                 ("--verbose", ("--verbose",), None, True),
                 ("VELANDOR_DEBUG=1", (), {"VELANDOR_DEBUG": "1"}, True)]
        for name, args, env, chatter in cases:
            with self.subTest(name):
                err = self.standard_error(args, env)
                self.assertIn(OWN_LINE, err)
                self.assertEqual(ALSA_LINE in err, chatter, err)


if __name__ == "__main__":
    unittest.main()
