"""The show in a Wayland session: sway on a headless output with XWayland, a
private session bus with PipeWire and the desktop portals (wlr for the
screenshot), all run as an unprivileged user of the test's own (sway refuses to
run as root). The desktop is painted one colour (swaybg); --list-screens names
the headless output by its Wayland name and --screen takes it; the launcher and
the feedback window float at their own size; the finale uncovers the desktop's
colour (read from the compositor with grim), not black.
Skipped, with the reason, where the session cannot be started."""
import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import numpy
from PIL import Image

import harness
import session_bus
from show_facts import (FEEDBACK_TITLE, FINALE_FROM_FRAME, HOLD_FRAMES, LAUNCHER_TITLE,
                        ZERO_KEY_HOLD)

USER = "velandor-wayland"
OUTPUT = "HEADLESS-1"
SIZE = (1024, 768)
DESKTOP = (48, 128, 192)  # swaybg's colour, far from black and from the demo talk's pictures
LAUNCHER_SIZE, FEEDBACK_SIZE = (650, 373), (587, 446)
START_WAIT = 30  # seconds: bound of every wait for a process of the session
WAIT = 60
TOOLS = ["sway", "swaymsg", "swaybg", "grim", "Xwayland", "pipewire", "dbus-daemon", "xdotool",
         "xprop",
         "/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr"]
PROGRAMS = ["presenter"]
# xdg-desktop-portal-wlr writes every screenshot to this one path.
WLR_SHOT = "/tmp/out.png"

SWAY_CONFIG = """xwayland enable
output {output} resolution {width}x{height} position 0 0
exec echo "$DISPLAY $WAYLAND_DISPLAY" > {folder}/names.new && mv {folder}/names.new {folder}/names
"""


def missing_tools():
    return [t for t in TOOLS if not shutil.which(t) and not os.access(t, os.X_OK)]


def session_user():
    """The uid and gid the session runs as: our own user when not root, else
    the test's user, made when missing."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                               "/usr/sbin/nologin", USER], timeout=30, capture_output=True,
                              text=True)
        if made.returncode != 0:
            raise unittest.SkipTest(f"cannot make the session's user {USER}: "
                                    + made.stderr.strip())
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


class WaylandSession:
    """The compositor and its session, started as the session user in a
    folder of its own; every process of that user is ended on leaving."""

    def __init__(self):
        self.procs = []
        self.folder = None

    def __enter__(self):
        try:
            self._start()
        except Exception:
            self.__exit__()
            raise
        return self

    def _start(self):
        self.uid, self.gid = session_user()
        if os.path.exists(WLR_SHOT) and os.stat(WLR_SHOT).st_uid != self.uid:
            raise unittest.SkipTest(f"{WLR_SHOT}, where the wlr portal writes its screenshots, "
                                    "belongs to another user")
        self.folder = tempfile.mkdtemp(prefix="velandor-wayland-")
        runtime = os.path.join(self.folder, "run")
        os.mkdir(runtime, 0o700)
        for path in (self.folder, runtime):
            os.chown(path, self.uid, self.gid)
        self.base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.folder,
                     "XDG_RUNTIME_DIR": runtime, "XDG_CURRENT_DESKTOP": "sway",
                     "LANG": "C.UTF-8", **harness.SILENT_SOUND, "TMPDIR": self.folder}
        bus_config = session_bus.write_config(runtime)
        bus = self.spawn(["dbus-daemon", f"--config-file={bus_config}", "--nofork",
                          "--print-address=1"], stdout=subprocess.PIPE)
        self.base["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        config = self.write("sway.conf", SWAY_CONFIG.format(
            output=OUTPUT, width=SIZE[0], height=SIZE[1], folder=self.folder))
        self.spawn(["sway", "-c", config], log="sway.log",
                   env={"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                        "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1"})
        names = os.path.join(self.folder, "names")
        self.start_or_skip(lambda: os.path.exists(names), "sway", "sway.log")
        with open(names) as f:
            display, wayland = f.read().split()
        self.base.update({"DISPLAY": display, "WAYLAND_DISPLAY": wayland,
                          "SWAYSOCK": self.sway_socket()})
        self.spawn(["swaybg", "-o", "*", "-c", "#%02x%02x%02x" % DESKTOP], log="swaybg.log")
        self.spawn(["pipewire"], log="pipewire.log")
        self.start_or_skip(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")),
                           "PipeWire", "pipewire.log")  # the wlr portal needs it at its start
        self.spawn(["/usr/libexec/xdg-desktop-portal-wlr"], log="portal-wlr.log")
        self.spawn(["/usr/libexec/xdg-desktop-portal", "--replace"], log="portal.log")
        self.start_or_skip(self.portal_ready, "the desktop portal's Screenshot", "portal.log")

    def start_or_skip(self, ready, what, log):
        """Waits for a part of the session; one that does not start is this
        machine's lack, not the show's fault: the test is skipped, with why."""
        try:
            harness.wait_until(ready, START_WAIT, interval=0.2, what=what)
        except TimeoutError:
            raise unittest.SkipTest(f"{what} did not start: " + self.log_tail(log)) from None

    def as_user(self):
        """Popen's arguments that run a process as the session's user."""
        if os.geteuid() != 0:
            return {}
        return {"user": self.uid, "group": self.gid, "extra_groups": []}

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o644)
        return path

    def log_tail(self, name):
        try:
            with open(os.path.join(self.folder, name), errors="replace") as f:
                return " | ".join(f.read().strip().splitlines()[-5:])
        except OSError:
            return "no log"

    def sway_socket(self):
        runtime = self.base["XDG_RUNTIME_DIR"]
        found = [n for n in os.listdir(runtime) if n.startswith("sway-ipc.")]
        return os.path.join(runtime, found[0]) if found else ""

    def env(self, extra=None):
        env = dict(self.base)
        env.update(extra or {})
        return env

    def spawn(self, args, log=None, env=None, stdout=None, cwd=None):
        out = stdout
        if log:
            out = open(os.path.join(self.folder, log), "wb")
        proc = subprocess.Popen(args, env=self.env(env), stdout=out,
                                stderr=out if log else subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL, cwd=cwd or self.folder,
                                start_new_session=True, **self.as_user())
        if log:
            out.close()
        self.procs.append(proc)
        return proc

    def run(self, args, timeout=30, env=None, cwd=None):
        return subprocess.run(args, env=self.env(env), capture_output=True, text=True,
                              timeout=timeout, cwd=cwd or self.folder, stdin=subprocess.DEVNULL,
                              **self.as_user())

    def portal_ready(self):
        out = self.run(["dbus-send", "--session", "--print-reply",
                        "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                        "org.freedesktop.DBus.Properties.Get",
                        "string:org.freedesktop.portal.Screenshot", "string:version"])
        return out.returncode == 0

    # What the harness asks of a display: its X clients go through XWayland.
    def xdotool(self, *args, check=True):
        out = self.run(["xdotool", *args], timeout=20)
        if check and out.returncode != 0:
            raise AssertionError(f"xdotool {args}: {out.stderr}")
        return out.stdout

    def press(self, keysym, hold=0.05):
        self.xdotool("keydown", keysym)
        time.sleep(hold)
        self.xdotool("keyup", keysym)

    def screenshot(self):
        """The compositor's picture of the output: what the user sees."""
        out = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env(), capture_output=True,
                             timeout=20, **self.as_user())
        if out.returncode != 0:
            raise AssertionError("grim: " + out.stderr.decode(errors="replace"))
        with tempfile.SpooledTemporaryFile() as f:
            f.write(out.stdout)
            f.seek(0)
            return numpy.asarray(Image.open(f).convert("RGB"))

    def tree(self):
        return json.loads(self.run(["swaymsg", "-t", "get_tree"]).stdout)

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in self.procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            if proc.stdout:
                proc.stdout.close()
        if os.geteuid() == 0 and hasattr(self, "uid"):
            end_user_processes(self.uid)
        if hasattr(self, "uid") and os.path.exists(WLR_SHOT) and os.stat(WLR_SHOT).st_uid == self.uid:
            os.remove(WLR_SHOT)
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)


def end_user_processes(uid):
    """Every process of the test's own user (those the bus or the portal
    started on their own), each by its id."""
    for _ in range(50):
        left = [int(p) for p in os.listdir("/proc") if p.isdigit() and owner(p) == uid]
        if not left:
            return
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.1)


def owner(pid):
    try:
        return os.stat(f"/proc/{pid}").st_uid
    except OSError:
        return None


def floating(tree, title):
    """The floating container of the window of that title, or None."""
    def walk(node, is_floating):
        if node.get("name") == title and node.get("window") is not None:
            return node if is_floating else None
        for child in node.get("nodes", []):
            found = walk(child, False)
            if found:
                return found
        for child in node.get("floating_nodes", []):
            found = walk(child, True)
            if found:
                return found
        return None
    return walk(tree, False)


def full_screen(tree, pid):
    """Whether a window of that process covers the output: the show's display,
    which sway floats at the output's size."""
    rect = tree.get("rect", {})
    if tree.get("pid") == pid and (rect.get("width"), rect.get("height")) == SIZE:
        return True
    return any(full_screen(child, pid)
               for child in tree.get("nodes", []) + tree.get("floating_nodes", []))


def frame_shown(session):
    return harness.frame_code(session.screenshot())


class ShowInAWaylandSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = missing_tools()
        if missing:
            raise unittest.SkipTest("not installed: " + ", ".join(missing))
        cls.session = WaylandSession().__enter__()
        cls.addClassCleanup(cls.session.__exit__)
        cls.bin = os.path.join(cls.session.folder, "bin")
        os.mkdir(cls.bin, 0o755)
        for name in PROGRAMS:  # the build tree may not be readable by the session's user
            shutil.copy2(os.path.join(harness.BUILD_DIR, "apps", name), cls.bin)
        cls.talk = os.path.join(cls.session.folder, "talk")
        shutil.copytree(harness.demo_talk_dir(), cls.talk, symlinks=False)
        for top in (cls.bin, cls.talk):
            for folder, dirs, files in os.walk(top):
                for name in dirs + files:
                    os.chmod(os.path.join(folder, name), 0o755)
                os.chown(folder, cls.session.uid, cls.session.gid)

    def presenter(self, *args):
        return [os.path.join(self.bin, "presenter"), *args]

    def test_screens_are_listed_and_chosen_by_the_output_name(self):
        out = self.session.run(self.presenter("--list-screens"))
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertRegex(out.stdout, rf"(?m)^0: {OUTPUT} \(XWAYLAND\d+\) 1024x768\+0\+0")
        refused = self.session.run(self.presenter("--screen", "HEADLESS-9"))
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn(f"{OUTPUT} (XWAYLAND", refused.stderr)

    def window_size(self, title):
        """The client size of the floating window of that title, once it floats."""
        node = harness.wait_until(lambda: floating(self.session.tree(), title), WAIT,
                                  interval=0.2, what=f"'{title}', floating")
        size = node["window_rect"]["width"], node["window_rect"]["height"]
        self.says_it_is_a_dialog(node["window"], size)
        return size

    def says_it_is_a_dialog(self, window, size):
        """What the window tells the compositor: the dialog type and equal
        minimum and maximum sizes, at its own size."""
        out = self.session.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE",
                                "WM_NORMAL_HINTS"])
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", out.stdout)
        for bound in ("minimum", "maximum"):
            self.assertIn(f"program specified {bound} size: {size[0]} by {size[1]}", out.stdout)

    def close(self, title):
        self.session.run(["swaymsg", f'[title="^{title}$"] kill'])

    def test_launcher_and_feedback_window_float_at_their_own_size(self):
        show = self.session.spawn(self.presenter("--screen", OUTPUT), log="dialogs.log",
                                  cwd=self.talk)
        self.assertEqual(self.window_size(LAUNCHER_TITLE), LAUNCHER_SIZE)
        self.close(LAUNCHER_TITLE)  # ends the show: the feedback window comes
        self.assertEqual(self.window_size(FEEDBACK_TITLE), FEEDBACK_SIZE)
        self.close(FEEDBACK_TITLE)
        self.assertEqual(show.wait(WAIT), 0)

    def test_show_plays_on_the_wayland_desktop_and_the_finale_uncovers_it(self):
        s = self.session
        self.assertGreater(harness.colour_share(s.screenshot(), DESKTOP), 0.99)
        show = s.spawn(self.presenter("--unattended", "--screen", OUTPUT), log="show.log",
                       cwd=self.talk)
        harness.wait_until(lambda: frame_shown(s) == HOLD_FRAMES[0], WAIT * 2, interval=0.2,
                           what="the first hold")
        last = HOLD_FRAMES[ZERO_KEY_HOLD]
        s.press("0")
        harness.wait_until(lambda: frame_shown(s) == last, WAIT, interval=0.2,
                           what="the last hold")
        s.press("Prior")  # on into the credits, where Escape plays the finale
        harness.wait_until(lambda: (frame_shown(s) or 0) >= FINALE_FROM_FRAME, WAIT,
                           interval=0.2, what="the credits")
        s.press("Escape", hold=0.3)
        # The tiles leave one by one: the desktop's colour comes back, not black.
        # Only a picture taken while the show's display is up counts: once the
        # display has gone, the desktop itself is seen.
        seen = []

        def uncovered():
            before = full_screen(s.tree(), show.pid)
            shot = s.screenshot()
            share = harness.colour_share(shot, DESKTOP)
            up = before and full_screen(s.tree(), show.pid)
            seen.append((up, round(share, 3), tuple(shot[384, 512])))
            if not up and show.poll() is not None:
                raise TimeoutError("the show has ended")
            return up and share > 0.9
        try:
            harness.wait_until(uncovered, WAIT, interval=0.5)
        except TimeoutError:
            self.fail(f"the finale did not uncover the desktop's colour: {seen}")
        self.assertEqual(show.wait(WAIT), 0)
        with open(os.path.join(s.folder, "show.log"), errors="replace") as f:
            self.assertNotIn("desktop snapshot:", f.read())  # the portal answered


if __name__ == "__main__":
    unittest.main()
