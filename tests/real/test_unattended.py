"""The kiosk as its service unit runs it: --unattended (which paces the loop at
1,000 ticks a second), with a notification socket of the test standing in for the service manager.
No launcher opens, hold 0 stands exactly on its frame, the kiosk moves on to
hold 1 by itself; the manager hears READY=1 once, the holds in STATUS= and
WATCHDOG=1 at least every 5 s while the movie plays and while it holds. With
the main movie missing the program ends within 5 s with exit code 1 and one
line naming the file, no window left."""
import os
import socket
import threading
import time
import unittest

import harness
from launcher_support import Scratch
from show_facts import DISPLAY_TITLE, HOLDS, LAUNCHER_TITLE, MOVIE_ERROR_TITLE

WAIT = 90  # intro, the 2.3 s gap and 749 frames at 25 a second, on a busy machine
ALIVE_EVERY = 5.0  # seconds: the longest gap between two WATCHDOG=1 the manager may see
UNIT_ARGS = ["--unattended"]


class NotifySocket:
    """A datagram socket where the service manager's would be, read at once by a
    thread of its own as the manager reads it (a sender blocks once a handful of
    datagrams wait unread); the messages are kept with the time each arrived."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "notify")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(self.path)
        self.sock.settimeout(0.2)
        self.messages = []  # (monotonic time, one line "KEY=value")
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while not self.stopping.is_set():
            try:
                data = self.sock.recv(4096)
            except socket.timeout:
                continue
            now = time.monotonic()
            with self.lock:
                self.messages.extend((now, line) for line in data.decode("utf-8").splitlines())

    def taken(self):
        with self.lock:
            return list(self.messages)

    def lines(self, key):
        return [line for _, line in self.taken() if line.startswith(key + "=")]

    def close(self):
        self.stopping.set()
        self.reader.join(5)
        self.sock.close()


class Unattended(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)

    def test_no_launcher_exact_holds_and_what_the_manager_hears(self):
        work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, work)
        notify = NotifySocket(self.scratch.root)
        self.addCleanup(notify.close)
        env = self.scratch.env({**harness.SILENT_SOUND, "NOTIFY_SOCKET": notify.path})
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "kiosk", work, env, args=UNIT_ARGS) as show:
            launcher_seen = []

            def display_without_launcher():
                launcher_seen.append(harness.window_exists(xvfb, LAUNCHER_TITLE))
                if not show.running():
                    raise AssertionError(f"kiosk ended: {show.proc.returncode}")
                return harness.window_exists(xvfb, DISPLAY_TITLE)
            harness.wait_until(display_without_launcher, 30, what="the display")
            hold0, hold1 = HOLDS[0][0], HOLDS[1][0]
            self.assertEqual(harness.wait_for_still(xvfb, hold0, WAIT), hold0)
            self.assertEqual(harness.wait_for_still(xvfb, hold1, 20), hold1)
            self.assertFalse(any(launcher_seen), "no launcher window")
            end = time.monotonic()
            harness.end_process(show.proc)
            self.assertEqual(show.wait(10), 0)
        self.check_notifications(notify, end)

    def check_notifications(self, notify, end):
        self.assertEqual(notify.lines("READY"), ["READY=1"])
        statuses = notify.lines("STATUS")
        expected = ["STATUS=läuft zu Halt 0", f"STATUS=Halt 0: {HOLDS[0][1]}",
                    "STATUS=läuft zu Halt 1", f"STATUS=Halt 1: {HOLDS[1][1]}"]
        self.assertEqual([s for s in statuses if s in expected], expected, statuses)
        messages = notify.taken()
        ready = next(t for t, line in messages if line == "READY=1")
        alive = [t for t, line in messages if line == "WATCHDOG=1"]
        during = [ready] + [t for t in alive if ready <= t <= end] + [end]
        gaps = [b - a for a, b in zip(during, during[1:])]
        print(f"{len(alive)} WATCHDOG=1, longest gap {max(gaps):.2f} s", flush=True)
        self.assertLessEqual(max(gaps), ALIVE_EVERY, "WATCHDOG=1 at least every 5 s")

    def test_missing_main_movie_ends_with_exit_code_1(self):
        work = harness.demo_copy(remove=("Cinematics.avi",))
        self.addCleanup(harness.remove_dir, work)
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "kiosk", work, env, args=UNIT_ARGS) as show:
            started = time.monotonic()
            code = show.wait(5)
            took = time.monotonic() - started
            self.assertEqual(code, 1)
            self.assertEqual(xvfb.xdotool("search", "--onlyvisible", "--name", ".", check=False)
                             .split(), [], "no window left")
        print(f"ended after {took:.2f} s", flush=True)
        named = [line for line in show.stderr.splitlines() if "Cinematics.avi" in line]
        self.assertIn(f"{MOVIE_ERROR_TITLE}: konnte moviedatei nicht finden: Cinematics.avi",
                      named, show.stderr)


if __name__ == "__main__":
    unittest.main()
