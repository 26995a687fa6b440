// Checks and converts the picture files scripts refer to: .bmp files become
// packed DIBs, .ico and .cur files become group directories and images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vnrc {

struct IconImage {
    uint16_t width { 0 };  // pixels (256 where the directory says 0)
    uint16_t height { 0 }; // pixels of the picture, without the mask
    uint8_t colorCount { 0 };
    uint16_t planes { 1 };
    uint16_t bitCount { 0 };
    uint16_t hotspotX { 0 }; // cursors
    uint16_t hotspotY { 0 };
    std::vector<uint8_t> data; // the DIB (or PNG) bytes of this image
};

// Returns an empty string and fills `packedDib` on success, or the reason the
// file is not a usable bitmap.
std::string BitmapFileToPackedDib(const std::string &file, std::vector<uint8_t> &packedDib);
// Reads an .ico (cursor = false) or .cur (cursor = true) file.
std::string ReadIconFile(const std::string &file, bool cursor, std::vector<IconImage> &images);

} // namespace Vnrc
