"""The kiosk soak: the unattended show on the fast demo talk (the same frames at
250 a second on a small picture, so one cycle takes about 100 s) through five
whole cycles. At the same point of every cycle, hold 0 standing again after the
restart, the kiosk is read from outside: resident memory, threads, file
descriptors, memory mappings and X windows. Memory after the fifth cycle is
within 5 % of the first and nothing else grows. Escape then ends the program
through the feedback window, exit code 0, nothing left running."""
import os
import subprocess
import time
import unittest

import harness
from launcher_support import Scratch, wait_window
from show_facts import FEEDBACK_TITLE, HOLD_FRAMES, INTRO_CODES

CYCLES = 5
RSS_TOLERANCE = 0.05  # share of the first cycle's resident memory
HELD = 1.0            # seconds: a picture at a hold seen this long stands there
SETTLE = 1.0          # seconds hold 0 has stood when a sample is taken
# At 250 frames a second one frame lasts 4 ms, less than the player needs to put
# a picture on screen, so a hold may show the frame next to its own; and the
# picture the player had reached past the hold stands while it seeks back, which
# takes long here: an exact seek decodes from 3 s (750 frames) before its target.
NEAR = 2
PAST = 12
# On a loaded machine the screen can fall seconds behind a 250 frames a second
# movie (every frame is drawn, none dropped), so the picture of a hold the player
# stood at may never reach it. The controller cannot pass a hold without its
# wait, and the restart after the credits proves the cycle; the screen must still
# show the holds in order, missing at most this many per cycle.
MISSED_AT_MOST = 2
CYCLE_WAIT = 400      # seconds: bound of one cycle (about 100 s on an idle machine)
WAIT = 60
COUNTED = ("threads", "tasks", "fds", "windows")  # none of these may grow


def proc_status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.split()
    return fields


def x_windows(xvfb):
    """Number of windows on the X server below the root: the show's own, as it
    is the server's only client."""
    out = subprocess.run(["xwininfo", "-root", "-tree", "-display", xvfb.display],
                         capture_output=True, text=True, timeout=20, check=True).stdout
    return sum(1 for line in out.splitlines() if line.strip().startswith("0x"))


def sample(pid, xvfb):
    """The kiosk's resources as the system sees them; memory in KiB."""
    status = proc_status(pid)
    with open(f"/proc/{pid}/maps") as f:
        maps = sum(1 for _ in f)
    return {"rss": int(status["VmRSS"][0]), "hwm": int(status["VmHWM"][0]),
            "threads": int(status["Threads"][0]), "tasks": len(os.listdir(f"/proc/{pid}/task")),
            "fds": len(os.listdir(f"/proc/{pid}/fd")), "maps": maps, "windows": x_windows(xvfb)}


def processes_in(folder):
    """Ids of the processes whose working directory is folder."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/cwd") == folder:
                found.append(pid)
        except OSError:
            pass
    return found


def near_hold(frame, hold):
    return abs(frame - HOLD_FRAMES[hold]) <= NEAR


def hold_of(frame):
    """Index of the hold a still picture stands for: its frame, or one the player
    reached just past it before seeking back; None for any other frame."""
    for index, hold in enumerate(HOLD_FRAMES):
        if hold - NEAR <= frame <= hold + PAST:
            return index
    return None


def stood_holds(cycle):
    """(hold index, seconds) of every stretch of consecutive runs at one hold
    that lasted HELD, in the order shown."""
    stretches = []  # [hold index or None, first seen, last seen]
    for run in cycle:
        index = hold_of(run.frame)
        if index is not None and stretches and stretches[-1][0] == index:
            stretches[-1][2] = run.last_seen
        else:
            stretches.append([index, run.first_seen, run.last_seen])
    return [(index, round(last - first, 2)) for index, first, last in stretches
            if index is not None and last - first >= HELD]


def in_credits(frame):
    return HOLD_FRAMES[-1] + NEAR < frame < INTRO_CODES


class KioskSoakTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.remove)
        self.work = os.path.realpath(harness.demo_copy(variant="fast"))
        self.addCleanup(harness.remove_dir, self.work)

    def wait_hold0(self, show, runs, since, after_credits):
        """Polls the screen until hold 0 has stood SETTLE seconds on its frame,
        after the credits when asked; returns the index in runs.runs of the
        first run of its stretch, where a cycle begins."""
        def standing():
            if not show.running():
                raise AssertionError(f"kiosk ended: {show.proc.returncode}")
            runs.poll()
            seen = runs.runs[since + 1:]
            if not seen or not near_hold(seen[-1].frame, 0):
                return None
            if after_credits and not any(in_credits(r.frame) for r in seen):
                return None
            return runs.last_poll - seen[-1].first_seen >= SETTLE
        harness.wait_until(standing, CYCLE_WAIT, interval=0.2,
                           what="hold 0 standing" + (" after the restart" if after_credits else ""))
        at = len(runs.runs) - 1
        while at - 1 > since and hold_of(runs.runs[at - 1].frame) == 0:
            at -= 1
        return at

    def check_cycle(self, cycle):
        """One whole cycle: the holds standing in order, then the credits."""
        stood = stood_holds(cycle)
        order = [index for index, _ in stood]
        missed = sorted(set(range(len(HOLD_FRAMES))) - set(order))
        stills = [(r.frame, round(r.shortest(), 2)) for r in cycle if r.shortest() > 0]
        detail = f"holds stood (index, seconds): {stood}; stills: {stills}"
        if missed:
            print(f"holds not seen standing: {missed}; {detail}", flush=True)
        self.assertEqual(order, sorted(set(order)), f"holds in order, once each; {detail}")
        self.assertEqual(order[:1], [0], f"the cycle begins at hold 0; {detail}")
        self.assertLessEqual(len(missed), MISSED_AT_MOST, f"holds missed: {missed}; {detail}")
        self.assertTrue(any(in_credits(r.frame) for r in cycle), "credits played")

    def print_table(self, samples, times):
        print("\ncycle  seconds  VmRSS KiB  VmHWM KiB  threads  tasks  fds  maps  X windows")
        for label, s, t in zip(["start"] + [str(i + 1) for i in range(CYCLES)], samples, times):
            print(f"{label:>5}  {t:7.1f}  {s['rss']:9}  {s['hwm']:9}  {s['threads']:7}  "
                  f"{s['tasks']:5}  {s['fds']:3}  {s['maps']:4}  {s['windows']:9}", flush=True)

    def check_no_growth(self, samples):
        first, last = samples[1], samples[CYCLES]
        change = (last["rss"] - first["rss"]) / first["rss"]
        print(f"resident memory after cycle {CYCLES} against cycle 1: {change:+.2%}", flush=True)
        self.assertLessEqual(abs(change), RSS_TOLERANCE, "resident memory moved")
        for key in COUNTED:
            counts = [s[key] for s in samples[1:]]
            self.assertEqual(counts, [first[key]] * CYCLES, f"{key} per cycle")

    def test_five_unattended_cycles_hold_their_resources(self):
        env = self.scratch.env(harness.SILENT_SOUND)
        with harness.Xvfb() as xvfb, harness.Program(xvfb, "kiosk", self.work, env) as show:
            harness.start_show(xvfb, show)
            runs = harness.FrameRuns(xvfb)
            began = time.monotonic()
            at = self.wait_hold0(show, runs, -1, after_credits=False)
            samples, times, starts = [sample(show.proc.pid, xvfb)], [0.0], [at]
            for _ in range(CYCLES):
                at = self.wait_hold0(show, runs, at, after_credits=True)
                samples.append(sample(show.proc.pid, xvfb))
                times.append(time.monotonic() - began)
                starts.append(at)
            self.print_table(samples, times)
            for number in range(CYCLES):
                with self.subTest(cycle=number + 1):
                    self.check_cycle(runs.runs[starts[number]:starts[number + 1]])
            self.check_no_growth(samples)

            xvfb.press("Escape")  # at hold 0, below frame 2610: no finale
            feedback = wait_window(xvfb, FEEDBACK_TITLE, WAIT)
            harness.close_window(xvfb, feedback)
            self.assertEqual(show.wait(WAIT), 0, show.stderr)
        self.assertEqual(processes_in(self.work), [], "processes left in the show's folder")
        self.assertFalse(os.path.exists(self.scratch.temp_copy()), "temporary copy left")


if __name__ == "__main__":
    unittest.main()
