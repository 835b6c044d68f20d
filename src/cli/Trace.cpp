/*
 * Prints one line for each exchange while an ExchangeTracer exists. The constructor stores the
 * stream in a file-wide pointer and registers PrintExchange as the exchange observer; the
 * destructor undoes both. Each line shows the time, the request bytes, the status, the reply bytes
 * (only when the status is 0) and the duration.
 */
#include "cli/Trace.h"

#include "platform/Clock.h"
#include "transaction/Transact.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace ostrevan::cli {

namespace {

// Set and cleared only by the tracer, and checked by PrintExchange before it writes.
std::ostream* traceOut = nullptr;

std::string Hex(std::uint8_t byte) {
    // Two hex digits and the terminator.
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

void PrintExchange(const ExchangeTrace& exchange) {
    if (traceOut == nullptr) {
        return;
    }
    std::string line =
        "trace " + platform::LocalTimestamp(std::chrono::system_clock::now()) + " dotaz";
    for (std::size_t slot = 0; slot < exchange.RequestSlots; ++slot) {
        // Appended, not " " + Hex(...): GCC 12 at -O3 reports a false -Wrestrict for the
        // insertion at the front that operator+ makes (GCC bugs 105329, 105651).
        line.append(1, ' ').append(
            Hex(static_cast<std::uint8_t>((*exchange.Request)[slot] & 0xFF)));
    }
    line += " | stav " + std::to_string(exchange.Status) + " | odpověď";
    if (exchange.Status == 0) {
        for (const std::uint8_t byte : exchange.ReplyData) {
            line.append(1, ' ').append(Hex(byte));
        }
    } else {
        line += " -";
    }
    char millis[32];
    std::snprintf(millis, sizeof millis, " | %.1f ms", exchange.Milliseconds);
    *traceOut << line << millis << std::endl;
}

} // namespace

// The stream is stored before the observer is registered, so the first exchange reported already
// has somewhere to go.
ExchangeTracer::ExchangeTracer(std::ostream& out) {
    traceOut = &out;
    SetExchangeObserver(PrintExchange);
}

// The observer is removed before the stream is forgotten, the reverse of the constructor, so no
// exchange arrives with no stream set.
ExchangeTracer::~ExchangeTracer() {
    SetExchangeObserver(nullptr);
    traceOut = nullptr;
}

} // namespace ostrevan::cli
