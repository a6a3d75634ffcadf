"""Peak resident memory (VmHWM) of one presenter run on the demo talk, taken as
compare.py takes it for the report: start, hold 0, three times Next and Back,
read at hold 0. Prints the peak, the resident memory by kind of mapping then,
and the process's smaps_rollup. By hand, one run at a time, for before/after
figures of a memory change; the report's own figure stays compare.py's.

Usage: BUILD_DIR=build memory_at_hold.py [PROGRAM]  (default build/apps/presenter,
the real program; the report runs the instrumented tests/bench/presenter_bench)"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real"))
import compare  # noqa: E402
import harness  # noqa: E402
import screen_watch  # noqa: E402
from show_facts import LAUNCHER_TITLE, START_BUTTON, centre  # noqa: E402

KEYS = {"next": "Prior", "back": "BackSpace"}


def main():
    work = harness.demo_talk_dir()
    with harness.Xvfb() as xvfb, screen_watch.Watcher(xvfb) as watcher:
        keyboard = screen_watch.Input(xvfb)
        show = harness.Program(xvfb, "presenter", work, harness.SILENT_SOUND)
        if len(sys.argv) > 1:
            show.path = sys.argv[1]
        try:
            with show:
                launcher = xvfb.find_window(LAUNCHER_TITLE, 60)
                xvfb.xdotool("mousemove", "--window", launcher, *map(str, centre(START_BUTTON)))
                keyboard.click()
                compare.Session(watcher, lambda word: keyboard.press(KEYS[word])).next_back()
                peak = compare.vm_hwm_kib(show.proc.pid)
                parts = compare.resident_parts_kib(show.proc.pid)
                with open(f"/proc/{show.proc.pid}/smaps_rollup") as f:
                    rollup = f.read()
                keyboard.press("Escape")
        finally:
            keyboard.close()
    print(f"peak (VmHWM) {peak / 1024:.1f} MiB; resident at hold 0 "
          f"{sum(parts.values()) / 1024:.1f} MiB")
    for name, kib in sorted(parts.items(), key=lambda item: -item[1])[:30]:
        print(f"{kib / 1024:8.2f} MiB  {name}")
    print(rollup, end="")


if __name__ == "__main__":
    main()
