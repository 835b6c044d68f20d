// A picture of a window as it stands on the screen (frame, caption and menu bar included),
// taken once the program has painted it, saved as PNG.
#pragma once

#include "support/PngWriter.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace ostrevan::wingui {

// The window's rectangle read off the screen after the program has painted it and two
// pictures in a row have come out the same; an empty image when the screen cannot be read.
testsupport::RgbImage CaptureWindow(HWND window);

bool SavePng(const testsupport::RgbImage& image, const std::filesystem::path& file);

// True when more than one colour shows: a window that painted nothing is one flat colour.
bool ShowsMoreThanOneColour(const testsupport::RgbImage& image);

} // namespace ostrevan::wingui
