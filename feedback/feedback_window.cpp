#include "feedback/feedback_window.h"

#include <cstdio>

#include "feedback/feedback_delivery.h"
#include "feedback/feedback_settings.h"
#include "feedback/utf8_text.h"
#include "platform/files.h"
#include "platform/i18n.h"
#include "platform/process.h"
#include "platform/windows.h"
#include "show/objects.h"
#include "talk/talk.h"

namespace {
constexpr int eventWaitMs = 1000;
constexpr int sendingWaitMs = 100; // while mailing, the window is looked after this often
constexpr const char* messageTitle = "Velandor";
// The send button's caption: the built-in talk's own word, a talk file's in the user's language.
const char* sendText() {
    return talkWindowText("Senden", i18nMark("Send"));
}

bool openFeedbackWindow() {
    if (!windowOpen(feedbackWindow, 452, 280, 587, 446, talk.texts.feedbackTitle)) return false;
    windowAddLabel(feedbackWindow, feedbackPrompt, 10, 20, 560, 90, talk.texts.feedbackText);
    windowAddButton(feedbackWindow, sendButton, 200, 380, 190, 50, sendText());
    windowAddEditor(feedbackWindow, feedbackEditor, 10, 120, 560, 250);
    return true;
}

void composeFeedbackMail(FeedbackMail& mail, const FeedbackSettings& settings) {
    mail.smtpServer = settings.smtpServer;
    mail.sender = settings.mailAddress;
    mail.recipient = settings.mailAddress;
    mail.subject = "Velandor - Feedback";
    // The mail says UTF-8 and the local file is read as UTF-8: bytes pasted
    // from elsewhere that are not UTF-8 become U+FFFD; the rest stays as typed.
    mail.body = withValidUtf8(windowControlText(feedbackEditor));
    mail.alwaysEmpty = "";
    mail.login = settings.login;
    mail.password = settings.password;
}

// The problem named, so the speaker can fix it while the text stays in the
// window; `mailProblem` is why a tried mail was not delivered.
void reportCommentNotSaved(const std::string& mailProblem) {
    std::string path = feedbackLocalPath();
    std::string where = path.empty() ? i18nText("no folder for the feedback file (HOME is not set)")
                                     : path + ": " + fileLastProblem();
    std::string mail = mailProblem.empty() ? "" : "Mail: " + mailProblem + "\n";
    std::fprintf(stderr, "feedback: comment neither mailed nor kept: %s\n", where.c_str());
    windowMessageBox(messageTitle,
                     i18nText("The comment could be neither sent nor saved.\n") + mail + where +
                         i18nText("\nThe text stays in the window; please send it again later."),
                     MessageIcon::information);
}

// A mail that was tried and not delivered while the comment is kept locally.
void reportNotDelivered(const std::string& mailProblem) {
    std::fprintf(stderr, "feedback: mail not delivered: %s; the comment is kept in %s\n",
                 mailProblem.c_str(), feedbackLocalPath().c_str());
    windowMessageBox(messageTitle,
                     i18nText("The message could not be sent: ") + mailProblem +
                         i18nText(". The comment is saved."),
                     MessageIcon::information);
}

// A settings file that is not good TOML: named with its line and the fix.
void reportBadSettings(const std::string& fault) {
    std::fprintf(stderr, "feedback: settings not used: %s\n", fault.c_str());
    windowMessageBox(messageTitle,
                     i18nText("The settings file is faulty and is not used:\n") + fault +
                         i18nText("\nThe comment is only saved locally."),
                     MessageIcon::information);
}

void reportRefusedSettings(const std::string& file) {
    windowMessageBox(messageTitle,
                     i18nText("The settings file ") + file +
                         i18nText(" holds a password and others may read it; it is not used.\n"
                                  "Remedy: chmod 600 ") +
                         file + i18nText("\nThe comment is only saved locally."),
                     MessageIcon::information);
}

// While the mail is on its way the window is serviced and shows that it is
// sending. The close box ends the wait only when the comment is already kept
// (nothing is lost); a stop request always does. True: the server accepted it.
bool mailWhileWindowWaits(bool kept) {
    windowSetControlText(sendButton, i18nText("Sending ..."));
    while (feedbackMailRunning()) {
        WindowEvent event = windowWaitEvent(sendingWaitMs);
        if (processStopRequested()) return false;
        if (kept && event.kind == WindowEventKind::close && event.window == feedbackWindow)
            return false;
    }
    windowSetControlText(sendButton, sendText());
    return feedbackMailAccepted();
}

// Kept locally first, then mailed. True when the comment is safe (kept or
// mailed); false leaves the window open with the text. A mail that was tried
// and not delivered is told, unless the close box or a stop ended the wait.
bool sendComment(const FeedbackMail& mail, const FeedbackSettings& settings) {
    std::string keptAt = keepFeedbackLocally(mail);
    bool kept = !keptAt.empty();
    if (!settings.refusedFile.empty()) reportRefusedSettings(settings.refusedFile);
    if (!settings.fault.empty()) reportBadSettings(settings.fault);
    bool tried = feedbackMailStart(mail, settings);
    bool mailed = tried && mailWhileWindowWaits(kept);
    if (mailed) markFeedbackSent(mail, keptAt);
    if (mailed || processStopRequested()) return true;
    if (tried && feedbackMailRunning())
        std::fprintf(stderr,
                     "feedback: closed before the mail server answered; the comment is "
                     "kept in %s\n",
                     feedbackLocalPath().c_str());
    std::string mailProblem = tried ? feedbackMailProblem() : "";
    if (kept && !mailProblem.empty()) reportNotDelivered(mailProblem);
    if (kept) return true;
    reportCommentNotSaved(mailProblem);
    return false;
}

// A stop request while the window is open: what is typed is kept, unasked.
void keepTypedText() {
    if (windowControlText(feedbackEditor).empty()) return;
    FeedbackMail mail;
    composeFeedbackMail(mail, readFeedbackSettings());
    keepFeedbackLocally(mail);
}

// Waits until the window is closed, a text is submitted and safe, or a stop
// is requested. Only the exactly empty text is refused: a space is a comment.
void waitForComment() {
    for (;;) {
        WindowEvent event = windowWaitEvent(eventWaitMs);
        if (processStopRequested()) return keepTypedText();
        if (event.kind == WindowEventKind::close && event.window == feedbackWindow) return;
        if (event.kind != WindowEventKind::control || event.control != sendButton) continue;
        if (windowControlText(feedbackEditor).empty()) {
            windowMessageBox(messageTitle,
                             talkWindowText("Sie können keine leeren Textnachrichten verschicken.",
                                            i18nMark("You cannot send an empty message.")),
                             MessageIcon::information);
            continue;
        }
        FeedbackMail mail;
        FeedbackSettings settings = readFeedbackSettings();
        composeFeedbackMail(mail, settings);
        if (sendComment(mail, settings)) return;
    }
}
} // namespace

int showFeedbackWindow() {
    if (windowExists(launcherWindow)) windowClose(launcherWindow);
    if (!openFeedbackWindow()) return 0;
    waitForComment();
    return 0;
}
