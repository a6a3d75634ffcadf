#pragma once
#include <cstdint>
#include <string>

// How a phone finds and pairs with the remote control (--remote): written once
// at start-up by the shell, read by the presenter console. Empty without it.
struct RemotePairingShown {
    std::string pin;     // the run's six digits
    std::string url;     // the first address the page is served at
    int32_t full = 0;    // 1: as many devices are paired as are taken; no more pair
    int32_t changes = 0; // how often pin or full changed after start-up
};
extern RemotePairingShown remotePairingShown;
