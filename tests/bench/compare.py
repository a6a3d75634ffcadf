"""Runs the presenter and the mpv peer (mpv_peer.py) alternately on the demo
talk, each under its own Xvfb, through the same session: start, hold 0, then
three times Next and Back, then leave. Both are timed from outside in the same
way (screen_watch: when the input was sent, when the screen showed its effect);
each also reports its own control loop's figures. The real presenter program
runs twice more each round, unpaced and at 1,000 ticks a second, from the start
to hold 0, for its CPU time per minute of show (cpu_time); the peer's is taken
over the same stretch of its session, and the mpv program's alone, undriven,
in a run of its own. Writes the report.

Usage: compare.py [--rounds N] [--out docs/benchmarks.md]"""
import argparse
import http.client
import json
import os
import re
import select
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "real"))
import cpu_time  # noqa: E402
import harness  # noqa: E402
import mpv_peer  # noqa: E402
import report  # noqa: E402
import screen_watch  # noqa: E402
from report import HOLD_0, HOLD_1  # noqa: E402
from show_facts import INTRO_CODES, LAUNCHER_TITLE, START_BUTTON, centre  # noqa: E402

NEXT_BACK_ROUNDS = 3
SETTLE = 0.6     # seconds a picture must stand to count as held
NEAR_HOLD = 5    # a still picture this close to a hold is that hold, shown inexactly
PACED_RATE = 1000  # the real presenter's --tick-rate in the paced CPU-time runs


def vm_hwm_kib(pid):
    """Peak resident memory of a process (VmHWM), KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for {pid}")


def resident_parts_kib(pid):
    """Resident memory of a process by kind of mapping, KiB: anonymous, heap,
    shared memory (the video outputs' images), and each file mapped (libraries)."""
    parts = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if not fields[0].endswith(":"):
                path = fields[5] if len(fields) > 5 else ""
                name = ("anonymous" if not path else "heap" if path == "[heap]"
                        else "shared memory" if path.startswith("/SYSV")
                        else "stack" if path.startswith("[") else os.path.basename(path))
            elif fields[0] == "Rss:":
                parts[name] = parts.get(name, 0) + int(fields[1])
    return parts


class Session:
    """One player's run under a watcher: the figures the screen shows."""

    def __init__(self, watcher, send):
        self.watcher = watcher
        self.send = send  # sends "next" or "back"; returns the monotonic time sent
        self.key_motion = []
        self.back_still = []
        self.holds = 0
        self.holds_exact = 0
        self.holds_inexact = []  # "hold→frame shown" of the still pictures off their hold

    def wait_hold(self, hold, since, timeout):
        """Waits until a picture near the hold stands still after since; returns
        when the picture that stayed began to show."""
        def near():
            still = self.watcher.still(SETTLE)
            return still if still and abs(still[0] - hold) <= NEAR_HOLD and still[1] >= since \
                else None
        frame, first = harness.wait_until(near, timeout, interval=0.02,
                                          what=f"a still picture at frame {hold}")
        self.holds += 1
        self.holds_exact += frame == hold
        if frame != hold:
            self.holds_inexact.append(f"{hold}→{frame}")
        return frame, first

    def next_back(self):
        held, _ = self.wait_hold(HOLD_0, 0, 180)
        for _ in range(NEXT_BACK_ROUNDS):
            sent = self.send("next")
            self.wait_hold(HOLD_1, sent, 60)
            moved = self.watcher.first_after(sent, lambda f, h=held: f != h)
            self.key_motion.append((moved - sent) * 1000)
            sent = self.send("back")
            held, first = self.wait_hold(HOLD_0, sent, 60)
            self.back_still.append((first - sent) * 1000)

    def figures(self, started_at, first_frame):
        """Screen figures; first_frame accepts the first picture that counts
        as started."""
        shown_at = self.watcher.first_after(started_at, first_frame)
        shown = self.watcher.frames_between(0, HOLD_0)
        missed = sorted(set(range(HOLD_0 + 1)) - shown)
        return {"startup_ms": (shown_at - started_at) * 1000,
                "screen_seen": len(shown), "screen_missed": missed,
                "key_motion_ms": self.key_motion, "back_still_ms": self.back_still,
                "holds": self.holds, "holds_exact": self.holds_exact,
                "holds_inexact": self.holds_inexact,
                "screen_reads_per_s": self.watcher.reads_per_second()}


def remote_pin(show):
    def printed():
        show.err.seek(0)
        match = re.search(rb"PIN (\d{6})", show.err.read())
        return match and match.group(1).decode()
    return harness.wait_until(printed, 60, what="the remote control's PIN")


def remote_sender(port, pin):
    """Pairs as a script does and returns a send(word) for the remote's API:
    the monotonic time the request left, once connected."""
    def request(method, path, headers, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.connect()
        sent = time.monotonic()
        connection.request(method, path, body=body, headers=headers)
        response = connection.getresponse()
        response.read()
        connection.close()
        return sent, response
    _, paired = request("POST", "/pair", {"Content-Type": "application/x-www-form-urlencoded"},
                        f"pin={pin}")
    token = re.match(r"velandor=([0-9a-f]+);", paired.getheader("Set-Cookie")).group(1)
    return lambda word: request("POST", f"/api/{word}", {"Authorization": f"Bearer {token}"})[0]


def run_ours(work):
    keys = {"next": "Prior", "back": "BackSpace"}
    stretch = cpu_time.Stretch(HOLD_0)
    with harness.Xvfb() as xvfb, screen_watch.Watcher(xvfb, on_frame=stretch.on_frame) as watcher:
        keyboard = screen_watch.Input(xvfb)
        show = harness.Program(xvfb, "presenter", work, harness.SILENT_SOUND)
        show.path = os.path.join(harness.BUILD_DIR, "tests", "bench", "presenter_bench")
        try:
            with show:
                stretch.root = show.proc.pid
                launcher = xvfb.find_window(LAUNCHER_TITLE, 60)
                xvfb.xdotool("mousemove", "--window", launcher, *map(str, centre(START_BUTTON)))
                started_at = keyboard.click()
                session = Session(watcher, lambda word: keyboard.press(keys[word]))
                session.next_back()
                peak = vm_hwm_kib(show.proc.pid)
                parts = resident_parts_kib(show.proc.pid)
                keyboard.press("Escape")
                harness.wait_until(lambda: "bench: peak memory" in show.output(), 30,
                                   what="the presenter's figures")
                own = parse_bench(show.output())
        finally:
            keyboard.close()
    figures = session.figures(started_at, lambda f: f >= INTRO_CODES)
    figures.update(own)
    figures["peak_mib"] = peak / 1024
    figures["resident_parts_kib"] = parts
    # The instrumented build's CPU time, beside the real program's (run_real).
    cpu = stretch.figures()
    figures.update({key: cpu[key] for key in ("cpu_s_per_min", "cpu_stretch_s")})
    return figures


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_real(work, args, last=HOLD_0, remote=False):
    """The real presenter program (not the instrumented build, whose observed
    calls cost CPU time of their own) from the start button until the screen
    has shown the main movie up to frame last; then it is stopped (SIGTERM, a
    clean stop). Returns its CPU time over the stretch (cpu_time). With remote,
    the phone's page listens, and after the stretch its Next and Back are
    pressed as the keys are in run_ours ("remote_motion_ms")."""
    stretch = cpu_time.Stretch(last)
    port = free_port()
    if remote:
        args = args + ["--remote", str(port), "--remote-bind", "127.0.0.1"]
    with harness.Xvfb() as xvfb, screen_watch.Watcher(xvfb, on_frame=stretch.on_frame) as watcher:
        with harness.Program(xvfb, "presenter", work, harness.SILENT_SOUND, args) as show:
            stretch.root = show.proc.pid
            harness.start_show(xvfb, show)
            wait_stretch(watcher, stretch, show.running)
            if remote:
                session = Session(watcher, remote_sender(port, remote_pin(show)))
                session.next_back()
            harness.end_process(show.proc)
    figures = stretch.figures()
    if remote:
        figures["remote_motion_ms"] = session.key_motion
    return figures


def wait_stretch(watcher, stretch, running):
    def seen():
        watcher.check()
        if not running():
            raise RuntimeError("the player ended before the stretch was seen")
        return stretch.done()
    harness.wait_until(seen, 180, interval=0.05, what=f"frame {stretch.last} on screen")


# The lines presenter_bench prints, and the figures taken from them.
BENCH_LINES = [
    ("rate", r"ticks per second while playing: ([\d.]+)", float),
    ("loop_seen", r"frames seen by a tick: (\d+)", int),
    ("loop_skipped", r"frames seen by a tick: \d+; skipped: (\d+)", int),
    ("own_key_motion_ms", r"key release to first moving frame: ([\d.]+) ms", float),
    ("own_back_still_ms", r"Back release to still picture: ([\d.]+) ms", float),
    ("own_startup_ms", r"start of the show to the intro's first frame: (-?\d+) ms", float),
]


def parse_bench(text):
    """The presenter benchmark's own figures (its in-process view)."""
    figures = {}
    for name, pattern, kind in BENCH_LINES:
        found = re.search(pattern, text)
        if found:
            figures[name] = kind(found.group(1))
    for name in ("rate", "loop_seen", "loop_skipped"):
        if name not in figures:
            raise RuntimeError("presenter_bench printed no " + name + ":\n" + text)
    return figures


def read_json(proc, timeout):
    """The next line the peer prints, as JSON."""
    ready, _, _ = select.select([proc.stdout], [], [], timeout)
    if not ready:
        raise TimeoutError("the peer printed nothing")
    line = proc.stdout.readline()
    if not line:
        raise RuntimeError(f"the peer ended: {proc.wait()}")
    return json.loads(line)


def start_peer(xvfb, movie):
    script = os.path.join(HERE, "mpv_peer.py")
    return subprocess.Popen([sys.executable, script, movie], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=xvfb.env())


def peer_cpu(stretch):
    """The peer's CPU time over the stretch: its script and its mpv, and mpv alone."""
    figures = stretch.figures()
    return {"cpu_s_per_min": figures["cpu_s_per_min"],
            "cpu_mpv_s_per_min": figures["cpu_by_process"].get("mpv", 0.0),
            "cpu_stretch_s": figures["cpu_stretch_s"]}


def run_peer(movie):
    stretch = cpu_time.Stretch(HOLD_0)
    with harness.Xvfb() as xvfb, screen_watch.Watcher(xvfb, on_frame=stretch.on_frame) as watcher:
        started_at = time.monotonic()
        peer = start_peer(xvfb, movie)
        stretch.root = peer.pid
        try:
            mpv_pid = read_json(peer, 30)["mpv_pid"]

            def send(word):
                peer.stdin.write(word.encode() + b"\n")
                peer.stdin.flush()
                return time.monotonic()
            session = Session(watcher, send)
            session.next_back()
            peak = vm_hwm_kib(mpv_pid) + vm_hwm_kib(peer.pid)
            own = read_json_after_quit(peer, send)
        finally:
            stop(peer)
    figures = session.figures(started_at, lambda f: f < INTRO_CODES)
    figures.update({"rate": own["queries_per_second"], "loop_seen": own["frames_seen"],
                    "loop_skipped": own["frames_skipped"], "peak_mib": peak / 1024})
    figures.update(peer_cpu(stretch))
    return figures


def run_mpv_undriven(movie, last=HOLD_0):
    """The mpv program alone, with the peer's settings and no script querying
    it: what playing the movie costs it. Its CPU time over the stretch (cpu_time)."""
    stretch = cpu_time.Stretch(last)
    with harness.Xvfb() as xvfb, screen_watch.Watcher(xvfb, on_frame=stretch.on_frame) as watcher:
        player = subprocess.Popen(["mpv", *mpv_peer.MPV_OPTIONS, movie], env=xvfb.env(),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        stretch.root = player.pid
        try:
            wait_stretch(watcher, stretch, lambda: player.poll() is None)
        finally:
            harness.end_process(player)
    return stretch.figures()


def run_peer_stretch(movie, last):
    """The peer until the screen has shown the movie up to frame last: its CPU
    time over the stretch (peer_cpu)."""
    stretch = cpu_time.Stretch(last)
    with harness.Xvfb() as xvfb, screen_watch.Watcher(xvfb, on_frame=stretch.on_frame) as watcher:
        peer = start_peer(xvfb, movie)
        stretch.root = peer.pid
        try:
            wait_stretch(watcher, stretch, lambda: peer.poll() is None)
        finally:
            stop(peer)
    return peer_cpu(stretch)


def stop(peer):
    """Ends a peer still running: asked first, so that it ends its mpv."""
    harness.end_process(peer)


def read_json_after_quit(peer, send):
    send("quit")
    figures = read_json(peer, 30)
    peer.wait(30)
    return figures


def finale_frame_ms():
    """Median time of one finale picture, the pass of 1,420 sprites and the
    present's own work (software renderer), from finale_bench."""
    bench = os.path.join(harness.BUILD_DIR, "tests", "bench", "finale_bench")
    with harness.Xvfb() as xvfb:
        out = subprocess.run([bench], env=xvfb.env(), capture_output=True, text=True,
                             timeout=300, check=True).stdout
    for line in out.splitlines():
        found = re.match(r"software .*frame median ([\d.]+) ms", line)
        if found:
            return float(found.group(1))
    raise RuntimeError("finale_bench printed no software frame:\n" + out)


COPY_MEGABYTES = 2048


def copy_rates():
    """MB/s of the preload's copy and of cp on one 2 GB file (copy_bench, best of 3)."""
    bench = os.path.join(harness.BUILD_DIR, "tests", "bench", "copy_bench")
    folder = harness.scratch_dir("velandor-copy-")
    try:
        out = subprocess.run([bench, folder, str(COPY_MEGABYTES), "3"], capture_output=True,
                             text=True, timeout=900, check=True).stdout
    finally:
        harness.remove_dir(folder)
    rates = dict(re.findall(r"^(fileCopy|cp):\s+([\d.]+) MB/s", out, re.M))
    if len(rates) != 2:
        raise RuntimeError("copy_bench printed no rates:\n" + out)
    return {"ours": float(rates["fileCopy"]), "cp": float(rates["cp"]),
            "megabytes": COPY_MEGABYTES}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--out", default=os.path.join(harness.SOURCE_DIR, "docs",
                                                      "benchmarks.md"))
    args = parser.parse_args()
    machine = report.machine_start()
    movie = os.path.join(harness.demo_talk_dir(), "Cinematics.avi")
    ours, peer, unpaced, paced, undriven, finale = [], [], [], [], [], []
    work = harness.demo_copy()
    runs = {"ours": (ours, lambda: run_ours(work)), "peer": (peer, lambda: run_peer(movie)),
            "presenter unpaced": (unpaced, lambda: run_real(work, [], remote=True)),
            f"presenter at {PACED_RATE} Hz": (paced, lambda: run_real(
                work, ["--tick-rate", str(PACED_RATE)])),
            "mpv undriven": (undriven, lambda: run_mpv_undriven(movie))}
    try:
        for number in range(args.rounds):
            # Alternate the order, so a drift in the machine's load favours none.
            order = list(runs) if number % 2 == 0 else list(reversed(runs))
            for name in order:
                results, run = runs[name]
                figures = run()
                print(f"round {number + 1} {name}: {json.dumps(figures)}", flush=True)
                results.append(figures)
            finale.append(finale_frame_ms())
            print(f"round {number + 1} finale frame: {finale[-1]} ms", flush=True)
    finally:
        harness.remove_dir(work)
    copy = copy_rates()
    print(f"preload copy: {json.dumps(copy)}", flush=True)
    report.machine_end(machine)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    kept = report.by_hand_section(args.out)
    with open(args.out, "w") as f:
        f.write(report.render(machine, ours, peer, finale, copy,
                              {"unpaced": unpaced, "paced": paced, "undriven": undriven}))
        f.write(kept)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
