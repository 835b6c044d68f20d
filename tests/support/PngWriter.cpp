/*
 * Writes an RGB image as a PNG with no compressor. EncodePng checks the pixel count, then writes
 * the signature and the IHDR, IDAT and IEND chunks through PutChunk, which frames each chunk with
 * its length and a CRC-32 over type and data. StoredZlib turns the rows into a zlib stream of
 * uncompressed deflate blocks, closed by an Adler-32 of the raw rows. The CRC table is built once,
 * on first use, and every Crc32 call shares it.
 */
#include "support/PngWriter.h"

#include <algorithm>
#include <array>

namespace ostrevan::testsupport {

namespace {

// A stored deflate block holds at most this many bytes.
constexpr std::size_t kStoredBlockLimit = 65535;

// Table for the reflected CRC-32 polynomial 0xEDB88320, the one PNG uses; each entry is one byte
// run through eight shift steps.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

// Most significant byte first, the order in which PNG stores every integer.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so its start is noted before the type goes
    // in.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// The zlib stream of the filtered rows: each row led by filter type 0 (none).
std::vector<std::uint8_t> StoredZlib(const RgbImage& image) {
    // Three bytes per pixel: a 301-pixel row is 903 bytes, or 904 with its filter byte.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }

    // 0x78 0x01 is deflate with a 32K window and the lowest level flag; as zlib requires, 0x7801
    // (30721) is a multiple of 31.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t done = 0;
    // Blocks hold at most 65535 bytes. For example, 904 * 97 = 87688 bytes give one block of 65535
    // and a last block of 22153.
    do {
        const std::size_t size = std::min(kStoredBlockLimit, raw.size() - done);
        const bool last = done + size == raw.size();
        // A stored block header on a byte boundary: bit 0 marks the final block, and the zero type
        // bits mean stored.
        z.push_back(last ? 1 : 0);
        // LEN goes low byte first, then NLEN, its ones' complement, which readers check against
        // LEN.
        z.push_back(static_cast<std::uint8_t>(size));
        z.push_back(static_cast<std::uint8_t>(size >> 8));
        z.push_back(static_cast<std::uint8_t>(~size));
        z.push_back(static_cast<std::uint8_t>(~size >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                 raw.begin() + static_cast<std::ptrdiff_t>(done + size));
        done += size;
    } while (done < raw.size());
    // The Adler-32 of the unfiltered-row bytes, big-endian, closes the zlib stream.
    PutBigEndian(z, Adler32(raw.data(), raw.size()));
    return z;
}

} // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous) {
    // Inverting on entry and on exit lets a CRC run on over several calls when the earlier result
    // is passed as previous; with previous 0 the register starts at 0xFFFFFFFF.
    std::uint32_t c = ~previous;
    for (std::size_t i = 0; i < size; ++i) {
        c = CrcTable()[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    }
    return ~c;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    // 65521 is the largest prime below 65536, and reducing at every step keeps a and b small
    // enough that they never overflow.
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % kModulus;
        b = (b + a) % kModulus;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    // A size that disagrees with the pixels gives an empty result: a 2x2 image with 11 bytes
    // instead of 12, for example.
    if (image.Empty() ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        return {};
    }
    // The fixed eight-byte PNG signature that every file starts with.
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter choice, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", StoredZlib(image));
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace ostrevan::testsupport
