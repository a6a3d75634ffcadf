"""Writes docs/benchmarks.md from the figures compare.py measured: the machine,
one table of medians with ratios against the mpv peer, how each figure was
measured, and every round's raw figures."""
import datetime
import os
import platform
import statistics
import subprocess

from cpu_time import STRETCH_FIRST
from show_facts import HOLD_FRAMES

HOLD_0, HOLD_1 = HOLD_FRAMES[:2]  # the session runs between these two holds
STRETCH_FRAMES = HOLD_0 - STRETCH_FIRST  # the CPU time's stretch of the main movie

EVEN_BAND = 0.05  # ratios of times, rates and sizes within 5 % of 1 count as even


def _run(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=20).stdout.strip()
    except OSError:
        return ""


def _package(name):
    return _run("dpkg-query", "-W", "-f=${Version}", name) or "not installed"


def _cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.machine()


def _load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def machine_start():
    mpv = _run("mpv", "--version").splitlines()
    return {"started": datetime.datetime.now(datetime.timezone.utc), "load_start": _load(),
            "cores": os.cpu_count(), "cpu": _cpu_model(), "kernel": platform.release(),
            "mpv": " ".join(mpv[0].split()[:2]) if mpv else "mpv not found", "libmpv": _package("libmpv2"),
            "sdl": _package("libsdl2-2.0-0"), "ffmpeg": _package("ffmpeg"),
            "xvfb": _package("xvfb")}


def machine_end(machine):
    machine["ended"] = datetime.datetime.now(datetime.timezone.utc)
    machine["load_end"] = _load()


def _values(rounds, key):
    """Every value of a figure over the rounds; list figures are flattened."""
    values = []
    for figures in rounds:
        value = figures.get(key)
        if isinstance(value, list):
            values.extend(value)
        elif value is not None:
            values.append(value)
    return values


def _median(rounds, key):
    values = _values(rounds, key)
    return statistics.median(values) if values else None


def _verdict(ours, peer, higher_better, band=EVEN_BAND):
    if ours is None or peer is None:
        return "—", "—"
    if peer == 0:
        return ("—", "even") if ours == 0 else ("—", "ours better" if higher_better
                                                 else "peer better")
    ratio = round(ours / peer, 2)  # judged as shown
    if abs(ratio - 1) <= band + 1e-9:
        return f"{ratio:.2f}", "even"
    ours_better = (ratio > 1) == higher_better
    return f"{ratio:.2f}", "ours better" if ours_better else "peer better"


def _number(value, digits):
    return "—" if value is None else f"{value:,.{digits}f}"


# key, figure, unit, digits, higher is better, band of "even" (counts of frames: exact)
ROWS = [
    ("rate", "Control-loop rate while playing", "per s", 0, True, EVEN_BAND),
    ("loop_seen", "Frames seen by the control loop", "frames", 0, True, 0),
    ("loop_skipped", "Frames skipped by the control loop", "frames", 0, False, 0),
    ("screen_seen", f"Frames 0–{HOLD_0} shown on screen (of {HOLD_0 + 1})", "frames", 0, True, 0),
    ("key_motion_ms", "Key to first moving frame", "ms", 1, False, EVEN_BAND),
    ("remote_motion_ms", "Remote press (the phone page's Next) to first moving frame", "ms", 1,
     False, EVEN_BAND),  # from the real presenter's unpaced runs
    ("back_still_ms", "Back to still picture", "ms", 1, False, EVEN_BAND),
    ("startup_ms", "Start-up to first picture", "ms", 0, False, EVEN_BAND),
    ("peak_mib", "Peak memory (VmHWM)", "MiB", 1, False, EVEN_BAND),
]


CPU_GOAL = 1.25  # at 1,000 ticks a second, at most this many times the peer's CPU time
PACED_LABEL = "`--tick-rate 1000`"


def _cpu_rows(cpu, peer):
    """The real presenter's CPU time per minute of show, paced and unpaced,
    against the peer's (its script and mpv): the paced one judged by the goal."""
    theirs = _median(peer, "cpu_s_per_min")
    paced, unpaced = (_median(cpu[key], "cpu_s_per_min") for key in ("paced", "unpaced"))
    ratio, _ = _verdict(paced, theirs, False)
    goal = "—" if ratio == "—" else (
        f"goal ≤ {CPU_GOAL:.2f}: {'met' if float(ratio) <= CPU_GOAL else 'missed'}")
    undriven = _median(cpu["undriven"], "cpu_s_per_min")
    rows = [(f"CPU time per minute of show, {PACED_LABEL}", paced, theirs, ratio, goal),
            ("CPU time per minute of show, unpaced (the default)", unpaced, theirs,
             *_verdict(unpaced, theirs, False)),
            (f"CPU time per minute of show, {PACED_LABEL}, against mpv undriven", paced,
             undriven, *_verdict(paced, undriven, False))]
    return [f"| {name} | s | {_number(value, 1)} | {_number(peer_value, 1)} | {ratio} | lower | "
            f"{verdict} |" for name, value, peer_value, ratio, verdict in rows]


def _summary(ours, peer, finale, copy, cpu):
    lines = ["| Figure | Unit | Ours (presenter) | mpv peer | Ratio ours ÷ peer | Better is "
             "| Verdict |", "|---|---|---:|---:|---:|---|---|"]
    for key, name, unit, digits, higher, band in ROWS:
        a, b = _median(cpu["unpaced"] if key == "remote_motion_ms" else ours, key), \
            _median(peer, key)
        ratio, verdict = _verdict(a, b, higher, band)
        lines.append(f"| {name} | {unit} | {_number(a, digits)} | {_number(b, digits)} | "
                     f"{ratio} | {'higher' if higher else 'lower'} | {verdict} |")
    exact = [sum(_values(r, "holds_exact")) / max(1, sum(_values(r, "holds"))) for r in (ours, peer)]
    counts = [f"{sum(_values(r, 'holds_exact'))} of {sum(_values(r, 'holds'))}" for r in (ours, peer)]
    ratio, verdict = _verdict(exact[0], exact[1], True, 0)
    lines.append(f"| Holds shown on exactly their frame | holds | {counts[0]} | {counts[1]} | "
                 f"{ratio} | higher | {verdict} |")
    lines += _cpu_rows(cpu, peer)
    lines.append(f"| Finale frame (1,420 sprites blended, then presented) | ms | "
                 f"{_number(statistics.median(finale) if finale else None, 2)} | no peer | — | "
                 f"lower | — |")
    ratio, verdict = _verdict(copy["ours"], copy["cp"], True)
    lines.append(f"| Preload copy of a {copy['megabytes'] // 1024} GB movie | MB/s | "
                 f"{_number(copy['ours'], 0)} | {_number(copy['cp'], 0)} (`cp`) | {ratio} | "
                 f"higher | {verdict} |")
    return lines


LIBRARIES_LISTED = 8


def _memory(ours):
    """Our resident memory by kind of mapping, in the round of the median peak."""
    rounds = sorted((r for r in ours if r.get("resident_parts_kib")), key=lambda r: r["peak_mib"])
    if not rounds:
        return []
    chosen = rounds[len(rounds) // 2]
    parts = dict(chosen["resident_parts_kib"])
    kinds = ["anonymous", "heap", "shared memory", "stack"]
    rows = [(kind, parts.pop(kind, 0)) for kind in kinds]
    files = sorted(parts.items(), key=lambda item: -item[1])
    rows += files[:LIBRARIES_LISTED]
    if len(files) > LIBRARIES_LISTED:
        rows.append((f"{len(files) - LIBRARIES_LISTED} other files",
                     sum(kib for _, kib in files[LIBRARIES_LISTED:])))
    total = sum(chosen["resident_parts_kib"].values())
    return [
        "## Where our memory goes",
        "",
        f"Resident memory of the presenter at the end of the session (hold 0), by mapping, in "
        f"the round of the median peak ({chosen['peak_mib']:.1f} MiB peak, "
        f"{total / 1024:.1f} MiB resident then):",
        "",
        "| Mapping | MiB |",
        "|---|---:|",
        *(f"| {name} | {kib / 1024:.1f} |" for name, kib in rows),
        "",
        *MEMORY_BEFORE,
        "",
    ]


MEMORY_BEFORE = """Before, for comparison (the same session, measured the same way):

- 214.9 MiB peak (the report of 2026-12-17 05:34 UTC): the OpenGL renderer on Mesa's
  software rasteriser (libLLVM 43 MiB, swrast 7 MiB) and 25.7 MiB of heap, the music decoded
  whole into memory.
- 131 MiB peak after the software renderer where no GPU presents, streamed music and the
  blend on 8.8 planes: anonymous 47 MiB (the decoders' frames and the players' threads, each
  with a malloc arena of its own), shared memory 12 MiB (two players' video outputs), heap
  9 MiB, libraries 53 MiB; both players alive at hold 0, each running libmpv's built-in
  scripts (three interpreter threads).
- Now: libmpv's scripts are not started, two malloc arenas serve every thread, and the
  intro's player is freed once the intro has stopped.""".splitlines()


def _raw(name, rounds):
    keys = ["rate", "loop_seen", "loop_skipped", "screen_seen", "screen_missed",
            "key_motion_ms", "back_still_ms", "startup_ms", "peak_mib", "holds_exact",
            "holds_inexact", "screen_reads_per_s"]
    lines = [f"{name}:", "", "| Round | " + " | ".join(keys) + " |",
             "|---|" + "---|" * len(keys)]
    for number, figures in enumerate(rounds, 1):
        cells = []
        for key in keys:
            value = figures.get(key)
            if isinstance(value, list):
                cells.append(", ".join(f"{v:.0f}" if isinstance(v, (int, float)) else str(v)
                                       for v in value[:12]) + (" …" if len(value) > 12 else ""))
            elif isinstance(value, float):
                cells.append(f"{value:.1f}")
            else:
                cells.append(str(value))
        lines.append(f"| {number} | " + " | ".join(cells) + " |")
    return lines + [""]


def _load_note(machine):
    busiest = max(float(machine[key].split()[0]) for key in ("load_start", "load_end"))
    if busiest <= machine["cores"]:
        return []
    return ["", "The load average was above the number of cores: other work shared the "
            "machine, so both players' absolute figures are pessimistic and noisy. The ratios, "
            "from runs taken alternately in the same session, are the figures to compare."]


def _always_missed(rounds):
    """Frames from 0 to hold 0 that no round showed on screen."""
    missed = [set(figures["screen_missed"]) for figures in rounds]
    frames = sorted(set.intersection(*missed)) if missed else []
    return ", ".join(map(str, frames)) or "none"


def _cpu_note(cpu, ours, peer):
    paced, unpaced, undriven = (_median(cpu[key], "cpu_s_per_min")
                                for key in ("paced", "unpaced", "undriven"))
    theirs, mpv = _median(peer, "cpu_s_per_min"), _median(peer, "cpu_mpv_s_per_min")
    ratio, _ = _verdict(paced, theirs, False)
    against_undriven, _ = _verdict(paced, undriven, False)
    met = ratio != "—" and float(ratio) <= CPU_GOAL
    return [
        f"CPU time per minute of show, the real `presenter`: {_number(paced, 1)} s at 1,000 "
        f"ticks a second ({PACED_LABEL}), {_number(unpaced, 1)} s unpaced. The peer: "
        f"{_number(theirs, 1)} s, its script and its mpv together (its mpv's share "
        f"{_number(mpv, 1)} s); mpv playing the movie undriven, without a script: "
        f"{_number(undriven, 1)} s. Goal: at 1,000 Hz no "
        f"more than {CPU_GOAL:.2f} times the peer's: **{'met' if met else 'missed'}** "
        f"({ratio}). Against mpv undriven: {against_undriven}. The instrumented build "
        f"(`presenter_bench`, unpaced) spent "
        f"{_number(_median(ours, 'cpu_s_per_min'), 1)} s, listed for comparison only.",
        "",
    ]


def _cpu_raw(cpu, ours, peer):
    columns = [("presenter unpaced", cpu["unpaced"], "cpu_s_per_min"),
               ("presenter at 1,000 Hz", cpu["paced"], "cpu_s_per_min"),
               ("presenter_bench (instrumented)", ours, "cpu_s_per_min"),
               ("peer: script and mpv", peer, "cpu_s_per_min"),
               ("peer: its mpv's share", peer, "cpu_mpv_s_per_min"),
               ("mpv undriven", cpu["undriven"], "cpu_s_per_min")]
    lines = ["CPU time per minute of show (s), per round:", "",
             "| Round | " + " | ".join(name for name, _, _ in columns) + " |",
             "|---|" + "---:|" * len(columns)]
    for number in range(len(ours)):
        cells = [_number(rounds[number].get(key) if number < len(rounds) else None, 1)
                 for _, rounds, key in columns]
        lines.append(f"| {number + 1} | " + " | ".join(cells) + " |")
    remote = [", ".join(f"{v:.0f}" for v in r.get("remote_motion_ms", [])) for r in cpu["unpaced"]]
    lines += ["", "Remote presses to first moving frame (ms), the presenter unpaced, per round: "
              + "; ".join(remote) + "."]
    runs = cpu["unpaced"] + cpu["paced"] + cpu["undriven"] + ours + peer
    stretches = _values(runs, "cpu_stretch_s")
    if stretches:
        lines += ["", f"The stretch lasted {min(stretches):.2f} to "
                  f"{max(stretches):.2f} s on screen in the runs ({STRETCH_FRAMES} frames at 25 "
                  f"a second: {STRETCH_FRAMES / 25:.2f} s)."]
    return lines + [""]


def render(machine, ours, peer, finale, copy, cpu):
    own = [(_median(ours, "own_key_motion_ms"), "key release to first moving frame"),
           (_median(ours, "own_back_still_ms"), "Back release to the pause call"),
           (_median(ours, "own_startup_ms"), "start button to the intro's play call")]
    text = [
        "# Benchmarks: the presenter against mpv driven over its IPC socket",
        "",
        "Generated by `bash tools/benchmarks.sh` (rounds: "
        f"{len(ours)}); do not edit by hand. Re-run it to refresh this file: it installs what "
        "is missing, builds, makes the demo talk, then runs the presenter (the instrumented "
        "build, then the real program unpaced and at 1,000 ticks a second), the peer and "
        "mpv undriven in turn, the order reversed every other round, and writes the medians "
        "here. "
        "`bash tools/benchmarks.sh 5` runs five rounds.",
        "",
        "## Result",
        "",
        *_summary(ours, peer, finale, copy, cpu),
        "",
        f"Ratios are ours ÷ peer. Times, rates and sizes within {EVEN_BAND:.0%} of each other "
        "count as even; counts of frames and holds only when equal. Latencies are "
        "the median over every key press of every round (three each per round); the other "
        "figures are the median of the rounds.",
        "",
        f"Frames 0–{HOLD_0} missed on screen in every round: ours {_always_missed(ours)}; "
        f"peer {_always_missed(peer)}. The rounds' single figures, the frames each missed "
        "and the holds that stood on another frame are listed at the end.",
        "",
        *_cpu_note(cpu, ours, peer),
        "## Machine",
        "",
        f"- Date: {machine['started']:%Y-%m-%d %H:%M} to {machine['ended']:%H:%M} UTC",
        f"- CPU: {machine['cpu']}, {machine['cores']} cores; kernel {machine['kernel']}",
        f"- Load average (1, 5, 15 min): {machine['load_start']} at the start, "
        f"{machine['load_end']} at the end",
        f"- {machine['mpv']}; libmpv2 {machine['libmpv']}; SDL2 {machine['sdl']}; "
        f"ffmpeg {machine['ffmpeg']}; Xvfb {machine['xvfb']}",
        *_load_note(machine),
        "",
        *_memory(ours),
        *METHOD,
        "",
        "The presenter's own view (its calls observed in-process, not the screen), medians: "
        + "; ".join(f"{name} {_number(value, 1)} ms" for value, name in own) + ".",
        "",
        "## Every round",
        "",
        *_raw("Ours", ours),
        *_raw("mpv peer", peer),
        *_cpu_raw(cpu, ours, peer),
        "Finale frame per round (ms): " + ", ".join(f"{v:.2f}" for v in finale),
        "",
    ]
    return "\n".join(text)


BY_HAND = "## Measured by hand"


def by_hand_section(path):
    """The section of the report written by hand (figures of scripts this report does not
    run: big movies, the GPU path), from its heading to the end; kept when the report is
    written anew. "" when the report or the section does not exist yet."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return ""
    at = text.find("\n" + BY_HAND + "\n")
    return text[at:] if at >= 0 else ""


METHOD = f"""## The two players

- **Ours**: `presenter` (built as `tests/bench/presenter_bench`, the same program with its
  movie, keyboard and exit calls counted by its own definitions of those calls), in a folder of the
  demo talk, its sound on SDL's dummy audio driver. Launcher, start button, intro, 2.3 s gap, main
  movie, holds. The CPU time comes from the real `presenter` program (`apps/presenter`),
  run twice more each round from the start button to hold 0, once unpaced (the default:
  the main loop never waits) and once with `--tick-rate 1000` (each pass of the loop ends
  waiting for input or the player's next frame, at most 1 ms), then stopped with SIGTERM.
  The instrumented build is not used for it: its observed calls do work of their own on
  every tick, so it spends CPU time differently; its figure is listed in the rounds only.
- **mpv peer** (`tests/bench/mpv_peer.py`): what a user would otherwise do. The `mpv`
  program, full screen, on the same `Cinematics.avi`, with the same player settings as our
  embedded player (`vo=x11`, no hardware decoding, no frame dropping, exact seeks, no OSD),
  driven by a small Python script over `--input-ipc-server`. The script polls `time-pos`
  (frame = round(time-pos × fps), the numbering our player uses) as fast as it can while the
  movie plays, pauses once a frame at or past the hold is reported and, when the picture
  went past the hold, seeks exactly back to it. Its "keys" are lines on its standard input
  (`next`; `back` = exact seek to 3 frames before the previous hold, then play on to it, as
  our Back does). It has no launcher, intro, music or finale.

Each player runs alone under its own Xvfb (1024 × 768 × 24) through the same session: start,
hold 0 (frame {HOLD_0}), then three times Next (to frame {HOLD_1}) and Back (to {HOLD_0}), then leave.

## What each figure means and how it was measured

Both players are timed from outside in the same way: a watcher reads the frame code that
every demo-talk frame carries straight from the X server (XGetImage of the code strip, about
every 2–3 ms) and records when each frame first showed; inputs are sent as XTest events
(ours: the key's release, which is when it acts) or written to the peer's standard input,
and timed when sent.

- **Control-loop rate**: ours: main-loop ticks per second while the main movie plays
  (each tick queries the player in-process through libmpv); peer: `time-pos` queries per
  second its control loop completes over the IPC socket while the movie plays. This is how
  often each can notice that a hold is reached.
- **Frames seen / skipped by the control loop**: distinct frame numbers its queries
  returned while playing, over the whole session, and numbers it jumped over (a seek is not a
  skip). A skipped number is a frame at which a hold could have been missed.
- **Frames 0–{HOLD_0} shown on screen**: distinct frame codes the watcher saw from the main
  movie's start to hold 0; fewer than {HOLD_0 + 1} means the player dropped frames or the watcher
  missed a very short one.
- **Key to first moving frame**: from Next (sent) at a hold to the first different frame
  on screen.
- **Remote press to first moving frame**: from the phone page's Next (`POST /api/next`,
  sent by a paired script over the loopback) at a hold to the first different frame on screen,
  measured as the key figure is (three Next and Back a round), on the real presenter unpaced
  with `--remote`, after its CPU stretch; no peer has a remote of this kind.
- **Back to still picture**: from Back (sent) to the moment the picture that then stood
  still (0.6 s unchanged) at hold 0 first showed; it includes the exact seek to 3 frames
  before the hold and playing those frames.
- **Start-up to first picture**: ours: start button clicked in the launcher (the preload has
  started meanwhile) to the intro's first frame on screen: opening the display, loading both
  movies, decoding every Ogg track, starting the intro. Peer: the script started to the
  movie's first frame on screen: starting Python and mpv, opening the file and its window.
  Ours does more work here; it is the time a user waits after asking for the show.
- **Peak memory**: VmHWM from `/proc/<pid>/status` just before leaving; for the peer, mpv's
  plus its script's.
- **CPU time per minute of show**: user + system CPU seconds (`/proc/<pid>/stat` utime +
  stime, which cover every thread of a process, and the same for each process started
  under it) spent while the main movie plays, read twice by the watcher's thread: when the
  screen first shows frame {STRETCH_FIRST} (one second into the main movie, past the player's
  start of it) and when it first shows hold 0 (frame {HOLD_0}); divided by the minutes
  between the two readings ({STRETCH_FRAMES} frames: {STRETCH_FRAMES / 25:.2f} s at 25 a second).
  The same stretch, timed on the screen, for every run: the real presenter at 1,000 Hz and
  unpaced; the peer, whose figure is its mpv's plus its script's (the script is part of
  what a user would run, as in the peak memory; it queries mpv as fast as it can, so mpv's
  share includes answering it); and, for the cost of playing alone, the `mpv` program with
  the peer's settings and no script (**mpv undriven**), in a run of its own each round.
  Goal: at 1,000 Hz no more than {CPU_GOAL:.2f} times the peer's. Time spent by the watcher
  and the X server is not counted; on a busy machine a process that never waits (the
  unpaced presenter, the peer's script) gets less CPU time than it would take alone.
- **Holds shown on exactly their frame**: still pictures at {HOLD_0} or {HOLD_1} that showed exactly
  that frame (a still picture within 5 frames of a hold counts as that hold, shown inexactly).
- **Finale frame**: median wall time of one picture of the tile explosion from
  `tests/bench/finale_bench` (software renderer): one pass blending 1,420 sprites into the
  desktop picture, plus the present's own work (handing the changed pixels to the X server
  and waiting until it has them), without the wait that paces presents to the display's
  refresh (60 Hz) where the renderer does not wait itself. **No peer**: mpv plays movies; it
  has no way to break a desktop snapshot into tiles and blend them, so a user's script has
  nothing to compare with.
- **Preload copy**: the copy of a 2 GB file that the preload makes of the main movie
  (`fileCopy`, the kernel's `copy_file_range`) against `cp` on the same file in the same
  folder, each the best of three (`tests/bench/copy_bench`), in MB/s. Run once, after the
  rounds.""".splitlines()
