/*
 * Parses fault rules written as command[:key][@n[+]]=status, several in one text separated by
 * commas, semicolons or white space. FaultSchedule::Fire matches each request against the rules,
 * keeping a count of matches per rule to decide which fire, and answers with the status of the
 * first rule that fires.
 */
#include "module/FaultRules.h"

#include "transaction/Commands.h"

#include <charconv>
#include <limits>

namespace ostrevan::sim {

namespace {

// Decimal, or hexadecimal after 0x / 0X; the whole text, at most `max`.
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t max) {
    // "0x1F" gives 31. "0x" alone is too short for the prefix, stays decimal and fails at the 'x'.
    // Empty text, a sign, trailing characters, overflow and values above `max` all give nullopt.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';';
}

} // namespace

// Accepts 0..255 in decimal or hexadecimal.
std::optional<std::uint8_t> ParseByteNumber(std::string_view text) {
    const auto value = ParseNumber(text, 0xFF);
    return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value)) : std::nullopt;
}

// Splits from the right end inward: first the status after '=', then the count after '@', then the
// key after ':', and what is left is the command. For example "0x03:5@2+=7" gives command 3, key
// 5, nth 2, onward and status 7. A status of 0 and a count of 0 are rejected; nth stays 0, meaning
// every match, only when '@' is absent.
std::optional<FaultRule> ParseFaultRule(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    FaultRule rule;
    const auto status = ParseByteNumber(text.substr(equals + 1));
    if (!status || *status == 0) {
        return std::nullopt;
    }
    rule.status = *status;
    std::string_view head = text.substr(0, equals);
    if (const auto at = head.find('@'); at != std::string_view::npos) {
        std::string_view count = head.substr(at + 1);
        if (!count.empty() && count.back() == '+') {
            rule.onward = true;
            count.remove_suffix(1);
        }
        const auto nth = ParseNumber(count, std::numeric_limits<std::uint32_t>::max());
        if (!nth || *nth == 0) {
            return std::nullopt;
        }
        rule.nth = *nth;
        head = head.substr(0, at);
    }
    if (const auto colon = head.find(':'); colon != std::string_view::npos) {
        rule.key = ParseByteNumber(head.substr(colon + 1));
        if (!rule.key) {
            return std::nullopt;
        }
        head = head.substr(0, colon);
    }
    const auto command = ParseByteNumber(head);
    if (!command) {
        return std::nullopt;
    }
    rule.command = *command;
    return rule;
}

// Text that is empty or holds only separators gives an empty list, not nullopt. One bad rule
// rejects the whole text.
std::optional<std::vector<FaultRule>> ParseFaultRules(std::string_view text) {
    std::vector<FaultRule> rules;
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        const auto rule = ParseFaultRule(text.substr(at, end - at));
        if (!rule) {
            return std::nullopt;
        }
        rules.push_back(*rule);
        at = end;
    }
    return rules;
}

// For item reads and writes the key is the second data byte; for any other command it is param.
std::uint8_t FaultKeyOf(const Request& request) {
    const bool itemRequest =
        request.command == command::kReadItem || request.command == command::kWriteItem;
    return itemRequest ? request.data[1] : request.param;
}

// Every matching rule counts its match even after an earlier rule has fired, so each rule's count
// stays its own, and the earliest rule in list order supplies the status. For example, with
// "3@2=5" then "3=6", the first request gets 6 and the second gets 5. "@2+" fires on the 2nd, 3rd
// and every later match.
std::optional<std::uint8_t> FaultSchedule::Fire(const Request& request) {
    std::optional<std::uint8_t> status;
    for (auto& entry : entries_) {
        const FaultRule& rule = entry.rule;
        if (rule.command != request.command || (rule.key && *rule.key != FaultKeyOf(request))) {
            continue;
        }
        ++entry.matched;
        const bool fires =
            rule.nth == 0 || entry.matched == rule.nth || (rule.onward && entry.matched > rule.nth);
        if (fires && !status) {
            status = rule.status;
        }
    }
    return status;
}

} // namespace ostrevan::sim
