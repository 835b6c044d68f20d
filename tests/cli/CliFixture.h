// The terminal tool's module tests' common ground: the exit codes, the parse of a run's JSON
// and a fixture with an emulator and a folder of the test's own.
#pragma once

#include "CliProcess.h"
#include "emulator/EmulatorProcess.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan::testsupport::cli {

using nlohmann::json;
using sim::emulator::EmulatorProcess;

// Exit codes as --help lists them.
inline constexpr int kOk = 0;
inline constexpr int kBadInput = 2;
inline constexpr int kConnection = 3;
inline constexpr int kModuleError = 4;
inline constexpr int kReadBack = 5;
inline constexpr int kNothingFound = 6;
inline constexpr int kOtherSettings = 7;
inline constexpr int kInterrupted = 130;

inline json Parse(const CliRun& run) {
    // One JSON document per run; a parse error fails the test with the text seen.
    try {
        return json::parse(run.Out);
    } catch (const json::exception& error) {
        ADD_FAILURE() << error.what() << "\nout: " << run.Out << "\nerr: " << run.Err;
        return json::object();
    }
}

class CliTest : public ::testing::Test {
protected:
    // The settings file is an empty one of the test's own: nothing of a settings file beside
    // the program (or its default LAN address) ever reaches a command.
    CliTest() { std::ofstream(folder_ / "none.ini"); }
    std::vector<std::string> Settings() const { return {"--settings", folder_ / "none.ini"}; }

    // A strict module: a request on the pty that comes sooner than the standard's silence
    // after its reply is ignored, so every exchange over the pty checks the silence.
    void StartEmulator(std::vector<std::string> args) {
        args.insert(args.end(), {"--strict", "--state-dir", folder_.Path()});
        std::string error;
        emulator_ = EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args, folder_.Path(), error);
        ASSERT_NE(emulator_, nullptr) << error;
    }

    std::vector<std::string> Lan(const std::string& address, const std::string& rate) const {
        return {"--interface", "lan",    "--ip",
                "127.0.0.1",   "--port", std::to_string(emulator_->UdpPort()),
                "--address",   address,  "--rate",
                rate};
    }

    CliRun Run(std::vector<std::string> args) {
        const std::vector<std::string> settings = Settings();
        args.insert(args.begin(), settings.begin(), settings.end());
        std::map<std::string, std::string> environment{{"KXD_SIM_STATE_DIR", folder_.Path()}};
        if (emulator_ != nullptr) {
            environment["KXD_COM1"] = emulator_->PtyPath();
        }
        return testsupport::RunCli(OSTREVAN_CLI_PROGRAM, args, environment, folder_.Path());
    }

    void WriteProfile(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / name) << text;
    }

    std::string Log() const { return emulator_ != nullptr ? emulator_->Output() : ""; }

    // Lines of the emulator's log holding fragment so far.
    std::size_t Count(const std::string& fragment) const {
        const std::string log = Log();
        std::size_t count = 0;
        for (std::size_t at = log.find(fragment); at != std::string::npos;
             at = log.find(fragment, at + 1)) {
            ++count;
        }
        return count;
    }

    // Requests the emulator has seen so far.
    std::size_t Requests() const { return Count("REQ "); }

    // Waits until the emulator has printed its line for every request answered so far. It
    // prints them right after the replies, so a tool that has ended may be ahead of its log;
    // a command given on the emulator's input now comes back after them ("clear FN" changes
    // nothing in a module whose FN is not set).
    bool LogSettled() {
        const std::size_t before = Count("CMD clear FN");
        return emulator_->SendLine("clear FN") &&
               testsupport::WaitUntil([&] { return Count("CMD clear FN") > before; },
                                      std::chrono::seconds(30));
    }

    // What the emulator made of each request so far whose description (the part in brackets,
    // "write item 63 = 33", "set outputs 0x80000001") begins with `kind`, in the order seen.
    std::vector<std::string> Described(const std::string& kind) const {
        const std::string log = Log();
        std::vector<std::string> found;
        const std::string open = "(" + kind;
        for (std::size_t at = log.find(open); at != std::string::npos; at = log.find(open, at)) {
            const std::size_t close = log.find(')', at);
            if (close == std::string::npos) {
                break;
            }
            found.push_back(log.substr(at + 1, close - at - 1));
            at = close;
        }
        return found;
    }

    void TearDown() override {
        if (emulator_ != nullptr) {
            EXPECT_TRUE(emulator_->Stop(SIGTERM)) << emulator_->Output();
        }
    }

    testsupport::TempFolder folder_{"ostrevan-cli"};
    std::unique_ptr<EmulatorProcess> emulator_;
};

} // namespace ostrevan::testsupport::cli
