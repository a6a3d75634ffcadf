"""The libraries' own chatter stays off standard error unless asked for:
ALSA's configuration lines (made certain here by a configuration naming a
card that does not exist) are absent from a normal run and present with
--verbose or VELANDOR_DEBUG=1, while the program's own line about the sound
device is there in every run. On the GPU path the hardware decoders' probes
(an H.264 intro makes the player look for one) leave nothing on standard
error: neither CUDA's loader nor libvdpau, which write there themselves when
they fail; a decoder the user names is still tried (libvdpau then speaks)."""
import os
import subprocess
import unittest

import harness
from show_facts import INTRO_CODES

OWN_LINE = "sound: cannot open device"
ALSA_LINE = "ALSA lib "
CUDA_LINE, VDPAU_LINE = "libcuda", "VDPAU backend"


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


def h264_intro():
    """Three seconds of a test picture as H.264 (a codec the player decodes in
    hardware where it can), in the intro's place."""
    return subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
         "testsrc=size=1024x768:rate=25:duration=3", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-f", "mp4", "-movflags", "frag_keyframe+empty_moov", "-"],
        capture_output=True, check=True, timeout=60).stdout


class QuietDecoderProbesTest(unittest.TestCase):
    def test_no_decoder_chatter_unless_a_decoder_is_named(self):
        work = harness.demo_copy(replace={"intro.mpg": h264_intro()})
        self.addCleanup(harness.remove_dir, work)
        cases = [("automatic", {}, []),
                 ("vdpau named", {"VELANDOR_HWDEC": "vdpau-copy"}, [VDPAU_LINE])]
        for name, env, spoken in cases:
            with self.subTest(name), harness.Xvfb() as xvfb, \
                    harness.Program(xvfb, "presenter", work, {**harness.SILENT_SOUND, **env},
                                    ["--unattended", "--video-output", "gpu"]) as show:
                # The intro's decoder was chosen before the main movie shows.
                harness.wait_until(lambda: 0 < (harness.shown_frame(xvfb) or 0) < INTRO_CODES,
                                   60, interval=0.1, what="the main movie")
                self.assertTrue(show.running(), show.errors())
                err = show.errors()
            for line in (CUDA_LINE, VDPAU_LINE):
                self.assertEqual(line in err, line in spoken, err)


if __name__ == "__main__":
    unittest.main()
