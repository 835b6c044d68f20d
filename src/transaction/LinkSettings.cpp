#include "transaction/LinkSettings.h"

#include <array>

namespace ostrevan {

namespace {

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
constexpr std::uint32_t kFallbackRate = 9600;
constexpr int kFallbackRatePosition = 4;
constexpr std::uint32_t kFallbackTimeout = 500;

} // namespace

std::uint32_t RateFromIndex(std::uint8_t position) {
    return position < kRates.size() ? kRates[position].Rate : kFallbackRate;
}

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

} // namespace ostrevan
