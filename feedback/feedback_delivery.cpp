#include "feedback/feedback_delivery.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/mail.h"
#include "platform/threads.h"

namespace {
// Shared with the delivery thread: `outgoing` is written by the main thread
// before the thread starts and only read by the thread; `accepted` and
// `problem` are written by the thread before it ends and read by the main
// thread after that.
MailMessage outgoing;
std::atomic<bool> accepted{false};
std::string problem;
int deliveryThread = 0; // main thread

int deliverOutgoing(int) {
    accepted.store(mailSend(outgoing, problem));
    return 0;
}
} // namespace

// One entry per comment: a header line with the subject, the time and the
// intended address, the text as typed, a blank line.
std::string keepFeedbackLocally(const FeedbackMail& mail) {
    std::string path = feedbackLocalPath();
    if (path.empty()) return "";
    std::string at = clockUtcText();
    std::string entry = "----- " + mail.subject + " | " + at + " | an <" + mail.recipient +
                        "> -----\n" + mail.body + "\n\n";
    return fileAppendWhole(path, entry) ? at : "";
}

void markFeedbackSent(const FeedbackMail& mail, const std::string& keptAt) {
    std::string path = feedbackLocalPath();
    if (path.empty() || keptAt.empty()) return;
    fileAppendWhole(path, "----- verschickt: " + mail.subject + " | " + keptAt + " | an <" +
                              mail.recipient + "> -----\n\n");
}

bool feedbackMailStart(const FeedbackMail& mail, const FeedbackSettings& settings) {
    if (mail.smtpServer.empty()) return false;
    outgoing = MailMessage{mail.smtpServer, mail.login,   mail.password, mail.sender,
                           mail.recipient,  mail.subject, mail.body,     settings.caFile};
    accepted.store(false);
    problem.clear();
    deliveryThread = threadStart(deliverOutgoing, 0);
    if (deliveryThread == 0) problem = "no thread for the delivery could be started";
    return true;
}

bool feedbackMailRunning() {
    return threadRunning(deliveryThread);
}

bool feedbackMailAccepted() {
    return !feedbackMailRunning() && accepted.load();
}

std::string feedbackMailProblem() {
    if (feedbackMailRunning() || accepted.load()) return "";
    return problem.empty() ? "unknown" : problem;
}
