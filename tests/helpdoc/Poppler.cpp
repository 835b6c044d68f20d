/*
 * Runs poppler-utils tools through the shell and turns their standard output into plain values.
 * CommandOutput is the one path to a process: it reads the whole pipe, then throws if the tool
 * could not be started or did not exit with status 0. Every reader passes the PDF path through
 * ShellQuoted before building its command. The listing readers (pdfimages -list, pdffonts) hand
 * the output to ListingRows, which drops the two heading lines, and to Words, which splits each
 * row on whitespace.
 */
#include "Poppler.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace ostrevan::helpdoc {

namespace {

// The lines of a listing after its two heading lines (titles and a rule).
std::vector<std::string> ListingRows(const std::string& listing) {
    std::vector<std::string> rows;
    std::istringstream lines(listing);
    std::string line;
    // The index counts every line, blank ones too, so the headings are skipped by position; only
    // blank lines after them are dropped.
    for (int index = 0; std::getline(lines, line); ++index) {
        if (index >= 2 && !line.empty()) {
            rows.push_back(line);
        }
    }
    return rows;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

} // namespace

std::string CommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run: " + command);
    }
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on an error, and only then closes the pipe.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    // pclose gives -1 when it fails itself, and a child ended by a signal is not WIFEXITED; both
    // cases, like any exit status other than 0, throw.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("failed (is poppler-utils installed?): " + command);
    }
    return output;
}

std::string ShellQuoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) {
        // Each single quote becomes '\'' (close, escaped quote, reopen), so a'b turns into
        // 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

PdfInfo ReadPdfInfo(const std::string& pdf) {
    PdfInfo info;
    std::istringstream lines(CommandOutput("pdfinfo " + ShellQuoted(pdf)));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, colon);
        // Skips the padding spaces after the colon; a key with nothing after it gets an empty
        // value.
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        const std::string value = start == std::string::npos ? "" : line.substr(start);
        if (key == "Pages") {
            // std::stoi throws if the Pages value does not start with a number; keys other than
            // Pages and Page size are ignored.
            info.pages = std::stoi(value);
        } else if (key == "Page size") {
            info.pageSize = value;
        }
    }
    return info;
}

std::string PdfText(const std::string& pdf, int page) {
    // A page of 0 or less leaves out -f and -l, so every page is read.
    const std::string pages =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return CommandOutput("pdftotext -raw -enc UTF-8" + pages + " " + ShellQuoted(pdf) + " -");
}

std::vector<PdfPicture> PdfPictures(const std::string& pdf) {
    std::vector<PdfPicture> pictures;
    for (const std::string& row :
         ListingRows(CommandOutput("pdfimages -list " + ShellQuoted(pdf)))) {
        // page num type width height color ...
        const std::vector<std::string> words = Words(row);
        // Rows whose type column is not "image" (masks) are skipped; columns 0, 3 and 4 are page,
        // width and height.
        if (words.size() >= 5 && words[2] == "image") {
            pictures.push_back({std::stoi(words[0]), std::stoi(words[3]), std::stoi(words[4])});
        }
    }
    return pictures;
}

std::vector<PdfFont> PdfFonts(const std::string& pdf) {
    std::vector<PdfFont> fonts;
    for (const std::string& row : ListingRows(CommandOutput("pdffonts " + ShellQuoted(pdf)))) {
        // name type... encoding emb sub uni object ID: the type may hold blanks, so the
        // columns are counted from the right.
        const std::vector<std::string> words = Words(row);
        if (words.size() >= 7) {
            // With "ABC+Font Type 1C Custom yes yes no 12 0" there are 9 words, and words[4] is
            // the emb column.
            fonts.push_back({words.front(), words[words.size() - 5] == "yes"});
        }
    }
    return fonts;
}

std::string RenderPage(const std::string& pdf, int page, int dpi, const std::string& stem) {
    // The text output is discarded; -singlefile makes pdftoppm write stem.png with no page number
    // in the name.
    CommandOutput("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " +
                  std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuoted(pdf) +
                  " " + ShellQuoted(stem));
    return stem + ".png";
}

} // namespace ostrevan::helpdoc
