#pragma once
// Shared set-up for the behaviour tests: a fresh fake machine and a show
// state as start-up leaves it, without running the start-up sequence.
#include <gtest/gtest.h>

#include "tests/fake/fake.h"

// Fake platform reset; ShowState, hold table and cue list created and filled as
// at start-up (sound ready, the four cues and 26 holds registered), movie 0
// loaded from "Cinematics.avi" (not playing) and counted as started, the
// display open, the windows answered (answerWindows), the log empty.
void prepareShow();

// The user at the desktop windows: clicks the launcher's start button and
// closes the feedback window as soon as each waits for an event.
void answerWindows();

// Runs one main-loop tick.
void tick();
// Runs ticks until done() is true or limit ticks ran; returns the ticks run.
int tickUntil(const std::function<bool()>& done, int limit);

class ShowTest : public ::testing::Test {
  protected:
    void SetUp() override { prepareShow(); }
};
