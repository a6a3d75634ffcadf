"""A desk's storm on the real program: rounds of 150 random OSC commands 0 to
20 ms apart, with junk datagrams between them, each followed by a jump to
hold 2; every round ends with the picture standing on hold 2's frame exactly
(the frame code read from the screen), never where a Back starts."""
import random
import socket
import time
import unittest

import harness
from show_facts import HOLDS
from test_remote import free_port, osc_message, osc_string

ROUNDS = 4
COMMANDS = 150
FINAL_HOLD = 2
SEEDS = (3701, 3702, 3703, 3704)  # one a round: a failing round can be replayed
JUNK = (b"", b"\0", b"#bundle\0", b"/velandor/hold\0\0,i\0\0\0\0", b"\xff" * 37,
        b"/velandor\0\0\0", osc_message("/velandor/unknown"))


def hold_message(hold):
    return osc_string("/velandor/hold") + osc_string(",i") + hold.to_bytes(4, "big", signed=True)


def storm_message(rng):
    kind = rng.choice(("next", "back", "hold", "black", "quiet", "normal"))
    return hold_message(rng.randrange(0, 12)) if kind == "hold" else osc_message(f"/velandor/{kind}")


class DeskStorm(unittest.TestCase):
    def test_every_round_ends_on_the_hold_asked_for(self):
        work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, work)
        osc = free_port(socket.SOCK_DGRAM)
        env = {**harness.SILENT_SOUND, "XDG_CONFIG_HOME": work}
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", work, env, ["--unattended", "--osc", str(osc)]), \
                socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as desk:
            harness.wait_for_still(xvfb, HOLDS[0][0], 60)
            for seed in SEEDS:
                rng = random.Random(seed)
                for _ in range(COMMANDS):
                    desk.sendto(storm_message(rng), ("127.0.0.1", osc))
                    if rng.random() < 0.3:
                        desk.sendto(rng.choice(JUNK), ("127.0.0.1", osc))
                    time.sleep(rng.uniform(0, 0.020))
                desk.sendto(hold_message(FINAL_HOLD), ("127.0.0.1", osc))
                with self.subTest(seed=seed):
                    self.assertEqual(harness.wait_for_still(xvfb, HOLDS[FINAL_HOLD][0], 20),
                                     HOLDS[FINAL_HOLD][0])


if __name__ == "__main__":
    unittest.main()
