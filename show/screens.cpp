/*
 * Turns a user's wording for a screen into a position in the monitor list, and formats a list
 * entry as text that starts with that position.
 */
#include "show/screens.h"

namespace {
bool isIndex(const std::string& text) {
    // At most four digits, so std::stoi in chooseMonitor can neither throw nor overflow.
    if (text.empty() || text.size() > 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}
} // namespace

int chooseMonitor(const std::vector<Monitor>& monitors, const std::string& wanted) {
    int count = int(monitors.size());
    if (wanted.empty()) {
        for (int i = 0; i < count; ++i)
            if (monitors[i].primary) return i;
        return count > 0 ? 0 : -1;
    }
    for (int i = 0; i < count; ++i) // a name wins over an index that looks the same
        if (monitors[i].name == wanted || monitors[i].outputName == wanted) return i;
    if (!isIndex(wanted)) return -1;
    int index = std::stoi(wanted);
    // With two monitors, "1" gives 1 and "2" gives -1.
    return index < count ? index : -1;
}

std::string monitorLine(int index, const Monitor& m) {
    std::string names = m.outputName.empty() ? m.name : m.outputName + " (" + m.name + ")";
    return std::to_string(index) + ": " + names + " " + std::to_string(m.width) + "x" +
           std::to_string(m.height) + "+" + std::to_string(m.x) + "+" + std::to_string(m.y) +
           (m.primary ? " (primary)" : "");
}
