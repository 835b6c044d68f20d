// What a start-up benchmark program prints once its window is shown: the wall-clock moment
// (for the script, which noted the moment it started the process) and the peak resident
// memory so far.
#pragma once

#include <functional>

namespace ostrevan::bench {

// Prints "shown_ns=<CLOCK_REALTIME in ns> peak_kb=<VmHWM in kB>" on one line of stdout.
void ReportShown();

// Once the first window has painted and the events of that paint are done, reports and
// runs then (which ends the program). Call after the QApplication exists, before the
// event loop runs.
void ReportWhenFirstPainted(std::function<void()> then);

} // namespace ostrevan::bench
