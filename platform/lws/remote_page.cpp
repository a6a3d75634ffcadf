#include "platform/lws/remote_page.h"

// Big buttons for a thumb; keys for a laptop (arrows, Page Up/Down, B).
// The state arrives over the WebSocket; a refused request shows the PIN form.
const char remotePage[] = R"page(<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Velandor Fernbedienung</title>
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
</style></head><body><main>
<section id="pair"><h1>Fernbedienung</h1>
<form id="pinForm"><p><label for="pin">PIN vom Bildschirm des Vortragenden</label></p>
<p><input id="pin" name="pin" inputmode="numeric" autocomplete="off" maxlength="6" pattern="[0-9]{6}" required></p>
<p><button id="pairButton" type="submit">Verbinden</button></p></form>
<p id="msg" role="status"></p></section>
<section id="remote" hidden>
<div id="hold" aria-live="polite"></div><div id="coming"></div>
<img id="picture" alt="Bild des nächsten Halts" hidden>
<div id="blackNote" hidden>Bildschirm schwarz</div>
<button id="next" type="button">Weiter</button>
<div class="row"><button id="back" type="button">Zurück</button>
<button id="black" type="button">Schwarz</button></div>
<div id="times"><span id="elapsed">00:00</span><span id="clock"></span></div>
</section></main>
<script>
"use strict";
const $ = id => document.getElementById(id);
let live = null, picture = -1;
function post(path, body) {
  const headers = body ? {"Content-Type": "application/x-www-form-urlencoded"} : {};
  return fetch(path, {method: "POST", body: body, headers: headers, credentials: "same-origin"});
}
function two(n) { return String(n).padStart(2, "0"); }
function line(n, label) { return n < 0 ? "" : "Halt " + n + (label ? ": " + label : ""); }
function show(s) {
  $("hold").textContent = line(s.hold, s.label);
  $("coming").textContent = s.next < 0 ? "Kein weiterer Halt" : "Nächster: " + line(s.next, s.nextLabel);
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
    if (r.status === 401) unpaired("Bitte neu verbinden");
  } catch (e) { $("msg").textContent = "Keine Verbindung"; }
}
$("pinForm").addEventListener("submit", async e => {
  e.preventDefault();
  const r = await post("/pair", "pin=" + encodeURIComponent($("pin").value));
  $("pin").value = "";
  if (r.ok) { $("msg").textContent = ""; check(); }
  else $("msg").textContent = r.status === 429 ? "Zu viele Versuche: eine Minute warten" : "Falsche PIN";
});
$("picture").addEventListener("load", () => { $("picture").hidden = false; });
$("picture").addEventListener("error", () => { $("picture").hidden = true; });
$("next").addEventListener("click", () => send("next"));
$("back").addEventListener("click", () => send("back"));
$("black").addEventListener("click", () => send("black"));
document.addEventListener("keydown", e => {
  if ($("remote").hidden || e.repeat) return;
  const keys = {ArrowRight: "next", PageDown: "next",
                ArrowLeft: "back", PageUp: "back", Backspace: "back", b: "black", ".": "black"};
  if (!keys[e.key]) return;
  e.preventDefault();
  send(keys[e.key]);
});
setInterval(() => { const d = new Date();
  $("clock").textContent = two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds()); }, 1000);
check();
</script></body></html>
)page";
