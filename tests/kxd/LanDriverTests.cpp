// The LAN converter library over real UDP on 127.0.0.1 to a converter served in the test.
#include "DriverSession.h"
#include "UdpModule.h"

#include "kxd/ErrorTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ostrevan::kxd::test {
namespace {

// The type number DriverSession is opened with to load the LAN library.
constexpr std::uint8_t kLan = 4;
// The UDP time-out: generous where an exchange must succeed, short only where the time-out
// is the point.
constexpr std::int32_t kMustAnswerMs = 5000;
constexpr std::int32_t kMustTimeOutMs = 300;

class LanDriverTest : public ::testing::Test {
protected:
    // Fills slot 0 with the address text from ip_, slot 1 with the UDP port and slot 2 with the
    // time-out in milliseconds.
    DriverParamBlock Params(std::uint16_t port, std::int32_t timeoutMs = kMustAnswerMs) {
        DriverParamBlock params{};
        PackParamText(params.data(), ip_.c_str());
        params[1] = port;
        params[2] = timeoutMs;
        params[3] = 4;
        return params;
    }
    // Takes effect only for Params calls made afterwards, so it must come before Init.
    void UseIp(std::string ip) { ip_ = std::move(ip); }

private:
    std::string ip_ = "127.0.0.1";
};

TEST_F(LanDriverTest, IdentifiesWritesAndReadsBack) {
    UdpModule converter;
    DriverSession session(kLan);
    // Init must succeed before SetConfig, and both come before any Send.
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
    EXPECT_EQ(session.WriteItem(1, 35, 0x3C).status, 0);
    // d[3] carries the item's value in the read-back reply, so it must match the 0x3C just
    // written.
    EXPECT_EQ(session.ReadItem(1, 35).d[3], 0x3C);
}

TEST_F(LanDriverTest, DroppedReplyGivesTheTimeOutText) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port(), kMustTimeOutMs)), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    // The misdeed is planned right before the one Send it is meant for, so the earlier setup
    // exchanges are served normally.
    converter.Plan(UdpMisdeed::Drop);
    const Outcome dropped = session.Send(1, command::kReadStatus, 0);
    EXPECT_EQ(dropped.status, code::kTimeout);
    EXPECT_EQ(session.Text(dropped.status), "Vypršel časový limit odpovědi modulu");
}

TEST_F(LanDriverTest, ReplyFromAnotherPeerIsIgnored) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port(), kMustTimeOutMs)), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    // The reply arrives from a different source port. The library must drop it, so with the short
    // time-out the exchange ends in kTimeout instead of succeeding.
    converter.Plan(UdpMisdeed::FromAnotherPort);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
}

TEST_F(LanDriverTest, StaleReplyIsNeverTakenForTheNextRequest) {
    UdpModule converter;
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(9600, 500), 0);
    converter.Plan(UdpMisdeed::RepeatLater);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
    // "QV-8" comes again just before the reply to this request.
    const Outcome next = session.Send(1, command::kIdentify, 2);
    EXPECT_EQ(next.status, 0);
    // Replies are matched to their request, so the second Send gets "3.00" for index 2 and not the
    // repeated "QV-8".
    EXPECT_EQ(next.Text(), "3.00");
}

TEST_F(LanDriverTest, EachConnectionStartsItsSequenceNumbersAnywhere) {
    UdpModule converter;
    for (int connection = 0; connection < 4; ++connection) {
        DriverSession session(kLan);
        ASSERT_EQ(session.Init(Params(converter.Port())), 0);
        ASSERT_EQ(session.SetConfig(9600, 500), 0);
        ASSERT_EQ(session.Send(1, command::kReadStatus, 0).status, 0);
        ASSERT_EQ(session.Send(1, command::kReadStatus, 0).status, 0);
    }
    // Two sequence numbers are recorded per connection, in order, so even indexes hold each
    // connection's first one. The check below allows 16-bit wrap, for example 0xFFFF followed by
    // 0x0000.
    const auto sequences = converter.Sequences();
    ASSERT_EQ(sequences.size(), 8u);
    std::set<std::uint16_t> firsts;
    for (std::size_t i = 0; i < sequences.size(); i += 2) {
        EXPECT_EQ(sequences[i + 1], static_cast<std::uint16_t>(sequences[i] + 1));
        firsts.insert(sequences[i]);
    }
    // Four draws that all agree would be a chance of one in 2^48.
    EXPECT_GT(firsts.size(), 1u) << "every connection starts at " << *firsts.begin();
}

// A module stored at rate code 2 stays silent to a driver set to 9600 but answers once the driver
// is set to 2400. WaitForHeard shows that the time-out did not come from a lost datagram.
TEST_F(LanDriverTest, ModuleAtAnotherRateDoesNotAnswer) {
    ModuleConfig slow;
    slow.BaudCode = 2;
    UdpModule converter(slow);
    {
        DriverSession session(kLan);
        ASSERT_EQ(session.Init(Params(converter.Port(), kMustTimeOutMs)), 0);
        ASSERT_EQ(session.SetConfig(9600, 500), 0);
        EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, code::kTimeout);
        EXPECT_TRUE(converter.WaitForHeard(1)) << "the request reached the converter";
    }
    DriverSession session(kLan);
    ASSERT_EQ(session.Init(Params(converter.Port())), 0);
    ASSERT_EQ(session.SetConfig(2400, 500), 0);
    EXPECT_EQ(session.Send(1, command::kIdentify, 0).status, 0);
}

TEST_F(LanDriverTest, AddressTextThatIsNoIpv4AddressIsRefusedBeforeAnythingIsSent) {
    // The first octet is above 255, so Init refuses the text with kBadIpAddress, and port 5000 is
    // never used.
    UseIp("999.1.1.1");
    DriverSession session(kLan);
    const std::int32_t code = session.Init(Params(5000));
    EXPECT_EQ(code, code::kBadIpAddress);
    EXPECT_EQ(session.Text(static_cast<std::uint32_t>(code)), "Chybná IP adresa");
}

} // namespace
} // namespace ostrevan::kxd::test
