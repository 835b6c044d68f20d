// The program icon as a Windows .ico file, drawn from a picture of any proportions.
#pragma once

#include "ui/Graphics.h"

#include <cstdint>
#include <vector>

namespace ostrevan::tools {

// One square image of the icon, 32-bit BGRA, rows from the top.
struct IconImage {
    int Size = 0;
    std::vector<std::uint8_t> Bgra;
};

// The picture scaled to fit a square of `size` pixels, centred, the rest transparent. Every
// target pixel is the average of the source area it covers (a box filter), so no source
// pixel is dropped when shrinking and edges stay crisp when growing by whole steps.
IconImage FitIntoSquare(const ui::TBitmap& picture, int size);

// The .ico file of the images: 32-bit device-independent bitmaps with their transparency
// masks, in the order given. A size of 256 is written as 0 in the directory, as the
// format wants.
std::vector<std::uint8_t> WriteIcoFile(const std::vector<IconImage>& images);

} // namespace ostrevan::tools
