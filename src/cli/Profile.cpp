/*
 * Reads and writes module profiles. ParseProfile decodes the bytes to UTF-8, then walks the text
 * line by line. Each key=value line is matched against the Keys table, which gives the key's
 * section, its item numbers, a description of a valid value and a reader that stores the value in
 * the ModuleConfig. The items of the keys read are collected and put into AllItems' order.
 * FormatProfile and ProfileJson go the other way from a complete ModuleConfig. ItemLabel names
 * item numbers for people.
 */
#include "cli/Profile.h"

#include "cli/CliOptions.h"
#include "cli/LinkNames.h"
#include "text/Cp1250.h"
#include "text/IntText.h"
#include "text/LineText.h"
#include "text/Utf16.h"
#include "transaction/ConfigItems.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <set>

namespace ostrevan::cli {

namespace {

constexpr const char* kCommunicationSection = "komunikace";
constexpr const char* kOutputsSection = "vystupy";

// A profile line also loses the CR of a line break written on Windows.
std::string ProfileTrim(std::string_view text) {
    // Trims spaces, tabs and CR at both ends.
    return std::string(text::Trim(text, " \t\r"));
}

std::string Hex32(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
    return text;
}

// Little-endian: bytes {0x01,0x02,0x03,0x04} give 0x04030201. SetWord below is its inverse.
std::uint32_t Word(const std::array<std::uint8_t, 4>& bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

void SetWord(std::array<std::uint8_t, 4>& bytes, std::uint32_t word) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// Decimal digits only, as config read prints the numbers: the operator's other integer
// forms ("x10", "$10", "+5") are no profile's.
bool IsDecimal(const std::string& value) {
    // The limit of nine digits keeps every accepted value below 10^9, within a 32-bit signed
    // integer before any range check.
    return !value.empty() && value.size() <= 9 &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ByteIn(const std::string& value, int low, int high, std::uint8_t& byte) {
    return IsDecimal(value) && text::ParseByteInRange(value, low, high, byte);
}

// One key: its section, its items and how its value is read into the record.
struct Key {
    const char* Section;
    const char* Name;
    std::array<std::uint8_t, 4> Items; // unused places hold 0, which is no item
    const char* Expect;                // what a valid value looks like, for the message
    // Returns false for a value it cannot accept. Readers that assign in place only do so on
    // success.
    std::function<bool(const std::string&, ModuleConfig&)> Read;
};

const std::vector<Key>& Keys() {
    // Built once, on the first call, and shared afterwards. Key names are unique across sections,
    // so ParseProfile finds a key by its name alone.
    static const std::vector<Key> keys{
        {kCommunicationSection,
         "adresa",
         {item::kAddress, 0, 0, 0},
         "0-255",
         [](const std::string& v, ModuleConfig& c) { return ByteIn(v, 0, 255, c.Address); }},
        {kCommunicationSection,
         "rychlost",
         {item::kBaudCode, 0, 0, 0},
         "600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 nebo 115200",
         [](const std::string& v, ModuleConfig& c) {
             std::int32_t rate = 0;
             // The sign check comes before the cast to unsigned. The rate must be one of the
             // listed rates, and what is stored is its index. For example, "9600" stores
             // IndexFromRate(9600).
             if (!IsDecimal(v) || !text::TryStrToInt(v, rate) || rate <= 0 ||
                 !IsListedRate(static_cast<std::uint32_t>(rate))) {
                 return false;
             }
             c.BaudCode =
                 static_cast<std::uint8_t>(IndexFromRate(static_cast<std::uint32_t>(rate)));
             return true;
         }},
        {kCommunicationSection,
         "parita",
         {item::kParity, 0, 0, 0},
         "sudá, lichá nebo žádná",
         [](const std::string& v, ModuleConfig& c) {
             const auto parity = ParityFromName(v);
             // On an unknown name, value_or keeps the field as it was and false is returned. The
             // same holds for protocol below.
             c.Parity = parity.value_or(c.Parity);
             return parity.has_value();
         }},
        {kCommunicationSection,
         "protokol",
         {item::kProtocol, 0, 0, 0},
         "Torlink-2 nebo Modbus RTU",
         [](const std::string& v, ModuleConfig& c) {
             const auto protocol = ProtocolFromName(v);
             c.Protocol = protocol.value_or(c.Protocol);
             return protocol.has_value();
         }},
        {kOutputsSection,
         "negace",
         {item::OutputNegationItem(0), item::OutputNegationItem(1), item::OutputNegationItem(2),
          item::OutputNegationItem(3)},
         "32bitové slovo, např. 0xFFFFFFFF",
         [](const std::string& v, ModuleConfig& c) {
             std::uint32_t word = 0;
             if (!ParseWord(v, word)) {
                 return false;
             }
             // One word fills the four bytes, and with them the four negation items listed for
             // this key.
             SetWord(c.OutputNegation, word);
             return true;
         }},
        {kOutputsSection,
         "pocatecni_stav",
         {item::InitialStateItem(0), item::InitialStateItem(1), item::InitialStateItem(2),
          item::InitialStateItem(3)},
         "32bitové slovo, např. 0x00000000",
         [](const std::string& v, ModuleConfig& c) {
             std::uint32_t word = 0;
             if (!ParseWord(v, word)) {
                 return false;
             }
             SetWord(c.InitialState, word);
             return true;
         }},
        {kOutputsSection,
         "doba_platnosti",
         {item::kValidityTime, 0, 0, 0},
         "0 (vypnuto) nebo 1-255 s",
         [](const std::string& v, ModuleConfig& c) { return ByteIn(v, 0, 255, c.ValidityTime); }},
    };
    return keys;
}

} // namespace

// The communication items come first, then the output items. ParseProfile orders Profile::Items by
// this list.
std::vector<std::uint8_t> AllItems() {
    std::vector<std::uint8_t> items;
    for (const std::uint8_t number : item::kCommunicationOrder) {
        items.push_back(number);
    }
    for (const std::uint8_t number : item::kOutputOrder) {
        items.push_back(number);
    }
    return items;
}

namespace {

// The profile's text in UTF-8, whichever of its encodings the file is in (Profile.h).
bool ProfileText(std::string_view bytes, std::string& text, std::string& error) {
    // The checks run in this order: UTF-8 mark, UTF-16 mark, UTF-16 without a mark, then
    // well-formed UTF-8, and finally Windows-1250 as the fallback.
    if (const auto rest = text::AfterUtf8Mark(bytes)) {
        text = *rest;
        return true;
    }
    if (const auto order = text::Utf16Mark(bytes)) {
        // Skips the two bytes of the byte order mark.
        const auto utf8 = text::Utf16ToUtf8(bytes.substr(2), *order);
        text = utf8.value_or("");
        error = utf8 ? "" : "Soubor není platný text v UTF-16.";
        return utf8.has_value();
    }
    if (const auto order = text::LooksLikeUtf16(bytes)) {
        error = std::string("Soubor je v kódování UTF-16 ") +
                (*order == text::ByteOrder::LittleEndian ? "LE" : "BE") +
                " bez značky pořadí bajtů (BOM); uložte jej jako UTF-8.";
        return false;
    }
    text = text::IsUtf8(bytes) ? std::string(bytes) : text::DecodeCp1250(bytes);
    return true;
}

} // namespace

bool ParseProfile(std::string_view bytes, Profile& profile, std::string& error) {
    std::string text;
    if (!ProfileText(bytes, text, error)) {
        return false;
    }
    // Reset only after decoding succeeds, so a decoding error leaves the caller's profile as it
    // was.
    profile = Profile{};
    std::set<std::uint8_t> chosen;
    std::set<std::string> seen;
    std::set<std::string> sections;
    std::string section; // none before the first heading
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // For a last line with no '\n', npos is clamped to the size. start then passes the end and
        // the loop stops. A text ending in '\n' gets no extra empty line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = ProfileTrim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Every line is counted, blank and comment lines too, so the numbers in messages match the
        // file.
        ++lineNumber;
        const std::string where = "Řádek " + std::to_string(lineNumber) + ": ";
        // Lines are trimmed first, so an indented ';' or '#' still marks a comment.
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[') {
            // A heading without its closing ']' becomes an empty section, which is refused as
            // unknown. "[ vystupy ]" is accepted, because the inside is trimmed.
            section =
                line.back() == ']' ? ProfileTrim(line.substr(1, line.size() - 2)) : std::string();
            if (section != kCommunicationSection && section != kOutputsSection) {
                error = where + "neznámý oddíl " + line + ".";
                return false;
            }
            if (!sections.insert(section).second) {
                error = where + "oddíl " + line + " je uveden podruhé.";
                return false;
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + "očekáván klíč=hodnota.";
            return false;
        }
        // For example, "adresa = 5 ; note" gives the name "adresa" and the value "5".
        const std::string name = ProfileTrim(line.substr(0, equals));
        // No value holds a ';', so one starts a comment also behind a value.
        const std::string rest = line.substr(equals + 1);
        const std::string value = ProfileTrim(rest.substr(0, rest.find(';')));
        const auto& keys = Keys();
        const auto key =
            std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return name == k.Name; });
        if (key == keys.end()) {
            error = where + "neznámý klíč \"" + name + "\".";
            return false;
        }
        // A key before any heading meets the empty section and is refused here.
        if (section != key->Section) {
            error = where + "klíč " + name + " patří do oddílu [" + key->Section + "].";
            return false;
        }
        if (!seen.insert(name).second) {
            error = where + "klíč \"" + name + "\" je uveden podruhé.";
            return false;
        }
        if (!key->Read(value, profile.Values)) {
            error = where + "neplatná hodnota \"" + value + "\" klíče " + name + " (" +
                    key->Expect + ").";
            return false;
        }
        // Places holding 0 are skipped.
        for (const std::uint8_t number : key->Items) {
            if (number != 0) {
                chosen.insert(number);
            }
        }
    }
    // Items follow AllItems' order, not the order of the lines in the file.
    for (const std::uint8_t number : AllItems()) {
        if (chosen.count(number) != 0) {
            profile.Items.push_back(number);
        }
    }
    // A file with only headings, comments or blank lines is refused.
    if (profile.Items.empty()) {
        error = "Profil neobsahuje žádný klíč.";
        return false;
    }
    return true;
}

// Writes every key once, each in its own section. The rate is written in baud and the two words as
// Hex32.
std::string FormatProfile(const ModuleConfig& config) {
    std::string out;
    out += std::string("[") + kCommunicationSection + "]\n";
    out += "adresa=" + std::to_string(config.Address) + "\n";
    out += "rychlost=" + std::to_string(RateFromIndex(config.BaudCode)) + "\n";
    out += std::string("parita=") + ParityLabel(config.Parity) + "\n";
    out += std::string("protokol=") + ProtocolLabel(config.Protocol) + "\n";
    out += std::string("[") + kOutputsSection + "]\n";
    out += "negace=" + Hex32(Word(config.OutputNegation)) + "\n";
    out += "pocatecni_stav=" + Hex32(Word(config.InitialState)) + "\n";
    out += "doba_platnosti=" + std::to_string(config.ValidityTime) + "\n";
    return out;
}

// Flat, with no sections. The address and the validity time are numbers; the words are hex
// strings, as in the profile.
Json ProfileJson(const ModuleConfig& config) {
    return {{"adresa", config.Address},
            {"rychlost", RateFromIndex(config.BaudCode)},
            {"parita", ParityLabel(config.Parity)},
            {"protokol", ProtocolLabel(config.Protocol)},
            {"negace", Hex32(Word(config.OutputNegation))},
            {"pocatecni_stav", Hex32(Word(config.InitialState))},
            {"doba_platnosti", config.ValidityTime}};
}

// Fixed items are matched first. Output items are then searched group by group. For example,
// InitialStateItem(1) gives "počáteční stav DOUT8-DOUT15". Any other number is shown as "položka
// N".
std::string ItemLabel(std::uint8_t number) {
    switch (number) {
    case item::kAddress:
        return "adresa";
    case item::kBaudCode:
        return "rychlost";
    case item::kParity:
        return "parita";
    case item::kProtocol:
        return "protokol";
    case item::kValidityTime:
        return "doba platnosti";
    default:
        break;
    }
    for (int group = 0; group < 4; ++group) {
        const std::string outputs =
            " DOUT" + std::to_string(8 * group) + "-DOUT" + std::to_string(8 * group + 7);
        if (number == item::InitialStateItem(group)) {
            return "počáteční stav" + outputs;
        }
        if (number == item::OutputNegationItem(group)) {
            return "negace" + outputs;
        }
    }
    return "položka " + std::to_string(number);
}

} // namespace ostrevan::cli
