// The fake mail facility and the written files of files.h: appended and replaced.
#include <map>

#include "platform/files.h"
#include "platform/mail.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

namespace {
std::vector<MailMessage> sent;
bool accepts = true;
std::map<std::string, std::string> appended; // native path -> text
bool appendFails = false;
bool replaceFailed = false; // the last fileReplaceText failed

using fake::internal::record;
} // namespace

namespace fake {
namespace internal {
void resetMail() {
    sent.clear();
    accepts = true;
    appended.clear();
    appendFails = false;
    replaceFailed = false;
}
} // namespace internal

const std::vector<MailMessage>& mailsSent() {
    return sent;
}
void setMailAccepts(bool accept) {
    accepts = accept;
}

// Looks up without inserting, so asking about a path never adds it to appendedPaths.
std::string appendedText(const std::string& path) {
    auto found = appended.find(fileNativePath(path));
    return found == appended.end() ? "" : found->second;
}

// Sorted by native path, not by time of writing. Appends that failed leave no entry.
std::vector<std::string> appendedPaths() {
    std::vector<std::string> paths;
    for (const auto& entry : appended)
        paths.push_back(entry.first);
    return paths;
}

void failAppend(bool fail) {
    appendFails = fail;
}
} // namespace fake

bool mailSend(const MailMessage& message, std::string& problem) {
    record("mailSend " + message.server);
    // Kept even when the mail is then refused, so a test can examine what was tried. problem is
    // written only on refusal.
    sent.push_back(message);
    if (!accepts) problem = fake::mailRefusal;
    return accepts;
}

bool fileAppendWhole(const std::string& path, const std::string& text) {
    record("fileAppendWhole " + path);
    if (appendFails) return false;
    appended[fileNativePath(path)] += text;
    return true;
}

// Written into the in-memory files of addFile.
bool fileReplaceText(const std::string& path, const std::string& text) {
    record("fileReplaceText " + path);
    // Set anew at each call, so a replacement that succeeds clears the problem left by an earlier
    // one.
    replaceFailed = fake::failures().replaces.count(path) > 0;
    if (replaceFailed) return false;
    fake::addFile(path, text);
    return true;
}

std::string fileLastProblem() {
    // appendFails is a switch, so the problem is reported while it is on, even if no append was
    // tried.
    return appendFails || replaceFailed ? "Read-only file system" : "";
}
