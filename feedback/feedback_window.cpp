#include "feedback/feedback_window.h"

#include "feedback/feedback_delivery.h"
#include "feedback/feedback_settings.h"
#include "feedback/utf8_text.h"
#include "platform/windows.h"

namespace {
constexpr int launcherWindow = 0;
constexpr int feedbackWindow = 1;
constexpr int prompt = 4;
constexpr int sendButton = 5;
constexpr int editor = 6;
constexpr int eventWaitMs = 1000;

constexpr const char* promptText = "Tragen Sie hier Ihre Kritik und/oder Lobesreden ein. \nWir "
                                   "freuen uns über jeden Kommentar ;) \nIhr Quorvel von Tarnwick.";

bool openFeedbackWindow() {
    if (!windowOpen(feedbackWindow, 452, 280, 587, 446, "Feedback")) return false;
    controlLabel(feedbackWindow, prompt, 10, 20, 560, 90, promptText);
    controlButton(feedbackWindow, sendButton, 200, 380, 190, 50, "Senden");
    controlEditor(feedbackWindow, editor, 10, 120, 560, 250);
    return true;
}

void composeFeedbackMail(FeedbackMail& mail, const FeedbackSettings& settings) {
    mail.smtpServer = settings.smtpServer;
    mail.sender = settings.mailAddress;
    mail.recipient = settings.mailAddress;
    mail.subject = "Velandor - Feedback";
    // The mail says UTF-8 and the local file is read as UTF-8: bytes pasted
    // from elsewhere that are not UTF-8 become U+FFFD; the rest stays as typed.
    mail.body = withValidUtf8(controlText(editor));
    mail.alwaysEmpty = "";
    mail.login = settings.login;
    mail.password = settings.password;
}

// Waits until the window is closed (false) or a text is submitted (true, mail
// composed). Only the exactly empty text is refused: a space is a comment.
bool waitForComment(FeedbackMail& mail, FeedbackSettings& settings) {
    for (;;) {
        WindowEvent event = windowWaitEvent(eventWaitMs);
        if (event.kind == WindowEventKind::close && event.window == feedbackWindow) return false;
        if (event.kind != WindowEventKind::control || event.control != sendButton) continue;
        if (controlText(editor).empty()) {
            messageBox("Velandor", "Sie können keine leeren Textnachrichten verschicken.",
                       MessageIcon::information);
            continue;
        }
        settings = readFeedbackSettings();
        composeFeedbackMail(mail, settings);
        return true;
    }
}
} // namespace

int showFeedbackWindow() {
    if (windowExists(launcherWindow)) windowClose(launcherWindow);
    if (!openFeedbackWindow()) return 0;
    FeedbackMail mail;
    FeedbackSettings settings;
    if (waitForComment(mail, settings)) deliverFeedback(mail, settings);
    return 0;
}
