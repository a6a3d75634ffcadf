"""Big movies, ours against the mpv program: how many frames a second reach the
screen and how many CPU seconds each spends per second of play. Prints the
figures; judges nothing. For hand measurements (the movies are large; make them
once with ffmpeg into a folder outside the tree):

  ffmpeg -f lavfi -i testsrc2=size=1920x1080:rate=60 -f lavfi -i sine -t 12 \\
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest h264_1080p60.mp4
  ffmpeg -f lavfi -i testsrc2=size=3840x2160:rate=30 -f lavfi -i sine -t 12 \\
      -c:v libx265 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest hevc_2160p30.mp4

Usage: big_movie_bench.py [--rounds N] [--console] MOVIE...

Ours is the real presenter, unattended (no launcher), on a talk of the movie
alone with one hold near its end, at 1,000 ticks a second and unpaced; mpv is
the mpv program with our player's settings (mpv_peer.MPV_OPTIONS, sound on the
null output like ours). Each runs under its own Xvfb, the order alternating
per round. The window measured starts WARM_UP seconds after the first moving
picture and lasts SPAN seconds: CPU time is user + system of the process and
its children (/proc/PID/stat), frames are the changes of a full-width strip of
the screen seen by a watcher polling it with XGetImage (the test pictures
change there with every frame)."""
import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real"))
import cpu_time  # noqa: E402
import harness  # noqa: E402
import mpv_peer  # noqa: E402
import screen_watch  # noqa: E402

WARM_UP = 1.0
SPAN = 6.0
STRIP_TOP, STRIP_ROWS = 500, 48  # of 768: where testsrc2's moving parts pass
# With --console: the show on LEFT, the presenter console (its clock and the
# hold's still) on PULT of one wider screen; only LEFT's strip is watched.
LEFT = ("LEFT", 0, 0, 1024, 768)
PULT = ("PULT", 1024, 0, 1280, 720)


class ChangeWatcher(screen_watch.Connection):
    """Counts the changes of a strip of the screen, on a thread of its own."""

    def __init__(self, xvfb, width=None):
        super().__init__(xvfb)
        self.strip_width = width or self.width
        self.x11.XGetImage.restype = ctypes.POINTER(harness.XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                       ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(harness.XImage)]
        self.changes = []  # monotonic seconds of each change seen
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)

    def strip(self):
        image = self.x11.XGetImage(self.display, self.root, 0, STRIP_TOP, self.strip_width,
                                   STRIP_ROWS, 0xFFFFFFFF, 2)  # ZPixmap
        size = image.contents.bytes_per_line * STRIP_ROWS
        data = ctypes.string_at(image.contents.data, size)
        self.x11.XDestroyImage(image)
        return data

    def run(self):
        last = None
        while not self.stopping:
            now = self.strip()
            if last is not None and now != last:
                self.changes.append(time.monotonic())
            last = now
            time.sleep(0.001)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping = True
        self.thread.join(5)
        self.close()

    def rate(self, start, end):
        return sum(1 for t in self.changes if start <= t < end) / (end - start)


def talk_of(movie, frames):
    """A talk folder of the movie alone: one hold a second before its end."""
    folder = tempfile.mkdtemp(prefix="velandor-big-")
    os.symlink(os.path.abspath(movie), os.path.join(folder, "big.mp4"))
    hold = max(10, frames - 60)
    with open(os.path.join(folder, "talk.toml"), "w") as f:
        f.write(f'title = "Big"\nmovie = "big.mp4"\nend_frame = {hold + 5}\n'
                f'finale_from_frame = {hold + 5}\n\n[[hold]]\nframe = {hold}\nlabel = "End"\n')
    return folder


def frame_count(movie):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                          "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", movie],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip())


def measure(xvfb, command, cwd=None, env=None, width=None):
    """Starts the player, waits for the first moving picture, then measures the
    strip of the screen's first width pixels (all of it by default)."""
    with ChangeWatcher(xvfb, width) as watcher:
        player = subprocess.Popen(command, cwd=cwd, env=xvfb.env(env), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            harness.wait_until(lambda: len(watcher.changes) >= 10, 60, what="a moving picture")
            start = watcher.changes[-1] + WARM_UP
            time.sleep(max(0.0, start - time.monotonic()))
            cpu_start = sum(c for _, c in cpu_time.tree_cpu(player.pid).values())
            time.sleep(SPAN)
            end = time.monotonic()
            cpu_end = sum(c for _, c in cpu_time.tree_cpu(player.pid).values())
            peak = peak_memory(player.pid)
        finally:
            harness.end_process(player)
        return {"fps": watcher.rate(start, end), "cpu": (cpu_end - cpu_start) / (end - start),
                "peak_mib": peak}


def peak_memory(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def ours(movie, frames, args, console=False):
    folder = talk_of(movie, frames)
    program = os.path.join(harness.BUILD_DIR, "apps", "presenter")
    size = (PULT[1] + PULT[3], LEFT[4]) if console else (LEFT[3], LEFT[4])
    try:
        with harness.Xvfb(*size) as xvfb:
            if console:
                harness.split_screen(xvfb, [LEFT, PULT])
                args = [*args, "--screen", "LEFT", "--console", "PULT"]
            return measure(xvfb, [program, "--unattended", *args], cwd=folder,
                           env=harness.SILENT_SOUND, width=LEFT[3])
    finally:
        harness.remove_dir(folder)


def theirs(movie):
    options = [o for o in mpv_peer.MPV_OPTIONS if o != "--no-audio"] + ["--ao=null"]
    with harness.Xvfb() as xvfb:
        return measure(xvfb, ["mpv", *options, movie])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--console", action="store_true",
                        help="also ours at 1,000 Hz with the presenter console on a second monitor")
    parser.add_argument("movies", nargs="+")
    options = parser.parse_args()
    players = {
        "presenter --tick-rate 1000": lambda m, n: ours(m, n, ["--tick-rate", "1000"]),
        "presenter unpaced": lambda m, n: ours(m, n, ["--tick-rate", "0"]),
        "mpv": lambda m, n: theirs(m),
    }
    if options.console:
        players["presenter --tick-rate 1000, console"] = \
            lambda m, n: ours(m, n, ["--tick-rate", "1000"], console=True)
    for movie in options.movies:
        frames = frame_count(movie)
        runs = {name: [] for name in players}
        for round_ in range(options.rounds):
            order = list(players) if round_ % 2 == 0 else list(reversed(players))
            for name in order:
                runs[name].append(players[name](movie, frames))
        print(f"bench: {os.path.basename(movie)} ({frames} frames), median of {options.rounds}:")
        for name, results in runs.items():
            fps = statistics.median(r["fps"] for r in results)
            cpu = statistics.median(r["cpu"] for r in results)
            peak = statistics.median(r["peak_mib"] for r in results)
            # Where a busy machine kept a player from its frame rate, CPU time per frame
            # shown compares players that reached different rates.
            per_frame = statistics.median(1000 * r["cpu"] / r["fps"] for r in results if r["fps"])
            print(f"bench:   {name}: {fps:.1f} frames/s on screen, {cpu:.2f} CPU s per s of "
                  f"play ({per_frame:.1f} ms per frame shown), peak {peak:.0f} MiB; rounds "
                  + ", ".join(f"{r['fps']:.1f}/{r['cpu']:.2f}" for r in results))


if __name__ == "__main__":
    main()
