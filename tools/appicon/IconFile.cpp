#include "IconFile.h"

#include <algorithm>

namespace ostrevan::tools {

namespace {

// Length of the overlap of [a0, a1) and [b0, b1).
int Overlap(int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

// The average of the source pixels under target pixel (x, y) of a picture scaled to
// `width` × `height`. Coordinates are multiplied out so the weights are whole numbers: a
// target pixel spans picture.Width × picture.Height units, a source pixel width × height.
std::uint32_t AverageUnder(const ui::TBitmap& picture, int width, int height, int x, int y) {
    const int x0 = x * picture.Width;
    const int y0 = y * picture.Height;
    std::uint64_t sums[3] = {0, 0, 0};
    for (int sy = y0 / height; sy * height < y0 + picture.Height; ++sy) {
        const int wy = Overlap(y0, y0 + picture.Height, sy * height, (sy + 1) * height);
        for (int sx = x0 / width; sx * width < x0 + picture.Width; ++sx) {
            const int wx = Overlap(x0, x0 + picture.Width, sx * width, (sx + 1) * width);
            const ui::TColor color =
                picture.Pixels[static_cast<std::size_t>(sy * picture.Width + sx)];
            for (int channel = 0; channel < 3; ++channel) {
                sums[channel] += static_cast<std::uint64_t>((color >> (8 * channel)) & 0xFF) *
                                 static_cast<std::uint64_t>(wx * wy);
            }
        }
    }
    const auto area = static_cast<std::uint64_t>(picture.Width) * picture.Height;
    std::uint32_t averaged = 0;
    for (int channel = 0; channel < 3; ++channel) {
        averaged |= static_cast<std::uint32_t>((sums[channel] + area / 2) / area) << (8 * channel);
    }
    return averaged;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// BITMAPINFOHEADER, 32 bits per pixel, bottom-up rows, then the colour rows and the
// one-bit mask (set where transparent), each mask row padded to 32 bits.
std::vector<std::uint8_t> EncodeDib(const IconImage& image) {
    std::vector<std::uint8_t> dib;
    const int size = image.Size;
    const int maskStride = (size + 31) / 32 * 4;
    PutLittleEndian(dib, 40, 4);
    PutLittleEndian(dib, static_cast<std::uint32_t>(size), 4);
    PutLittleEndian(dib, static_cast<std::uint32_t>(2 * size), 4); // colours and mask
    PutLittleEndian(dib, 1, 2);
    PutLittleEndian(dib, 32, 2);
    PutLittleEndian(dib, 0, 4); // BI_RGB
    PutLittleEndian(dib, static_cast<std::uint32_t>(size * size * 4 + maskStride * size), 4);
    PutLittleEndian(dib, 0, 4);
    PutLittleEndian(dib, 0, 4);
    PutLittleEndian(dib, 0, 4);
    PutLittleEndian(dib, 0, 4);
    for (int y = size - 1; y >= 0; --y) {
        const auto row = image.Bgra.begin() + static_cast<std::ptrdiff_t>(y * size * 4);
        dib.insert(dib.end(), row, row + size * 4);
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < size; ++x) {
            if (image.Bgra[static_cast<std::size_t>((y * size + x) * 4 + 3)] == 0) {
                mask[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        dib.insert(dib.end(), mask.begin(), mask.end());
    }
    return dib;
}

} // namespace

IconImage FitIntoSquare(const ui::TBitmap& picture, int size) {
    IconImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4), 0)};
    const bool wide = picture.Width >= picture.Height;
    // The longer side fills the square; the shorter one keeps the proportions, rounded.
    const int longer = wide ? picture.Width : picture.Height;
    const int shorter = wide ? picture.Height : picture.Width;
    const int scaled = std::max(1, (shorter * size + longer / 2) / longer);
    const int width = wide ? size : scaled;
    const int height = wide ? scaled : size;
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t color = AverageUnder(picture, width, height, x, y);
            auto* pixel = &image.Bgra[static_cast<std::size_t>(((top + y) * size + left + x) * 4)];
            pixel[0] = static_cast<std::uint8_t>(color >> 16); // blue
            pixel[1] = static_cast<std::uint8_t>(color >> 8);  // green
            pixel[2] = static_cast<std::uint8_t>(color);       // red
            pixel[3] = 0xFF;
        }
    }
    return image;
}

std::vector<std::uint8_t> WriteIcoFile(const std::vector<IconImage>& images) {
    std::vector<std::vector<std::uint8_t>> dibs;
    for (const IconImage& image : images) {
        dibs.push_back(EncodeDib(image));
    }
    std::vector<std::uint8_t> file;
    PutLittleEndian(file, 0, 2);
    PutLittleEndian(file, 1, 2); // an icon, not a cursor
    PutLittleEndian(file, static_cast<std::uint32_t>(images.size()), 2);
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto side = static_cast<std::uint32_t>(images[i].Size >= 256 ? 0 : images[i].Size);
        PutLittleEndian(file, side, 1);
        PutLittleEndian(file, side, 1);
        PutLittleEndian(file, 0, 1); // no palette
        PutLittleEndian(file, 0, 1);
        PutLittleEndian(file, 1, 2);  // planes
        PutLittleEndian(file, 32, 2); // bits per pixel
        PutLittleEndian(file, static_cast<std::uint32_t>(dibs[i].size()), 4);
        PutLittleEndian(file, offset, 4);
        offset += static_cast<std::uint32_t>(dibs[i].size());
    }
    for (const auto& dib : dibs) {
        file.insert(file.end(), dib.begin(), dib.end());
    }
    return file;
}

} // namespace ostrevan::tools
