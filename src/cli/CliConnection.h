// The connection the tool works over: the settings file's interface with the command line's
// overrides, opened and identified the way the connection dialog does it, and closed again
// when the command ends.
#pragma once

#include "cli/CliOptions.h"
#include "data/Dekl.h"
#include "transaction/ConfigTransfer.h"
#include "transaction/Identification.h"

#include <cstdint>
#include <string>

namespace ostrevan::cli {

// The program data the command starts from: defaults, the settings file (beside the program,
// or --settings), then the overrides. False with a message when an override does not fit the
// interface (an IP address for a COM port, say). --device becomes KXD_COM<n> of the COM port
// in this process's environment, which the serial libraries read before anything else.
bool BuildData(const CliOptions& options, TData& data, std::string& error);

// The DriverParams of data's interface; the LAN converter's slot 0 points into
// data.IpAddress, which must stay put while the block is used.
void FillDriverParams(TData& data, std::uint32_t lanTimeoutMs);

// One open connection, closed by the destructor.
// The text of a code or status, worded by the interface's loaded library.
std::string CodeText(std::uint8_t type, std::uint32_t code);

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // DriverInit, DriverSetConfig with the rate's time-out and the parity, and the three
    // identification requests. False with the message (as the connection dialog words it).
    bool Open(TData& data, std::string& error);
    void Close();

    // Where a failed Open stopped, and the library's code or the request's status there.
    enum class Stage { None, Init, Identify };
    struct Failure {
        Stage At = Stage::None;
        std::int32_t Code = 0;
    };
    Failure LastFailure() const { return failure_; }

    const ModuleIdentity& Identity() const { return identity_; }
    ModuleLink Link() const { return {type_, handle_, address_}; }
    // The text of a code or status, worded by the loaded library.
    std::string CodeText(std::uint32_t code) const;
    // What follows a time-out's text: the settings the connection used (interface, its port,
    // device or address, module address, rate, protocol) and the command that finds out what
    // differs. Empty for any other code.
    std::string TimeoutAdvice(std::uint32_t code) const;

private:
    std::string settings_; // the settings Open used, in words
    bool open_ = false;
    std::uint8_t type_ = 0;
    std::uint32_t handle_ = 0;
    std::uint8_t address_ = 0;
    ModuleIdentity identity_;
    Failure failure_;
};

} // namespace ostrevan::cli
