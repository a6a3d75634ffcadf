#pragma once

// The build variant. Each program in apps/ defines kBuild once; the show code
// is compiled once and linked into both programs.
enum class Build { presenter, kiosk };
extern const Build kBuild;
