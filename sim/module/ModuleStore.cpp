/*
 * Keeps one module's configuration in a text file of key=value lines. The constructors turn a name
 * into a path under StateDirectory() or a given folder; FormatStoredModule and ParseStoredModule
 * convert between the two configurations and the text. Load reads the file with a size limit
 * before parsing, and Save writes the text to a temporary file and renames it over the old one.
 * Parsing skips any line it does not understand, so a damaged file loses only those values.
 */
#include "module/ModuleStore.h"

#include "data/IniFileAccess.h"

#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace ostrevan::sim {

namespace {

constexpr const char* kFolderName = "ostrevan-sim";

// Seventeen short lines; anything larger is no module's file.
constexpr std::size_t kLargestModuleFile = 64 * 1024;

// Every other character becomes '_', and a leading '_' keeps the name from starting with '.':
// "../x" gives "_.._x.module", an empty name "_.module".
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        safe += keep ? c : '_';
    }
    if (safe.empty() || safe.front() == '.') {
        safe.insert(safe.begin(), '_');
    }
    return safe + ".module";
}

// An empty variable counts as unset, so the search moves on to the next one.
const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The key must be one of kStoredKeys; a group key is told apart by its prefix and indexed by its
// last digit, "initial2" giving InitialState[2].
std::uint8_t& FieldByte(ModuleConfig& config, const char* key) {
    const std::string_view k(key);
    if (k == "address") {
        return config.Address;
    }
    if (k == "baud") {
        return config.BaudCode;
    }
    if (k == "parity") {
        return config.Parity;
    }
    if (k == "protocol") {
        return config.Protocol;
    }
    if (k == "validity") {
        return config.ValidityTime;
    }
    const auto group = static_cast<std::size_t>(k.back() - '0');
    return k.starts_with("negation") ? config.OutputNegation[group] : config.InitialState[group];
}

// Their order is the order of the lines in a written file.
constexpr std::string_view kStoredKeys[] = {
    "address",   "baud",     "parity",   "protocol", "negation0", "negation1", "negation2",
    "negation3", "initial0", "initial1", "initial2", "initial3",  "validity"};
constexpr std::string_view kActiveKeys[] = {"address", "baud", "parity", "protocol"};
constexpr std::string_view kActivePrefix = "active.";

// Upper bound of each value, so a damaged file cannot make the module hold what it would
// never accept over the wire.
int KeyMaximum(std::string_view key) {
    // The same limits WriteItem keeps over the wire: rate codes 0..8, parity 0..2, protocol 0..1.
    if (key == "baud") {
        return 8;
    }
    if (key == "parity") {
        return 2;
    }
    if (key == "protocol") {
        return 1;
    }
    return 255;
}

bool ParseValue(std::string_view text, std::string_view key, std::uint8_t& out) {
    // At most three plain decimal digits, so the value stays below 1000 and cannot overflow;
    // "0255", " 5", "+5" and "0x10" are refused, and "300" for validity fails the bound.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value > KeyMaximum(key)) {
        return false;
    }
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool IsKnown(std::string_view key, std::span<const std::string_view> keys) {
    for (auto known : keys) {
        if (known == key) {
            return true;
        }
    }
    return false;
}

} // namespace

// The variable named by kStateDirVariable wins on every platform; then LOCALAPPDATA on Windows,
// elsewhere XDG_STATE_HOME and then HOME.
std::filesystem::path StateDirectory() {
    if (const char* dir = NonEmptyVariable(kStateDirVariable)) {
        return dir;
    }
#ifdef _WIN32
    // The user's own data on this machine, as other programs keep theirs.
    if (const char* local = NonEmptyVariable("LOCALAPPDATA")) {
        return std::filesystem::path(local) / kFolderName;
    }
#else
    if (const char* xdg = NonEmptyVariable("XDG_STATE_HOME")) {
        return std::filesystem::path(xdg) / kFolderName;
    }
    if (const char* home = NonEmptyVariable("HOME")) {
        return std::filesystem::path(home) / ".local" / "state" / kFolderName;
    }
#endif
    return {};
}

ModuleStore::ModuleStore(const std::string& name) : ModuleStore(StateDirectory(), name) {}

ModuleStore::ModuleStore(std::filesystem::path folder, const std::string& name)
    : path_(std::move(folder) / SafeFileName(name)) {}

std::string FormatStoredModule(const ModuleConfig& stored, const ModuleConfig& active) {
    std::ostringstream out;
    ModuleConfig s = stored;
    ModuleConfig a = active;
    for (auto key : kStoredKeys) {
        // Printed through int so a byte is written as a number, not a character; thirteen stored
        // lines and four active ones make the seventeen lines.
        out << key << '=' << int{FieldByte(s, std::string(key).c_str())} << '\n';
    }
    for (auto key : kActiveKeys) {
        out << kActivePrefix << key << '=' << int{FieldByte(a, std::string(key).c_str())} << '\n';
    }
    return out.str();
}

std::optional<StoredModule> ParseStoredModule(const std::string& text) {
    StoredModule result;
    // Copied before any line is read, so active fields the file does not name keep ModuleConfig's
    // defaults, not the values parsed for the stored configuration.
    ModuleConfig active = result.stored;
    bool anyActive = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A file written in text mode on Windows, or edited there, ends its lines in CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Split at the first '=': "address=1=2" gives the value "1=2", which does not parse.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string_view key(line.data(), equals);
        const std::string_view value(line.data() + equals + 1, line.size() - equals - 1);
        ModuleConfig* target = &result.stored;
        std::span<const std::string_view> keys = kStoredKeys;
        if (key.starts_with(kActivePrefix)) {
            key.remove_prefix(kActivePrefix.size());
            target = &active;
            keys = kActiveKeys;
        }
        std::uint8_t parsed = 0;
        // Unknown keys and bad values are skipped, keeping the previous value; a key given twice
        // keeps its last valid value.
        if (!IsKnown(key, keys) || !ParseValue(value, key, parsed)) {
            continue;
        }
        FieldByte(*target, std::string(key).c_str()) = parsed;
        anyActive = anyActive || target == &active;
    }
    // Set only when at least one active line was valid, so a file without any makes the module
    // power up on its stored settings.
    if (anyActive) {
        result.active = active;
    }
    return result;
}

std::optional<StoredModule> ModuleStore::Load() const {
    if (path_.empty()) {
        return std::nullopt;
    }
    // By the settings file's rules: a FIFO, a device or a link to one is never waited for or
    // read without end; it is a file that cannot be read.
    std::string text;
    const auto u8 = path_.u8string();
    // Any result but Ok gives nullopt, so a file that cannot be read is treated like no file.
    if (inifile::ReadRegularFile(std::string(u8.begin(), u8.end()), text, kLargestModuleFile) !=
        inifile::ReadResult::Ok) {
        return std::nullopt;
    }
    return ParseStoredModule(text);
}

bool ModuleStore::Save(const ModuleConfig& stored, const ModuleConfig& active) const {
    if (path_.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) {
        return false;
    }
    auto temporary = path_;
    // Appended piece by piece, not "." + text: GCC 12 at -O3 reports a false -Wrestrict for the
    // insertion at the front that operator+ makes (GCC bugs 105329, 105651).
    temporary += ".";
    // The process id in the name keeps two processes saving the same module off one temporary
    // file.
    temporary += std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << FormatStoredModule(stored, active);
        // A failed write leaves the old file untouched and removes the partial temporary one.
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // The rename replaces the old file in one step; if it fails the temporary file is removed and
    // the old file stays.
    std::filesystem::rename(temporary, path_, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace ostrevan::sim
