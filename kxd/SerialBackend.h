// The standard COM port: Torlink-2 or Modbus RTU frames over a serial device.
//
// Before every request the line is kept quiet for 3.5 characters at its rate (1.75 ms above
// 19200 Bd, wire/LineTiming.h), as the Modbus standard separates frames; Torlink-2 keeps the
// same silence, so that a module may tell frames apart by the gap either way. The silence counts
// from the later of the last byte received and the moment the last byte sent left the port (the
// library waits for that), and from the opening or a new rate of the line, whose earlier traffic it
// cannot know; bytes that come meanwhile are read away and start it again. The time-out of an
// exchange starts when its request has left the port, and it is lengthened by the adapter's
// latency timer where the system tells it (SerialLine::AdapterLatency).
//
// A reply counts only when it answers the request just sent (wire/ReplyMatch.h), and a
// module that answers after the time-out must never hand its reply to a later request.
// Whatever waits on the line is read away before each request, and a frame that answers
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
// Searching (_SetConfig's constant kScanConstant), a late reply is evidence of a module: a
// valid frame that answers one of the last requests that got no answer in time (Modbus: its
// address, function and CRC; Torlink-2: its echo with the tag) is reported as kLateReply
// (driver/ResultCodes.h), once, by an exchange that timed out or before a request is sent.
//
// A device that goes away under the connection (the adapter pulled out) gives
// kDeviceDisconnected, worded with the port and the device, and so does every later exchange.
//
// COM port n opens the device ComPortMap.h gives it (KXD_COM<n>, the mapping files of the
// user and beside the library, else the system's own port n), and the wire bytes go to the
// trace (WireTrace.h).
#pragma once

#include "kxd/Backend.h"
#include "kxd/DeviceFault.h"
#include "kxd/SerialLine.h"
#include "kxd/WireTrace.h"
#include "wire/FrameSplitter.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace ostrevan::kxd {

// The library's result for a Modbus exception code.
int ResultOfModbusException(std::uint8_t exception);

class SerialBackend : public Backend {
public:
    // nullopt when the device cannot be opened, with the code in `error`: kDeviceMissing,
    // kDeviceBusy or kDeviceNotPermitted, which `fault` then describes, else kPortOpen.
    // `fault` is the library's record of the last device fault: it must outlive the backend,
    // which records there a device that goes away under it.
    static std::optional<SerialBackend> Open(std::uint32_t port, Protocol protocol, int& error,
                                             DeviceFault& fault);

    int SetConfig(const LinkConfig& config) override;
    int SendTorlink2(const Request& request, Reply& reply) override;
    int SendModbus(std::span<const std::uint8_t> request,
                   std::vector<std::uint8_t>& reply) override;

private:
    // A late reply as kLateReply reports it.
    struct LateReport {
        bool sent = false; // the exchange's own request went out (and got no answer in time)
        std::uint8_t address = 0;
    };

    SerialBackend(SerialLine line, Protocol protocol, WireTrace trace, DeviceFault& fault,
                  std::uint32_t port, std::string device);
    // Keeps the silence, sends the request frame and waits for the first whole reply frame
    // that answers it; kLateReply with `late` when searching.
    int Exchange(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply,
                 LateReport& late);
    // Waits until the line has been quiet for the silence, reading away what comes; kNoValidFrame
    // when it never falls quiet before `limit`.
    int KeepSilence(SteadyTime limit);
    // Before a Modbus request to the address under guard: waits until the line has been
    // quiet for the guard time, dropping what arrives. kNoValidFrame when the line never
    // falls quiet within the guard and the time-out.
    int KeepGuard(std::uint8_t address);
    // Bytes read outside an exchange's wait: searched for late replies, else dropped.
    void Stray(std::span<const std::uint8_t> bytes);
    // A whole frame that answers no request under way: a late reply when it answers one that
    // got no answer in time.
    void NoteLate(const std::vector<std::uint8_t>& frame);
    bool TakeLate(bool sent, LateReport& late);
    // The code of a failed line operation: kDeviceDisconnected when the device went away.
    int LineFailure(int otherwise);
    int Disconnected();
    std::uint8_t NextTag() { return ++tag_; }

    struct Guard {
        std::uint8_t address = 0;
        std::chrono::milliseconds length{0};
        SteadyTime quietSince;
    };

    SerialLine line_;
    Protocol protocol_;
    WireTrace trace_;
    DeviceFault* fault_;
    std::uint32_t port_;
    std::string device_;
    bool disconnected_ = false;
    bool configured_ = false; // _SetConfig has set the line
    // The tag of the last request. Its first value is drawn at random, so that a reply
    // still on its way from an earlier connection on the same line hardly ever carries the
    // tag of the first request of this one.
    std::uint8_t tag_ = 0;
    std::optional<Guard> guard_;
    std::chrono::microseconds silence_;
    SteadyTime lastActivity_; // the last byte received or sent, or the line (re)configured
    bool searching_ = false;
    // Searching: the frames of the last requests that got no answer in time, and the
    // addresses of the modules that answered one of them late, not reported yet.
    std::deque<std::vector<std::uint8_t>> unanswered_;
    std::deque<std::uint8_t> late_;
    wire::FrameSplitter stray_;
};

} // namespace ostrevan::kxd
