"""CPU per second standing on a hold: the presenter on hold 0 of the demo talk
(unpaced, 1,000 and 60 ticks a second) and the mpv program paused on the same
frame of the same movie, each under an Xvfb of its own, rounds alternating.
Once the picture stands, the CPU time of every thread of the process
(/proc/PID/task/*/schedstat, the time on a core in nanoseconds) is read, and again after the span; the figure is
CPU seconds per second of the span, the process's and its threads' by name
(with their wake-ups a second: voluntary context switches). The mpv program
also plays the track that sounds at hold 0, alone, as the cost of the music.
Also prints the machine's load average at each round.

Usage: BUILD_DIR=build hold_cpu.py [--rounds N] [--span S] [--only WORD|WORD...]
  [--threads]  (the threads' own figures for each run)"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import harness  # noqa: E402
from mpv_peer import MPV_OPTIONS  # noqa: E402
from show_facts import DISPLAY_TITLE, HOLD_FRAMES  # noqa: E402

MOVIE = "Cinematics.avi"  # the demo talk's main movie, 25 frames a second
FPS = 25
SETTLE = 2.0  # seconds after the hold's picture is first seen: the last wake-ups of the landing
# The built-in talk's music cues' files; at hold 0 the second cue's track plays, looped.
MUSIC = ["background01.ogg", "GFX/background_2.ogg", "GFX/background_3.ogg",
         "GFX/background_4_lang.ogg"]
# The presenter's runs: its arguments, and whether the music plays (it plays on
# at a hold, as the show has it; without the file the show runs on silent).
RUNS = {
    "presenter unpaced": (["--unattended", "--tick-rate", "0"], True),
    "presenter 1000 Hz": (["--unattended"], True),
    "presenter 60 Hz": (["--unattended", "--tick-rate", "60"], True),
    "presenter 1000 Hz, no music": (["--unattended"], False),
    "presenter 60 Hz, no music": (["--unattended", "--tick-rate", "60"], False),
    "mpv --pause": None,
    "mpv playing the hold's music": None,
}
HOLD_MUSIC = "GFX/background_2.ogg"  # the track that plays at hold 0 (its cue is at frame 495)


def thread_cpu(pid):
    """{thread id: (name, CPU seconds, wake-ups)} of every thread of a process:
    the time on a core from schedstat (nanoseconds, finer than stat's ticks),
    the wake-ups as its voluntary context switches."""
    found = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ran = int(f.read().split()[0]) / 1e9
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                wakes = int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", f.read(), re.M)[1])
        except OSError:
            continue  # the thread ended meanwhile
        # The main thread carries the process's name, as threads it starts do
        # until they name themselves.
        found[int(tid)] = (f"{name} (main thread)" if int(tid) == pid else name, ran, wakes)
    return found


def measure(pid, span):
    """(CPU s per s of the process, {thread name: (CPU s per s, wake-ups per s)})
    over span seconds, from schedstat (a thread that ended within the span would
    be missed: at a hold none does; stat's ticks of 10 ms are too coarse here)."""
    before = thread_cpu(pid)
    start = time.monotonic()
    time.sleep(span)  # the figure is the CPU spent in a span of wall time
    after = thread_cpu(pid)
    elapsed = time.monotonic() - start
    by_name = {}
    for tid, (name, cpu, wakes) in after.items():
        _, cpu_before, wakes_before = before.get(tid, (name, 0.0, 0))
        old_cpu, old_wakes = by_name.get(name, (0.0, 0.0))
        by_name[name] = (old_cpu + (cpu - cpu_before) / elapsed,
                         old_wakes + (wakes - wakes_before) / elapsed)
    return sum(cpu for cpu, _ in by_name.values()), by_name


def presenter_run(xvfb, work, args, span):
    show = harness.Program(xvfb, "presenter", work, harness.SILENT_SOUND, args)
    with show:
        xvfb.find_window(DISPLAY_TITLE, 60)
        harness.wait_for_frame(xvfb, HOLD_FRAMES[0], 120)
        time.sleep(SETTLE)
        figures = measure(show.proc.pid, span)
        if harness.shown_frame(xvfb) != HOLD_FRAMES[0]:
            raise RuntimeError("the presenter left hold 0 during the span")
        return figures


def mpv_run(xvfb, work, span):
    start = f"--start={HOLD_FRAMES[0] / FPS:.3f}"
    proc = subprocess.Popen(["mpv", *MPV_OPTIONS, "--pause", start, os.path.join(work, MOVIE)],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=xvfb.env())
    try:
        harness.wait_for_frame(xvfb, HOLD_FRAMES[0], 60)
        time.sleep(SETTLE)
        return measure(proc.pid, span)
    finally:
        harness.end_process(proc)


def mpv_music_run(work, span):
    """The mpv program playing the track alone, looped, sound to its null output
    (ours goes to SDL's dummy device): what playing the music costs a player."""
    proc = subprocess.Popen(["mpv", "--no-config", "--load-scripts=no", "--no-video", "--ao=null",
                             "--loop-file=inf", "--no-terminal", os.path.join(work, HOLD_MUSIC)],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE)
        if proc.poll() is not None:
            raise RuntimeError("mpv ended at once")
        return measure(proc.pid, span)
    finally:
        harness.end_process(proc)


def one_round(name, work, silent_work, span):
    if name == "mpv playing the hold's music":
        return mpv_music_run(work, span)
    with harness.Xvfb() as xvfb:
        if RUNS[name] is None:
            return mpv_run(xvfb, work, span)
        args, music = RUNS[name]
        return presenter_run(xvfb, work if music else silent_work, args, span)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--span", type=float, default=30.0)
    parser.add_argument("--only", default="",
                        help="runs whose names hold one of these words, |-separated")
    parser.add_argument("--threads", action="store_true")
    args = parser.parse_args()
    names = [n for n in RUNS if not args.only or any(w in n for w in args.only.split("|"))]
    work = harness.demo_talk_dir()
    silent_work = harness.demo_copy(remove=MUSIC)
    try:
        run_rounds(args, names, work, silent_work)
    finally:
        harness.remove_dir(silent_work)


def run_rounds(args, names, work, silent_work):
    totals = {name: [] for name in names}
    for round_number in range(args.rounds):
        for name in names:
            load = os.getloadavg()[0]
            total, threads = one_round(name, work, silent_work, args.span)
            totals[name].append(total)
            print(f"round {round_number + 1} {name}: {total:.5f} CPU s/s "
                  f"(load average {load:.1f} to {os.getloadavg()[0]:.1f})", flush=True)
            if args.threads:
                for thread, (cpu, wakes) in sorted(threads.items(), key=lambda i: -i[1][0]):
                    if cpu > 0 or wakes > 0:
                        print(f"    {cpu:.5f} CPU s/s {wakes:7.1f} wake-ups/s  {thread}")
    print("median CPU s per s at hold 0, over a span of %.0f s:" % args.span)
    for name in names:
        print(f"  {name:28s} {statistics.median(totals[name]):.5f}  "
              f"(rounds: {', '.join(f'{t:.5f}' for t in totals[name])})")


if __name__ == "__main__":
    main()
