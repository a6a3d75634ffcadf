#pragma once
// Shared set-up for the behaviour tests: a fresh fake machine and a show
// state as start-up leaves it, without running the start-up sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/fake.h"

// Fake platform reset; every show record reset (resetShowForTest), then the hold
// table and cue list filled as at start-up (sound ready, the four cues and 26 holds registered),
// movie 0 loaded from "Cinematics.avi" (not playing) and counted as started, the display open and
// following no monitor, the windows answered (answerWindows), the log empty.
void prepareShow();

// The user at the desktop windows: clicks the launcher's start button and
// closes the feedback window as soon as each waits for an event.
void answerWindows();

// The user at a desktop window: a click on a control of a window, a click on
// its close box.
WindowEvent click(int window, int control);
WindowEvent closeRequest(int window);

// What run() ended with: the program's exit code, loopEnded when the keyboard
// examination limit (fake::setExaminationLimit) stopped a loop, -1 when run()
// returned.
constexpr int loopEnded = -1000;
int runToExit(const std::function<void()>& run);
// runShow until it ends the program or the keyboard was examined `examinations` times.
int runShowFor(int examinations);

// The program's front (runProgram) on the words after the program's name "presenter".
int runFront(std::vector<std::string> words);

// The operator's guide's (docs/operator.md) first ```toml block after the first line that holds
// `marker`, verbatim; "" when there is none.
std::string operatorGuideExample(const std::string& marker);

// The hold step, the soundtrack step and the end check, as the tick runs them.
void controllerSteps();

// Runs one main-loop tick.
void tick();
// Runs ticks until done() is true or limit ticks ran; returns the ticks run.
int tickUntil(const std::function<bool()>& done, int limit);

class ShowTest : public ::testing::Test {
  protected:
    void SetUp() override { prepareShow(); }
};
