// Configuration item requests as the recording fake driver library received them, for the
// dialogs that read and write items: what a request must be, written out byte by byte.
#pragma once

#include "FakeDriverState.h"

#include <array>
#include <ostream>

namespace ostrevan::dialogtest {

// One request: Command, Param and D1..D5.
struct ItemRequestSeen {
    int Command = 0;
    int Param = 0;
    std::array<int, 5> Data{};

    bool operator==(const ItemRequestSeen&) const = default;
};

inline void PrintTo(const ItemRequestSeen& request, std::ostream* out) {
    *out << "{0x" << std::hex << request.Command << std::dec << " P" << request.Param << " D";
    for (int byte : request.Data) {
        *out << ' ' << byte;
    }
    *out << '}';
}

// The request of a recorded _Send (Torlink-2 form: address in slot 0, then the rest in order).
inline ItemRequestSeen SeenIn(const FakeCall& call) {
    ItemRequestSeen seen{static_cast<int>(call.Slots[1]), static_cast<int>(call.Slots[2])};
    for (std::size_t i = 0; i < seen.Data.size(); ++i) {
        seen.Data[i] = static_cast<int>(call.Slots[3 + i]);
    }
    return seen;
}

inline ItemRequestSeen Read(int number) {
    return {0x66, 0, {0, number, number, 0, 0}};
}
inline ItemRequestSeen Write(int number, int value) {
    return {0x67, 0, {0, number, number, value, value}};
}

} // namespace ostrevan::dialogtest
