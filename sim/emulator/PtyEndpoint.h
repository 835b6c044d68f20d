// The emulator's serial side: a pseudo-terminal whose slave a client opens as its COM port.
#pragma once

#include "emulator/PtyLine.h"
#include "module/Module.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ostrevan::sim::emulator {

// A client's rate and parity as the pty shows them.
using ClientLine = PtyLine;

class PtyEndpoint {
public:
    // Opens the pair in raw mode; on failure Ok() is false and Error() says why.
    PtyEndpoint();
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

    // Rate and parity the client last configured on its side of the line.
    std::optional<ClientLine> ClientLineSettings() const;

    // Reads what the client sent; 0 when nothing is waiting.
    std::size_t Read(std::span<std::uint8_t> into);
    bool Write(std::span<const std::uint8_t> bytes);

    // Creates a symlink to the slave, replacing an older symlink (never a regular file).
    bool CreateLink(const std::string& linkPath);

    // Closes both ends and removes the symlink, as an adapter pulled out: the client's end
    // reads its end and fails to write. MasterFd() is -1 afterwards.
    void HangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
    std::string error_;
};

} // namespace ostrevan::sim::emulator
