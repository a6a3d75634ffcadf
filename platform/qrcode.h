#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A QR code of a text: size x size modules, row by row, 1 dark, 0 light
// (without the quiet zone). False (and no modules) when the text does not fit.
bool qrcodeMake(const std::string& text, std::vector<uint8_t>& modules, int& size);
