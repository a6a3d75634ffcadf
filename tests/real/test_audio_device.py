"""Sound routed by name: a private sound server with two sinks, "Other" the
default and "Venue" the one named on the command line. The presenter started
with `--audio-device Venue` sends the music (the sound mixer) and the intro's
sound (the movie player) to Venue; nothing reaches the default sink. A name
that neither the mixer nor the movie player knows is refused with both lists
before any window is made. The sound server restarted during the show: the
music and the movie's sound are heard again soon after its return, and a
track goes on from where it stood when the server went."""
import ctypes
import os
import shutil
import subprocess
import time
import unittest

import numpy

import harness
from show_facts import DISPLAY_TITLE, INTRO_CODES, LAUNCHER_TITLE

RATE = 44100
MUSIC_HZ, MOVIE_HZ = 220, 600  # background01.ogg and the intro's tone, as make-demo-talk.sh makes them
# The music plays quietly under the talk: about -66 dB in these bins at its full
# level, the intro's tone about -30 dB; silence is exact zero (-300 dB).
AUDIBLE_DB = -80
WAIT = 60
PLAYED_INTO_MAIN = 150  # a main movie frame 6 s in: the intro and the gap with the music are past


SINKS = {"venue": "Venue", "other": "Other"}  # null sinks by name, with their descriptions


def sink_module(name):
    return f"module-null-sink sink_name={name} sink_properties=device.description={SINKS[name]}"


class SoundServer:
    """A sound server of its own in a scratch folder, with null sinks "Venue" and
    "Other" (the default), each recorded from its monitor to a raw file. It can
    be stopped and started again (a restart); each start records afresh.

    The programs under test find it at `native`, a link to the server's socket
    made once the server renders in real time: a null sink renders its first
    two seconds ahead at once, and its monitor hears nothing played meanwhile.
    The link's making is the server's return as those programs meet it."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "native")
        self.server_socket = os.path.join(folder, "server")
        self.env = {"PULSE_SERVER": f"unix:{self.socket}", "HOME": folder,
                    "XDG_RUNTIME_DIR": folder}
        self.tools_env = dict(os.environ, **self.env)
        self.tools_env["PULSE_SERVER"] = f"unix:{self.server_socket}"
        self.procs = []
        self.starts = 0

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, env=self.tools_env, stdin=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    def __enter__(self):
        self.begin()
        return self

    def begin(self, sinks=SINKS):
        """Starts the server with those of SINKS named and their recorders;
        returns once the programs under test can reach it."""
        self.starts += 1
        self.recordings, self.reachable = {}, {}
        loads = [f"module-native-protocol-unix socket={self.server_socket} auth-anonymous=1",
                 *(sink_module(name) for name in sinks)]
        log = open(os.path.join(self.folder, "server.log"), "a")
        self.server = self.start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                  "--log-target=stderr", *sum((["-L", m] for m in loads), [])],
                                 stdout=log, stderr=log)
        log.close()
        harness.wait_until(self.ready, 20, interval=0.02, what="the sound server")
        subprocess.run(["pactl", "set-default-sink", "other"], env=self.tools_env,
                       check=True, timeout=20)
        for name in sinks:
            self.record(name)
        os.symlink(self.server_socket, self.socket)

    def add_sink(self, name):
        """Loads one of SINKS into the running server and records it."""
        subprocess.run(["pactl", "load-module", *sink_module(name).split()], env=self.tools_env,
                       check=True, capture_output=True, timeout=20)
        self.record(name)

    def end(self):
        """Stops the server as a restart does (SIGTERM); its recorders end with it."""
        os.remove(self.socket)
        harness.end_process(self.server)
        for proc in self.procs:
            proc.wait(10)

    def ready(self):
        probe = subprocess.run(["pactl", "info"], env=self.tools_env, capture_output=True,
                               timeout=20)
        return probe.returncode == 0

    def record(self, sink):
        """Records the sink's monitor from where it renders in real time on."""
        path = os.path.join(self.folder, f"{sink}-{self.starts}.raw")
        # A short latency: the file holds what was played a moment ago.
        with open(path, "wb") as out:
            self.start(["parec", "-d", f"{sink}.monitor", "--raw", "--format=s16le",
                        f"--rate={RATE}", "--channels=1", "--latency-msec=50"], stdout=out,
                       stderr=subprocess.DEVNULL)
        harness.wait_until(lambda: os.path.getsize(path), 20, interval=0.02,
                           what=f"the recorder hearing {sink}")
        self.recordings[sink] = path
        self.reachable[sink] = self.recorded(sink)

    def recorded(self, sink):
        """Samples recorded from the sink so far."""
        return os.path.getsize(self.recordings[sink]) // 2

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            harness.end_process(proc)

    def levels(self, sink, tones=(MUSIC_HZ, MOVIE_HZ), since=None):
        """Levels of the tones per window in this start's recording, from where
        the programs under test could reach the sink (the recorder may click
        as it starts, before any program plays), or from sample `since`."""
        samples = numpy.fromfile(self.recordings[sink], dtype="<i2").astype(numpy.float64) / 32768
        start = self.reachable[sink] if since is None else since
        return harness.tone_levels(samples[start:], RATE, list(tones))

    def heard(self, sink, tones):
        """Every one of the tones heard on the sink in some window."""
        levels = self.levels(sink, tones)
        return len(levels) > 0 and bool((levels.max(axis=0) > AUDIBLE_DB).all())


def scratch_folders(test):
    """The sound server's folder and a copy of the demo talk, removed after the test."""
    folder = harness.scratch_dir("velandor-sound-")
    test.addCleanup(harness.remove_dir, folder)
    work = harness.demo_copy()
    test.addCleanup(harness.remove_dir, work)
    return folder, work


@unittest.skipUnless(shutil.which("pulseaudio") and shutil.which("parec"), "no sound server")
class AudioDeviceTest(unittest.TestCase):
    def test_music_and_movie_sound_reach_the_named_device_only(self):
        folder, work = scratch_folders(self)
        # Unattended: no launcher, whose click is a desktop event sound that the
        # desktop's sound service sends to the default device.
        with SoundServer(folder) as server, harness.Xvfb() as xvfb:
            with harness.Program(xvfb, "presenter", work, server.env,
                                 ["--audio-device", "Venue", "--unattended"]) as show:
                harness.start_show(xvfb, show)
                harness.wait_until(lambda: PLAYED_INTO_MAIN <= (harness.shown_frame(xvfb) or 0)
                                   < INTRO_CODES, WAIT, interval=0.1, what="the main movie playing")
                self.assertTrue(show.running(), show.stderr)
            self.assertNotIn("no sound device", show.stderr)
        venue, other = server.levels("venue"), server.levels("other")
        loudest = {name: [round(float(v), 1) for v in levels.max(axis=0)]
                   for name, levels in (("venue", venue), ("other", other))}
        print(f"\nloudest (dB) of {MUSIC_HZ} Hz, {MOVIE_HZ} Hz: {loudest}", flush=True)
        self.assertGreater(venue[:, 0].max(), AUDIBLE_DB, "the music never reached Venue")
        self.assertGreater(venue[:, 1].max(), AUDIBLE_DB, "the intro's sound never reached Venue")
        self.assertLess(other.max(), AUDIBLE_DB, "sound reached the default device")


MAIN_MOVIE_HZ = 500  # the sound track given to the main movie here
BACK_WITHIN = 2.0    # seconds from the server's return to both heard again


def main_movie_with_sound(work):
    """The demo's main movie, its pictures as they are, with a tone as its sound track."""
    movie = os.path.join(work, "Cinematics.avi")
    source = os.path.realpath(movie)
    os.remove(movie)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source,
                    "-f", "lavfi", "-i", f"sine=frequency={MAIN_MOVIE_HZ}:sample_rate={RATE}",
                    "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "mp2", "-shortest",
                    movie], check=True, timeout=120)


@unittest.skipUnless(shutil.which("pulseaudio") and shutil.which("parec"), "no sound server")
class SoundServerRestartTest(unittest.TestCase):
    def test_music_and_movie_sound_come_back_after_the_server_restarts(self):
        """Two restarts in one show: the server back with every device, and
        the server back without the chosen one at first (one that makes its
        devices after it lets clients in), the music on the default device
        until the chosen one is there, then on it."""
        folder, work = scratch_folders(self)
        main_movie_with_sound(work)
        tones = (MUSIC_HZ, MAIN_MOVIE_HZ)
        went = ["sound: device 'Venue' went away", "movie: sound output 'pulse' went away"]
        with SoundServer(folder) as server, harness.Xvfb() as xvfb:
            with harness.Program(xvfb, "presenter", work, server.env,
                                 ["--audio-device", "Venue"]) as show:
                def restart(times, sinks):
                    server.end()
                    harness.wait_until(lambda: all(show.errors().count(line) == times
                                                   for line in went), 10, interval=0.1,
                                       what="the loss noticed by mixer and player")
                    server.begin(sinks)
                    return time.monotonic()

                def within(since, sink, tones, what):
                    harness.wait_until(lambda: server.heard(sink, tones), 10, interval=0.05,
                                       what=what)
                    took = time.monotonic() - since
                    print(f"\n{what}: {took:.2f} s", flush=True)
                    self.assertLessEqual(took, BACK_WITHIN, what)

                harness.start_show(xvfb, show)
                harness.wait_until(lambda: PLAYED_INTO_MAIN <= (harness.shown_frame(xvfb) or 0)
                                   < INTRO_CODES, WAIT, interval=0.1, what="the main movie playing")
                harness.wait_until(lambda: server.heard("venue", tones), 10, interval=0.1,
                                   what="music and movie on Venue")

                back = restart(1, SINKS)
                within(back, "venue", tones, "music and movie heard again after the return")
                self.assertLess(server.levels("other", tones).max(), AUDIBLE_DB,
                                "sound reached the default device after the return")

                back = restart(2, ["other"])
                within(back, "other", (MUSIC_HZ,), "the music on the default device")
                # Timed from when the new sink's monitor renders in real time,
                # two seconds after the sink appeared (see SoundServer). Until
                # then the sink takes no sound, and the movie's picture, timed
                # by its sound, waits with it: the movie's sound is awaited
                # here, the music's return timed.
                server.add_sink("venue")
                within(time.monotonic(), "venue", (MUSIC_HZ,), "the music on Venue once it is back")
                harness.wait_until(lambda: server.heard("venue", tones), 10, interval=0.05,
                                   what="the movie's sound on Venue")
                moved = server.recorded("other")
                harness.wait_until(lambda: server.recorded("other") - moved > RATE, 10,
                                   what="a second of the default device after the move")
                self.assertLess(server.levels("other", tones, since=moved).max(), AUDIBLE_DB,
                                "the music stayed on the default device")
                frame = harness.shown_frame(xvfb) or 0
                self.assertTrue(show.running(), show.stderr)
            self.assertGreater(frame, PLAYED_INTO_MAIN, "the main movie stopped")
            self.assertLess(frame, INTRO_CODES)
        mixer_went = "sound: device 'Venue' went away; the music waits for it"
        mixer_back = "sound: device 'Venue' is back"
        player_went = "movie: sound output 'pulse' went away; the movie's sound waits for it"
        player_back = "movie: sound output 'pulse' is back"
        told = show.stderr.splitlines()
        self.assertEqual([line for line in told if line.startswith("sound: ")], [
            mixer_went, mixer_back, mixer_went,
            "sound: device 'Venue' is not back; music and effects use the default until it is",
            mixer_back], show.stderr)
        self.assertEqual([line for line in told if line.startswith("movie: ")],
                         [player_went, player_back] * 2, show.stderr)


STEP_HZ = [300 + 50 * step for step in range(12)]  # a track of one tone a second, each higher
OUTAGE = 2.5  # seconds the server stays away: more than two steps


def stepped_track(path):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                    "lavfi", "-i", f"aevalsrc=0.5*sin(2*PI*(300+50*floor(t))*t):s={RATE}:d=12",
                    "-c:a", "libvorbis", "-q:a", "6", path], check=True, timeout=60)


def steps_heard(levels):
    """The step sounding in each window where one is heard clearly, in order, once each."""
    steps = []
    for row in levels:
        if row.max() > -40 and (not steps or steps[-1] != int(row.argmax())):
            steps.append(int(row.argmax()))
    return steps


@unittest.skipUnless(shutil.which("pulseaudio") and shutil.which("parec"), "no sound server")
class MixWaitsForTheDeviceTest(unittest.TestCase):
    def test_a_track_goes_on_from_where_it_stood_when_the_server_went(self):
        """The mixer alone (platform_probe): a streamed track of a tone a
        second, the server away for more than two of them; after its return
        the track goes on with the step it was in, not with the one the clock
        reached meanwhile."""
        folder = harness.scratch_dir("velandor-sound-")
        self.addCleanup(harness.remove_dir, folder)
        track = os.path.join(folder, "steps.ogg")
        stepped_track(track)
        with SoundServer(folder) as server:
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            with open(os.path.join(folder, "probe.err"), "w+") as err:
                probe = subprocess.Popen(
                    [os.path.join(harness.BUILD_DIR, "tests", "bench", "platform_probe")],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True,
                    env={**env, **server.env})
                self.addCleanup(harness.end_process, probe)

                def ask(command):
                    probe.stdin.write(command + "\n")
                    probe.stdin.flush()
                    return probe.stdout.readline().strip()

                def told(line):
                    err.seek(0)
                    return line in err.read()
                self.assertEqual(ask("sinit"), "ok")
                self.assertEqual(ask(f"sload 7 {track}"), "7")
                ask("splay 7 0")
                harness.wait_until(lambda: len(steps_heard(server.levels("other", STEP_HZ))) >= 3,
                                   10, interval=0.05, what="the third step")
                before = steps_heard(server.levels("other", STEP_HZ))
                server.end()
                harness.wait_until(lambda: told("went away"), 10, interval=0.05,
                                   what="the loss noticed")
                time.sleep(OUTAGE)  # the time the server stays away, not a wait for anything
                server.begin(["other"])
                harness.wait_until(lambda: steps_heard(server.levels("other", STEP_HZ)), 10,
                                   interval=0.05, what="the track heard again")
                after = steps_heard(server.levels("other", STEP_HZ))
                ask("exit")
                probe.wait(30)
                probe.stdin.close()
                probe.stdout.close()
        print(f"\nsteps before the loss {before}, after the return {after}", flush=True)
        # The step sounding at the loss, or the next one when the loss fell at its end.
        self.assertIn(after[0], (before[-1], before[-1] + 1), (before, after))


CREATE_NOTIFY = 16
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
X_EVENT_BYTES = 192  # sizeof(XEvent) on a 64-bit machine: 24 longs


class WindowsMade:
    """Counts the top-level windows any client makes on the X server while in
    use (CreateNotify on the root window), whatever their title and however
    briefly they live."""

    def __init__(self, xvfb):
        self.xvfb = xvfb
        self.x11 = harness.xlib()
        self.made = 0

    def __enter__(self):
        self.display = harness.open_display(self.xvfb)
        root = self.x11.XDefaultRootWindow(self.display)
        self.x11.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XSync(self.display, 0)
        return self

    def count(self):
        self.x11.XSync(self.display, 0)
        event = ctypes.create_string_buffer(X_EVENT_BYTES)
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, event)
            if int.from_bytes(event.raw[:4], "little") == CREATE_NOTIFY:
                self.made += 1
        return self.made

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.display)


class UnknownDeviceTest(unittest.TestCase):
    def test_a_name_neither_knows_is_refused_with_both_lists_before_any_window(self):
        work = harness.scratch_dir("velandor-device-")
        self.addCleanup(harness.remove_dir, work)
        with harness.Xvfb() as xvfb:
            listing = subprocess.run([os.path.join(harness.BUILD_DIR, "apps", "presenter"),
                                      "--list-audio-devices"], env=xvfb.env(), cwd=work,
                                     capture_output=True, text=True, timeout=60)
            self.assertEqual(listing.returncode, 0, listing.stderr)
            lists = listing.stdout.splitlines()
            self.assertEqual(lists[0], "Music and effects (pass the name as it stands):")
            self.assertIn("Movie sound (pass the name before the brackets or the description):",
                          lists)
            with WindowsMade(xvfb) as made, \
                    harness.Program(xvfb, "presenter", work, {}, ["--audio-device", "nosuch"]) \
                    as show:
                def ended():
                    for title in (LAUNCHER_TITLE, DISPLAY_TITLE):
                        self.assertFalse(harness.window_exists(xvfb, title), title)
                    return not show.running()
                harness.wait_until(ended, WAIT, what="the refusal")
                self.assertEqual(show.wait(5), 2)
                self.assertEqual(made.count(), 0, "a window was made")
        ours = [line for line in show.stderr.splitlines()
                if line.startswith("presenter: ") or line in lists]
        self.assertEqual(ours, ["presenter: no sound device 'nosuch'; the sound devices are:",
                                *lists], show.stderr)


if __name__ == "__main__":
    unittest.main()
