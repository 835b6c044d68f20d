// Conversions between the form toolkit layer's values and Qt's: texts, colours, fonts,
// cursors, alignments and pictures.
#pragma once

#include "ui/Controls.h"
#include "ui/Graphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <optional>
#include <string>

namespace ostrevan::ui::qt {

QString ToQString(const std::string& text);
std::string ToStdString(const QString& text);

// A plain colour as it is; a system colour is left to the widget's palette (nullopt), so
// that the desktop's button face and window colours stay the desktop's.
std::optional<QColor> ToQColor(TColor color);

// The classic dialog font maps to the desktop's sans font. Points become pixels at the
// classic 96 dots per inch, so that 8 points take 11 pixels and the layouts, drawn for that
// metric, keep their proportions whatever the screen's own resolution says.
QFont ToQFont(const TFont& font);
int PointsToPixels(int points);

Qt::CursorShape ToQtCursor(TCursor cursor);
Qt::Alignment ToQtAlignment(TAlignment alignment);
QImage ToQImage(const TBitmap& bitmap);

} // namespace ostrevan::ui::qt
