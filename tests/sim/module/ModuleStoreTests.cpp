#include "module/ModuleStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace ostrevan::sim {
namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrevan-store-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(ModuleStore, SavesAndLoadsStoredAndRunningSettings) {
    ScratchFolder folder;
    ModuleStore store(folder.Path() / "deeper", "KXD204-300h");
    EXPECT_FALSE(store.Load().has_value()) << "no file yet";

    ModuleConfig stored;
    stored.Address = 200;
    stored.BaudCode = 8;
    stored.Parity = 2;
    stored.Protocol = 1;
    stored.OutputNegation = {1, 2, 3, 4};
    stored.InitialState = {5, 6, 7, 0x80};
    stored.ValidityTime = 255;
    ModuleConfig active;
    active.Address = 17;
    ASSERT_TRUE(store.Save(stored, active));

    const auto loaded = ModuleStore(folder.Path() / "deeper", "KXD204-300h").Load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->stored, stored);
    ASSERT_TRUE(loaded->active.has_value());
    EXPECT_EQ(loaded->active->Address, 17);
}

TEST(ModuleStore, DamagedOrForeignValuesKeepTheirDefaults) {
    const auto parsed = ParseStoredModule("address=7\nbaud=9\nparity=x\nprotocol=1\n"
                                          "negation2=300\nvalidity=\ngarbage\ninitial3=128\n");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->stored.Address, 7);
    EXPECT_EQ(parsed->stored.BaudCode, 4);
    EXPECT_EQ(parsed->stored.Parity, 0);
    EXPECT_EQ(parsed->stored.Protocol, 1);
    EXPECT_EQ(parsed->stored.OutputNegation[2], 0xFF);
    EXPECT_EQ(parsed->stored.InitialState[3], 128);
    EXPECT_FALSE(parsed->active.has_value()) << "a file without running settings powers up";
}

TEST(ModuleStore, NamesAreKeptInsideTheFolder) {
    ScratchFolder folder;
    const ModuleStore store(folder.Path(), "../../etc/x");
    EXPECT_EQ(store.Path().parent_path(), folder.Path());
    EXPECT_EQ(store.Path().filename().string().find('/'), std::string::npos);
}

// Sets or clears a variable for the life of the object, then restores it.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    void Set(const char* value) { ::setenv(name_, value, 1); }
    void Clear() { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ModuleStore, FolderComesFromTheOverrideThenXdgThenHome) {
    EnvGuard override(kStateDirVariable);
    EnvGuard xdg("XDG_STATE_HOME");
    EnvGuard home("HOME");
    override.Set("/tmp/override");
    xdg.Set("/tmp/xdg");
    EXPECT_EQ(StateDirectory(), std::filesystem::path("/tmp/override"));
    override.Clear();
    EXPECT_EQ(StateDirectory(), std::filesystem::path("/tmp/xdg/ostrevan-sim"));
    xdg.Set("");
    home.Set("/tmp/home");
    EXPECT_EQ(StateDirectory(), std::filesystem::path("/tmp/home/.local/state/ostrevan-sim"));
}

} // namespace
} // namespace ostrevan::sim
