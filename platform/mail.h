#pragma once
#include <string>

// Mail delivery. Main thread only. Blocks for at most a short time-out.
struct MailMessage {
    std::string server; // host or host:port
    std::string login;
    std::string password; // never logged, shown or written
    std::string sender;
    std::string recipient;
    std::string subject;
    std::string body;
};
bool mailSend(const MailMessage& message); // true: the server accepted it
