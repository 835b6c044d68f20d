// The operations the program never calls (_Version, _GetConfig) and misuse it never makes,
// straight through dlsym.
#include "DriverSession.h"

#include "drivers/DriverCodes.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace ostrevan::sim::test {
namespace {

// dlsym yields null for a missing symbol, so each resolved pointer is checked before any call.
template <typename Fn> Fn Resolve(void* library, const char* name) {
    return reinterpret_cast<Fn>(::dlsym(library, name));
}

TEST(DriverDirectCalls, GetConfigMirrorsSetConfigAndHandlesAreChecked) {
    StateFolder state;
    // RTLD_NOW binds every symbol at load time. RTLD_LOCAL keeps this library's symbols out of the
    // global scope.
    void* library = ::dlopen(KXD_BIN_DIR "/KXD310.DLL", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto version = Resolve<KxdVersionFn>(library, "KXD310_Version");
    const auto init = Resolve<KxdInitHandleFn>(library, "KXD310_Init");
    const auto setConfig = Resolve<KxdSetConfigT2Fn>(library, "KXD310_SetConfig");
    const auto getConfig = Resolve<KxdGetConfigT2Fn>(library, "KXD310_GetConfig");
    const auto done = Resolve<KxdDoneFn>(library, "KXD310_Done");
    ASSERT_TRUE(version && init && setConfig && getConfig && done);

    // Only a non-zero version is required.
    EXPECT_NE(version(), 0);
    std::uint32_t handle = 0;
    ASSERT_EQ(init(&handle), 0);
    ASSERT_EQ(setConfig(handle, 19200, 500, 2), 0);
    std::uint32_t rate = 0, timeout = 0, constant = 0;
    // GetConfig must report back exactly the rate, time-out and third value that SetConfig stored:
    // 19200, 500 and 2.
    EXPECT_EQ(getConfig(handle, &rate, &timeout, &constant), 0);
    EXPECT_EQ(rate, 19200u);
    EXPECT_EQ(timeout, 500u);
    EXPECT_EQ(constant, 2u);

    // handle + 1 was never issued, so Done and SetConfig must both refuse it with kBadHandle.
    std::uint32_t stale = handle + 1;
    EXPECT_EQ(done(&stale), code::kBadHandle);
    EXPECT_EQ(setConfig(stale, 9600, 500, 2), code::kBadHandle);
    EXPECT_EQ(done(&handle), 0);
    // A successful Done clears the caller's handle to 0.
    EXPECT_EQ(handle, 0u);
    ::dlclose(library);
}

} // namespace
} // namespace ostrevan::sim::test
