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
std::string folderAnswer; // what windowChooseFolder gives; "": cancelled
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
    // Logged before the window check, so a failed add still shows. An empty text adds no trailing
    // space: a progress bar gives "windowAddProgressBar 1 5 0 0 100 10".
    record(kind + args(window) + args(control) + place + (text.empty() ? "" : " " + text));
    if (!windows.count(window)) return false;
    // Controls are keyed by their number alone, so a number already in use is taken over, even
    // from another window, and its value starts again at 0.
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
    folderAnswer.clear();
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

void setChosenFolder(const std::string& folder) {
    folderAnswer = folder;
}

// Unlike windowSetControlText this leaves no log line. It queues no event either, so a test that
// wants the code to notice the change must queue one itself.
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
    // Opening a window that is already open succeeds and keeps its controls.
    windows.insert(window);
    return true;
}

bool windowExists(int window) {
    return windows.count(window) > 0;
}

void windowClose(int window) {
    record("windowClose" + args(window));
    // Controls go with their window; otherwise their text and value could still be read after the
    // close. For a window that is not open, only the log line remains.
    if (!windows.erase(window)) return;
    std::erase_if(controls, [window](const auto& entry) { return entry.second.window == window; });
}

bool windowAddButton(int window, int control, int x, int y, int w, int h, const std::string& text) {
    return addControl("windowAddButton", window, control, rect(x, y, w, h), text);
}
bool windowAddLabel(int window, int control, int x, int y, int w, int h, const std::string& text) {
    return addControl("windowAddLabel", window, control, rect(x, y, w, h), text);
}
bool windowAddCheckBox(int window, int control, int x, int y, int w, int h,
                       const std::string& text) {
    return addControl("windowAddCheckBox", window, control, rect(x, y, w, h), text);
}
bool windowAddProgressBar(int window, int control, int x, int y, int w, int h) {
    return addControl("windowAddProgressBar", window, control, rect(x, y, w, h), "");
}
bool windowAddEditor(int window, int control, int x, int y, int w, int h) {
    return addControl("windowAddEditor", window, control, rect(x, y, w, h), "");
}

void windowSetControlText(int control, const std::string& text) {
    record("windowSetControlText" + args(control) + " " + text);
    auto found = controls.find(control);
    if (found != controls.end()) found->second.text = text;
}

std::string windowControlText(int control) {
    return fake::controlTextOf(control);
}

void windowSetControlValue(int control, int value) {
    record("windowSetControlValue" + args(control) + args(value));
    auto found = controls.find(control);
    if (found != controls.end()) found->second.value = value;
}

int windowControlValue(int control) {
    return fake::controlValueOf(control);
}

WindowEvent windowWaitEvent(int timeoutMs) {
    record("windowWaitEvent" + args(timeoutMs));
    ++waits;
    // The hook gets 1 on the first wait and runs before the queue is looked at, so an event it
    // queues is returned by this same call.
    if (waitHook) waitHook(waits);
    // Only an empty queue costs fake time: a timeout of 50 moves the clock by 50, a negative one
    // by 0. A queued event comes back without moving it.
    if (events.empty()) {
        // A stop request wakes the wait at once, as the real one does.
        if (!processStopRequested()) fake::advanceClock(timeoutMs > 0 ? timeoutMs : 0);
        return WindowEvent{WindowEventKind::none, 0, 0};
    }
    // Copied first, because pop_front destroys the element that front refers to.
    WindowEvent event = events.front();
    events.pop_front();
    return event;
}

std::string windowChooseFolder(const std::string& title, const std::string& start) {
    record("windowChooseFolder " + title + " / " + start);
    return folderAnswer;
}

void windowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    const char* iconName = icon == MessageIcon::information ? "information" : "none";
    record("windowMessageBox " + title + " / " + text + " / " + iconName);
    boxes.push_back(fake::MessageBoxRecord{title, text, icon});
    // The box is stored before the hook runs, so the hook finds it in messageBoxes(); for the
    // first box it gets 1.
    if (boxHook) boxHook(int(boxes.size()));
}
