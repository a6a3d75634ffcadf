#pragma once
#include <string>

// The service manager that started the program, told over its notification
// socket (the protocol of sd_notify). Main thread only. Where no manager
// listens (no NOTIFY_SOCKET in the environment) every call does nothing.
void serviceReady();                         // READY=1: the show is up; send once
void serviceStatus(const std::string& text); // STATUS=text: one line the manager shows
// WATCHDOG=1: the show makes progress. Call it in every tick that shows
// progress; at most one message a second goes out, calls in between do nothing.
void serviceAlive();
// True when the manager watches the program's progress (it set a watchdog
// time-out for this process): one that stops calling serviceAlive is restarted.
bool serviceWatchdogOn();
