#pragma once

// The programs' version; the package takes it from here too.
constexpr const char* showVersion = "1.0.0";
