#pragma once

// The phone's page: one HTML document with its style and script, built into
// the program so that it asks nothing of any other machine.
extern const char remotePage[];
