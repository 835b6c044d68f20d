/*
 * Converts the model's values into Qt's. Strings go as UTF-8, plain colours as RGB with red in the
 * low byte, point sizes as pixels at 96 dpi, and fonts, cursors, alignments and bitmaps as their
 * Qt counterparts.
 */
#include "ui/qt/QtConvert.h"

#include <QFontDatabase>

#include <cmath>

namespace ostrevan::ui::qt {

QString ToQString(const std::string& text) {
    // The byte count is passed explicitly, so the whole string converts, embedded NULs included.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStdString(const QString& text) {
    return text.toStdString();
}

std::optional<QColor> ToQColor(TColor color) {
    if (IsSystemColor(color)) {
        return std::nullopt;
    }
    // Red is in bits 0 to 7, green in 8 to 15, blue in 16 to 23; e.g. 0x0080FF gives red 255,
    // green 128, blue 0.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

int PointsToPixels(int points) {
    // Rounded to the nearest pixel, e.g. 8 points is 10.67, which becomes 11, and 9 points is 12.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont ToQFont(const TFont& font) {
    // The classic dialog family exists on no Linux desktop: it becomes the desktop's own
    // font. Another family is asked for by name, and fontconfig substitutes a sans font
    // when it is not installed.
    QFont result = font.Name == TFont{}.Name ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                                             : QFont(ToQString(font.Name));
    // The style hint steers Qt's fallback towards a sans font when the family is missing.
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(PointsToPixels(font.Size));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

Qt::CursorShape ToQtCursor(TCursor cursor) {
    switch (cursor) {
    case TCursor::HandPoint:
        return Qt::PointingHandCursor;
    case TCursor::HourGlass:
        return Qt::WaitCursor;
    case TCursor::IBeam:
        return Qt::IBeamCursor;
    case TCursor::Default:
        break;
    }
    // Default, and any value outside the listed cases, gives the arrow.
    return Qt::ArrowCursor;
}

Qt::Alignment ToQtAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::RightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::LeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QImage ToQImage(const TBitmap& bitmap) {
    if (bitmap.Empty()) {
        return {};
    }
    // Pixels are stored row by row at index y * Width + x. Only their low 24 bits are converted,
    // and a colour ToQColor still refuses becomes a default QColor.
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height; ++y) {
        for (int x = 0; x < bitmap.Width; ++x) {
            const TColor pixel = bitmap.Pixels[static_cast<std::size_t>(y * bitmap.Width + x)];
            image.setPixelColor(x, y, ToQColor(pixel & 0xFFFFFF).value_or(QColor()));
        }
    }
    return image;
}

} // namespace ostrevan::ui::qt
