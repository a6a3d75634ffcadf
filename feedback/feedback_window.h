#pragma once
#include <string>

// What a submitted comment is composed into, field by field in this order.
// Lives only inside showFeedbackWindow.
struct FeedbackMail {
    std::string smtpServer;
    std::string sender;    // mailAddress
    std::string recipient; // mailAddress too: the mail goes from that address to itself
    std::string subject;   // "Velandor - Feedback"
    std::string body;      // the editor's text, bytes that are not UTF-8 as U+FFFD
    std::string alwaysEmpty;
    std::string login;
    std::string password; // never shown, logged or written
};

// The feedback window shown before the program exits; closes the launcher
// window first. Returns 0 when the window was closed, a comment was submitted
// and is safe (kept locally, mailed, or both) or a stop was requested (what is
// typed is kept locally first), at once when it cannot open. A comment that
// can be neither mailed nor kept is named in a message and stays in the
// window. Main thread.
int showFeedbackWindow();
