// One connection through the program's own binding and Transact, as the dialogs make it.
#pragma once

#include "data/Dekl.h"
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"
#include "support/TransactExchange.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevan::kxd::test {

// The driver tests' own names for the shared helpers.
using Outcome = testsupport::TransactExchange;
using ScopedEnv = testsupport::ScopedEnvironmentVariable;

// Holds one handle of the given driver type. Init must succeed before SetConfig or Send are
// called. The destructor calls Done only while the last Init returned 0, so a handle that was
// never opened is not closed. Copying is deleted so that two objects cannot close the same handle.
class DriverSession {
public:
    explicit DriverSession(std::uint8_t type) : type_(type) {}
    ~DriverSession() {
        if (open_) {
            Done();
        }
    }
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    std::int32_t Init(const DriverParamBlock& params = {}) {
        const std::int32_t code = DriverInit(type_, handle_, params);
        open_ = code == 0;
        return code;
    }
    std::int32_t SetConfig(std::uint32_t rate, std::uint32_t timeout = 500,
                           std::uint32_t parity = 0) {
        // The fourth value is 2 in every call; parity defaults to 0.
        return DriverSetConfig(type_, handle_, rate, timeout, 2, parity);
    }
    Outcome Send(std::uint8_t address, std::uint8_t command, std::uint8_t param,
                 std::array<std::uint8_t, 5> data = {}) {
        return testsupport::Transacted(type_, handle_, address, command, param, data);
    }
    Outcome ReadItem(std::uint8_t address, std::uint8_t item) {
        // The item goes in bytes 1 and 2, and WriteItem puts the value in bytes 3 and 4, so a read
        // reply carries the value at d[3].
        return Send(address, command::kReadItem, 0, {0, item, item, 0, 0});
    }
    Outcome WriteItem(std::uint8_t address, std::uint8_t item, std::uint8_t value) {
        return Send(address, command::kWriteItem, 0, {0, item, item, value, value});
    }
    std::string Text(std::uint32_t code) {
        TextBuffer buffer{};
        ErrorText(type_, code, buffer);
        return BufferToString(buffer);
    }
    std::int32_t Done() {
        // Cleared before the call, so the destructor never calls Done a second time, even if
        // DriverDone fails.
        open_ = false;
        return DriverDone(type_, handle_);
    }
    std::uint32_t Handle() const { return handle_; }

private:
    std::uint8_t type_;
    std::uint32_t handle_ = 0;
    bool open_ = false;
};

// A private folder for the emulated modules' memory, removed afterwards.
class StateFolder {
public:
    const std::string& Path() const { return folder_.Path(); }

private:
    testsupport::TempFolder folder_{"ostrevan-sim"};
    // Members are built in declaration order, so folder_ exists before env_ reads its path. They
    // are destroyed in reverse, so the variable is restored before the folder is removed.
    ScopedEnv env_{"KXD_SIM_STATE_DIR", folder_.Path()};
};

} // namespace ostrevan::kxd::test
