// A one-line progress bar on the standard error, drawn only when it is a terminal.
#pragma once

#include <string>

namespace ostrevan::cli {

class ProgressBar {
public:
    // Draws only when the standard error is a terminal and `enabled`.
    explicit ProgressBar(bool enabled);
    ~ProgressBar(); // clears the line

    void Show(long done, long total, const std::string& note);
    void Clear();

private:
    bool active_;
    bool drawn_ = false;
};

} // namespace ostrevan::cli
