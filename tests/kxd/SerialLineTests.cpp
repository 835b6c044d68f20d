// The serial line on a pseudo-terminal, the far end reading what the driver's end was set
// to. A pseudo-terminal never keeps PARENB, and tcsetattr refuses a change that asks for
// nothing else: setting the same parity twice is where a line judged by that result fails.
#include "emulator/PtyLine.h"
#include "kxd/SerialLine.h"

#include <gtest/gtest.h>

#include <array>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ostrevan::kxd::test {
namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        std::array<char, 128> name{};
        if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) == 0) {
            name_ = name.data();
        }
    }
    ~PseudoTerminal() {
        if (!name_.empty()) {
            ::close(master_);
            ::close(slave_);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlaveName() const { return name_; }
    int Master() const { return master_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

struct LineStep {
    std::uint32_t baud;
    LineParity parity;
};

TEST(SerialLineOnPty, EverySettingTakesHoldAlsoWhenRepeated) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.SlaveName().empty()) << "openpty failed";
    auto line = SerialLine::Open(terminal.SlaveName());
    ASSERT_TRUE(line);
    constexpr std::array<LineStep, 8> steps{{{9600, LineParity::Even},
                                             {9600, LineParity::Even},
                                             {19200, LineParity::Odd},
                                             {19200, LineParity::Odd},
                                             {19200, LineParity::Even},
                                             {115200, LineParity::None},
                                             {115200, LineParity::None},
                                             {2400, LineParity::Even}}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_TRUE(line->Configure(steps[i].baud, steps[i].parity));
        const auto far = sim::emulator::ReadPtyLine(terminal.Master());
        ASSERT_TRUE(far);
        EXPECT_EQ(far->baud, steps[i].baud);
        EXPECT_EQ(far->parity, steps[i].parity);
    }
}

// A terminal named by mistake (--device /dev/pts/N) is left as it was found: echo, line
// editing and its rate, after the line was set raw at another rate and parity. Also when the
// line moved to another owner before it was closed, and when another line was assigned over
// it (the settings go back before its handle closes).
TEST(SerialLineOnPty, ClosingPutsBackTheSettingsOpeningFound) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.SlaveName().empty()) << "openpty failed";
    termios found{};
    ASSERT_EQ(::tcgetattr(terminal.Master(), &found), 0);
    found.c_lflag |= ECHO | ICANON | ISIG;
    found.c_oflag |= OPOST;
    ::cfsetispeed(&found, B38400);
    ::cfsetospeed(&found, B38400);
    ASSERT_EQ(::tcsetattr(terminal.Master(), TCSANOW, &found), 0);
    ASSERT_EQ(::tcgetattr(terminal.Master(), &found), 0);
    enum class End { ClosedWhereOpened, MovedBeforeTheClose, AssignedOver };
    for (const End end : {End::ClosedWhereOpened, End::MovedBeforeTheClose, End::AssignedOver}) {
        SCOPED_TRACE(static_cast<int>(end));
        {
            auto line = SerialLine::Open(terminal.SlaveName());
            ASSERT_TRUE(line);
            ASSERT_TRUE(line->Configure(9600, LineParity::Odd, StopBits::Two));
            termios raw{};
            ASSERT_EQ(::tcgetattr(terminal.Master(), &raw), 0);
            ASSERT_EQ(raw.c_lflag & ECHO, 0U); // the line did change the terminal
            if (end == End::MovedBeforeTheClose) {
                SerialLine owner = std::move(*line);
            } else if (end == End::AssignedOver) {
                *line = SerialLine();
                termios left{};
                ASSERT_EQ(::tcgetattr(terminal.Master(), &left), 0);
                EXPECT_EQ(left.c_lflag, found.c_lflag) << "put back by the assignment itself";
            }
        }
        termios left{};
        ASSERT_EQ(::tcgetattr(terminal.Master(), &left), 0);
        EXPECT_EQ(left.c_lflag, found.c_lflag);
        EXPECT_EQ(left.c_iflag, found.c_iflag);
        EXPECT_EQ(left.c_oflag, found.c_oflag);
        EXPECT_EQ(left.c_cflag, found.c_cflag);
        EXPECT_EQ(::cfgetospeed(&left), B38400);
        EXPECT_EQ(left.c_cc[VMIN], found.c_cc[VMIN]);
    }
}

} // namespace
} // namespace ostrevan::kxd::test
