// The standard COM port: Torlink-2 or Modbus RTU frames over a serial device.
//
// COM port n is the device named by the environment variable KXD_COM<n> when it is set
// (KXD_COM1=/dev/pts/7, KXD_COM3=/dev/ttyUSB0), else /dev/ttyS<n-1>.
#pragma once

#include "drivers/Backend.h"
#include "drivers/SerialLine.h"

#include <optional>
#include <string>

namespace ostrevan::sim {

// The device of COM port n (n >= 1); empty for 0.
std::string ComPortDevice(std::uint32_t port);

class SerialBackend : public Backend {
public:
    // nullopt when the device cannot be opened.
    static std::optional<SerialBackend> Open(std::uint32_t port, Protocol protocol);

    int SetConfig(const LinkConfig& config) override;
    int SendTorlink2(const Request& request, Reply& reply) override;
    int SendModbus(std::span<const std::uint8_t> request,
                   std::vector<std::uint8_t>& reply) override;

private:
    SerialBackend(SerialLine line, Protocol protocol);
    // Sends `request` and waits for the first whole reply frame that `matches`.
    template <typename Match>
    int Exchange(std::span<const std::uint8_t> request, Match matches,
                 std::vector<std::uint8_t>& reply);
    template <typename Match>
    int SendAndReceive(std::span<const std::uint8_t> request, Match matches,
                       std::vector<std::uint8_t>& reply);

    SerialLine line_;
    Protocol protocol_;
    // Set until an exchange ends cleanly: bytes of an unfinished exchange (a reply after
    // its time-out, the rest of a torn frame) or from before the line was set up may still
    // arrive, so the next request first empties the line.
    bool unsettled_ = true;
};

} // namespace ostrevan::sim
