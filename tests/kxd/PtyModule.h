// A module on the far end of a pseudo-terminal, served by the module and wire code, for the
// COM libraries' tests. It reads the rate and parity the driver set from the terminal, as
// a line would carry them, and can be told to misbehave for the next requests.
#pragma once

#include "emulator/PtyLine.h"
#include "kxd/SerialLine.h"
#include "module/Module.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrevan::kxd::test {

// The emulated module plays the far end of the line.
using namespace ostrevan::sim;

enum class Misdeed {
    Drop,              // no answer at all
    OtherAddressFirst, // a reply from another address before the real one
    Garble,            // one byte of the reply flipped
    Exception,         // a Modbus exception instead of the reply
    LongerReply,       // Modbus: five reply bytes, and bytes 4 to 6 not the request's
    EchoRequest,       // a copy of the request before the reply, as a 2-wire adapter has it
    HoldBack,          // the reply kept until SendHeldBack, as a module answering late
    LateThenOnTime,    // the reply kept and sent just before the reply to the next request
    HangUp,            // the line closed instead of the reply, as an adapter pulled out
};

class PtyModule {
public:
    PtyModule(const ModuleConfig& stored, ModuleOptions options = {});
    ~PtyModule();
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    const std::string& DeviceName() const { return name_; }
    void Plan(Misdeed misdeed);
    int FramesHeard() const { return heard_; }
    // Waits until at least `count` frames have been heard; false when that takes longer
    // than a loaded machine ever needs.
    bool WaitForFramesHeard(int count) const;
    void SetStatusBits(std::uint32_t bits);
    // Sends the reply held back and waits until it has reached the driver's end of the
    // line; false when there was none or it never arrived. A driver that is reading the line
    // meanwhile may take it before it is seen arrived: then only the write is waited for.
    bool SendHeldBack(bool waitForArrival = true);
    // Closes the line at once, as an adapter pulled out between two exchanges.
    void HangUpNow();
    // From now on a request that starts sooner than the standard's silence after the last
    // reply is ignored, as a strict module does; Ignored counts them.
    void BeStrict() { strict_ = true; }
    int Ignored() const { return ignored_; }
    // A zero byte on the line every `every` (a few milliseconds unless told), until StopNoise.
    void StartNoise(std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
        noiseEveryMs_ = static_cast<int>(every.count());
        noise_ = true;
    }
    void StopNoise() { noise_ = false; }
    // The last frame heard, as it came.
    std::vector<std::uint8_t> LastHeard() const;
    // The settings the driver gave its end of the line.
    std::optional<sim::emulator::PtyLine> DriverLine() const;

private:
    void Run();
    void Answer(const std::vector<std::uint8_t>& request, Protocol protocol,
                std::chrono::steady_clock::time_point started);
    void CloseLine();

    int master_ = -1;
    int slave_ = -1; // kept open, so the line never hangs up between connections
    std::string name_;
    mutable std::mutex lock_;
    Module module_;
    std::deque<Misdeed> plans_;
    std::vector<std::uint8_t> heldBack_;
    std::vector<std::uint8_t> late_;
    std::vector<std::uint8_t> lastHeard_;
    std::atomic<bool> noise_{false};
    std::atomic<int> noiseEveryMs_{5};
    std::atomic<bool> strict_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<int> ignored_{0};
    std::chrono::steady_clock::time_point lastReply_{};
    std::atomic<bool> stop_{false};
    std::atomic<int> heard_{0};
    std::atomic<int> failedWrites_{0};
    std::thread thread_;
};

} // namespace ostrevan::kxd::test
