// The LAN converter library over real UDP on 127.0.0.1 to a converter served in the test.
#include "DriverSession.h"
#include "UdpModule.h"

#include "drivers/DriverCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrevan::sim::test {
namespace {

// The LAN converter library's type code.
constexpr std::uint8_t kLan = 4;

class LanDriverTest : public ::testing::Test {
protected:
    // The IP text is packed into the block from params[0]; params[1] holds the UDP port, params[2]
    // the time-out in ms and params[3] is fixed at 4.
    DriverParamBlock Params(std::uint16_t port, std::int32_t timeoutMs = 300) {
        DriverParamBlock params{};
        PackParamText(params.data(), ip_.c_str());
        params[1] = port;
        params[2] = timeoutMs;
        params[3] = 4;
        return params;
    }
    // Lets a test replace the address text before calling Params.
    void UseIp(std::string ip) { ip_ = std::move(ip); }

private:
    std::string ip_ = "127.0.0.1";
};

TEST_F(LanDriverTest, IdentifiesWritesAndReadsBack) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
    // The value 0x3C written to item 35 must come back in D4 (d[3]).
    EXPECT_EQ(session.WriteItem(1, 35, 0x3C).status, 0);
    EXPECT_EQ(session.ReadItem(1, 35).d[3], 0x3C);
}

TEST_F(LanDriverTest, DroppedReplyGivesTheTimeOutText) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    // The converter receives the datagram but never answers. The timeout status must produce the
    // same text as in the COM library.
    converter.Plan(UdpMisdeed::Drop);
    const Outcome dropped = session.Send(1, command::kReadStatus, 0);
    EXPECT_EQ(dropped.status, code::kTimeout);
    EXPECT_EQ(session.Text(dropped.status), "Vypršel časový limit odpovědi modulu");
}

TEST_F(LanDriverTest, ReplyFromAnotherPeerIsIgnored) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    // The reply is sent only from a second socket, so it comes from a peer other than the one
    // asked. The driver must drop it and time out rather than accept it.
    converter.Plan(UdpMisdeed::FromAnotherPort);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
}

TEST_F(LanDriverTest, LateReplyIsNeverTakenForTheNextRequest) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    converter.Plan(UdpMisdeed::LateThenOnTime);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    // The held-back "QV-8" reaches the driver just before the reply to this request.
    const Outcome next = session.Send(1, command::kIdentify, 2);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.Text(), "3.00");
}

TEST_F(LanDriverTest, ModuleAtAnotherRateDoesNotAnswer) {
    ModuleConfig slow;
    // A module at rate code 2 stays silent at 9600 Bd and answers at 2400 Bd below.
    slow.BaudCode = 2;
    UdpModule converter(slow);
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
    // The converter heard exactly one request, so the time-out comes from the rate mismatch, not
    // from a datagram that never arrived.
    EXPECT_EQ(converter.Heard(), 1);
    ASSERT_EQ(session.SetConfig(2400, 500), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);
}

TEST_F(LanDriverTest, AddressTextThatIsNoIpv4AddressIsRefusedBeforeAnythingIsSent) {
    // 999 is too large for an IPv4 octet. Init must reject it with kBadIpAddress, and no converter
    // is created since nothing should be sent.
    UseIp("999.1.1.1");
    DriverSession session(kLan);
    const std::int32_t code = session.Init(Params(5000));
    EXPECT_EQ(code, code::kBadIpAddress);
    EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)), "Chybná IP adresa");
}

} // namespace
} // namespace ostrevan::sim::test
