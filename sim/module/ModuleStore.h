// The module's own memory on disk: one small text file per emulated module, so that its
// configuration outlives a connection and the process, as a real module's would.
//
// Folder: $KXD_SIM_STATE_DIR when set (tests point it at a temporary folder), else
// $XDG_STATE_HOME/ostrevan-sim, else $HOME/.local/state/ostrevan-sim. The folder is created
// on the first save. File: <name>.module, lines "key=value":
//   address, baud, parity, protocol, negation0..3, initial0..3, validity  (stored)
//   active.address, active.baud, active.parity, active.protocol           (running settings)
#pragma once

#include "data/Dekl.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrevan::sim {

inline constexpr const char* kStateDirVariable = "KXD_SIM_STATE_DIR";

// The folder described above; empty when none of the variables is set.
std::filesystem::path StateDirectory();

struct StoredModule {
    ModuleConfig stored;
    // The communication settings the module was running with; absent in a file that has
    // none, so that the module powers up with the stored ones.
    std::optional<ModuleConfig> active;
};

class ModuleStore {
public:
    // `name` identifies the emulated module ("KXD204-300h", "KXD340Q-EUART2", ...); in the
    // file name every character but letters, digits, '-', '_' and '.' becomes '_', so a
    // name never leads out of the folder.
    explicit ModuleStore(const std::string& name);
    ModuleStore(std::filesystem::path folder, const std::string& name);

    // nullopt when there is no file or it cannot be read; keys that are missing or out of
    // range keep their defaults.
    std::optional<StoredModule> Load() const;
    // Writes through a temporary file and a rename, so a crash never leaves half a file.
    bool Save(const ModuleConfig& stored, const ModuleConfig& active) const;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The text form of the file, apart from the file itself.
std::string FormatStoredModule(const ModuleConfig& stored, const ModuleConfig& active);
std::optional<StoredModule> ParseStoredModule(const std::string& text);

} // namespace ostrevan::sim
