/*
 * Takes pictures of the program's windows straight off the screen for the GUI tests. CaptureWindow
 * makes the window repaint itself and waits for the program's thread to take a harmless message.
 * It then reads the window's rectangle through ReadScreen again and again until two reads in a row
 * match. SavePng encodes that image and writes it to a file, and ShowsMoreThanOneColour tells a
 * painted window from a blank one.
 */
#include "ScreenCapture.h"

#include "WindowFinder.h"

#include "support/WaitUntil.h"

#include <fstream>

namespace ostrevan::wingui {

namespace {

// Copies a screen rectangle into a 32-bit top-down DIB section and repacks it as RGB triples. It
// returns an empty image when the rectangle has no area or the copy fails.
testsupport::RgbImage ReadScreen(const RECT& area) {
    testsupport::RgbImage image{area.right - area.left, area.bottom - area.top, {}};
    if (image.Empty()) {
        return {};
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = image.width;
    format.bmiHeader.biHeight = -image.height; // rows top to bottom
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // CAPTUREBLT brings layered windows lying over the area into the copy.
        copied = BitBlt(memory, 0, 0, image.width, image.height, screen, area.left, area.top,
                        SRCCOPY | CAPTUREBLT) != 0;
        // GdiFlush makes GDI finish writing into the bitmap before its bits are read directly.
        GdiFlush();
        if (copied) {
            const auto* pixel = static_cast<const std::uint8_t*>(bits);
            const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
            image.rgb.reserve(count * 3);
            for (std::size_t i = 0; i < count; ++i, pixel += 4) {
                // Each 32-bit pixel is stored blue, green, red, unused. The first three are kept
                // in reverse order, so stored bytes 0x10, 0x20, 0x30, 0x00 become 0x30, 0x20,
                // 0x10.
                image.rgb.insert(image.rgb.end(), {pixel[2], pixel[1], pixel[0]});
            }
        }
        // The old bitmap goes back into the memory DC before the DIB is deleted, since a bitmap
        // still selected into a DC cannot be deleted.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // A failed copy returns an empty image rather than one with its size set but no pixels.
    return copied ? image : testsupport::RgbImage{};
}

} // namespace

testsupport::RgbImage CaptureWindow(HWND window) {
    // Invalidating the frame and all children with RDW_UPDATENOW makes the program paint the whole
    // window at once, not whenever it next gets round to it.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR ignored = 0;
    // A sent message to another thread returns only once that thread takes up messages again, so
    // the program is past its painting. The answer itself is not used.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &ignored);
    RECT area{};
    if (!GetWindowRect(window, &area)) {
        return {};
    }
    // What the program painted reaches the screen a little later under Wine: the picture is
    // taken once it no longer changes.
    testsupport::RgbImage last = ReadScreen(area);
    testsupport::RgbImage stable;
    // Each poll compares a new read with the one before it and keeps the first pair that matches.
    // After 10 seconds without a match, the latest read is returned instead.
    testsupport::WaitUntil(
        [&] {
            testsupport::RgbImage next = ReadScreen(area);
            const bool same = !next.Empty() && next.rgb == last.rgb;
            last = std::move(next);
            if (same) {
                stable = last;
            }
            return same;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(200));
    return stable.Empty() ? last : stable;
}

// Returns false when encoding gives no bytes or the write fails. Missing parent folders are
// created first, and a failure there shows only as a failed write.
bool SavePng(const testsupport::RgbImage& image, const std::filesystem::path& file) {
    const auto bytes = testsupport::EncodePng(image);
    if (bytes.empty()) {
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Compares every later pixel with the first. An image with no pixels, or only one, counts as one
// colour and gives false.
bool ShowsMoreThanOneColour(const testsupport::RgbImage& image) {
    for (std::size_t i = 3; i + 2 < image.rgb.size(); i += 3) {
        if (image.rgb[i] != image.rgb[0] || image.rgb[i + 1] != image.rgb[1] ||
            image.rgb[i + 2] != image.rgb[2]) {
            return true;
        }
    }
    return false;
}

} // namespace ostrevan::wingui
