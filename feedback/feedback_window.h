#pragma once

// The feedback window shown before the program exits. Returns 0 when the
// window was closed or a comment was submitted, at once when it cannot open.
int showFeedbackWindow();
