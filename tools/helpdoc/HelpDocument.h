// The help document: Markdown text with pictures, printed to an A4 PDF whose fonts hold
// every Czech letter and are embedded, so the file reads the same on any machine.
#pragma once

#include <QString>

class QTextDocument;

namespace ostrevan::helpdoc {

// Body and code fonts. DejaVu (fonts-dejavu-core) holds every Czech letter; a font that
// fontconfig replaces silently could draw empty boxes, so a missing one is an error.
inline constexpr const char* kBodyFamily = "DejaVu Sans";
inline constexpr const char* kCodeFamily = "DejaVu Sans Mono";

// Reads the Markdown file (UTF-8) into document, with every picture it names taken from
// pictureFolder by that name; each level-1 heading but the first starts a new page. Throws
// std::runtime_error when the file, a picture or a font is missing.
void LoadHelpDocument(QTextDocument& document, const QString& markdownPath,
                      const QString& pictureFolder);

// Prints document to an A4 PDF at pdfPath with page numbers. Throws std::runtime_error when
// the file cannot be written.
void WriteHelpPdf(QTextDocument& document, const QString& pdfPath, const QString& title);

} // namespace ostrevan::helpdoc
