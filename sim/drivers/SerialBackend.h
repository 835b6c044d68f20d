// The standard COM port: Torlink-2 or Modbus RTU frames over a serial device.
//
// A reply counts only when it answers the request just sent (wire/ReplyMatch.h): every
// request carries a tag of its own, new for each request, which the module echoes with the
// request's address, Command, Param and item. Whatever waits on the line is dropped before
// each request, and a frame that answers another request is read and passed over, so a
// module that answers after the time-out can never hand its reply to the next request.
//
// COM port n opens the device ComPortMap.h gives it (KXD_COM<n>, the mapping file beside the
// library, else the system's own port n), and the wire bytes go to the trace (WireTrace.h).
#pragma once

#include "drivers/Backend.h"
#include "drivers/DeviceFault.h"
#include "drivers/SerialLine.h"
#include "drivers/WireTrace.h"

#include <optional>
#include <string>

namespace ostrevan::sim {

class SerialBackend : public Backend {
public:
    // nullopt when the device cannot be opened, with the code in `error`: kDeviceMissing,
    // kDeviceBusy or kDeviceNotPermitted, which `fault` then describes, else kPortOpen.
    static std::optional<SerialBackend> Open(std::uint32_t port, Protocol protocol, int& error,
                                             DeviceFault& fault);

    int SetConfig(const LinkConfig& config) override;
    int SendTorlink2(const Request& request, Reply& reply) override;
    int SendModbus(std::span<const std::uint8_t> request,
                   std::vector<std::uint8_t>& reply) override;

private:
    SerialBackend(SerialLine line, Protocol protocol, WireTrace trace);
    // Empties the line, sends the request frame and waits for the first whole reply frame
    // that answers it.
    int Exchange(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply);
    std::uint8_t NextTag() { return ++tag_; }

    SerialLine line_;
    Protocol protocol_;
    WireTrace trace_;
    // The tag of the last request. Its first value is drawn at random, so that a reply
    // still on its way from an earlier connection on the same line hardly ever carries the
    // tag of the first request of this one.
    std::uint8_t tag_ = 0;
};

} // namespace ostrevan::sim
