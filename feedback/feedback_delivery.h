#pragma once
#include <string>

#include "feedback/feedback_settings.h"
#include "feedback/feedback_window.h"

// A submitted comment goes to the local feedback file first (without any
// credential), so that nothing typed is lost however the program ends; then
// it is mailed on a thread of its own while the window stays responsive; once
// the server accepted it, the local entry is marked as sent. Main thread.

// Appends the comment to the local feedback file; returns the entry's time
// stamp, or "" when it could not be written (fileLastProblem says why).
std::string keepFeedbackLocally(const FeedbackMail& mail);
// Appends the mark that the entry kept at `keptAt` was mailed.
void markFeedbackSent(const FeedbackMail& mail, const std::string& keptAt);

// Starts mailing the comment on its own thread; false when no server is set
// (nothing tried). The mail facility gives up after its time-out.
bool feedbackMailStart(const FeedbackMail& mail, const FeedbackSettings& settings);
bool feedbackMailRunning();
bool feedbackMailAccepted(); // after the thread ended: the server accepted the mail
// After the delivery ended unaccepted: why, in English, never with a
// credential; "" while it runs or once it was accepted.
std::string feedbackMailProblem();
