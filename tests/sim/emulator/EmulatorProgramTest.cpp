// The emulator program as a user runs it: a child process, real frames over UDP on
// 127.0.0.1 and over its pty, stopped by a signal at the end of every test.
#include "WireClients.h"

#include "emulator/CommandInput.h"
#include "emulator/EmulatorProcess.h"
#include "module/Module.h"
#include "support/TempFolder.h"
#include "transaction/Commands.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ostrevan::sim::emulator::testing {
namespace {

Request Identify(std::uint8_t param) {
    return Request{1, command::kIdentify, param, {}};
}

Request ReadItem(std::uint8_t item, std::uint8_t address = 1) {
    return Request{address, command::kReadItem, command::kItemParam, {0, item, item, 0, 0}};
}

Request WriteItem(std::uint8_t item, std::uint8_t value) {
    return Request{1, command::kWriteItem, command::kItemParam, {0, item, item, value, value}};
}

std::string Text(const Reply& reply) {
    return std::string(reply.bytes.begin(), reply.bytes.end());
}

class EmulatorProgram : public ::testing::Test {
protected:
    void TearDown() override {
        if (process_) {
            EXPECT_TRUE(process_->Stop(SIGTERM)) << process_->Output();
        }
    }

    // Starts the program with its module's memory in this test's folder.
    void Start(std::vector<std::string> args) {
        args.insert(args.end(), {"--state-dir", dir_});
        std::string error;
        process_ = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args, dir_, error);
        ASSERT_NE(process_, nullptr) << error;
    }

    // The program's own account of what became of a request.
    std::string LogLine(const std::string& fragment) const {
        return process_->WaitForLine(fragment);
    }

    testsupport::TempFolder folder_{"emulator"};
    const std::string& dir_ = folder_.Path();
    std::unique_ptr<EmulatorProcess> process_;
};

TEST_F(EmulatorProgram, AnnouncesItsEndpointsAndTheModule) {
    Start({"--type", "817", "--firmware", "2.10", "--address", "7", "--rate", "19200"});
    EXPECT_EQ(process_->PtyPath().rfind("/dev/pts/", 0), 0u);
    EXPECT_NE(process_->UdpPort(), 0);
    EXPECT_NE(process_->Output().find(
                  "MODULE QV-817A 2.10 address 7 rate 19200 parity even protocol torlink2\n"),
              std::string::npos)
        << process_->Output();
}

TEST_F(EmulatorProgram, IdentifiesOverUdpAndOverThePty) {
    Start({"--type", "817", "--firmware", "2.10"});
    UdpClient udp(process_->UdpPort());
    PtyClient pty(process_->PtyPath(), 9600, LineParity::None);
    ASSERT_TRUE(pty.Ok());

    const std::array<std::string, 3> expected{"QV-8", "17A ", "2.10"};
    for (std::uint8_t param = 0; param < 3; ++param) {
        const auto overUdp = udp.Exchange(Identify(param));
        const auto overPty = pty.ExchangeTorlink2(Identify(param));
        ASSERT_TRUE(overUdp && overPty) << process_->Output();
        EXPECT_EQ(overUdp->status, 0);
        EXPECT_EQ(Text(*overUdp), expected[param]);
        EXPECT_EQ(*overPty, *overUdp);
    }
    // Each client's third request, with the tag it carried.
    EXPECT_FALSE(LogLine("REQ pty addr 1 cmd 0xC8 param 0x02 data 00 00 00 00 00 tag 0x03").empty())
        << process_->Output();
}

TEST_F(EmulatorProgram, WrittenItemReadsBackAndOutlivesTheProgram) {
    Start({});
    {
        UdpClient udp(process_->UdpPort());
        const auto written = udp.Exchange(WriteItem(item::kValidityTime, 30));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->status, 0);
        const auto read = udp.Exchange(ReadItem(item::kValidityTime));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes[2], 30);
        // The address takes effect only at a restart: the module still answers at 1.
        ASSERT_TRUE(udp.Exchange(WriteItem(item::kAddress, 9)));
        const auto address = udp.Exchange(ReadItem(item::kAddress));
        ASSERT_TRUE(address);
        EXPECT_EQ(address->bytes[2], 9);
    }
    ASSERT_TRUE(process_->Stop(SIGINT)) << process_->Output();

    Start({});
    UdpClient udp(process_->UdpPort());
    const auto read = udp.Exchange(ReadItem(item::kValidityTime));
    ASSERT_TRUE(read) << process_->Output();
    EXPECT_EQ(read->bytes[2], 30);
}

TEST_F(EmulatorProgram, DropsEveryNthReply) {
    Start({"--drop-every", "2"});
    UdpClient udp(process_->UdpPort());
    EXPECT_TRUE(udp.Exchange(Identify(0)));
    EXPECT_FALSE(udp.Exchange(Identify(1), 9600, kSilenceWait));
    EXPECT_FALSE(LogLine("(identify 1) -> no answer (reply dropped on purpose)").empty())
        << process_->Output();
    // The next exchange is answered, and not by the reply that was dropped.
    const auto next = udp.Exchange(Identify(2));
    ASSERT_TRUE(next);
    EXPECT_EQ(Text(*next), "3.00");
}

// Two requests in one write: the second comes before the reply to the first has gone out,
// and the strict module ignores it; a request after the silence is answered again.
TEST_F(EmulatorProgram, StrictModuleIgnoresARequestThatFollowsItsReplyTooSoon) {
    struct Case {
        Protocol protocol;
        std::vector<std::string> args;
        std::string wants; // 3.5 characters at 1200 Bd
    };
    for (const auto& [protocol, args, wants] :
         {Case{Protocol::Torlink2, {"--strict", "--rate", "1200"}, "29167 us"},
          Case{Protocol::ModbusRtu,
               {"--strict", "--rate", "1200", "--protocol", "modbus", "--parity", "none"},
               "32084 us"}}) {
        Start(args);
        PtyClient pty(process_->PtyPath(), 1200, LineParity::None);
        ASSERT_TRUE(pty.Ok());
        const auto frame = [protocol = protocol](std::uint8_t param) {
            return protocol == Protocol::Torlink2 ? torlink2::EncodeRequest(Identify(param), param)
                                                  : modbus::EncodeRequest(Identify(param));
        };
        std::vector<std::uint8_t> both = frame(0);
        const std::vector<std::uint8_t> second = frame(1);
        both.insert(both.end(), second.begin(), second.end());
        EXPECT_FALSE(pty.Transfer(both, protocol).empty()) << process_->Output();
        EXPECT_FALSE(LogLine("param 0x01 data 00 00 00 00 00").empty()) << process_->Output();
        EXPECT_NE(process_->Output().find(", strict module wants " + wants), std::string::npos)
            << process_->Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the silence at 1200 Bd
        EXPECT_FALSE(pty.Transfer(frame(2), protocol).empty()) << process_->Output();
        ASSERT_TRUE(process_->Stop(SIGTERM)) << process_->Output();
        process_.reset();
    }
}

// The adapter pulled out: at the second request the pty closes unanswered, and the client's
// end reads its end; UDP goes on.
TEST_F(EmulatorProgram, HangsUpThePtyAtTheChosenRequest) {
    Start({"--hang-up-after", "2"});
    PtyClient pty(process_->PtyPath(), 9600, LineParity::None);
    ASSERT_TRUE(pty.Ok());
    EXPECT_TRUE(pty.ExchangeTorlink2(Identify(0)));
    EXPECT_FALSE(pty.ExchangeTorlink2(Identify(1)));
    EXPECT_FALSE(LogLine("pty closed (--hang-up-after)").empty()) << process_->Output();
    UdpClient udp(process_->UdpPort());
    EXPECT_TRUE(udp.Exchange(Identify(2)));
}

// The standard frame in, the standard reply out, and an exception for a frame of a count
// other than 8.
TEST_F(EmulatorProgram, ModbusModuleAnswersTheStandardFrameByteForByte) {
    Start({"--protocol", "modbus", "--parity", "none", "--address", "3"});
    PtyClient pty(process_->PtyPath(), 9600, LineParity::None);
    ASSERT_TRUE(pty.Ok());
    const std::vector<std::uint8_t> identify{0x03, 0x45, 0x00, 0x08, 0x03, 0xC8, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x4A, 0x12};
    EXPECT_EQ(pty.Transfer(identify, Protocol::ModbusRtu),
              (std::vector<std::uint8_t>{0x03, 0x45, 0x00, 0x04, 0x03, 0xC8, 0x00, 0x00, 0x51, 0x56,
                                         0x2D, 0x38, 0xF3, 0x7C}))
        << process_->Output();
    EXPECT_FALSE(LogLine("REQ pty addr 3 cmd 0xC8 param 0x00 data 00 00 00 00 00 (").empty())
        << "no tag: " << process_->Output();

    const std::vector<std::uint8_t> countNine{0x03, 0x45, 0x00, 0x09, 0x03, 0xC8, 0x00, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x10, 0xC3, 0xFE};
    EXPECT_EQ(pty.Transfer(countNine, Protocol::ModbusRtu),
              (std::vector<std::uint8_t>{0x03, 0xC5, 0x03, 0x92, 0x91}));
}

struct LineCase {
    std::string name;
    std::vector<std::string> module;
    LineParity moduleLine; // the parity the module itself listens at
    std::uint32_t baud;
    LineParity parity;
    bool modbus;     // the frame's protocol
    std::string why; // the emulator's reason for its silence; empty when it answers
};

void PrintTo(const LineCase& lineCase, std::ostream* out) {
    *out << lineCase.name;
}

class EmulatorLine : public EmulatorProgram, public ::testing::WithParamInterface<LineCase> {};

TEST_P(EmulatorLine, AnswersOnlyAtItsRateParityAndProtocol) {
    const auto& c = GetParam();
    Start(c.module);
    PtyClient pty(process_->PtyPath(), c.baud, c.parity);
    ASSERT_TRUE(pty.Ok());
    const auto wait = c.why.empty() ? kAnswerWait : kSilenceWait;
    const auto reply = c.modbus ? pty.ExchangeModbus(ReadItem(item::kAddress), wait)
                                : pty.ExchangeTorlink2(ReadItem(item::kAddress), wait);
    if (c.why.empty()) {
        ASSERT_TRUE(reply) << process_->Output();
        EXPECT_EQ(reply->bytes[2], 1);
        return;
    }
    EXPECT_FALSE(reply);
    EXPECT_FALSE(LogLine("no answer (" + c.why + ")").empty()) << process_->Output();
    // The same pty at the module's own settings gets its answer.
    const bool modbusModule = c.moduleLine != LineParity::None;
    ASSERT_TRUE(pty.SetLine(9600, c.moduleLine));
    const auto answered = modbusModule ? pty.ExchangeModbus(ReadItem(item::kAddress))
                                       : pty.ExchangeTorlink2(ReadItem(item::kAddress));
    EXPECT_TRUE(answered) << process_->Output();
}

const std::vector<std::string> kModbusEven{"--protocol", "modbus"};
const std::vector<std::string> kModbusOdd{"--protocol", "modbus", "--parity", "odd"};
constexpr auto kNone = LineParity::None;
constexpr auto kEven = LineParity::Even;
constexpr auto kOdd = LineParity::Odd;

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorLine,
    ::testing::Values(
        LineCase{"Torlink2AtItsRate", {}, kNone, 9600, kNone, false, ""},
        LineCase{
            "OtherRate", {}, kNone, 19200, kNone, false, "line at 19200 Bd, module at 9600 Bd"},
        LineCase{"Torlink2WithParity",
                 {},
                 kNone,
                 9600,
                 kEven,
                 false,
                 "line parity even, module parity none"},
        LineCase{"ModbusFrameToTorlink2Module",
                 {},
                 kNone,
                 9600,
                 kNone,
                 true,
                 "modbus frame, module speaks torlink2"},
        LineCase{"ModbusEven", kModbusEven, kEven, 9600, kEven, true, ""},
        LineCase{"ModbusOdd", kModbusOdd, kOdd, 9600, kOdd, true, ""},
        LineCase{"ModbusEvenToOddModule", kModbusOdd, kOdd, 9600, kEven, true,
                 "line parity even, module parity odd"},
        LineCase{"ModbusOddToEvenModule", kModbusEven, kEven, 9600, kOdd, true,
                 "line parity odd, module parity even"},
        LineCase{"Torlink2FrameToModbusModule", kModbusEven, kEven, 9600, kEven, false,
                 "torlink2 frame, module speaks modbus"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(EmulatorProgram, AnswersAtItsOwnAddressOnly) {
    Start({"--address", "5"});
    UdpClient udp(process_->UdpPort());
    EXPECT_FALSE(udp.Exchange(ReadItem(item::kAddress, 1), 9600, kSilenceWait));
    EXPECT_FALSE(LogLine("no answer (addressed to 1, module is at 5)").empty())
        << process_->Output();
    const auto reply = udp.Exchange(ReadItem(item::kAddress, 5));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes[2], 5);
}

TEST_F(EmulatorProgram, InjectsRefusalsAndCorruptReadBack) {
    Start({"--fail", "0x65=7", "--corrupt-item", "52", "--status", "ERR24,FN"});
    UdpClient udp(process_->UdpPort());

    const auto cleared = udp.Exchange(Request{1, command::kClearStatus, 0, {}});
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 7);

    const auto status = udp.Exchange(Request{1, command::kReadStatus, 0, {}});
    ASSERT_TRUE(status);
    const std::uint32_t expected = statusbit::kPWR | statusbit::kERR24 | statusbit::kFN;
    EXPECT_EQ(status->bytes[0], expected & 0xFF);

    ASSERT_TRUE(udp.Exchange(WriteItem(item::kValidityTime, 30)));
    const auto read = udp.Exchange(ReadItem(item::kValidityTime));
    ASSERT_TRUE(read);
    EXPECT_NE(read->bytes[2], 30);
}

TEST_F(EmulatorProgram, FailsAtTheChosenItemAndCount) {
    Start({"--fail", "0x66:60@2=21", "--fail", "0x64@2+=7"});
    UdpClient udp(process_->UdpPort());
    const auto status = [&udp](const Request& request) {
        const auto reply = udp.Exchange(request);
        return reply ? int{reply->status} : -1;
    };
    EXPECT_EQ(status(ReadItem(item::kParity)), 0);
    EXPECT_EQ(status(ReadItem(item::kAddress)), 0);
    EXPECT_EQ(status(WriteItem(item::kParity, 1)), 0);
    EXPECT_EQ(status(ReadItem(item::kParity)), 21) << "the read-back after the write";
    EXPECT_EQ(status(ReadItem(item::kParity)), 0);
    const Request readStatus{1, command::kReadStatus, command::kStatusParam, {}};
    EXPECT_EQ(status(readStatus), 0);
    EXPECT_EQ(status(readStatus), 7);
    EXPECT_EQ(status(readStatus), 7);
    EXPECT_FALSE(LogLine("(read item 60) -> status 21").empty()) << process_->Output();
}

TEST_F(EmulatorProgram, StatusBitsTypedOnItsInputShowInTheNextRead) {
    Start({});
    UdpClient udp(process_->UdpPort());
    const auto registerWord = [&udp] {
        const auto reply = udp.Exchange(Request{1, command::kReadStatus, 0, {}});
        return reply ? std::optional<std::uint32_t>(reply->bytes[0] | reply->bytes[1] << 8 |
                                                    reply->bytes[2] << 16 | reply->bytes[3] << 24)
                     : std::nullopt;
    };
    struct Step {
        const char* line;
        std::uint32_t word;
    };
    const std::uint32_t pwr = statusbit::kPWR;
    for (const Step& step :
         {Step{"set FN,ERR24", pwr | statusbit::kFN | statusbit::kERR24},
          Step{"clear FN", pwr | statusbit::kERR24},
          Step{"  set prf ", pwr | statusbit::kERR24 | statusbit::kPRF}, Step{"clear all", 0}}) {
        ASSERT_TRUE(process_->SendLine(step.line));
        char shown[32];
        std::snprintf(shown, sizeof shown, "STATUS 0x%08X", step.word);
        EXPECT_FALSE(LogLine(shown).empty()) << step.line << "\n" << process_->Output();
        EXPECT_EQ(registerWord(), step.word) << step.line;
    }
    ASSERT_TRUE(process_->SendLine("toggle FN"));
    EXPECT_FALSE(LogLine("CMD toggle FN -> not understood").empty()) << process_->Output();
    EXPECT_EQ(registerWord(), 0u) << "a line that is no command changes nothing";
}

TEST_F(EmulatorProgram, ShowsTheOutputsAndDelaysReplies) {
    constexpr std::chrono::milliseconds delay{200};
    Start({"--delay-ms", std::to_string(delay.count())});
    UdpClient udp(process_->UdpPort());
    // Negation is set on every output by default, so writing only DOUT0 clears it alone.
    const auto sent = std::chrono::steady_clock::now();
    const auto reply =
        udp.Exchange(Request{1, command::kOutputs, command::kSetAllOutputs, {0, 1, 0, 0, 0}});
    const auto answeredAfter = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0);
    // The request reached the emulator after `sent`, so the reply held back from then on can
    // come no sooner than the delay after it. A busy machine only makes it later; an upper
    // bound would test the machine, not the emulator.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(answeredAfter).count(),
              delay.count());
    EXPECT_FALSE(LogLine("OUTPUTS 0xFFFFFFFE").empty()) << process_->Output();
    // Its output is a file, not a terminal: plain lines without escape codes.
    EXPECT_EQ(process_->Output().find('\x1b'), std::string::npos);
}

// What the emulator writes to a terminal, read from the master side of a pty of the test's own.
class TerminalScreen {
public:
    TerminalScreen() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        std::array<char, 128> name{};
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, name.data(), name.size()) != 0) {
            return;
        }
        slave_ = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Wide enough that no line is cut.
        const winsize size{40, 200, 0, 0};
        ioctl(slave_, TIOCSWINSZ, &size);
    }
    ~TerminalScreen() {
        close(master_);
        if (slave_ >= 0) {
            close(slave_);
        }
    }
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    int Slave() const { return slave_; }
    void CloseSlave() {
        close(slave_);
        slave_ = -1;
    }
    const std::string& Text() const { return text_; }

    // Keeps reading (so the emulator never blocks on a full terminal) until `fragment` shows.
    bool WaitFor(const std::string& fragment) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        std::array<char, 4096> buffer{};
        while (text_.find(fragment, seen_) == std::string::npos) {
            pollfd readable{master_, POLLIN, 0};
            if (std::chrono::steady_clock::now() >= deadline || poll(&readable, 1, 50) < 0) {
                return false;
            }
            const ssize_t got =
                (readable.revents & POLLIN) != 0 ? read(master_, buffer.data(), buffer.size()) : 0;
            if (got > 0) {
                text_.append(buffer.data(), static_cast<std::size_t>(got));
            }
        }
        seen_ = text_.find(fragment, seen_);
        return true;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string text_;
    std::size_t seen_ = 0;
};

TEST_F(EmulatorProgram, OnATerminalTheRunningOneWalks) {
    TerminalScreen screen;
    ASSERT_GE(screen.Slave(), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, screen.Slave(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args{OSTREVAN_EMULATOR_PROGRAM, "--state-dir", dir_};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    screen.CloseSlave();

    ASSERT_TRUE(screen.WaitFor("UDP 127.0.0.1:")) << screen.Text();
    ASSERT_TRUE(screen.WaitFor("\n")) << screen.Text();
    const auto portAt = screen.Text().find("UDP 127.0.0.1:") + std::string("UDP 127.0.0.1:").size();
    UdpClient udp(static_cast<std::uint16_t>(std::stoul(screen.Text().substr(portAt))));
    const std::array<std::string, 3> rows{"written   #....... ........",
                                          "written   .#...... ........",
                                          "written   ..#..... ........"};
    for (std::uint8_t bit = 0; bit < rows.size(); ++bit) {
        const std::uint8_t word = static_cast<std::uint8_t>(1u << bit);
        ASSERT_TRUE(udp.Exchange(
            Request{1, command::kOutputs, command::kSetAllOutputs, {0, word, 0, 0, 0}}));
        EXPECT_TRUE(screen.WaitFor(rows[bit])) << screen.Text();
        // The mark under the one set output, and the count of the steps.
        EXPECT_TRUE(screen.WaitFor(std::string(12 + bit, ' ') + "^ DOUT" + std::to_string(bit)))
            << screen.Text();
        EXPECT_TRUE(screen.WaitFor("output writes " + std::to_string(bit + 1) +
                                   "   running one at DOUT" + std::to_string(bit) + ", step " +
                                   std::to_string(bit + 1) + " (pass 1)"))
            << screen.Text();
    }
    // Drawn in place: the cursor goes back up over the area instead of scrolling on.
    EXPECT_NE(screen.Text().find("\x1b["), std::string::npos);
    EXPECT_EQ(screen.Text().find("REQ "), std::string::npos);

    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_TRUE(screen.WaitFor("Emulator stopped.")) << screen.Text();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(EmulatorProgram, PtyLinkExistsWhileRunningAndGoesAtTheEnd) {
    const std::string link = dir_ + "/com1";
    Start({"--pty-link", link});
    EXPECT_EQ(std::filesystem::read_symlink(link), process_->PtyPath());
    PtyClient pty(link, 9600, LineParity::None);
    EXPECT_TRUE(pty.ExchangeTorlink2(Identify(0)));

    ASSERT_TRUE(process_->Stop(SIGTERM)) << process_->Output();
    process_.reset();
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(EmulatorProgram, RefusesBadOptions) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--rate", "9601"},
                                                 {"--firmware", "3.0"},
                                                 {"--address", "256"},
                                                 {"--fail", "0x66=0"},
                                                 {"--drop-share", "1.5"},
                                                 {"--parity", "mark"},
                                                 {"--hang-up-after", "0"},
                                                 {"--bogus"}}) {
        std::string error;
        auto process = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args, dir_, error);
        EXPECT_EQ(process, nullptr) << args[0];
    }
}

// The far end of the line goes away while a reply is awaited, as when the emulator dies in
// the middle of an exchange: the exchange ends without a reply instead of polling a line
// that can bring nothing any more.
TEST(PtyClientLine, FarEndClosingDuringTheExchangeEndsIt) {
    int master = -1;
    int slave = -1;
    std::array<char, 128> name{};
    ASSERT_EQ(openpty(&master, &slave, name.data(), nullptr, nullptr), 0);
    PtyClient pty(name.data(), 9600, LineParity::None);
    ::close(slave);
    // Takes the request, then closes without answering.
    std::thread farEnd([master] {
        pollfd readable{master, POLLIN, 0};
        if (::poll(&readable, 1, 10000) > 0) {
            std::array<std::uint8_t, 64> request{};
            if (::read(master, request.data(), request.size()) < 0) {
                // closed below all the same
            }
        }
        ::close(master);
    });
    // Joined before any assertion can return: a thread left running would end the program.
    const bool opened = pty.Ok();
    const bool answered = opened && pty.ExchangeTorlink2(Identify(0), std::chrono::seconds(1));
    farEnd.join();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(answered);
}

// A child that shrugs the signal off must not hold the test up for ever: Stop gives up on it
// after a while, kills it and reports that it did not stop.
TEST(EmulatorProcessStop, ChildThatIgnoresTheSignalIsKilledAndReportedAsNotStopped) {
    const testsupport::TempFolder dir("emulator-stop");
    std::string error;
    auto process = EmulatorProcess::Start(
        "/bin/sh", {"-c", "trap '' TERM; echo READY; exec sleep 600"}, dir.Path(), error);
    ASSERT_NE(process, nullptr) << error;
    const pid_t pid = process->Pid();
    EXPECT_FALSE(process->Stop(SIGTERM));
    EXPECT_NE(kill(pid, 0), 0) << "the child is gone and reaped";
}

TEST(CommandInputLines, ALineBeyondTheBoundIsDroppedAndTheLinesAroundItAreRead) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Within the pipe's buffer, so that it is written whole before the first read.
    const std::string text = "clear all\n" + std::string(5 * CommandInput::kLongestLine, 'x') +
                             "\nset FN\n" + std::string(CommandInput::kLongestLine, 'y') + "\nlast";
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(ends[1]);
    CommandInput input(ends[0]);
    std::vector<std::string> lines;
    while (input.PollFd() >= 0) {
        for (std::string& line : input.ReadLines()) {
            lines.push_back(std::move(line));
        }
    }
    close(ends[0]);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"clear all", "set FN",
                                        std::string(CommandInput::kLongestLine, 'y'), "last"}));
}

} // namespace
} // namespace ostrevan::sim::emulator::testing
