// One connection through the program's own binding and Transact, as the dialogs make it.
#pragma once

#include "data/Dekl.h"
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "transaction/Transact.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrevan::sim::test {

struct Outcome {
    std::uint8_t status = 0;
    std::array<std::uint8_t, 5> d{}; // D1..D5 after Transact

    // Skips D1 and turns D2..D5 into a four-character text such as "QV-8".
    std::string Text() const { return std::string(d.begin() + 1, d.end()); }
};

// Owns one driver handle. Init must come first; SetConfig and the exchanges follow; Done is called
// by the destructor when Init succeeded.
class DriverSession {
public:
    explicit DriverSession(std::uint8_t type) : type_(type) {}
    ~DriverSession() {
        // Done runs only if Init returned 0, so a failed Init never releases a handle it did not
        // get.
        if (open_) {
            Done();
        }
    }
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // open_ is set only on code 0, which arms the destructor's Done.
    std::int32_t Init(const DriverParamBlock& params = {}) {
        const std::int32_t code = DriverInit(type_, handle_, params);
        open_ = code == 0;
        return code;
    }
    std::int32_t SetConfig(std::uint32_t rate, std::uint32_t timeout = 500,
                           std::uint32_t parity = 0) {
        // The fourth argument is fixed at 2. parity is the driver's code, 0 by default.
        return DriverSetConfig(type_, handle_, rate, timeout, 2, parity);
    }
    Outcome Send(std::uint8_t address, std::uint8_t command, std::uint8_t param,
                 std::array<std::uint8_t, 5> data = {}) {
        Outcome outcome;
        outcome.d = data;
        // 0xEE is a status no exchange returns, so a call that never writes the status cannot pass
        // for success.
        outcome.status = 0xEE;
        ReplyBuffer reply{};
        Transact(type_, handle_, address, command, param, outcome.d[0], outcome.d[1], outcome.d[2],
                 outcome.d[3], outcome.d[4], outcome.status, reply);
        return outcome;
    }
    Outcome ReadItem(std::uint8_t address, std::uint8_t item) {
        // The item is sent in both D2 and D3, and D4/D5 are left zero.
        return Send(address, command::kReadItem, 0, {0, item, item, 0, 0});
    }
    Outcome WriteItem(std::uint8_t address, std::uint8_t item, std::uint8_t value) {
        // Item and value are each sent twice, in D2/D3 and D4/D5.
        return Send(address, command::kWriteItem, 0, {0, item, item, value, value});
    }
    std::string Text(std::uint32_t code) {
        TextBuffer buffer{};
        // The text depends on the library type as well as the code.
        ErrorText(type_, code, buffer);
        return BufferToString(buffer);
    }
    std::int32_t Done() {
        // open_ is cleared before DriverDone, so the destructor never repeats Done even when it
        // fails.
        open_ = false;
        return DriverDone(type_, handle_);
    }
    std::uint32_t Handle() const { return handle_; }

private:
    std::uint8_t type_;
    std::uint32_t handle_ = 0;
    bool open_ = false;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    // Remembers whether the variable existed and its value, then overwrites it.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Restores a variable that existed and removes one that did not.
        if (had_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // Copying is deleted, so each saved value is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// A private folder for the emulated modules' memory, removed afterwards.
class StateFolder {
public:
    StateFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrevan-sim-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder. The KXD_SIM_STATE_DIR
        // variable then points at it.
        path_ = ::mkdtemp(pattern.data());
        env_.emplace("KXD_SIM_STATE_DIR", path_.string());
    }
    ~StateFolder() {
        // The variable is restored before the folder is removed. Removal errors are ignored.
        env_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<ScopedEnv> env_;
};

} // namespace ostrevan::sim::test
