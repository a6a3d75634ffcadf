#pragma once
#include <string>

// Mail delivery. One call at a time, on any thread. Blocks for at most a short time-out.
struct MailMessage {
    std::string server; // host, host:port, or smtp://host[:port] (STARTTLS) / smtps://host[:port]
    std::string login;
    std::string password; // never logged, shown or written
    std::string sender;
    std::string recipient;
    std::string subject;
    std::string body;   // UTF-8, lines ended by "\n"
    std::string caFile; // certificates (PEM file) trusted instead of the system's; empty: system
};
// True: the server accepted it. False with `problem` saying why not, in a few
// words (the library's or the server's), never with a credential or the text.
bool mailSend(const MailMessage& message, std::string& problem);
