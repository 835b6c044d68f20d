// The integer-text rules, the operator's and the settings file's, against an oracle of their
// own built on strtoll/strtoul: the same texts accepted with the same value, a refused text
// leaves the value alone, and every accepted value prints back (decimal, and upper-case hex
// from FormatHexUpper) to a text that both rules read as the same value.
#include "text/IntText.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

using namespace ostrevan::text;

namespace {

// Every parse starts from this value, so a refusal can be shown to leave it untouched.
constexpr std::int32_t kSentinel = 0x13572468;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The cast to unsigned char keeps negative chars out of the ctype test. An empty text yields true,
// so callers test emptiness first.
bool AllOf(const std::string& text, int (*test)(int)) {
    for (const char c : text) {
        if (test(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// Up to eight hex digits are accepted and wrap into int32, so "FFFFFFFF" gives -1.
std::optional<std::int32_t> OracleHex(const std::string& digits) {
    if (digits.empty() || digits.size() > 8 || !AllOf(digits, isxdigit)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

// One optional sign is allowed, then only digits, so spaces are refused. "-2147483648" is accepted
// and "2147483648" is refused by the range check.
std::optional<std::int32_t> OracleDecimal(const std::string& text) {
    const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::string digits = text.substr(sign);
    if (digits.empty() || !AllOf(digits, isdigit)) {
        return std::nullopt;
    }
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Only leading blanks are dropped. Any of the five prefixes switches to hex, so "  $1f" gives 31,
// while "0x" alone leaves no digits and is refused.
std::optional<std::int32_t> OracleOperator(std::string text) {
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    for (const char* prefix : {"0x", "0X", "$", "x", "X"}) {
        if (StartsWith(text, prefix)) {
            return OracleHex(text.substr(std::string(prefix).size()));
        }
    }
    return OracleDecimal(text);
}

// The settings file asks only for a 32-bit value: its leading zeros count against no limit.
std::optional<std::int32_t> OracleSettingsHex(const std::string& digits) {
    // For example, "000000000001" reduces to "1", whereas OracleHex would refuse its twelve
    // digits. All zeros reduce to a single "0", and an empty text stays empty and is refused.
    const std::size_t significant = digits.find_first_not_of('0');
    if (digits.empty() || significant == std::string::npos) {
        return OracleHex(digits.substr(0, 1));
    }
    return OracleHex(digits.substr(significant));
}

std::optional<std::int32_t> OracleSettings(const std::string& text) {
    // No blanks are stripped and there is no bare "x" prefix. A lone "0x" falls through to decimal
    // and is refused there.
    if ((StartsWith(text, "0x") || StartsWith(text, "0X")) && text.size() > 2) {
        return OracleSettingsHex(text.substr(2));
    }
    if (StartsWith(text, "$")) {
        return OracleSettingsHex(text.substr(1));
    }
    return OracleDecimal(text);
}

template <typename Rule> std::optional<std::int32_t> Run(Rule rule, const std::string& text) {
    std::int32_t value = kSentinel;
    // A refusal must leave the sentinel in value.
    if (!rule(text, value)) {
        Require(value == kSentinel);
        return std::nullopt;
    }
    return value;
}

void CheckPrintsBack(std::int32_t value, int minDigits) {
    const std::string decimal = std::to_string(value);
    Require(Run(TryStrToInt, decimal) == value && Run(TrySettingsInt, decimal) == value);
    // A negative value prints as its 32-bit pattern, e.g. -1 as FFFFFFFF, which OracleHex wraps
    // back to -1.
    const std::string hex = FormatHexUpper(static_cast<std::uint32_t>(value), minDigits);
    Require(hex.size() >= static_cast<std::size_t>(std::min(std::max(minDigits, 1), 8)));
    Require(AllOf(hex, isxdigit) && hex.find_first_of("abcdef") == std::string::npos);
    Require(Run(TryStrToInt, "$" + hex) == value && Run(TrySettingsInt, "0x" + hex) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The result ranges from -1 to 10, covering zero, negative and over-eight minimums.
    const int minDigits = data[0] % 12 - 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto byOperator = Run(TryStrToInt, text);
    const auto bySettings = Run(TrySettingsInt, text);
    Require(byOperator == OracleOperator(text));
    Require(bySettings == OracleSettings(text));
    // The byte form is the accepted value cut to 8 bits, or the default 7. For example, "300"
    // gives 44 and "$FFFFFFFF" gives 255.
    Require(SettingsIntOr<std::uint8_t>(text, 7) ==
            (bySettings ? static_cast<std::uint8_t>(*bySettings) : 7));
    for (const auto& value : {byOperator, bySettings}) {
        if (value) {
            CheckPrintsBack(*value, minDigits);
        }
    }
    return 0;
}
