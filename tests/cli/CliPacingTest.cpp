// The tool's tick, in this process over the recording fake COM library (which answers every
// request): outputs running-one pauses 500 ms between two steps and status --watch 500 ms
// between two reads. The pauses are seen through the sleep seam, never waited for.
#include "FakeDriverState.h"
#include "cli/Cli.h"
#include "platform/Console.h"
#include "platform/SleepSeam.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ostrevan::cli {
namespace {

class CliPacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder_ / "none.ini");
        fake::Reset();
        // Torlink-2 form: the address in slot 0, then Command and Param.
        fake::SetCallHook([this](const FakeCall& call) {
            if (call.Operation == kFakeSend) {
                timeline_.push_back("send " + std::to_string(call.Slots[1]) + " " +
                                    std::to_string(call.Slots[2]));
            }
        });
        platform::SetSleepObserverForTests([this](std::uint32_t milliseconds) {
            timeline_.push_back("pause " + std::to_string(milliseconds));
            if (onPause_) {
                onPause_();
            }
        });
    }

    void TearDown() override {
        platform::SetSleepObserverForTests(nullptr);
        fake::SetCallHook(nullptr);
        platform::SetStopRequest(false);
    }

    // The command on COM1 with a settings file of the test's own; its exit code.
    int Run(const std::vector<std::string>& command) {
        std::vector<std::string> args{"--settings", folder_ / "none.ini", "--com", "1"};
        args.insert(args.end(), command.begin(), command.end());
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunCli(args, out, err);
        out_ = out.str();
        err_ = err.str();
        return code;
    }

    // The identification that opens every connection: the type name's two halves and the
    // firmware version (Command 0xC8, Param 0, 1 and 2).
    static std::vector<std::string> Identification() {
        return {"send 200 0", "send 200 1", "send 200 2"};
    }

    testsupport::TempFolder folder_{"ostrevan-cli-pacing"};
    std::vector<std::string> timeline_;
    std::function<void()> onPause_;
    std::string out_;
    std::string err_;
};

TEST_F(CliPacingTest, RunningOnePausesHalfASecondBetweenTwoSteps) {
    ASSERT_EQ(Run({"outputs", "running-one", "--steps", "3", "--json"}), 0) << out_ << err_;
    // Command 1, Param 0x40: all outputs.
    std::vector<std::string> expected = Identification();
    expected.insert(expected.end(),
                    {"send 1 64", "pause 500", "send 1 64", "pause 500", "send 1 64"});
    EXPECT_EQ(timeline_, expected);
}

TEST_F(CliPacingTest, StatusWatchPausesHalfASecondBetweenTwoReads) {
    int pauses = 0;
    onPause_ = [&pauses] {
        if (++pauses == 3) {
            platform::SetStopRequest(true); // Ctrl-C during the third pause
        }
    };
    EXPECT_EQ(Run({"status", "--watch", "--json"}), 130) << out_ << err_;
    // Command 0x64: the status register.
    std::vector<std::string> expected = Identification();
    expected.insert(expected.end(), {"send 100 0", "pause 500", "send 100 0", "pause 500",
                                     "send 100 0", "pause 500"});
    EXPECT_EQ(timeline_, expected);
    const std::string last = out_.substr(out_.rfind('\n', out_.size() - 2) + 1);
    const nlohmann::json report = nlohmann::json::parse(last);
    EXPECT_EQ(report["reads"], 3) << out_;
    EXPECT_EQ(report["failed_reads"], 0) << out_;
}

} // namespace
} // namespace ostrevan::cli
