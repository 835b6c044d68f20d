// The operations the program never calls (_Version, _GetConfig) and misuse it never makes,
// straight through the exports. On 32-bit Windows this also calls _Version and _GetConfig
// through their stdcall pointer types, which the binding never does.
#include "DriverSession.h"

#include "kxd/ErrorTexts.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace ostrevan::kxd::test {
namespace {

template <typename Fn> Fn Resolve(platform::LibraryHandle library, const char* name) {
    return reinterpret_cast<Fn>(platform::ResolveSymbol(library, name));
}

TEST(DriverDirectCalls, GetConfigMirrorsSetConfigAndHandlesAreChecked) {
    StateFolder state;
    // Beside this executable, as the program finds it.
    const platform::LibraryHandle library = platform::LoadLibraryByName("KXD310.DLL");
    ASSERT_NE(library, nullptr);
    const auto version = Resolve<KxdVersionFn>(library, "KXD310_Version");
    const auto init = Resolve<KxdInitHandleFn>(library, "KXD310_Init");
    const auto setConfig = Resolve<KxdSetConfigT2Fn>(library, "KXD310_SetConfig");
    const auto getConfig = Resolve<KxdGetConfigT2Fn>(library, "KXD310_GetConfig");
    const auto done = Resolve<KxdDoneFn>(library, "KXD310_Done");
    ASSERT_TRUE(version && init && setConfig && getConfig && done);

    EXPECT_NE(version(), 0);
    std::uint32_t handle = 0;
    ASSERT_EQ(init(&handle), 0);
    ASSERT_EQ(setConfig(handle, 19200, 500, 2), 0);
    std::uint32_t rate = 0, timeout = 0, constant = 0;
    EXPECT_EQ(getConfig(handle, &rate, &timeout, &constant), 0);
    EXPECT_EQ(rate, 19200u);
    EXPECT_EQ(timeout, 500u);
    EXPECT_EQ(constant, 2u);

    std::uint32_t stale = handle + 1;
    EXPECT_EQ(done(&stale), code::kBadHandle);
    EXPECT_EQ(setConfig(stale, 9600, 500, 2), code::kBadHandle);
    EXPECT_EQ(done(&handle), 0);
    EXPECT_EQ(handle, 0u);
    platform::UnloadLibrary(library);
}

} // namespace
} // namespace ostrevan::kxd::test
