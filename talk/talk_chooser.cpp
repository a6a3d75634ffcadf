#include "talk/talk_chooser.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/windows.h"
#include "show/options.h"
#include "show/user_config.h"

namespace {
constexpr const char* chooserTitle = i18nMark("Talk folder"); // shown through i18nText
constexpr size_t lastTalkMaxBytes = 4096;                     // one path and a line end

std::string lastTalkFile() {
    std::string dir = fileUserStateDir();
    return dir.empty() ? "" : dir + "/velandor/last-talk";
}

std::string lastTalk() {
    std::string path = lastTalkFile(), text;
    if (path.empty() || !fileReadText(path, text, lastTalkMaxBytes)) return "";
    return trimmedText(text.substr(0, text.find('\n')));
}

// Not remembered is no reason to stop the show: one line says why.
void rememberTalk(const std::string& program, const std::string& folder) {
    std::string path = lastTalkFile();
    if (path.empty()) return;
    if (fileMakeFoldersFor(path) && fileReplaceText(path, folder + "\n")) return;
    std::fprintf(stderr, "%s: the talk folder is not remembered in %s: %s\n", program.c_str(),
                 path.c_str(), fileLastProblem().c_str());
}
} // namespace

bool chooseTalkFolder(const std::string& program) {
    std::string start = lastTalk();
    if (start.empty()) start = options.talkDir;
    std::string folder = windowChooseFolder(i18nText(chooserTitle), start);
    if (folder.empty()) return false;
    options.talkDir = folder;
    rememberTalk(program, folder);
    return true;
}
