/*
 * Tests ModuleStore and ParseStoredModule. ModuleStore keeps a module's stored settings, and
 * optionally its running ones, in a file named after the module under a state folder.
 * ParseStoredModule reads that file's key=value lines. Save and Load are round-tripped through a
 * second store object on the same folder and name. A damaged line leaves its field at the default
 * value. The state folder comes from environment variables checked in a fixed order, which differs
 * between Windows and other systems.
 */
#include "module/ModuleStore.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ostrevan::sim {
namespace {

using testsupport::ScopedEnvironmentVariable;
using testsupport::TempFolder;

TEST(ModuleStore, SavesAndLoadsStoredAndRunningSettings) {
    const TempFolder folder("ostrevan-store");
    // The deeper folder does not exist yet, so a successful Save has to create it for the later
    // Load to find the file.
    ModuleStore store(folder / "deeper", "KXD204-300h");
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

    // A separate store object shows that the values come back from the file and not from the first
    // object's memory.
    const auto loaded = ModuleStore(folder / "deeper", "KXD204-300h").Load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->stored, stored);
    ASSERT_TRUE(loaded->active.has_value());
    EXPECT_EQ(loaded->active->Address, 17);
}

TEST(ModuleStore, DamagedOrForeignValuesKeepTheirDefaults) {
    // Expected results: baud=9 falls back to code 4, parity=x to 0, and negation2=300 leaves 0xFF.
    // An empty value and a line without = are skipped, while the good lines around them still
    // apply.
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

TEST(ModuleStore, LinesEndingInCrLfAreReadAsTheirValues) {
    // What a Windows build writes in text mode, or an editor there saves.
    const auto parsed = ParseStoredModule("address=7\r\nvalidity=255\r\nactive.address=9\r\n");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->stored.Address, 7);
    EXPECT_EQ(parsed->stored.ValidityTime, 255);
    ASSERT_TRUE(parsed->active.has_value());
    EXPECT_EQ(parsed->active->Address, 9);
}

TEST(ModuleStore, NamesAreKeptInsideTheFolder) {
    const TempFolder folder("ostrevan-store");
    // A name that holds path separators must still give a file directly inside the folder, with no
    // slash left in its file name.
    const ModuleStore store(folder.Path(), "../../etc/x");
    EXPECT_EQ(store.Path().parent_path(), std::filesystem::path(folder.Path()));
    EXPECT_EQ(store.Path().filename().string().find('/'), std::string::npos);
}

#ifdef _WIN32
TEST(ModuleStore, FolderComesFromTheOverrideThenLocalAppData) {
    // The override variable wins over LOCALAPPDATA. Once the override is cleared, the folder is
    // ostrevan-sim under LOCALAPPDATA.
    ScopedEnvironmentVariable override(kStateDirVariable);
    ScopedEnvironmentVariable local("LOCALAPPDATA");
    override.Set("C:\\override");
    local.Set("C:\\Users\\technik\\AppData\\Local");
    EXPECT_EQ(StateDirectory(), std::filesystem::path("C:\\override"));
    override.Clear();
    EXPECT_EQ(StateDirectory(),
              std::filesystem::path("C:\\Users\\technik\\AppData\\Local\\ostrevan-sim"));
}
#else
TEST(ModuleStore, FolderComesFromTheOverrideThenXdgThenHome) {
    // The override comes first, then ostrevan-sim under XDG_STATE_HOME, then
    // .local/state/ostrevan-sim under HOME.
    ScopedEnvironmentVariable override(kStateDirVariable);
    ScopedEnvironmentVariable xdg("XDG_STATE_HOME");
    ScopedEnvironmentVariable home("HOME");
    override.Set("/tmp/override");
    xdg.Set("/tmp/xdg");
    EXPECT_EQ(StateDirectory(), std::filesystem::path("/tmp/override"));
    override.Clear();
    EXPECT_EQ(StateDirectory(), std::filesystem::path("/tmp/xdg/ostrevan-sim"));
    // An empty XDG_STATE_HOME counts as unset, so the HOME fallback is used.
    xdg.Set("");
    home.Set("/tmp/home");
    EXPECT_EQ(StateDirectory(), std::filesystem::path("/tmp/home/.local/state/ostrevan-sim"));
}
#endif

} // namespace
} // namespace ostrevan::sim
