#include "platform/lws/remote_page.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/i18n.h"

namespace {

// Big buttons for a thumb; the show's own keys for a laptop (its Next and
// Back keys with the key profile the state names, B, P); the talk's clock,
// the current hold's notes and every hold to tap.
// The state arrives over the WebSocket; a refused request shows the PIN form.
// Every @@text@@ is a marked text (pageTexts), put in the user's language;
// @@lang@@ is that language's code.
const char pageTemplate[] = R"page(<!DOCTYPE html>
<html lang="@@lang@@"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@@Velandor remote control@@</title>
<style>
body{margin:0;font-family:sans-serif;background:#111;color:#eee;text-align:center}
main{max-width:40rem;margin:0 auto;padding:1rem}
button{font-size:1.6rem;border:0;border-radius:.6rem;padding:1rem;margin:.3rem 0;width:100%;
touch-action:manipulation;color:#fff;background:#2a6}
button:focus-visible{outline:3px solid #fc0}
#back{background:#456}#black{background:#822}
.row{display:flex;gap:.6rem}.row button{flex:1}
#next{font-size:2.4rem;padding:2.2rem 1rem}
input{font-size:2rem;width:9ch;text-align:center;letter-spacing:.2em}
#hold{font-size:1.6rem;margin:.4rem 0}#coming{color:#aaa}
#picture{display:block;max-width:100%;max-height:30vh;margin:.4rem auto;border-radius:.3rem}
#times{display:flex;justify-content:space-between;font-size:1.3rem;color:#ccc}
#blackNote{color:#f66}[hidden]{display:none!important}
#countdown{font-size:2.6rem;font-weight:bold;margin:.3rem 0}
.plenty{color:#4d4}.closing{color:#fc0}.lastOne{color:#f44}
#plan{color:#ccc}#notes{white-space:pre-wrap;text-align:left;font-size:1.3rem;margin:.6rem 0}
#pause{background:#555}#holds{list-style:none;padding:0;text-align:left}
#holds button{font-size:1.1rem;padding:.6rem;text-align:left;background:#333}
#holds button.current{background:#a80}
</style></head><body><main>
<section id="pair"><h1>@@Remote control@@</h1>
<form id="pinForm"><p><label for="pin">@@PIN from the speaker's screen@@</label></p>
<p><input id="pin" name="pin" inputmode="numeric" autocomplete="off" maxlength="10" pattern="[0-9]{10}" required></p>
<p><button id="pairButton" type="submit">@@Connect@@</button></p></form>
<p id="msg" role="status"></p></section>
<section id="remote" hidden>
<div id="hold" aria-live="polite"></div><div id="coming"></div>
<img id="picture" alt="@@Picture of the next hold@@" hidden>
<div id="blackNote" hidden>@@Screen black@@</div>
<button id="next" type="button">@@Next@@</button>
<div class="row"><button id="back" type="button">@@Back@@</button>
<button id="black" type="button">@@Black@@</button></div>
<div id="times"><span id="elapsed">00:00</span><span id="clock"></span></div>
<div id="countdown" hidden></div><div id="plan"></div>
<button id="pause" type="button" hidden>@@Pause@@</button>
<div id="notes"></div>
<ol id="holds" aria-label="@@Every hold@@"></ol>
</section></main>
<script>
"use strict";
const $ = id => document.getElementById(id);
let live = null, picture = -1, holdList = "", left = null, swapped = false;
function post(path, body) {
  const headers = body ? {"Content-Type": "application/x-www-form-urlencoded"} : {};
  return fetch(path, {method: "POST", body: body, headers: headers, credentials: "same-origin"});
}
function two(n) { return String(n).padStart(2, "0"); }
function line(n, label) { return n < 0 ? "" : "@@Hold@@ " + n + (label ? ": " + label : ""); }
function clockText(t) {
  const a = Math.abs(t), h = Math.floor(a / 3600), m = Math.floor(a / 60) % 60;
  return (t < 0 ? "-" : "") + (h > 0 ? h + ":" + two(m) : m) + ":" + two(a % 60);
}
// A buzz at five minutes and one minute left and at the end, where the browser can.
function buzz(was, now) {
  if (was === null || !navigator.vibrate) return;
  for (const mark of [300, 60, 0])
    if (was > mark && now <= mark) navigator.vibrate(mark === 0 ? [400, 200, 400] : 300);
}
function showClock(s) {
  const has = typeof s.remaining === "number";
  $("countdown").hidden = !has; $("pause").hidden = !has && typeof s.behind !== "number";
  if (has) {
    $("countdown").textContent = (s.clockPaused ? "@@Pause@@ " : "") + clockText(s.remaining);
    $("countdown").className = s.remaining <= 60 ? "lastOne" : s.remaining <= 300 ? "closing" : "plenty";
    buzz(left, s.remaining); left = s.remaining;
  }
  $("pause").textContent = s.clockPaused ? "@@Continue after the pause@@" : "@@Pause@@";
  $("plan").textContent = typeof s.behind !== "number" ? "" : s.behind === 0 ? "@@on schedule@@" :
    clockText(Math.abs(s.behind)) + (s.behind > 0 ? " @@behind schedule@@" : " @@ahead of schedule@@");
}
function showHolds(s) {
  const list = JSON.stringify(s.holds || []);
  if (list !== holdList) {
    holdList = list; $("holds").textContent = "";
    (s.holds || []).forEach((label, i) => {
      const item = document.createElement("li"), b = document.createElement("button");
      b.type = "button"; b.textContent = line(i, label); b.dataset.hold = i;
      b.addEventListener("click", () => send("hold/" + i));
      item.appendChild(b); $("holds").appendChild(item);
    });
  }
  for (const b of $("holds").querySelectorAll("button"))
    b.classList.toggle("current", Number(b.dataset.hold) === s.hold);
}
function show(s) {
  swapped = !!s.keysSwapped;
  showClock(s); showHolds(s);
  $("notes").textContent = s.notes || "";
  $("hold").textContent = line(s.hold, s.label);
  $("coming").textContent = s.next < 0 ? "@@No further hold@@" : "@@Next: @@" + line(s.next, s.nextLabel);
  const h = Math.floor(s.elapsed / 3600), m = Math.floor(s.elapsed / 60) % 60;
  $("elapsed").textContent = (h > 0 ? h + ":" : "") + two(m) + ":" + two(s.elapsed % 60);
  $("blackNote").hidden = !s.black;
  if (s.picture === picture) return;
  picture = s.picture;
  if (picture < 0) { $("picture").hidden = true; $("picture").removeAttribute("src"); }
  else $("picture").src = "/api/picture/next?h=" + picture; // the old one stays until it loads
}
function unpaired(text) {
  if (live) { live.onclose = null; live.close(); live = null; }
  $("remote").hidden = true; $("pair").hidden = false; $("msg").textContent = text || "";
}
function connect() {
  if (live) return;
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  live = new WebSocket(scheme + location.host + "/live", "velandor");
  live.onmessage = m => show(JSON.parse(m.data));
  live.onclose = () => { live = null; setTimeout(check, 1000); };
}
function paired() { $("pair").hidden = true; $("remote").hidden = false; connect(); }
async function check() {
  try {
    const r = await fetch("/api/status", {credentials: "same-origin"});
    if (r.ok) { show(await r.json()); paired(); } else unpaired();
  } catch (e) { setTimeout(check, 2000); }
}
async function send(command) {
  try {
    const r = await post("/api/" + command);
    if (r.status === 401) unpaired("@@Please connect again@@");
  } catch (e) { $("msg").textContent = "@@No connection@@"; }
}
$("pinForm").addEventListener("submit", async e => {
  e.preventDefault();
  const r = await post("/pair", "pin=" + encodeURIComponent($("pin").value));
  $("pin").value = "";
  if (r.ok) { $("msg").textContent = ""; check(); }
  else $("msg").textContent = r.status === 429 ? "@@Too many tries: wait a minute@@" : "@@Wrong PIN@@";
});
$("picture").addEventListener("load", () => { $("picture").hidden = false; });
$("picture").addEventListener("error", () => { $("picture").hidden = true; });
$("next").addEventListener("click", () => send("next"));
$("back").addEventListener("click", () => send("back"));
$("black").addEventListener("click", () => send("black"));
$("pause").addEventListener("click", () => send("clock/pause"));
// The show's keys: Page Up, Right, Up, Return and Left are Next, Page Down and
// Backspace Back; the remote profile swaps Page Up and Page Down.
document.addEventListener("keydown", e => {
  if ($("remote").hidden || e.repeat) return;
  const keys = {ArrowRight: "next", ArrowUp: "next", Enter: "next", ArrowLeft: "next",
                PageUp: swapped ? "back" : "next", PageDown: swapped ? "next" : "back",
                Backspace: "back", b: "black", B: "black", ".": "black", p: "clock/pause",
                P: "clock/pause", " ": "quiet", Control: "normal"};
  if (!keys[e.key] || (e.key === "Enter" && e.target.tagName === "BUTTON")) return;
  e.preventDefault();
  send(keys[e.key]);
});
setInterval(() => { const d = new Date();
  $("clock").textContent = two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds()); }, 1000);
check();
</script></body></html>
)page";

// The page's texts, each standing in the template as @@text@@. A translation
// goes into HTML and into script strings: it holds no double quote and no '<'.
constexpr const char* pageTexts[] = {
    i18nMark("Velandor remote control"),
    i18nMark("Remote control"),
    i18nMark("PIN from the speaker's screen"),
    i18nMark("Connect"),
    i18nMark("Picture of the next hold"),
    i18nMark("Screen black"),
    i18nMark("Next"),
    i18nMark("Back"),
    i18nMark("Black"),
    i18nMark("Pause"),
    i18nMark("Every hold"),
    i18nMark("Hold"),
    i18nMark("Continue after the pause"),
    i18nMark("on schedule"),
    i18nMark("behind schedule"),
    i18nMark("ahead of schedule"),
    i18nMark("No further hold"),
    i18nMark("Next: "),
    i18nMark("Please connect again"),
    i18nMark("No connection"),
    i18nMark("Too many tries: wait a minute"),
    i18nMark("Wrong PIN"),
};

void replaceAll(std::string& page, const std::string& marker, const std::string& text) {
    for (size_t at = page.find(marker); at != std::string::npos;
         at = page.find(marker, at + text.size()))
        page.replace(at, marker.size(), text);
}
} // namespace

std::string remotePageText(const char* language) {
    std::string page = pageTemplate;
    replaceAll(page, "@@lang@@", language);
    for (const char* english : pageTexts)
        replaceAll(page, std::string("@@") + english + "@@", i18nTextIn(language, english));
    return page;
}

const char* remotePageLanguage(const std::string& acceptLanguage, const char* fallback) {
    const char* chosen = fallback;
    double best = 0;
    size_t from = 0;
    while (from < acceptLanguage.size()) {
        size_t end = acceptLanguage.find(',', from);
        if (end == std::string::npos) end = acceptLanguage.size();
        std::string range = acceptLanguage.substr(from, end - from);
        from = end + 1;
        size_t q = range.find(";q=");
        double weight = q == std::string::npos ? 1 : std::atof(range.c_str() + q + 3);
        size_t start = range.find_first_not_of(' ');
        std::string tag = start == std::string::npos ? "" : range.substr(start, 2);
        for (char& c : tag)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        bool known = tag == "de" || tag == "en";
        bool whole =
            start != std::string::npos && (range.size() == start + 2 || range[start + 2] == '-' ||
                                           range[start + 2] == ';' || range[start + 2] == ' ');
        if (known && whole && weight > best) {
            best = weight;
            chosen = tag == "de" ? "de" : "en";
        }
    }
    return chosen;
}
