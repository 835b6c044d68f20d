/*
 * Checks the shape of a request before the module executes it: the command decides which Param
 * values are allowed and which data bytes must be zero or agree. The result is a module status,
 * kOk when the request may go on to execution.
 */
#include "module/RequestForm.h"

#include "transaction/Commands.h"

#include <algorithm>

namespace ostrevan::sim {

namespace {

// D(first)..D(last), counted from 1 as the protocol counts them, all zero.
bool ZeroFrom(const Request& request, std::size_t first, std::size_t last = 5) {
    // First and last are 1-based and inclusive: ZeroFrom(r, 4) checks data[3] and data[4], that is
    // D4 and D5; ZeroFrom(r, 1) checks all five.
    return std::all_of(request.data.begin() + static_cast<std::ptrdiff_t>(first - 1),
                       request.data.begin() + static_cast<std::ptrdiff_t>(last),
                       [](std::uint8_t byte) { return byte == 0; });
}

std::uint8_t Verdict(bool wellFormed) {
    return wellFormed ? modstatus::kOk : modstatus::kBadDataBytes;
}

std::uint8_t CheckItemRequest(const Request& request) {
    const auto& d = request.data;
    const bool isRead = request.command == command::kReadItem;
    // Param, D1 and unused bytes are tested before the copies, so a read with non-zero D4 and
    // disagreeing copies gets kBadDataBytes, not kMalformed.
    if (request.param != command::kItemParam || d[0] != 0 || (isRead && !ZeroFrom(request, 4))) {
        return modstatus::kBadDataBytes;
    }
    if (d[1] != d[2] || (!isRead && d[3] != d[4])) {
        return modstatus::kMalformed;
    }
    return modstatus::kOk;
}

} // namespace

std::uint8_t CheckRequestForm(const Request& request) {
    switch (request.command) {
    case command::kIdentify:
        return Verdict((request.param == command::kIdentifyNameLow ||
                        request.param == command::kIdentifyNameHigh ||
                        request.param == command::kIdentifyVersion) &&
                       ZeroFrom(request, 1));
    case command::kReadItem:
    case command::kWriteItem:
        return CheckItemRequest(request);
    case command::kOutputs:
        // Both forms carry a word (outputs) or the restart code in D2..D5 behind a zero D1.
        return Verdict(
            (request.param == command::kSetAllOutputs || request.param == command::kRestart) &&
            request.data[0] == 0);
    case command::kReadStatus:
    case command::kClearStatus:
        // Both status commands carry only their Param, with every data byte zero.
        return Verdict(request.param == command::kStatusParam && ZeroFrom(request, 1));
    default:
        return modstatus::kUnknownCommand;
    }
}

} // namespace ostrevan::sim
