// The standard COM port: Torlink-2 or Modbus RTU frames over a serial device.
//
// A reply counts only when it answers the request just sent (wire/ReplyMatch.h), and a
// module that answers after the time-out must never hand its reply to a later request.
// Whatever waits on the line is dropped before each request, and a frame that answers
// another request is read and passed over. Beyond that:
// - Torlink-2: every request carries a tag of its own, new for each request, which the
//   module echoes with the request's address, Command, Param and item.
// - Modbus RTU: the program's frame goes out as it is, and a reply names only its address and
//   function. After an exchange that got no reply, nothing goes to that address until the line
//   has been quiet for a guard time as long as that exchange's time-out, and what arrives
//   meanwhile is dropped. So a reply up to twice the time-out late is never taken for the next
//   request. A reply later still, to an identical request to the same address, is the limit
//   of the protocol: nothing in it tells the two apart. A request to another address needs
//   only the emptied line, as a late reply names its address; a new connection starts
//   without a guard. Lines run at 8 data bits, the parity of _SetConfig (0 none, 1 even,
//   2 odd), and two stop bits when there is no parity, as the standard has it.
// Both: a copy of the request read before the reply, as a 2-wire RS-485 adapter hands it
// back, is passed over. Bytes that never make a valid reply give kNoValidFrame, silence
// kTimeout.
//
// COM port n opens the device ComPortMap.h gives it (KXD_COM<n>, the mapping files of the
// user and beside the library, else the system's own port n), and the wire bytes go to the
// trace (WireTrace.h).
#pragma once

#include "kxd/Backend.h"
#include "kxd/DeviceFault.h"
#include "kxd/SerialLine.h"
#include "kxd/WireTrace.h"

#include <chrono>
#include <optional>
#include <string>

namespace ostrevan::kxd {

// The library's result for a Modbus exception code.
int ResultOfModbusException(std::uint8_t exception);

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
    // Before a Modbus request to the address under guard: waits until the line has been
    // quiet for the guard time, dropping what arrives. kNoValidFrame when the line never
    // falls quiet within the guard and the time-out.
    int KeepGuard(std::uint8_t address);
    std::uint8_t NextTag() { return ++tag_; }

    struct Guard {
        std::uint8_t address = 0;
        std::chrono::milliseconds length{0};
        SteadyTime quietSince;
    };

    SerialLine line_;
    Protocol protocol_;
    WireTrace trace_;
    // The tag of the last request. Its first value is drawn at random, so that a reply
    // still on its way from an earlier connection on the same line hardly ever carries the
    // tag of the first request of this one.
    std::uint8_t tag_ = 0;
    std::optional<Guard> guard_;
};

} // namespace ostrevan::kxd
