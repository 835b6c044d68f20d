/*
 * Creates GDI fonts and solid brushes on demand and caches each distinct one, so repeated requests
 * return the same handle. The destructor deletes every cached handle, so handles from Font and
 * Brush stay usable only while this Gdi lives. The screen DPI is read once at construction and
 * used to turn point sizes into pixel heights.
 */
#include "ui/win32/Gdi.h"

#include "platform/win32/WideText.h"

namespace ostrevan::ui::win32 {

// Vertical logical pixels per inch of the screen; a missing screen DC or a non-positive value
// falls back to 96.
Gdi::Gdi() {
    if (HDC screen = GetDC(nullptr)) {
        dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    if (dpi_ <= 0) {
        dpi_ = 96;
    }
}

Gdi::~Gdi() {
    for (auto& [key, font] : fonts_) {
        DeleteObject(font);
    }
    for (auto& [color, brush] : brushes_) {
        DeleteObject(brush);
    }
}

RECT Gdi::Scale(int left, int top, int width, int height) const {
    const int x = Scale(left);
    const int y = Scale(top);
    // Left and top are scaled on their own and the scaled width and height are added to them.
    return {x, y, x + Scale(width), y + Scale(height)};
}

HFONT Gdi::Font(const TFont& font) {
    const FontKey key{font.Name, font.Size, font.Bold, font.Italic, font.Underline};
    if (const auto found = fonts_.find(key); found != fonts_.end()) {
        return found->second;
    }
    const std::wstring face = platform::win32::Widen(font.Name);
    // Central European character set: the Czech letters come from the font itself, not from
    // a substitute that the system picks for missing glyphs.
    HFONT handle =
        CreateFontW(-MulDiv(font.Size, dpi_, 72), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL,
                    font.Italic ? TRUE : FALSE, font.Underline ? TRUE : FALSE, FALSE,
                    EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts_[key] = handle;
    return handle;
}

HBRUSH Gdi::Brush(TColor color) {
    const COLORREF native = ToColorRef(color);
    // Brushes are keyed by the resolved COLORREF, so a system colour and a plain colour with the
    // same RGB share one brush, and a system colour keeps the value it had when its brush was
    // first made.
    if (const auto found = brushes_.find(native); found != brushes_.end()) {
        return found->second;
    }
    HBRUSH brush = CreateSolidBrush(native);
    brushes_[native] = brush;
    return brush;
}

COLORREF ToColorRef(TColor color) {
    if (IsSystemColor(color)) {
        // For a system colour the low byte is the GetSysColor index.
        return GetSysColor(static_cast<int>(color & 0xFF));
    }
    // The model's plain colours have the layout of a COLORREF already.
    return static_cast<COLORREF>(color & 0xFFFFFF);
}

} // namespace ostrevan::ui::win32
