// Photo CD discs for tests: an overview file written as the Photo CD library
// reads one, from thumbnails taken out of image packs (each pack's smallest
// picture is a thumbnail's bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestSupport {

struct PhotoCdThumbnail {
    std::string name;          // the picture's file name in IMAGES
    int turns { 0 };           // quarter turns
    std::vector<char> pixels;  // 192 x 128 in the pack's layout
};

// The smallest picture of an image pack file.
inline std::vector<char> PhotoCdPackThumbnail(const std::string& packPath)
{
    std::ifstream in(packPath, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    const size_t at = 4 * 2048, size = 192 * 128 * 3 / 2;
    if (bytes.size() < at + size)
        return {};
    return std::vector<char>(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
}

// The overview's bytes: the header sector, the entries in whole sectors,
// the thumbnails; count overrides the number of pictures the header states.
inline std::vector<char> PhotoCdOverviewBytes(const std::vector<PhotoCdThumbnail>& pictures, int count = -1)
{
    const size_t stated = count < 0 ? pictures.size() : size_t(count);
    std::vector<char> bytes(2048, 0);
    std::copy_n("PHOTO_CD", 8, bytes.begin());
    bytes[8] = char(stated >> 8);
    bytes[9] = char(stated & 0xFF);
    std::vector<char> table((pictures.size() * 16 + 2047) / 2048 * 2048, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::copy_n(pictures[i].name.begin(), std::min<size_t>(pictures[i].name.size(), 12), table.begin() + std::ptrdiff_t(i * 16));
        table[i * 16 + 12] = char(pictures[i].turns);
    }
    bytes.insert(bytes.end(), table.begin(), table.end());
    for (const PhotoCdThumbnail& picture : pictures)
        bytes.insert(bytes.end(), picture.pixels.begin(), picture.pixels.end());
    return bytes;
}

inline void WritePhotoCdOverview(const std::string& path, const std::vector<PhotoCdThumbnail>& pictures)
{
    const std::vector<char> bytes = PhotoCdOverviewBytes(pictures);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace TestSupport
