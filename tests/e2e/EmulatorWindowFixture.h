// The main window of the headless backend beside the emulator program. The emulator's state
// folder lives as long as the test and is also where the simulated drivers look
// (KXD_SIM_STATE_DIR); on request the simulated COM1 is the emulator's pty.
#pragma once

#include "app/Hlavni.h"
#include "emulator/EmulatorProcess.h"
#include "support/HeadlessApplication.h"
#include "support/SettingsFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan {

class EmulatorWindowTest : public testsupport::HeadlessApplicationTest {
protected:
    explicit EmulatorWindowTest(const char* statePrefix) : state_{statePrefix} {}

    // Starts the emulator with args followed by its state folder, then shows the main window.
    // The module is strict: it ignores a request on the pty that comes sooner than the
    // standard's silence after its reply.
    void StartEmulatorAndWindow(std::vector<std::string> args, bool comOnPty = false) {
        ASSERT_EQ(setenv("KXD_SIM_STATE_DIR", state_.Path().c_str(), 1), 0);
        args.insert(args.end(), {"--strict", "--state-dir", state_.Path()});
        std::string error;
        emulator_ = sim::emulator::EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM, args,
                                                          state_.Path(), error);
        ASSERT_NE(emulator_, nullptr) << error;
        if (comOnPty) {
            ASSERT_EQ(setenv("KXD_COM1", emulator_->PtyPath().c_str(), 1), 0);
            comOnPty_ = true;
        }
        window_ = application.CreateForm<TForm1>();
        window_->Show();
    }

    void TearDown() override {
        if (window_ != nullptr) {
            window_->Close();
        }
        if (emulator_ != nullptr) {
            EXPECT_TRUE(emulator_->Stop(SIGTERM)) << emulator_->Output();
        }
        if (comOnPty_) {
            unsetenv("KXD_COM1");
        }
        unsetenv("KXD_SIM_STATE_DIR");
    }

    std::string Log() const { return emulator_->Output(); }

    testsupport::TempFolder state_;
    testsupport::SettingsFolder settings_;
    std::unique_ptr<sim::emulator::EmulatorProcess> emulator_;
    TForm1* window_ = nullptr;

private:
    bool comOnPty_ = false;
};

} // namespace ostrevan
