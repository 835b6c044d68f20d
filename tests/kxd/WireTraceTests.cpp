// The wire trace of the serial and LAN libraries: KXD_TRACE names the file, each write and
// read adds a line with the bytes, and a file that is no regular file never holds an exchange
// up.
#include "DriverSession.h"
#include "PtyModule.h"
#include "UdpModule.h"

#include "wire/LanDatagram.h"
#include "wire/Torlink2.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrevan::kxd::test {
namespace {

constexpr std::uint8_t kTorlinkCom = 0;
constexpr std::uint8_t kLan = 4;

struct Traced {
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::uint8_t> received; // the RX lines one after another
};

// The lines of one endpoint; any line of it that is not of the trace's form fails the test.
Traced ReadTrace(const std::string& path, const std::string& endpoint) {
    const std::regex form(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d (TX|RX) (.*):((?: [0-9A-F]{2})+))");
    Traced traced;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(line, parts, form)) << line;
        if (parts.empty() || parts[2] != endpoint) {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        const std::string hex = parts[3];
        for (std::size_t at = 1; at < hex.size(); at += 3) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
        }
        if (parts[1] == "TX") {
            traced.sent.push_back(bytes);
        } else {
            traced.received.insert(traced.received.end(), bytes.begin(), bytes.end());
        }
    }
    return traced;
}

TEST(WireTrace, EachLibraryTracesTheBytesItSendsAndReceives) {
    const testsupport::TempFolder folder;
    const std::string trace = folder / "wire.log";
    const ScopedEnv variable("KXD_TRACE", trace);

    PtyModule module(ModuleConfig{});
    const ScopedEnv com("KXD_COM8", module.DeviceName());
    {
        DriverSession session(kTorlinkCom);
        DriverParamBlock port{};
        port[0] = 8;
        ASSERT_EQ(session.Init(port), 0);
        ASSERT_EQ(session.SetConfig(9600, 5000), 0);
        ASSERT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
    }
    const Traced serial = ReadTrace(trace, "KXDCOM COM8 " + module.DeviceName());
    ASSERT_EQ(serial.sent.size(), 1u);
    const auto request = torlink2::DecodeRequest(serial.sent[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->request.command, command::kIdentify);
    const auto reply = torlink2::DecodeReply(serial.received);
    ASSERT_TRUE(reply) << "the reply frame, whole, in the RX lines";
    EXPECT_EQ(reply->echo, EchoOf(request->request, request->tag));
    EXPECT_EQ(std::string(reply->reply.bytes.begin(), reply->reply.bytes.end()), "QV-8");

    UdpModule converter;
    {
        DriverSession session(kLan);
        DriverParamBlock params{};
        PackParamText(params.data(), "127.0.0.1");
        params[1] = converter.Port();
        params[2] = 5000;
        params[3] = 4;
        ASSERT_EQ(session.Init(params), 0);
        ASSERT_EQ(session.SetConfig(9600, 500), 0);
        ASSERT_EQ(session.Send(1, command::kIdentify, 2).Text(), "3.00");
    }
    const Traced lan = ReadTrace(trace, "KXD330 127.0.0.1:" + std::to_string(converter.Port()));
    ASSERT_EQ(lan.sent.size(), 1u);
    const auto sentDatagram = lan::Decode(lan.sent[0]);
    const auto receivedDatagram = lan::Decode(lan.received);
    ASSERT_TRUE(sentDatagram && receivedDatagram);
    EXPECT_EQ(receivedDatagram->sequence, sentDatagram->sequence);
    const auto lanReply = torlink2::DecodeReply(receivedDatagram->frame);
    ASSERT_TRUE(lanReply);
    EXPECT_EQ(std::string(lanReply->reply.bytes.begin(), lanReply->reply.bytes.end()), "3.00");
}

// Opened as the settings file is: without a reader a FIFO would block the opening for good,
// with one it would take the bytes away from the file a technician reads.
TEST(WireTrace, FifoAsTheTraceFileIsLeftAloneAndTheExchangeGoesOn) {
    const testsupport::TempFolder folder;
    const std::string fifo = folder / "wire.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ScopedEnv variable("KXD_TRACE", fifo);
    PtyModule module(ModuleConfig{});
    const ScopedEnv com("KXD_COM8", module.DeviceName());
    DriverParamBlock port{};
    port[0] = 8;
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "a reader waiting" : "no reader");
        const int reader = withReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        {
            DriverSession session(kTorlinkCom);
            ASSERT_EQ(session.Init(port), 0);
            ASSERT_EQ(session.SetConfig(9600, 5000), 0);
            EXPECT_EQ(session.Send(1, command::kIdentify, 0).Text(), "QV-8");
        }
        if (withReader) {
            std::array<char, 16> bytes{};
            EXPECT_LE(::read(reader, bytes.data(), bytes.size()), 0) << "nothing written to it";
            ::close(reader);
        }
    }
}

} // namespace
} // namespace ostrevan::kxd::test
