#include <deque>
#include <string>

#include "platform/osc.h"
#include "platform/qrcode.h"
#include "platform/remote.h"
#include "platform/stills.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_internal.h"

using fake::internal::record;

namespace {
bool failStart = false;
std::deque<RemoteCommand> pageCommands, oscCommands;
std::vector<RemoteStatus> pagePublished, oscStatuses;
std::vector<int32_t> pictures;        // the next hold's, as published
std::vector<int32_t> currentPictures; // the current hold's
RemoteListen listenGiven;
int32_t pairingChanges = 0;
std::string pairingPin;
bool pairingFull = false;

// Hands out the oldest command first. With an empty queue command is left untouched.
bool takeFrom(std::deque<RemoteCommand>& queue, RemoteCommand& command) {
    if (queue.empty()) return false;
    command = queue.front();
    queue.pop_front();
    return true;
}
} // namespace

void fake::internal::resetRemote() {
    failStart = false;
    pageCommands.clear();
    oscCommands.clear();
    pagePublished.clear();
    oscStatuses.clear();
    pictures.clear();
    currentPictures.clear();
    listenGiven = RemoteListen{};
    pairingChanges = 0;
    pairingPin.clear();
    pairingFull = false;
}

void fake::failRemoteStart(bool fail) {
    failStart = fail;
}
void fake::remoteSend(const RemoteCommand& command) {
    pageCommands.push_back(command);
}
void fake::oscSend(const RemoteCommand& command) {
    oscCommands.push_back(command);
}
const std::vector<RemoteStatus>& fake::remotePublished() {
    return pagePublished;
}
const std::vector<int32_t>& fake::remotePictures() {
    return pictures;
}
const std::vector<int32_t>& fake::remoteCurrentPictures() {
    return currentPictures;
}
const RemoteListen& fake::remoteListenGiven() {
    return listenGiven;
}
void fake::remotePairingChange(const std::string& pin, bool full) {
    pairingPin = pin;
    pairingFull = full;
    ++pairingChanges;
}
const std::vector<RemoteStatus>& fake::oscPublished() {
    return oscStatuses;
}

bool remoteStart(const RemoteListen& listen, RemoteAccess& access) {
    record("remoteStart " + std::to_string(listen.port));
    listenGiven = listen;
    if (failStart) return false;
    access.pin = listen.pin.empty() ? fake::fakeRemotePin : listen.pin;
    access.urls = {fake::fakeRemoteUrl};
    access.pinFile = listen.pinToFile ? fake::fakeRemotePinFile : "";
    pairingPin = access.pin;
    return true;
}

void remoteWatch() {}

int32_t remotePairingChanges() {
    return pairingChanges;
}

void remotePairingNow(std::string& pin, bool& full) {
    pin = pairingPin;
    full = pairingFull;
}

bool remoteTake(RemoteCommand& command) {
    return takeFrom(pageCommands, command);
}

void remotePublish(const RemoteStatus& status) {
    pagePublished.push_back(status);
}

// The real back-end encodes the still here, so it must be ready.
void remotePublishPicture(RemotePicture which, int32_t hold) {
    if (hold >= 0 && !stillsReady(hold)) record("remotePublishPicture of a still not ready");
    (which == RemotePicture::next ? pictures : currentPictures).push_back(hold);
}

bool oscStart(const OscListen& listen) {
    record("oscStart " + std::to_string(listen.port));
    return !failStart;
}

bool oscTake(RemoteCommand& command) {
    return takeFrom(oscCommands, command);
}

void oscPublish(const RemoteStatus& status) {
    oscStatuses.push_back(status);
}

// A stand-in code: a square of the text's length in modules, dark on the diagonal.
bool qrcodeMake(const std::string& text, std::vector<uint8_t>& modules, int& size) {
    modules.clear();
    size = 0;
    if (text.empty()) return false;
    // Sizes run from 21 to 60 and repeat: texts of 5 and of 45 characters both give 26.
    size = int(text.size() % 40) + 21;
    modules.assign(size_t(size * size), 0);
    for (int i = 0; i < size; ++i)
        modules[size_t(i * size + i)] = 1;
    return true;
}
