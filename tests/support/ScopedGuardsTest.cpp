// The guards hand back exactly what they found, whatever the test did in between: a value
// that was there, or the absence of one, and the current folder.
#include "support/ScopedCurrentFolder.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrevan::testsupport {
namespace {

// The one variable that every case sets, clears and checks.
constexpr const char* kName = "OSTREVAN_GUARD_TEST_VARIABLE";

// Absent and empty are told apart: a null pointer gives nullopt, while an empty value gives an
// empty string.
std::optional<std::string> Read() {
    const char* value = std::getenv(kName);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

struct EnvironmentCase {
    const char* Name;
    std::optional<std::string> Before;
    bool ClearInside; // else set inside
};

// Lets gtest print the case by its name rather than dumping the struct's bytes.
void PrintTo(const EnvironmentCase& c, std::ostream* os) {
    *os << c.Name;
}

class EnvironmentGuard : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentGuard, LeavesTheVariableAsItFoundIt) {
    const EnvironmentCase& c = GetParam();
    // The starting state is made with the raw calls, not with the guard, so the guard only ever
    // finds it.
    if (c.Before) {
        ASSERT_EQ(::setenv(kName, c.Before->c_str(), 1), 0);
    } else {
        ASSERT_EQ(::unsetenv(kName), 0);
    }
    {
        ScopedEnvironmentVariable variable(kName);
        EXPECT_EQ(Read(), c.Before) << "only remembered, not changed";
        if (c.ClearInside) {
            variable.Clear();
            EXPECT_EQ(Read(), std::nullopt);
        } else {
            variable.Set("inside");
            EXPECT_EQ(Read(), "inside");
        }
    }
    // Once the scope ends, the variable is back to Before, whether it was cleared or set inside.
    EXPECT_EQ(Read(), c.Before);
    {
        // The two-argument constructor remembers the old state and then sets the variable to an
        // empty value.
        const ScopedEnvironmentVariable variable(kName, "");
        EXPECT_EQ(Read(), "") << "set but empty is not absent";
    }
    EXPECT_EQ(Read(), c.Before);
    ::unsetenv(kName);
}

// EmptyThenCleared checks that an empty starting value comes back empty rather than absent; the
// lambda gives each case its Name as the test name.
INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentGuard,
                         ::testing::Values(EnvironmentCase{"AbsentThenSet", std::nullopt, false},
                                           EnvironmentCase{"AbsentThenCleared", std::nullopt, true},
                                           EnvironmentCase{"ValueThenSet", "before", false},
                                           EnvironmentCase{"ValueThenCleared", "before", true},
                                           EnvironmentCase{"EmptyThenCleared", "", true}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(CurrentFolderGuard, ComesBackFromEveryMove) {
    const std::filesystem::path start = std::filesystem::current_path();
    const TempFolder first("ostrevan-guard-first");
    const TempFolder second("ostrevan-guard-second");
    {
        ScopedCurrentFolder current(first.Path());
        // current_path gives a canonical path, so the temporary folder's path is resolved through
        // canonical before the two are compared.
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(first.Path()));
        current.MoveTo(second.Path());
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(second.Path()));
        // Saved is still the folder from before the first move, because MoveTo does not replace
        // it.
        EXPECT_EQ(current.Saved(), start);
    }
    // The guard's scope closes before the TempFolders declared above it are removed, so the
    // process never sits in a deleted folder.
    EXPECT_EQ(std::filesystem::current_path(), start);
}

} // namespace
} // namespace ostrevan::testsupport
