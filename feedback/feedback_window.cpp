#include "feedback/feedback_window.h"

// Until the feedback window exists nothing is asked.
int showFeedbackWindow() { return 0; }
