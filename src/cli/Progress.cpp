/*
 * Draws a progress line on the standard error. Each Show rewrites it in place with a carriage
 * return and an erase to the end of the line. Clear erases the line only after something was
 * drawn, and the destructor calls Clear.
 */
#include "cli/Progress.h"

#include "platform/Console.h"

#include <iomanip>

namespace ostrevan::cli {

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(bool enabled) : active_(enabled && platform::StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
    Clear();
}

void ProgressBar::Show(long done, long total, const std::string& note) {
    if (!active_ || total <= 0) {
        return;
    }
    // For example, done 15 of total 60 gives 15*30/60 = 7 filled cells and 25 %.
    const long filled = done * kBarWidth / total;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    platform::StandardError() << "\r\033[K[" << bar << "] " << std::setw(3) << done * 100 / total
                              << " % " << note << std::flush;
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (drawn_) {
        platform::StandardError() << "\r\033[K" << std::flush;
        drawn_ = false;
    }
}

} // namespace ostrevan::cli
