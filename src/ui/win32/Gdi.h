// The drawing resources of the Win32 backend: the screen's scale, fonts and brushes made
// once per description and kept until the backend goes, and the model's colours resolved
// to the system palette.
#pragma once

#include "ui/Graphics.h"

#include "ui/win32/NativeWindows.h"

#include <map>
#include <tuple>

namespace ostrevan::ui::win32 {

class Gdi {
public:
    Gdi();
    ~Gdi();
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    // The model lays out in pixels at 96 dots per inch; at another system setting every
    // length grows with it.
    int Dpi() const { return dpi_; }
    int Scale(int length) const { return MulDiv(length, dpi_, 96); }
    RECT Scale(int left, int top, int width, int height) const;

    HFONT Font(const TFont& font);
    HBRUSH Brush(TColor color);

private:
    using FontKey = std::tuple<std::string, int, bool, bool, bool>;
    int dpi_ = 96;
    std::map<FontKey, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

COLORREF ToColorRef(TColor color);

} // namespace ostrevan::ui::win32
