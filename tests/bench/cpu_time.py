"""CPU time a player spends while the screen shows one stretch of the main
movie: user + system time (/proc/PID/stat utime + stime, which cover every
thread of a process) of the player's process and the processes under it, read
when the screen watcher first sees the stretch's first frame and again when it
first sees its last. The stretch is timed on the screen, so it is the same
stretch of the same movie for every player; the figure is CPU seconds per
minute of that stretch."""
import os
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")  # units of utime and stime per second
# The stretch starts one second into the main movie (25 frames a second), after
# the player's start of the movie: opening the window, the first decoding.
STRETCH_FIRST = 25
MAIN_CODES = 4000  # the main movie's frame codes lie below the intro's


def _stat(pid):
    """(name, parent pid, CPU seconds) of a process, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    # The name is in parentheses and may hold spaces; the fields follow it.
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return name, int(fields[1]), (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def tree_cpu(root):
    """{pid: (name, CPU seconds)} of a process and every process under it."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _stat(int(entry))
            if stat:
                stats[int(entry)] = stat
    found, todo = {}, [root]
    while todo:
        pid = todo.pop()
        if pid in stats and pid not in found:
            found[pid] = (stats[pid][0], stats[pid][2])
            todo.extend(child for child, stat in stats.items() if stat[1] == pid)
    return found


class Stretch:
    """Two readings of a player's CPU time, taken on the watcher's thread
    (screen_watch.Watcher's on_frame) when the stretch's first and last frames
    first show. Set root to the player's pid once it runs."""

    def __init__(self, last, first=STRETCH_FIRST):
        self.first = first
        self.last = last
        self.root = None
        self.readings = []  # (monotonic seconds, tree_cpu) at the first and the last frame

    def on_frame(self, frame, _shown_at):
        if self.root is None or len(self.readings) == 2 or frame >= MAIN_CODES:
            return
        begun = bool(self.readings)
        if (not begun and self.first <= frame < self.last) or (begun and frame >= self.last):
            self.readings.append((time.monotonic(), tree_cpu(self.root)))

    def done(self):
        return len(self.readings) == 2

    def figures(self):
        """CPU seconds per minute of the stretch: in all, and by process name."""
        if not self.done():
            raise RuntimeError(f"the stretch {self.first}-{self.last} was not seen whole")
        (start, before), (end, after) = self.readings
        minutes = (end - start) / 60
        by_name = {}
        for pid, (name, seconds) in after.items():
            spent = seconds - before.get(pid, (name, 0.0))[1]
            by_name[name] = by_name.get(name, 0.0) + spent / minutes
        return {"cpu_s_per_min": sum(by_name.values()), "cpu_by_process": by_name,
                "cpu_stretch_s": end - start}
