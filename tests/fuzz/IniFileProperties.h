// What the settings file's reader and writer promise over a file of any content, whatever
// holds the file: a key written reads back as written, every other key of the file reads as
// before, and a write that fails leaves the file byte for byte as it was. The targets give
// the file's place and how to read its bytes back.
#pragma once

#include "data/IniFile.h"
#include "text/Cp1250.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrevan::fuzzini {

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Windows-1250 bytes as a name or value the file can hold: no line break, no control
// character, no blanks at either end; names also without the characters of the file's
// syntax.
inline std::string Clean(std::string_view bytes, bool name) {
    std::string kept;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool syntax = name && std::string_view("[]=;").find(c) != std::string_view::npos;
        if (byte >= 0x20 && byte != 0x7F && !syntax) {
            kept += c;
        }
    }
    const auto first = kept.find_first_not_of(' ');
    if (first == std::string::npos) {
        return name ? "k" : "";
    }
    return text::DecodeCp1250(kept.substr(first, kept.find_last_not_of(' ') - first + 1));
}

// Names that may stand in the file: its section headers and the names before '='.
inline void CollectNames(const std::string& contents, std::vector<std::string>& sections,
                         std::vector<std::string>& keys) {
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line) && (sections.size() < 4 || keys.size() < 4)) {
        const auto open = line.find('[');
        const auto close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && open < close &&
            sections.size() < 4) {
            sections.push_back(Clean(line.substr(open + 1, close - open - 1), true));
        } else if (const auto equals = line.find('=');
                   equals != std::string::npos && keys.size() < 4) {
            keys.push_back(Clean(line.substr(0, equals), true));
        }
    }
}

// A section and key as the file compares them: their Windows-1250 bytes without case.
struct Name {
    std::string Section;
    std::string Key;
    std::string SectionBytes;
    std::string KeyBytes;

    Name(std::string section, std::string key)
        : Section(std::move(section)), Key(std::move(key)),
          SectionBytes(text::EncodeCp1250(Section)), KeyBytes(text::EncodeCp1250(Key)) {}
    bool Same(const Name& other) const {
        return text::EqualIgnoreCaseCp1250(SectionBytes, other.SectionBytes) &&
               text::EqualIgnoreCaseCp1250(KeyBytes, other.KeyBytes);
    }
};

inline constexpr std::string_view kMissing = "\x01missing";

// The file's contents come first in the input; store puts them in place (or leaves the file
// missing when told so); then up to maxWrites keys are written and checked.
inline void CheckWrites(FuzzedDataProvider& in, const std::string& file,
                        const std::function<void(const std::string& contents, bool present)>& store,
                        const std::function<std::string()>& contents, int maxWrites) {
    const std::string initial = in.ConsumeRandomLengthString(2048);
    store(initial, in.ConsumeIntegralInRange(0, 7) != 0);
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    CollectNames(initial, sections, keys);
    sections.push_back(Clean(in.ConsumeRandomLengthString(12), true));
    keys.push_back(Clean(in.ConsumeRandomLengthString(12), true));

    // What each watched name must read as: at first what the file gave, then after each write
    // the written value for its own name and the same as before for every other.
    std::vector<Name> watched;
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            watched.emplace_back(section, key);
        }
    }
    IniFile ini(file);
    std::vector<std::string> expected;
    for (const Name& name : watched) {
        expected.push_back(ini.ReadString(name.Section, name.Key, kMissing));
    }
    for (int write = 0; write < maxWrites && in.remaining_bytes() > 0; ++write) {
        const Name& written =
            watched[in.ConsumeIntegralInRange<std::size_t>(0, watched.size() - 1)];
        const std::string value = Clean(in.ConsumeRandomLengthString(24), false);
        const std::string old = contents();
        try {
            ini.WriteString(written.Section, written.Key, value);
        } catch (const EIniFileError&) {
            Require(contents() == old);
            continue;
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (watched[i].Same(written)) {
                expected[i] = value;
            }
            Require(ini.ReadString(watched[i].Section, watched[i].Key, kMissing) == expected[i]);
        }
    }
}

} // namespace ostrevan::fuzzini
