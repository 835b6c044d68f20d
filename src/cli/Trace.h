// --trace: every exchange of the run as one line on the standard error, so that the standard
// output (and its JSON) stays as it is.
#pragma once

#include <ostream>

namespace ostrevan::cli {

// Prints every exchange on `out` while it lives.
class ExchangeTracer {
public:
    explicit ExchangeTracer(std::ostream& out);
    ~ExchangeTracer();
    ExchangeTracer(const ExchangeTracer&) = delete;
    ExchangeTracer& operator=(const ExchangeTracer&) = delete;
};

} // namespace ostrevan::cli
