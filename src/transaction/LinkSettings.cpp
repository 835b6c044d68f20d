/*
 * Maps positions of the rate and parity lists to the values that the drivers and the module use.
 * It also gives labels and script names for parity and protocol. Each rate and its time-out come
 * from one table row, so a position always yields a matching pair. Every lookup falls back to a
 * fixed value instead of failing on a position outside the list.
 */
#include "transaction/LinkSettings.h"

#include <array>

namespace ostrevan {

namespace {

// One rate in Bd and the driver time-out in ms given for it. The row's position in kRates is the
// module's rate code.
struct RateRow {
    std::uint32_t Rate;
    std::uint32_t Timeout;
};

// Slow rates need the longer time-out: one exchange takes most of 500 ms at 1200 Bd.
constexpr std::array<RateRow, kRateCount> kRates{{{600, 1000},
                                                  {1200, 1000},
                                                  {2400, 500},
                                                  {4800, 500},
                                                  {9600, 500},
                                                  {19200, 500},
                                                  {38400, 500},
                                                  {57600, 500},
                                                  {115200, 500}}};
// The fallbacks agree: position 4 holds 9600 Bd with 500 ms. An unknown rate in IndexFromRate and
// a bad position in RateFromIndex or TimeoutForRate therefore lead to the same row.
constexpr std::uint32_t kFallbackRate = 9600;
constexpr int kFallbackRatePosition = 4;
constexpr std::uint32_t kFallbackTimeout = 500;

constexpr std::array<const char*, kParityCount> kParityLabels{"sudá", "lichá", "žádná"};
constexpr std::array<const char*, kParityCount> kParityNames{"even", "odd", "none"};
constexpr std::array<const char*, 2> kProtocolLabels{"Torlink-2", "Modbus RTU"};
constexpr std::array<const char*, 2> kProtocolNames{"torlink2", "modbus"};

// Gives "?" for a negative position or one at or past N, so the label and name functions accept
// any int, e.g. -1 for no selection.
template <std::size_t N> const char* Listed(const std::array<const char*, N>& list, int position) {
    return position >= 0 && static_cast<std::size_t>(position) < N ? list[position] : "?";
}

} // namespace

std::uint32_t RateFromIndex(std::uint8_t position) {
    return position < kRates.size() ? kRates[position].Rate : kFallbackRate;
}

// Linear search. For example, 19200 gives 5, but 14400 gives the fallback 4, the same as 9600. A
// caller that must tell the two apart checks IsListedRate first.
int IndexFromRate(std::uint32_t rate) {
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        if (kRates[i].Rate == rate) {
            return static_cast<int>(i);
        }
    }
    return kFallbackRatePosition;
}

bool IsListedRate(std::uint32_t rate) {
    for (const RateRow& row : kRates) {
        if (row.Rate == rate) {
            return true;
        }
    }
    return false;
}

std::uint32_t TimeoutForRate(std::uint8_t position) {
    return position < kRates.size() ? kRates[position].Timeout : kFallbackTimeout;
}

// No list position equals its driver code, so a position must never be passed to the driver as it
// is.
std::uint32_t ParityCode(int position) {
    switch (position) {
    case 1:
        return 2; // odd
    case 2:
        return 0; // none
    default:
        return 1; // even, also for no selection
    }
}

const char* ParityLabel(int position) {
    return Listed(kParityLabels, position);
}

const char* ParityName(int position) {
    return Listed(kParityNames, position);
}

const char* ProtocolLabel(int protocol) {
    return Listed(kProtocolLabels, protocol);
}

const char* ProtocolName(int protocol) {
    return Listed(kProtocolNames, protocol);
}

} // namespace ostrevan
