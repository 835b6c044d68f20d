// The serial line on a pseudo-terminal, the far end reading what the driver's end was set
// to. A pseudo-terminal never keeps PARENB, and tcsetattr refuses a change that asks for
// nothing else: setting the same parity twice is where a line judged by that result fails.
#include "emulator/PtyLine.h"
#include "kxd/SerialLine.h"

#include <gtest/gtest.h>

#include <array>
#include <pty.h>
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

} // namespace
} // namespace ostrevan::kxd::test
