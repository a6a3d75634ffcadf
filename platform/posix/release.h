#pragma once

// The real platform's facilities register here what processExit releases:
// each procedure runs once, the last registered first.
void processOnExit(void (*release)());
