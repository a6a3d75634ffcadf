/*
 * Encodes the text in byte mode at error correction level M, letting libqrencode pick the smallest
 * version that fits, and copies out each module's dark bit.
 */
#include "platform/qrcode.h"

#include <qrencode.h>

bool qrcodeMake(const std::string& text, std::vector<uint8_t>& modules, int& size) {
    modules.clear();
    size = 0;
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return false;
    size = code->width;
    modules.resize(size_t(size) * size_t(size));
    for (size_t i = 0; i < modules.size(); ++i)
        modules[i] = code->data[i] & 1; // bit 0: dark module
    QRcode_free(code);
    return true;
}
