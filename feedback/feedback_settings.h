#pragma once
#include <string>

// The settings a feedback mail is composed from. None has a built-in value:
// what is not supplied is the empty text.
struct FeedbackSettings {
    std::string smtpServer;  // host, host:port, smtp://... (STARTTLS) or smtps://...
    std::string mailAddress; // sender and recipient
    std::string login;
    std::string password;
    std::string
        caFile; // delivery only: certificates trusted for the server instead of the system's
};

// Read at each call from $XDG_CONFIG_HOME/velandor/feedback.conf (default
// ~/.config), lines "key = value", "#" starts a comment line; the password may
// instead come from $VELANDOR_FEEDBACK_PASSWORD, which wins when set.
FeedbackSettings readFeedbackSettings();
std::string feedbackSettingsPath(); // "" when neither the folder variable nor $HOME is set

// The local feedback file, $XDG_DATA_HOME/velandor/feedback.txt (default
// ~/.local/share): comments that could not be mailed are appended here.
std::string feedbackLocalPath(); // "" when neither the folder variable nor $HOME is set
