// Requests the module refuses on purpose, so that a test or a person can watch the program
// meet a failure at one chosen point: at item 60, at the read-back after a write, from the
// tenth status read on.
//
// Text form of one rule (the emulator's --fail, the card libraries' KXD_SIM_FAIL):
//   CMD[:KEY][@N[+]]=STATUS
// CMD the Command; KEY the item (D2) of an item read or write, the Param of any other
// command; @N only the N-th request that matches (counted from 1), @N+ the N-th and every
// later one, neither every one; STATUS the non-zero status the module answers with instead
// of executing the request. Numbers are decimal or 0x-prefixed hexadecimal. Several rules
// are separated by commas or blanks; a request that matches several gets the first rule's
// status, and counts as a match for each of them.
#pragma once

#include "module/WireVocabulary.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrevan::sim {

struct FaultRule {
    std::uint8_t command = 0;
    std::optional<std::uint8_t> key; // empty: any item or Param
    std::uint32_t nth = 0;           // 0: every matching request
    bool onward = false;             // with nth: that one and every later one
    std::uint8_t status = 0;

    bool operator==(const FaultRule&) const = default;
};

std::optional<FaultRule> ParseFaultRule(std::string_view text);
// One number of a rule, 0..255: decimal, or hexadecimal after 0x.
std::optional<std::uint8_t> ParseByteNumber(std::string_view text);
// Empty on any rule that does not parse; an empty text gives no rules.
std::optional<std::vector<FaultRule>> ParseFaultRules(std::string_view text);

// The byte a rule's key stands for in `request`: the item number of an item request, else
// the Param.
std::uint8_t FaultKeyOf(const Request& request);

// The rules with their counts of matching requests.
class FaultSchedule {
public:
    void Add(const FaultRule& rule) { entries_.push_back(Entry{rule, 0}); }
    bool Empty() const { return entries_.empty(); }

    // Counts `request` against every rule it matches; the status of the first rule that
    // fires, or empty.
    std::optional<std::uint8_t> Fire(const Request& request);

private:
    struct Entry {
        FaultRule rule;
        std::uint32_t matched;
    };
    std::vector<Entry> entries_;
};

} // namespace ostrevan::sim
