"""The room's remote controls on the real program, in one show run: a real
browser (headless chromium under selenium) is refused before the PIN, pairs,
and moves the show with Next, Black and a key, its page following within a
second and showing the next hold's picture (the still of its frame, read back
from the PNG served); without a browser, every control path refuses a missing or wrong token,
five wrong PINs lock an address out for a minute (then the right PIN pairs), a
foreign Origin is refused, and the sockets are those asked for (/proc/net);
oscsend moves the show and oscdump hears the holds with their labels. A second,
short run: without --remote and --osc no socket listens; and HTTPS with a
certificate on the addresses named, and on no other, its state served whole
with labels of some kilobytes, and OSC answering the desk that sent a command.
A third run under attack: a pipelined request with a body, foreign Host
headers, guessing from 1,200 addresses, 1,100 idle connections under a limit
of 1,024 descriptors, and at last the listener's thread stopped for good (a
preloaded shim): a fresh listener on the same port answers the paired phone.
Unattended, every run reads the PIN from its file."""
import http.client
import io
import json
import os
import random
import re
import resource
import socket
import ssl
import subprocess
import threading
import time
import unittest

import numpy
from PIL import Image

import harness
from show_facts import DISPLAY_TITLE, HOLDS

LOCKOUT_SECONDS = 60
PAGE_DEADLINE = 1.0  # seconds from the press to the page showing the new hold
REPEAT_SECONDS = 0.15  # the show counts the same command again within this once
# The listener beats once a second; after 5 s without a beat it is started afresh.
BEAT_SECONDS, STALLED_SECONDS = 1, 5
STALL_SHIM = os.path.join(harness.BUILD_DIR, "tests", "libstall_listener.so")


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def hold_line(hold):
    return f"Hold {hold}: {HOLDS[hold][1]}"  # the page in English, as the browser asks


# ---- what the process listens on, from /proc/net ----------------------------------

def socket_inodes(pid):
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        match = re.fullmatch(r"socket:\[(\d+)\]", target)
        if match:
            inodes.add(match.group(1))
    return inodes


def hex_address(text):
    """/proc/net's local address (little-endian words) as (address, port)."""
    host, port = text.split(":")
    raw = bytes.fromhex(host)
    words = b"".join(raw[i:i + 4][::-1] for i in range(0, len(raw), 4))
    family = socket.AF_INET if len(raw) == 4 else socket.AF_INET6
    return socket.inet_ntop(family, words), int(port, 16)


def inet_sockets(pid):
    """(table, address, port) of the process's listening TCP and bound UDP sockets."""
    inodes = socket_inodes(pid)
    found = []
    for table in ("tcp", "tcp6", "udp", "udp6"):
        with open(f"/proc/net/{table}") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                listening = table.startswith("udp") or fields[3] == "0A"
                if fields[9] in inodes and listening:
                    found.append((table, *hex_address(fields[1])))
    return sorted(found)


# ---- OSC without liblo's tools: a desk that waits for the answers itself ----------

def osc_string(text):
    raw = text.encode() + b"\0"
    return raw + b"\0" * (-len(raw) % 4)


def osc_message(path):
    return osc_string(path) + osc_string(",")


def osc_parse(datagram):
    """(path, arguments...) of a message of int32 and string arguments."""
    def string(at):
        end = datagram.index(b"\0", at)
        return datagram[at:end].decode(), end + 1 + (-(end + 1) % 4)
    path, at = string(0)
    tags, at = string(at)
    words = [path]
    for tag in tags[1:]:
        if tag == "i":
            words.append(int.from_bytes(datagram[at:at + 4], "big", signed=True))
            at += 4
        elif tag == "s":
            word, at = string(at)
            words.append(word)
    return tuple(words)


# ---- HTTP without a browser --------------------------------------------------------

class Client:
    def __init__(self, port, source="127.0.0.1", tls=False):
        self.port, self.source, self.tls = port, source, tls

    def request(self, method, path, headers=None, body=None):
        if self.tls:  # the test's own certificate, trusted as it stands
            connection = http.client.HTTPSConnection(
                "127.0.0.1", self.port, timeout=10, source_address=(self.source, 0),
                context=ssl._create_unverified_context())
        else:
            connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10,
                                                    source_address=(self.source, 0))
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, response.msg, response.read()  # names in any case
        finally:
            connection.close()

    def pin(self, pin):
        return self.request("POST", "/pair", {"Content-Type": "application/x-www-form-urlencoded"},
                            f"pin={pin}")

    def upgrade(self, headers):
        """The status line's code of a WebSocket handshake on /live; 0: closed unanswered."""
        lines = ["GET /live HTTP/1.1", f"Host: 127.0.0.1:{self.port}", "Upgrade: websocket",
                 "Connection: Upgrade", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==",
                 "Sec-WebSocket-Version: 13", "Sec-WebSocket-Protocol: velandor"]
        lines += [f"{name}: {value}" for name, value in headers.items()]
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
            s.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
            answer = b""
            try:
                while b"\r\n" not in answer:
                    chunk = s.recv(1024)
                    if not chunk:
                        break
                    answer += chunk
            except ConnectionResetError:
                pass
        match = re.match(rb"HTTP/1\.1 (\d+)", answer)
        return int(match.group(1)) if match else 0


CONTROL_PATHS = [("POST", "/api/next"), ("POST", "/api/back"), ("POST", "/api/hold/3"),
                 ("POST", "/api/black"), ("POST", "/api/quiet"), ("POST", "/api/normal"),
                 ("GET", "/api/status"), ("GET", "/api/picture/next")]
PICTURE_WIDTH = 480  # pixels at most
NOTES = "Erst fragen:\n„Wer war schon dort?“"  # hold 1's notes in the talk file


def talk_with_notes():
    """The built-in talk as its talk.toml, with notes on hold 1."""
    printed = subprocess.run([os.path.join(harness.BUILD_DIR, "apps", "presenter"), "--print-talk"],
                             check=True, capture_output=True, text=True, timeout=30).stdout
    notes = NOTES.replace("\n", "\\n")
    return printed.replace("frame = 855\n", f'frame = 855\nnotes = "{notes}"\n', 1).encode()
LONG_LABEL = "Ü" * 800  # 1,600 bytes: labels have no limit, nor has the state


# ---- the browser ------------------------------------------------------------------

def chromium():
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--window-size=412,915"):  # a phone's screen
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


FETCH = """const done = arguments[arguments.length - 1];
fetch(arguments[0], {method: arguments[1]}).then(r => done(r.status), e => done(String(e)));"""
LIVE = """const done = arguments[arguments.length - 1];
const ws = new WebSocket("ws://" + location.host + "/live", "velandor");
ws.onopen = () => { ws.close(); done("open"); };
ws.onerror = () => done("refused");"""


class RemoteControls(unittest.TestCase):
    def setUp(self):
        self.work = harness.demo_copy()
        self.addCleanup(harness.remove_dir, self.work)
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = {**harness.SILENT_SOUND, "XDG_CONFIG_HOME": self.work,
                    "XDG_STATE_HOME": self.work, "XDG_RUNTIME_DIR": self.runtime}
        self.pin_file = os.path.join(self.runtime, "velandor-remote-pin")

    def pin_of(self, show):
        """Unattended, the PIN is in a file only the user may read, never on standard error."""
        def written():
            show.err.seek(0)
            return f"the PIN is in {self.pin_file}".encode() in show.err.read()
        harness.wait_until(written, 30, what="the PIN file named on standard error")
        self.assertEqual(os.stat(self.pin_file).st_mode & 0o777, 0o600)
        with open(self.pin_file) as f:
            pin = f.read().strip()
        self.assertRegex(pin, r"^\d{10}$")
        show.err.seek(0)
        self.assertNotIn(pin.encode(), show.err.read())
        return pin

    def frame(self, xvfb, hold):
        return harness.wait_for_still(xvfb, HOLDS[hold][0], 60)

    def test_browser_security_and_desk_in_one_run(self):
        port, osc, heard = free_port(), free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
        dump = subprocess.Popen(["oscdump", "-L", str(heard)], stdout=subprocess.PIPE, text=True,
                                encoding="utf-8")
        self.addCleanup(dump.stdout.close)
        self.addCleanup(harness.end_process, dump)
        self.heard = []  # oscdump's lines without their time stamps
        threading.Thread(target=self.listen, args=(dump,), daemon=True).start()
        with open(os.path.join(self.work, "talk.toml"), "wb") as f:
            f.write(talk_with_notes())
        args = ["--unattended", "--remote", str(port), "--osc", str(osc),
                "--osc-feedback", f"127.0.0.1:{heard}", "--duration", "20m"]
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, self.env, args) as show:
            pin = self.pin_of(show)
            self.assertNotIn(pin, show.output())
            client = Client(port)
            harness.wait_until(lambda: inet_sockets(show.proc.pid), 30, what="the listeners")
            self.check_sockets(show.proc.pid, port, osc)
            locked_at = self.check_lockout(port, pin)
            token = self.check_tokens(client, pin)
            self.check_origin(client, token, port)
            browser = chromium()
            try:
                self.check_browser(xvfb, browser, port, pin, client, token)
                self.check_desk(xvfb, browser, osc)
            finally:
                browser.quit()
            # The minute runs out: the right PIN pairs the locked address again.
            time.sleep(max(0.0, locked_at + LOCKOUT_SECONDS + 0.5 - time.monotonic()))
            status, headers, _ = Client(port, "127.0.0.2").pin(pin)
            self.assertEqual(status, 200)
            self.assertIn("velandor=", headers.get("Set-Cookie", ""))
            xvfb.press("Escape")
            self.assertEqual(show.wait(30), 0)
        self.assertNotIn(token, show.stderr, "a token is never written out")

    def check_sockets(self, pid, port, osc):
        found = inet_sockets(pid)
        tcp = [(t, a) for t, a, p in found if t.startswith("tcp") and p == port]
        self.assertTrue(tcp and all(a in ("0.0.0.0", "::") for _, a in tcp), found)
        self.assertEqual([s for s in found if s[0].startswith("udp")], [("udp", "127.0.0.1", osc)])
        self.assertEqual(len(found), len(tcp) + 1, found)

    def check_lockout(self, port, pin):
        """Five wrong PINs from 127.0.0.2: even the right one is refused; 127.0.0.1 is not."""
        wrong = "0" * 10 if pin != "0" * 10 else "1" * 10
        stranger = Client(port, "127.0.0.2")
        for attempt in range(5):
            self.assertEqual(stranger.pin(wrong)[0], 401, attempt)
        locked_at = time.monotonic()
        status, headers, _ = stranger.pin(pin)
        self.assertEqual(status, 429)
        self.assertEqual(headers.get("Retry-After"), "60")
        self.assertNotIn("Set-Cookie", headers)
        return locked_at

    def check_tokens(self, client, pin):
        status, headers, page = client.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn(b'id="pin"', page)
        self.assertNotRegex(page, rb"(src|href)=", "the page asks nothing of another machine")
        wrong = "0" * 32
        for method, path in CONTROL_PATHS:
            for headers in ({}, {"Authorization": f"Bearer {wrong}"},
                            {"Cookie": f"velandor={wrong}"}):
                with self.subTest(path=path, headers=headers):
                    self.assertEqual(client.request(method, path, headers)[0], 401)
        self.assertNotEqual(client.upgrade({"Origin": f"http://127.0.0.1:{client.port}"}), 101)
        status, headers, _ = client.pin(pin)
        self.assertEqual(status, 200)
        cookie = headers["Set-Cookie"]
        for attribute in ("HttpOnly", "SameSite=Strict", "Path=/"):
            self.assertIn(attribute, cookie)
        token = re.match(r"velandor=([0-9a-f]{32});", cookie).group(1)
        status, _, body = client.request("GET", "/api/status", {"Authorization": f"Bearer {token}"})
        self.assertEqual(status, 200)
        self.assertIn(b'"hold":', body)
        return token

    def check_origin(self, client, token, port):
        own, foreign = f"http://127.0.0.1:{port}", "http://evil.example"
        cookie = {"Cookie": f"velandor={token}"}
        self.assertEqual(client.request("POST", "/api/normal", {**cookie, "Origin": foreign})[0], 403)
        self.assertEqual(client.request("POST", "/api/normal", {**cookie, "Origin": own})[0], 200)
        self.assertNotEqual(client.upgrade({**cookie, "Origin": foreign}), 101)
        self.assertNotEqual(client.upgrade(cookie), 101)  # a browser always names its origin
        self.assertEqual(client.upgrade({**cookie, "Origin": own}), 101)

    def page_shows(self, browser, hold, since):
        from selenium.webdriver.common.by import By
        harness.wait_until(lambda: browser.find_element(By.ID, "hold").text == hold_line(hold),
                           10, interval=0.02, what=f"the page at hold {hold}")
        return time.monotonic() - since

    def picture_frame(self, client, token):
        """The frame code of the next hold's picture as served, None while there is none."""
        status, headers, body = client.request("GET", "/api/picture/next",
                                               {"Authorization": f"Bearer {token}"})
        if status == 404:
            return None
        self.assertEqual(status, 200)
        self.assertEqual(headers.get("Content-Type"), "image/png")
        self.assertEqual(headers.get("Cache-Control"), "no-store")
        picture = Image.open(io.BytesIO(body))
        self.assertEqual(picture.format, "PNG")
        self.assertLessEqual(picture.width, PICTURE_WIDTH)
        return harness.frame_code(numpy.asarray(picture.convert("RGB")))

    def page_picture(self, browser, client, token, hold):
        """The page's picture is the still of the hold's frame, served and drawn."""
        frame = HOLDS[hold][0]
        harness.wait_until(lambda: self.picture_frame(client, token) == frame, 30,
                           what=f"the picture of frame {frame}")
        shown = ("const p = document.getElementById('picture');"
                 "return p.hidden ? '' : p.complete && p.naturalWidth > 0 ? p.src : '';")
        harness.wait_until(lambda: browser.execute_script(shown).endswith(f"?h={hold}"), 10,
                           what=f"the page drawing the picture of hold {hold}")

    def check_browser(self, xvfb, browser, port, pin, client, token):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        browser.set_script_timeout(10)
        browser.get(f"http://127.0.0.1:{port}/")
        self.assertTrue(browser.find_element(By.ID, "pin").is_displayed())
        self.assertFalse(browser.find_element(By.ID, "next").is_displayed())
        self.assertEqual(browser.execute_async_script(FETCH, "/api/next", "POST"), 401)
        self.assertEqual(browser.execute_async_script(LIVE), "refused")
        self.assertEqual(self.frame(xvfb, 0), HOLDS[0][0])
        browser.find_element(By.ID, "pin").send_keys(pin)
        browser.find_element(By.ID, "pairButton").click()
        self.page_shows(browser, 0, time.monotonic())
        self.page_picture(browser, client, token, 1)
        pressed = time.monotonic()
        browser.find_element(By.ID, "next").click()
        self.assertLess(self.page_shows(browser, 1, pressed), PAGE_DEADLINE)
        self.assertIn(HOLDS[2][1], browser.find_element(By.ID, "coming").text)
        self.page_picture(browser, client, token, 2)
        self.assertEqual(self.frame(xvfb, 1), HOLDS[1][0])
        browser.find_element(By.ID, "black").click()
        harness.wait_until(lambda: numpy.max(harness.screen_pixels(xvfb)) == 0, 10,
                           what="a black screen")
        blacked = time.monotonic()  # the show took the command before this
        harness.wait_until(lambda: browser.find_element(By.ID, "blackNote").is_displayed(), 5,
                           what="the page telling the screen is black")
        # A second press sooner would be a bouncing button to the show, counted once.
        time.sleep(max(0.0, blacked + 2 * REPEAT_SECONDS - time.monotonic()))
        browser.find_element(By.ID, "black").click()
        self.assertEqual(self.frame(xvfb, 1), HOLDS[1][0])
        self.assertEqual(browser.find_element(By.ID, "notes").text, NOTES)
        browser.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_RIGHT)  # a laptop's key
        self.page_shows(browser, 2, time.monotonic())
        self.assertEqual(self.frame(xvfb, 2), HOLDS[2][0])
        self.assertEqual(browser.find_element(By.ID, "notes").text, "")
        self.check_countdown_and_list(xvfb, browser)

    def check_countdown_and_list(self, xvfb, browser):
        """The countdown of --duration 20m falls with the show; a hold tapped in
        the list is where the show goes, and back again."""
        from selenium.webdriver.common.by import By
        countdown = browser.find_element(By.ID, "countdown")
        self.assertTrue(countdown.is_displayed())
        self.assertEqual(countdown.get_attribute("class"), "plenty")
        first = countdown.text
        self.assertRegex(first, r"^1\d:\d\d$")
        harness.wait_until(lambda: countdown.text != first, 3, what="the countdown falling")
        minutes, seconds = (int(x) for x in countdown.text.split(":"))
        self.assertLess(minutes * 60 + seconds, int(first[:2]) * 60 + int(first[3:]))
        for hold in (4, 2):
            browser.find_element(By.CSS_SELECTOR, f'#holds button[data-hold="{hold}"]').click()
            self.page_shows(browser, hold, time.monotonic())
            self.assertEqual(self.frame(xvfb, hold), HOLDS[hold][0])
            marked = browser.find_element(By.CSS_SELECTOR, "#holds button.current")
            self.assertEqual(marked.text, hold_line(hold))

    def listen(self, dump):
        for line in dump.stdout:
            self.heard.append(line.split(" ", 1)[-1].rstrip("\n"))

    def check_desk(self, xvfb, browser, osc):
        def send(*words):
            subprocess.run(["oscsend", "127.0.0.1", str(osc), *words], check=True, timeout=10)
        send("/velandor/next")
        self.assertEqual(self.frame(xvfb, 3), HOLDS[3][0])
        send("/velandor/hold", "i", "4")
        self.assertEqual(self.frame(xvfb, 4), HOLDS[4][0])
        self.page_shows(browser, 4, time.monotonic())  # the page follows the desk too
        for hold in (3, 4):
            for path, number in (("/velandor/hold", hold), ("/velandor/next", hold + 1)):
                line = f'{path} is {number} "{HOLDS[number][1]}"'
                harness.wait_until(lambda: line in self.heard, 5, what=f"oscdump hearing {line}")
        self.assertTrue(any(line.startswith("/velandor/elapsed i ") for line in self.heard),
                        self.heard)

    def test_https_with_a_certificate(self):
        cert, key = os.path.join(self.work, "cert.pem"), os.path.join(self.work, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, capture_output=True, timeout=60)
        self.long_labels()
        port, osc = free_port(), free_port(socket.SOCK_DGRAM)
        args = ["--unattended", "--remote", str(port), "--remote-bind", "127.0.0.1,127.0.0.3",
                "--remote-cert", cert, "--remote-key", key, "--osc", str(osc)]
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, self.env, args) as show:
            pin = self.pin_of(show)
            show.err.seek(0)
            printed = show.err.read()
            for address in ("127.0.0.1", "127.0.0.3"):
                self.assertIn(f"https://{address}:{port}/".encode(), printed)
            self.assertEqual(inet_sockets(show.proc.pid),
                             [("tcp", "127.0.0.1", port), ("tcp", "127.0.0.3", port),
                              ("udp", "127.0.0.1", osc)])
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.2", port), timeout=5).close()
            client = Client(port, tls=True)
            self.assertEqual(client.request("GET", "/api/status")[0], 401)
            status, headers, _ = client.pin(pin)
            self.assertEqual(status, 200)
            self.assertIn("; Secure", headers["Set-Cookie"])
            token = re.match(r"velandor=([0-9a-f]{32});", headers["Set-Cookie"]).group(1)
            own = {"Cookie": f"velandor={token}", "Origin": f"https://127.0.0.1:{port}"}
            self.assertEqual(client.request("GET", "/api/status", own)[0], 200)

            def at_hold_0():
                status, _, body = client.request("GET", "/api/status", own)
                self.assertEqual(status, 200)
                state = json.loads(body)
                return state["hold"] == 0 and state
            state = harness.wait_until(at_hold_0, 60, interval=0.5, what="hold 0 in the state")
            self.assertEqual((state["label"], state["nextLabel"]), (LONG_LABEL, LONG_LABEL))
            self.check_answer_to_the_sender(osc)
            with self.assertRaises((ssl.SSLError, ConnectionError, http.client.HTTPException)):
                Client(port).request("GET", "/")  # plain HTTP is not served beside it
            show.proc.terminate()
            show.wait(30)

    def check_answer_to_the_sender(self, osc):
        """Without --osc-feedback the show answers the desk that sent the command."""
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as desk:
            desk.bind(("127.0.0.1", 0))
            desk.settimeout(1)
            desk.sendto(osc_message("/velandor/next"), ("127.0.0.1", osc))
            heard = []

            def answered():
                try:
                    heard.append(osc_parse(desk.recv(65536)))
                except socket.timeout:
                    pass
                return ("/velandor/hold", 1, LONG_LABEL) in heard
            harness.wait_until(answered, 20, interval=0, what="the answer to the desk")

    def long_labels(self):
        """The built-in talk as a talk file whose first two labels make the
        state some kilobytes long."""
        program = os.path.join(harness.BUILD_DIR, "apps", "presenter")
        talk = subprocess.run([program, "--print-talk"], cwd=self.work, capture_output=True,
                              text=True, check=True, timeout=30).stdout
        talk = re.sub(r"(?m)^label = .*$", f'label = "{LONG_LABEL}"', talk, count=2)
        with open(os.path.join(self.work, "talk.toml"), "w", encoding="utf-8") as f:
            f.write(talk)

    def test_under_attack(self):
        """One run under the network's worst: a pipelined request with a body,
        foreign Host headers, a guessing storm from 1,200 addresses, 1,100 idle
        connections under a limit of 1,024 descriptors; the speaker's phone
        pairs and is answered through all of it."""
        port = free_port()
        stall = os.path.join(self.work, "stall-the-listener")
        env = {**self.env, "LD_PRELOAD": STALL_SHIM, "VELANDOR_TEST_STALL_LISTENER": stall}
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, env,
                                ["--unattended", "--remote", str(port)]) as show:
            pin = self.pin_of(show)
            client = Client(port)
            status, headers, _ = client.pin(pin)
            self.assertEqual(status, 200)
            bearer = {"Authorization": "Bearer " + re.match(
                r"velandor=([0-9a-f]{32});", headers["Set-Cookie"]).group(1)}
            self.check_pipelined(show, client, bearer, port)
            self.check_hosts(client, bearer, port, pin)
            self.check_guessing(show, port, pin)
            self.check_flood(show, client, bearer, port)
            self.check_listener_restart(show, client, bearer, port, stall)
            show.proc.terminate()
            show.wait(30)

    def listener_seconds(self, pid):
        """CPU seconds the listener's thread (named "remote") has used."""
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                if f.read().strip() != "remote":
                    continue
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        self.fail("no listener thread")

    def check_pipelined(self, show, client, bearer, port):
        """A second request with a body behind the first, in one write."""
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                      b"POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\n")
            self.assertTrue(s.recv(64).startswith(b"HTTP/1.1 200"))
            spent = self.listener_seconds(show.proc.pid)
            asked = time.monotonic()
            status, _, body = client.request("GET", "/api/status", bearer)
            self.assertLess(time.monotonic() - asked, 2.0)
            self.assertEqual(status, 200)
            self.assertIn(b'"hold":', body)
            time.sleep(2)  # a time to measure over, not a wait for anything
            self.assertLess(self.listener_seconds(show.proc.pid) - spent, 0.2, "spinning")

    def check_hosts(self, client, bearer, port, pin):
        """Only the names served, and localhost, for the page, the pairing and the API alike."""
        for host, allowed in ((f"127.0.0.1:{port}", True), (f"localhost:{port}", True),
                              ("LocalHost", True), ("attacker.example", False),
                              (f"attacker.example:{port}", False), (f"127.0.0.1.nip.io:{port}", False),
                              ("", False)):
            origin = {"Origin": f"http://{host}"}
            for method, path, headers, body in (
                    ("GET", "/", {}, None), ("GET", "/api/status", bearer, None),
                    ("POST", "/api/normal", bearer, None),
                    ("POST", "/pair", {"Content-Type": "application/x-www-form-urlencoded"},
                     f"pin={pin}")):
                with self.subTest(host=host, path=path):
                    status = client.request(method, path, {**headers, **origin, "Host": host},
                                            body)[0]
                    if allowed:
                        self.assertEqual(status, 200)
                    else:
                        self.assertEqual(status, 403)
        self.assertNotEqual(client.upgrade({**bearer, "Host": "attacker.example",
                                            "Origin": "http://attacker.example"}), 101)

    def guess(self, port, source, pin):
        """One PIN from `source`: the status, and Retry-After when refused."""
        status, headers, _ = Client(port, source).pin(pin)
        return status, headers.get("Retry-After")

    def check_guessing(self, show, port, pin):
        """Wrong PINs from 1,200 loopback addresses for 20 s: few are weighed at
        all, none pairs, the PIN is replaced in its file and the old one is
        dead; the speaker pairs with the new one once the storm is over."""
        sources = [f"127.{1 + i // 250}.{i % 250}.{1 + i % 7}" for i in range(1200)]
        answers = {}
        lock = threading.Lock()
        end = time.monotonic() + 20

        def storm(first):
            n = first
            while time.monotonic() < end:
                wrong = f"{random.randrange(10 ** 10):010d}"
                status, _ = self.guess(port, sources[n % len(sources)], wrong)
                with lock:
                    answers[status] = answers.get(status, 0) + 1
                n += 8
        threads = [threading.Thread(target=storm, args=(k,)) for k in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        total = sum(answers.values())
        self.assertGreater(total, 2000, answers)
        self.assertNotIn(200, answers)
        self.assertLessEqual(answers.get(401, 0), 100, answers)
        self.assertEqual(set(answers) - {401, 429}, set(), answers)
        with open(self.pin_file) as f:
            fresh = f.read().strip()
        self.assertNotEqual(fresh, pin)
        self.assertEqual(os.stat(self.pin_file).st_mode & 0o777, 0o600)
        show.err.seek(0)
        self.assertNotIn(fresh.encode(), show.err.read())
        status, wait = self.guess(port, "127.0.0.9", pin)
        if status == 429:  # the budget is spent: it says when it weighs again
            time.sleep(int(wait))
            status, wait = self.guess(port, "127.0.0.9", pin)
        self.assertEqual(status, 401, "the old PIN is dead")
        status, wait = self.guess(port, "127.0.0.1", fresh)
        if status == 429:
            time.sleep(int(wait))
            status, wait = self.guess(port, "127.0.0.1", fresh)
        self.assertEqual(status, 200, "the speaker's phone pairs with the PIN shown")

    def check_flood(self, show, client, bearer, port):
        """1,100 idle connections from 110 addresses under 1,024 descriptors."""
        subprocess.run(["prlimit", f"--pid={show.proc.pid}", "--nofile=1024:1024"], check=True,
                       timeout=10)
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
        self.addCleanup(resource.setrlimit, resource.RLIMIT_NOFILE, (soft, hard))
        show.err.seek(0, io.SEEK_END)
        lines_before = show.err.tell()
        idle = []
        try:
            for i in range(1100):
                s = socket.socket()
                s.bind((f"127.0.3.{1 + i // 10}", 0))
                s.setblocking(False)
                s.connect_ex(("127.0.0.1", port))
                idle.append(s)
            asked = time.monotonic()
            status, _, body = client.request("GET", "/api/status", bearer)
            self.assertEqual(status, 200)
            self.assertLess(time.monotonic() - asked, 2.0)
            self.assertIn(b'"hold":', body)
        finally:
            for s in idle:
                s.close()
        show.err.seek(lines_before)
        told = show.err.read().decode(errors="replace").splitlines()
        self.assertLess(len(told), 100, told[:20])
        self.assertTrue(any("more times in the last second" in line or "connection" in line
                            for line in told), told)

    def check_listener_restart(self, show, client, bearer, port, stall):
        """The listener's thread stops for good: after STALLED_SECONDS without a
        beat the program starts a fresh listener on the same port, which answers
        the phone paired before and refuses a request without its token."""
        unpaired = client.request("GET", "/api/status")[0]
        self.assertNotEqual(unpaired, 200)
        line = "remote control: the listener stopped serving; it is started afresh"
        self.assertNotIn(line, show.errors())
        open(stall, "w").close()
        stopped = time.monotonic()
        harness.wait_until(lambda: line in show.errors(), STALLED_SECONDS + BEAT_SECONDS + 2,
                           interval=0.05, what="the listener started afresh")
        waited = time.monotonic() - stopped
        print(f"\nthe listener was started afresh {waited:.2f} s after its thread stopped",
              flush=True)
        # The last beat came at most a second before the thread stopped.
        self.assertGreaterEqual(waited, STALLED_SECONDS - BEAT_SECONDS)

        def listening():
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return True
            except OSError:
                return False
        harness.wait_until(listening, 5, what="the fresh listener on the same port")
        asked = time.monotonic()
        status, _, body = client.request("GET", "/api/status", bearer)
        self.assertLess(time.monotonic() - asked, 2.0)
        self.assertEqual(status, 200)
        self.assertIn(b'"hold":', body)
        self.assertEqual(client.request("GET", "/api/status")[0], unpaired)
        self.assertEqual(client.request("POST", "/api/normal", bearer)[0], 200)
        self.assertEqual(show.errors().count(line), 1)

    def test_nothing_listens_unless_asked(self):
        with harness.Xvfb() as xvfb, \
                harness.Program(xvfb, "presenter", self.work, self.env, ["--unattended"]) as show:
            xvfb.find_display(DISPLAY_TITLE, 60)
            self.assertEqual(inet_sockets(show.proc.pid), [])
            show.proc.terminate()  # a stop request; Escape would only skip the intro now
            show.wait(30)
        self.assertNotIn("PIN", show.stderr)


if __name__ == "__main__":
    unittest.main()
