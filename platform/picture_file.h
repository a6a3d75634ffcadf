#pragma once
// Back-ends only: the show's folders never include this header (tools/check-layers.sh).
#include <cstdint>
#include <string>
#include <vector>

// A still picture file (PNG, JPEG, anything the movie decoder reads as one
// picture), shared between the real platform's back-ends: the desktop
// snapshot reads the file a desktop portal wrote. Not for the show.
// The first picture of the file as 0xFFRRGGBB pixels row by row. False with
// `why` when it cannot be read; pixels are then untouched.
bool pictureFileRead(const std::string& path, std::vector<uint32_t>& pixels, int& width,
                     int& height, std::string& why);
