// The PNG writer read back by zlib and by the file format's own rules: every chunk's CRC,
// the header fields and the rows, with an image larger than one stored block.
#include "support/PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace ostrevan::testsupport {
namespace {

// Four bytes at the offset read as one big-endian integer, PNG's byte order.
std::uint32_t BigEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// The chunks after the signature; a chunk whose CRC does not match fails the test.
std::vector<Chunk> ReadChunks(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> chunks;
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data: length,
    // type and CRC.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t size = BigEndianAt(png, at);
        Chunk chunk{std::string(png.begin() + at + 4, png.begin() + at + 8),
                    {png.begin() + at + 8, png.begin() + at + 8 + size}};
        // The stored CRC, right after the data, must equal Crc32 over the type and the data, size
        // + 4 bytes.
        EXPECT_EQ(BigEndianAt(png, at + 8 + size), Crc32(png.data() + at + 4, size + 4))
            << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + size;
    }
    // The last chunk must end exactly at the end of the file, with nothing trailing.
    EXPECT_EQ(at, png.size());
    return chunks;
}

TEST(PngWriter, ChecksumsMatchTheirPublishedValues) {
    const std::string iend = "IEND", wiki = "Wikipedia";
    // 0xAE426082 is the CRC of an IEND chunk with no data, the chunk that ends every PNG file; the
    // Adler-32 value for the second text is a known one as well.
    EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(iend.data()), iend.size()), 0xAE426082u);
    EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>(wiki.data()), wiki.size()),
              0x11E60398u);
}

TEST(PngWriter, ZlibReadsBackEveryRowOfAPictureLargerThanOneBlock) {
    // At 301 x 97 the image has 97 rows of 904 bytes, 87688 in all, which needs more than one
    // 65535-byte stored block.
    RgbImage image{301, 97, {}};
    for (int i = 0; i < image.width * image.height * 3; ++i) {
        // The values change with position, so a row that was dropped, repeated or shifted would
        // not match.
        image.rgb.push_back(static_cast<std::uint8_t>(i * 7 + i / 913));
    }
    const auto png = EncodePng(image);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1A\n");

    const auto chunks = ReadChunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_EQ(BigEndianAt(chunks[0].data, 0), 301u);
    EXPECT_EQ(BigEndianAt(chunks[0].data, 4), 97u);
    EXPECT_EQ(std::vector<std::uint8_t>(chunks[0].data.begin() + 8, chunks[0].data.end()),
              (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));

    const std::size_t rowBytes = 301 * 3 + 1;
    // One byte of room beyond the expected size lets the size check catch a stream that inflates
    // to more than the rows.
    std::vector<std::uint8_t> rows(rowBytes * 97 + 1);
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &size, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
    ASSERT_EQ(size, rowBytes * 97);
    for (std::size_t y = 0; y < 97; ++y) {
        // Each row starts with filter 0, followed by that image row's 903 bytes unchanged.
        ASSERT_EQ(rows[y * rowBytes], 0) << "filter of row " << y;
        ASSERT_TRUE(std::equal(rows.begin() + y * rowBytes + 1, rows.begin() + (y + 1) * rowBytes,
                               image.rgb.begin() + y * (rowBytes - 1)))
            << "row " << y;
    }
}

TEST(PngWriter, RefusesAnImageWhosePixelsDoNotFillIt) {
    // A 2x2 image needs 12 bytes and gets only 11; a zero width is refused whatever the pixels.
    EXPECT_TRUE(EncodePng(RgbImage{2, 2, std::vector<std::uint8_t>(11)}).empty());
    EXPECT_TRUE(EncodePng(RgbImage{0, 2, {}}).empty());
}

} // namespace
} // namespace ostrevan::testsupport
