#pragma once
#include <string>

// System sound player. Main thread only.
void systemSoundPlay(const std::string& wavPath); // asynchronous; missing file or busy: silence
