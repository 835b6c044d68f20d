// A picture as PNG bytes, 8-bit RGB without interlacing, so that screenshots taken by any test
// program (the Windows ones included, which have no image library) can be looked at. The
// pixel data travels in stored (uncompressed) deflate blocks: larger files, no codec needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrevan::testsupport {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3 bytes, rows top to bottom

    bool Empty() const { return width <= 0 || height <= 0; }
};

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

// The file's bytes; an empty vector for an image whose size and pixels disagree.
std::vector<std::uint8_t> EncodePng(const RgbImage& image);

} // namespace ostrevan::testsupport
