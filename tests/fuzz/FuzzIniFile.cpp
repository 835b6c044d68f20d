// The settings file reader and writer through their public interface, over a file of any
// content in a folder of its own (in /dev/shm where there is one, so that the writer's flush
// costs nothing): a key written reads back as written, every other key of the file reads as
// before, and a write that fails leaves the file byte for byte as it was.
#include "data/IniFile.h"
#include "text/Cp1250.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ostrevan;

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Folder {
public:
    Folder() {
        const bool shm = std::filesystem::is_directory("/dev/shm");
        std::string pattern =
            (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
            "ostrevan-fuzz-ini-XXXXXX";
        Require(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File() const { return path_ + "/Ostrevan.ini"; }

private:
    std::string path_;
};

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Windows-1250 bytes as a name or value the file can hold: no line break, no control
// character, no blanks at either end; names also without the characters of the file's
// syntax.
std::string Clean(std::string_view bytes, bool name) {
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
void CollectNames(const std::string& contents, std::vector<std::string>& sections,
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

bool SameKey(const std::pair<std::string, std::string>& a,
             const std::pair<std::string, std::string>& b) {
    return text::EqualIgnoreCaseCp1250(text::EncodeCp1250(a.first), text::EncodeCp1250(b.first)) &&
           text::EqualIgnoreCaseCp1250(text::EncodeCp1250(a.second), text::EncodeCp1250(b.second));
}

constexpr std::string_view kMissing = "\x01missing";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    const std::string file = folder.File();
    std::filesystem::remove(file);

    FuzzedDataProvider in(data, size);
    const std::string contents = in.ConsumeRandomLengthString(2048);
    if (in.ConsumeIntegralInRange(0, 7) != 0) {
        std::ofstream(file, std::ios::binary) << contents;
    }
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    CollectNames(contents, sections, keys);
    sections.push_back(Clean(in.ConsumeRandomLengthString(12), true));
    keys.push_back(Clean(in.ConsumeRandomLengthString(12), true));

    std::vector<std::pair<std::string, std::string>> watched;
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            watched.emplace_back(section, key);
        }
    }
    IniFile ini(file);
    for (int write = 0; write < 4 && in.remaining_bytes() > 0; ++write) {
        std::vector<std::string> before;
        for (const auto& [section, key] : watched) {
            before.push_back(ini.ReadString(section, key, kMissing));
        }
        const std::pair<std::string, std::string> written{
            sections[in.ConsumeIntegralInRange<std::size_t>(0, sections.size() - 1)],
            keys[in.ConsumeIntegralInRange<std::size_t>(0, keys.size() - 1)]};
        const std::string value = Clean(in.ConsumeRandomLengthString(24), false);
        const std::string old = Contents(file);
        try {
            ini.WriteString(written.first, written.second, value);
        } catch (const EIniFileError&) {
            Require(Contents(file) == old);
            continue;
        }
        Require(ini.ReadString(written.first, written.second, kMissing) == value);
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if (!SameKey(watched[i], written)) {
                Require(ini.ReadString(watched[i].first, watched[i].second, kMissing) == before[i]);
            }
        }
    }
    return 0;
}
