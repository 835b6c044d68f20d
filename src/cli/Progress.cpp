#include "cli/Progress.h"

#include "platform/Console.h"
#include <cstdio>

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
    const long filled = done * kBarWidth / total;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r\033[K[%s] %3ld %% %s", bar.c_str(), done * 100 / total, note.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

} // namespace ostrevan::cli
