#include <deque>
#include <functional>
#include <map>
#include <set>

#include "platform/process.h"
#include "platform/windows.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
struct Control {
    int window = 0;
    std::string text;
    int value = 0;
};
std::set<int> windows;
std::map<int, Control> controls;
std::deque<WindowEvent> events;
std::vector<fake::MessageBoxRecord> boxes;
std::function<void(int)> waitHook;
std::function<void(int)> boxHook;
int waits = 0;

using fake::internal::record;

std::string args(int a) {
    return " " + std::to_string(a);
}

std::string rect(int x, int y, int w, int h) {
    return args(x) + args(y) + args(w) + args(h);
}

bool addControl(const std::string& kind, int window, int control, const std::string& place,
                const std::string& text) {
    record(kind + args(window) + args(control) + place + (text.empty() ? "" : " " + text));
    if (!windows.count(window)) return false;
    controls[control] = Control{window, text, 0};
    return true;
}
} // namespace

namespace fake {
namespace internal {
void resetWindows() {
    windows.clear();
    controls.clear();
    events.clear();
    boxes.clear();
    waitHook = nullptr;
    boxHook = nullptr;
    waits = 0;
}
} // namespace internal

const std::vector<MessageBoxRecord>& messageBoxes() {
    return boxes;
}
void queueWindowEvent(const WindowEvent& event) {
    events.push_back(event);
}
bool windowOpenNow(int window) {
    return windows.count(window) > 0;
}
void onWindowWait(std::function<void(int)> hook) {
    waitHook = std::move(hook);
}
int windowWaits() {
    return waits;
}
void onMessageBox(std::function<void(int)> hook) {
    boxHook = std::move(hook);
}

void setControlText(int control, const std::string& text) {
    auto found = controls.find(control);
    if (found != controls.end()) found->second.text = text;
}

void setControlValue(int control, int value) {
    auto found = controls.find(control);
    if (found != controls.end()) found->second.value = value;
}

std::string controlTextOf(int control) {
    auto found = controls.find(control);
    return found == controls.end() ? "" : found->second.text;
}

int controlValueOf(int control) {
    auto found = controls.find(control);
    return found == controls.end() ? 0 : found->second.value;
}
} // namespace fake

bool windowOpen(int window, int x, int y, int clientWidth, int clientHeight,
                const std::string& title) {
    record("windowOpen" + args(window) + rect(x, y, clientWidth, clientHeight) + " " + title);
    if (fake::failures().windowOpens.count(window)) return false;
    windows.insert(window);
    return true;
}

bool windowExists(int window) {
    return windows.count(window) > 0;
}

void windowClose(int window) {
    record("windowClose" + args(window));
    if (!windows.erase(window)) return;
    std::erase_if(controls, [window](const auto& entry) { return entry.second.window == window; });
}

bool controlButton(int window, int control, int x, int y, int w, int h, const std::string& text) {
    return addControl("controlButton", window, control, rect(x, y, w, h), text);
}
bool controlLabel(int window, int control, int x, int y, int w, int h, const std::string& text) {
    return addControl("controlLabel", window, control, rect(x, y, w, h), text);
}
bool controlCheckBox(int window, int control, int x, int y, int w, int h, const std::string& text) {
    return addControl("controlCheckBox", window, control, rect(x, y, w, h), text);
}
bool controlProgressBar(int window, int control, int x, int y, int w, int h) {
    return addControl("controlProgressBar", window, control, rect(x, y, w, h), "");
}
bool controlEditor(int window, int control, int x, int y, int w, int h) {
    return addControl("controlEditor", window, control, rect(x, y, w, h), "");
}

void controlSetText(int control, const std::string& text) {
    record("controlSetText" + args(control) + " " + text);
    auto found = controls.find(control);
    if (found != controls.end()) found->second.text = text;
}

std::string controlText(int control) {
    return fake::controlTextOf(control);
}

void controlSetValue(int control, int value) {
    record("controlSetValue" + args(control) + args(value));
    auto found = controls.find(control);
    if (found != controls.end()) found->second.value = value;
}

int controlValue(int control) {
    return fake::controlValueOf(control);
}

WindowEvent windowWaitEvent(int timeoutMs) {
    record("windowWaitEvent" + args(timeoutMs));
    ++waits;
    if (waitHook) waitHook(waits);
    if (events.empty()) {
        // A stop request wakes the wait at once, as the real one does.
        if (!processStopRequested()) fake::advanceClock(timeoutMs > 0 ? timeoutMs : 0);
        return WindowEvent{WindowEventKind::none, 0, 0};
    }
    WindowEvent event = events.front();
    events.pop_front();
    return event;
}

void messageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    const char* iconName = icon == MessageIcon::information ? "information" : "none";
    record("messageBox " + title + " / " + text + " / " + iconName);
    boxes.push_back(fake::MessageBoxRecord{title, text, icon});
    if (boxHook) boxHook(int(boxes.size()));
}
