#include "feedback/feedback_delivery.h"

#include <ctime>

#include "platform/files.h"
#include "platform/mail.h"

namespace {
bool mailFeedback(const FeedbackMail& mail, const FeedbackSettings& settings) {
    if (mail.smtpServer.empty()) return false;
    MailMessage message;
    message.server = mail.smtpServer;
    message.login = mail.login;
    message.password = mail.password;
    message.sender = mail.sender;
    message.recipient = mail.recipient;
    message.subject = mail.subject;
    message.body = mail.body;
    message.caFile = settings.caFile;
    return mailSend(message);
}

std::string utcNow() {
    char text[32];
    std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    return text;
}

// One entry per comment: a header line with the subject, the time and the
// intended address, the text as typed, a blank line.
bool keepLocally(const FeedbackMail& mail) {
    std::string path = feedbackLocalPath();
    if (path.empty()) return false;
    std::string entry = "----- " + mail.subject + " | " + utcNow() + " | an <" + mail.recipient +
                        "> -----\n" + mail.body + "\n\n";
    return fileAppendPrivate(path, entry);
}
} // namespace

FeedbackOutcome deliverFeedback(const FeedbackMail& mail, const FeedbackSettings& settings) {
    if (mailFeedback(mail, settings)) return FeedbackOutcome::mailed;
    return keepLocally(mail) ? FeedbackOutcome::keptLocally : FeedbackOutcome::lost;
}
