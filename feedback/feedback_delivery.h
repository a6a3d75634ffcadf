#pragma once
#include "feedback/feedback_settings.h"
#include "feedback/feedback_window.h"

// Where a submitted comment went.
enum class FeedbackOutcome { mailed, keptLocally, lost };

// Mails the comment when a server is set; when none is set or the server
// refuses or cannot be reached, appends it (without any credential) to the
// local feedback file, so nothing typed is lost. Blocks for at most the mail
// facility's short time-out.
FeedbackOutcome deliverFeedback(const FeedbackMail& mail, const FeedbackSettings& settings);
