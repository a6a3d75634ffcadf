"""The benchmark's mpv peer works: on the demo talk under Xvfb it stands
exactly on its hold frames, moves on and back on its commands, reports its
figures and leaves no mpv running. Short holds keep it under half a minute."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "real")]
import compare  # noqa: E402
import harness  # noqa: E402

PEER = os.path.join(HERE, "mpv_peer.py")
HOLDS = (40, 64)


class MpvPeerTest(unittest.TestCase):
    def command(self, peer, word):
        peer.stdin.write(word.encode() + b"\n")
        peer.stdin.flush()

    def drive(self, peer):
        """Hold, next, back, quit; a peer left running is killed."""
        try:
            self.mpv_pid = compare.read_json(peer, 30)["mpv_pid"]
            self.assertEqual(harness.wait_for_still(self.xvfb, HOLDS[0], 30), HOLDS[0])
            self.command(peer, "next")
            self.assertEqual(harness.wait_for_still(self.xvfb, HOLDS[1], 30), HOLDS[1])
            self.command(peer, "back")
            self.assertEqual(harness.wait_for_still(self.xvfb, HOLDS[0], 30), HOLDS[0])
            self.command(peer, "quit")
            self.figures = compare.read_json(peer, 30)
            self.assertEqual(peer.wait(15), 0)
        finally:
            compare.stop(peer)

    def test_holds_next_back_and_figures(self):
        movie = os.path.join(harness.demo_talk_dir(), "Cinematics.avi")
        with harness.Xvfb() as self.xvfb:
            with subprocess.Popen([sys.executable, PEER, movie, "--holds",
                                   ",".join(map(str, HOLDS))], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, env=self.xvfb.env()) as peer:
                self.drive(peer)
                figures, mpv_pid = self.figures, self.mpv_pid
        self.assertGreater(figures["queries_per_second"], 0)
        # 0..64 were played: each was seen or counted as skipped (a figure, not judged here)
        self.assertGreaterEqual(figures["frames_seen"] + figures["frames_skipped"],
                                HOLDS[1] + 1)
        harness.wait_until(lambda: not os.path.exists(f"/proc/{mpv_pid}"), 10,
                           what="mpv to end")


if __name__ == "__main__":
    unittest.main()
