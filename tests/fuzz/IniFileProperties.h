// What the settings file's reader and writer promise over a file of any content, whatever
// holds the file: a key written reads back as written, every other key of the file reads as
// before, and a write that fails leaves the file byte for byte as it was. The targets give
// the file's place and how to read its bytes back.
//
// After each write the written key is read back, and one more key that the input picks: any
// key of the file or of the input can be that one, so the fuzzer reaches each of them, and an
// input costs a few reads instead of one read of every key after every write (which held the
// targets to a few thousand inputs a second).
#pragma once

#include "data/IniFile.h"
#include "text/Cp1250.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <functional>
#include <optional>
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

// Section or key names as the file compares them: their Windows-1250 bytes without case.
// same[i] lists the names that the file takes for name i (itself among them).
struct NameList {
    std::vector<std::string> Text;
    std::vector<std::vector<std::size_t>> Same;

    explicit NameList(std::vector<std::string> text) : Text(std::move(text)), Same(Text.size()) {
        std::vector<std::string> bytes;
        for (const auto& name : Text) {
            bytes.push_back(text::EncodeCp1250(name));
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            for (std::size_t j = 0; j < bytes.size(); ++j) {
                if (text::EqualIgnoreCaseCp1250(bytes[i], bytes[j])) {
                    Same[i].push_back(j);
                }
            }
        }
    }
};

inline constexpr std::string_view kMissing = "\x01missing";

// The file's contents come first in the input; store puts them in place at a path (or leaves
// the file missing when told so). They go to the file under test and to a copy that is never
// written, which tells what a key that no write touched must read as. Then up to maxWrites
// keys are written and checked.
inline void CheckWrites(FuzzedDataProvider& in, const std::string& file,
                        const std::string& originalCopy,
                        const std::function<void(const std::string& path,
                                                 const std::string& contents, bool present)>& store,
                        const std::function<std::string()>& contents, int maxWrites) {
    const std::string initial = in.ConsumeRandomLengthString(2048);
    const bool present = in.ConsumeIntegralInRange(0, 7) != 0;
    store(file, initial, present);
    store(originalCopy, initial, present);
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    CollectNames(initial, sections, keys);
    sections.push_back(Clean(in.ConsumeRandomLengthString(12), true));
    keys.push_back(Clean(in.ConsumeRandomLengthString(12), true));

    // Every section with every key is watched; name i is section i / K with key i % K.
    const NameList watchedSections(std::move(sections));
    const NameList watchedKeys(std::move(keys));
    const std::size_t keyCount = watchedKeys.Text.size();
    const std::size_t watched = watchedSections.Text.size() * keyCount;
    IniFile ini(file);
    const IniFile original(originalCopy);
    // The last value written under each watched name.
    std::vector<std::optional<std::string>> written(watched);
    const auto readsAsExpected = [&](std::size_t i) {
        const std::string& section = watchedSections.Text[i / keyCount];
        const std::string& key = watchedKeys.Text[i % keyCount];
        const std::string expected =
            written[i] ? *written[i] : original.ReadString(section, key, kMissing);
        return ini.ReadString(section, key, kMissing) == expected;
    };
    const auto pick = [&] { return in.ConsumeIntegralInRange<std::size_t>(0, watched - 1); };
    for (int write = 0; write < maxWrites && in.remaining_bytes() > 0; ++write) {
        const std::size_t target = pick();
        const std::size_t section = target / keyCount;
        const std::size_t key = target % keyCount;
        const std::string value = Clean(in.ConsumeRandomLengthString(24), false);
        const std::string old = contents();
        try {
            ini.WriteString(watchedSections.Text[section], watchedKeys.Text[key], value);
        } catch (const EIniFileError&) {
            Require(contents() == old);
            continue;
        }
        for (const std::size_t sameSection : watchedSections.Same[section]) {
            for (const std::size_t sameKey : watchedKeys.Same[key]) {
                written[sameSection * keyCount + sameKey] = value;
            }
        }
        Require(readsAsExpected(target));
        Require(readsAsExpected(pick()));
    }
}

} // namespace ostrevan::fuzzini
