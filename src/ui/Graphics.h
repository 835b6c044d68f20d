// Colours, fonts, cursors and pictures of the form toolkit layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevan::ui {

// 0x00BBGGRR for a plain colour. With the top bit set, the low byte names a system colour
// that each backend resolves to its platform's palette (button face, window, ...).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

constexpr bool IsSystemColor(TColor color) {
    return (color & clSystemColor) != 0;
}
constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 |
           static_cast<TColor>(blue) << 16;
}

struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TColor Color = clWindowText;

    bool operator==(const TFont&) const = default;
};

enum class TCursor { Default, HandPoint, HourGlass, IBeam };

// A picture held in memory, row by row from the top; each pixel a plain colour.
struct TBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TBitmap&) const = default;
};

} // namespace ostrevan::ui
