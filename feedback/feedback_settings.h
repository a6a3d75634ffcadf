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
    // Not a setting: the settings file, when it was refused because it holds a
    // password that group or others can read; every setting is then empty.
    std::string refusedFile;
    // Not a setting: why the settings file is not good ("FILE: line N: what",
    // as settings_file.h words it, never with the password); every setting is then empty.
    std::string fault;
};

// Read at each call from $XDG_CONFIG_HOME/velandor/feedback.conf (default
// ~/.config), TOML with the keys above, all texts in quotes; the password may
// instead come from $VELANDOR_FEEDBACK_PASSWORD, which wins when set. A file
// holding a password that group or others can read is refused, as ssh and
// mail clients do. Once a password is loaded the process is kept from being
// dumped (process.h).
FeedbackSettings readFeedbackSettings();
std::string feedbackSettingsPath(); // "" when neither the folder variable nor $HOME is set

// The local feedback file, $XDG_DATA_HOME/velandor/feedback.txt (default
// ~/.local/share): every submitted comment is appended here before it is
// mailed, and marked once the mail server accepted it.
std::string feedbackLocalPath(); // "" when neither the folder variable nor $HOME is set
