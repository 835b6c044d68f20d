// Beside this executable lie libraries of which type t's lacks the t-th operation.
#include "driver/KXDxxx.h"

#include "FakeDriverState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevan {
namespace {

struct MissingCase {
    std::uint8_t Type;
    const char* Base;
    const char* Missing;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.Base << " without " << c.Missing;
}

class IncompleteLibrary : public ::testing::TestWithParam<MissingCase> {
protected:
    // The fake's record is reset so each case counts only its own load and unload.
    void SetUp() override { fake::Reset(); }
};

TEST_P(IncompleteLibrary, IsRefusedUnloadedAndNeverCalled) {
    const MissingCase& c = GetParam();
    std::uint32_t handle = 0;
    // A library lacking any operation is refused with 110+type. `handle` stays 0 and the library
    // is unloaded right after loading.
    EXPECT_EQ(DriverInit(c.Type, handle, DriverParamBlock{}), 110 + c.Type);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(fake::Events(), (std::vector<std::string>{std::string("load ") + c.Base,
                                                        std::string("unload ") + c.Base}));

    // The references went with the library.
    RequestBuffer request{};
    ReplyBuffer reply{};
    std::int32_t status = 0;
    std::int32_t value = 0;
    TextBuffer text{};
    text.fill(0x5A);
    const TextBuffer before = text;
    // With the library gone every entry returns 10. No operation is called and the library is not
    // unloaded a second time.
    EXPECT_EQ(DriverSetConfig(c.Type, handle, 9600, 500, 2, 0), 10);
    EXPECT_EQ(DriverSend(c.Type, handle, request, reply, status, value), 10);
    EXPECT_EQ(ErrorText(c.Type, 5, text), 10);
    EXPECT_EQ(text, before);
    EXPECT_EQ(DriverDone(c.Type, handle), 10);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(fake::Events().size(), 2u) << "unloaded once";

    // The refusal code is a system code, so it is worded without a library.
    ErrorText(c.Type, 110u + c.Type, text);
    EXPECT_EQ(BufferToString(text), std::string("chybná knihovna ") + c.Base + ".DLL");
}

// Type t lacks the t-th operation, in the order Version, Init, SetConfig, GetConfig, Send, Done,
// Error.
INSTANTIATE_TEST_SUITE_P(
    Operations, IncompleteLibrary,
    ::testing::Values(MissingCase{0, "KXDCOM", "Version"}, MissingCase{1, "KXD204", "Init"},
                      MissingCase{2, "KXD310", "SetConfig"}, MissingCase{3, "KXD320", "GetConfig"},
                      MissingCase{4, "KXD330", "Send"}, MissingCase{5, "KXDMCOM", "Done"},
                      MissingCase{6, "KXD340Q", "Error"}),
    [](const auto& testInfo) { return std::string("Without") + testInfo.param.Missing; });

} // namespace
} // namespace ostrevan
