// The module that the dialog tests talk to, played in the recording fake COM library's call
// hook (Torlink-2 form): it records every request with the address it went to, keeps the
// configuration items written to it and answers their reads from them, answers every other
// request with the status register a test sets, and fails the requests a test names.
#pragma once

#include "FakeDriverState.h"
#include "ScriptedReplies.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <vector>

namespace ostrevan::dialogtest {

// One request as the module received it: address, Command, Param and D1..D5.
struct RequestSeen {
    int Address = 0;
    int Command = 0;
    int Param = 0;
    std::array<int, 5> Data{};

    bool operator==(const RequestSeen&) const = default;
};

inline void PrintTo(const RequestSeen& request, std::ostream* out) {
    *out << "{@" << request.Address << " 0x" << std::hex << request.Command << " P0x"
         << request.Param << " D";
    for (int byte : request.Data) {
        *out << " 0x" << byte;
    }
    *out << std::dec << '}';
}

// The request of a recorded _Send (Torlink-2 form: the address in slot 0, then the rest in
// order).
inline RequestSeen SeenIn(const FakeCall& call) {
    RequestSeen seen{static_cast<int>(call.Slots[0]), static_cast<int>(call.Slots[1]),
                     static_cast<int>(call.Slots[2])};
    for (std::size_t i = 0; i < seen.Data.size(); ++i) {
        seen.Data[i] = static_cast<int>(call.Slots[3 + i]);
    }
    return seen;
}

class FakeModule {
public:
    explicit FakeModule(std::uint8_t address) : address_(address) {}

    // Answers the fake library's calls from now on, until Detach.
    void Attach() {
        fake::SetCallHook([this](const FakeCall& call) { Answer(call); });
    }
    void Detach() { fake::SetCallHook(nullptr); }

    // The configuration item requests as this module must receive them.
    RequestSeen Read(int number) const { return {address_, 0x66, 0, {0, number, number, 0, 0}}; }
    RequestSeen Write(int number, int value) const {
        return {address_, 0x67, 0, {0, number, number, value, value}};
    }

    std::vector<RequestSeen> requests;
    // The configuration items: a write (0x67) stores D4 under D2, a read (0x66) answers the
    // stored byte in D3.
    std::map<std::uint8_t, std::uint8_t> items;
    // An item whose read answers one more than is stored: a read-back that does not match.
    int alteredReadOf = -1;
    // What every other request answers in D2..D5 (the status register).
    std::array<std::uint8_t, 4> registerBytes{};
    // The requests (1 for the first since requests was last emptied) answered with
    // failStatus and nothing else.
    std::set<std::size_t> failRequests;
    std::uint8_t failStatus = 7;
    // Called with each request before it is answered.
    std::function<void(const RequestSeen&)> onRequest;

private:
    void Answer(const FakeCall& call) {
        if (call.Operation != kFakeSend) {
            return;
        }
        const RequestSeen seen = SeenIn(call);
        requests.push_back(seen);
        if (onRequest) {
            onRequest(seen);
        }
        if (failRequests.count(requests.size()) != 0) {
            ScriptSendReply(call, IdentReply{failStatus, {}});
            return;
        }
        if (seen.Command != 0x66 && seen.Command != 0x67) {
            ScriptSendReply(call, IdentReply{0, registerBytes});
            return;
        }
        const auto number = static_cast<std::uint8_t>(seen.Data[1]);
        if (seen.Command == 0x67) {
            items[number] = static_cast<std::uint8_t>(seen.Data[3]);
        }
        auto value = items[number];
        if (number == alteredReadOf) {
            value = static_cast<std::uint8_t>(value + 1);
        }
        ScriptSendReply(call, IdentReply{0, {number, number, value, 0}});
    }

    int address_;
};

} // namespace ostrevan::dialogtest
