// What poppler-utils read from a PDF: its pages, text, pictures and fonts.
#pragma once

#include <string>
#include <vector>

namespace ostrevan::helpdoc {

// Standard output of a shell command; throws std::runtime_error when it cannot run or ends
// with a status other than 0.
std::string CommandOutput(const std::string& command);

// The path in single quotes for the shell.
std::string ShellQuoted(const std::string& path);

struct PdfInfo {
    int pages = 0;
    std::string pageSize; // as pdfinfo words it: "595 x 842 pts (A4)"
};
PdfInfo ReadPdfInfo(const std::string& pdf);

// The text of one page (counted from 1), or of all pages for page 0, in the order it is
// drawn (pdftotext -raw), so that a table cell's lines stay together.
std::string PdfText(const std::string& pdf, int page = 0);

struct PdfPicture {
    int page = 0;
    int width = 0;
    int height = 0;
};
// The pictures stored in the PDF (pdfimages -list), masks left out.
std::vector<PdfPicture> PdfPictures(const std::string& pdf);

struct PdfFont {
    std::string name;
    bool embedded = false;
};
std::vector<PdfFont> PdfFonts(const std::string& pdf);

// Renders one page to <stem>.png at the resolution given; returns the file's path.
std::string RenderPage(const std::string& pdf, int page, int dpi, const std::string& stem);

} // namespace ostrevan::helpdoc
