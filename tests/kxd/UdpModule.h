// A LAN converter with a module behind it on 127.0.0.1 and an ephemeral port, served by
// the module and wire code, for the KX-330 library's tests.
#pragma once

#include "kxd/UdpSocket.h"
#include "module/Module.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrevan::kxd::test {

// The emulated module plays the far end of the line.
using namespace ostrevan::sim;

enum class UdpMisdeed {
    Drop,            // no answer
    FromAnotherPort, // the reply comes from another socket (a wrong peer) only
    RepeatLater,     // answer, and send the same reply again just before the next one
};

class UdpModule {
public:
    explicit UdpModule(const ModuleConfig& stored = {});
    ~UdpModule();
    UdpModule(const UdpModule&) = delete;
    UdpModule& operator=(const UdpModule&) = delete;

    std::uint16_t Port() const { return socket_.LocalPeer().port; }
    void Plan(UdpMisdeed misdeed);
    int Heard() const { return heard_; }
    // Waits until at least `count` datagrams have been heard; false when that takes longer
    // than a loaded machine ever needs.
    bool WaitForHeard(int count) const;
    // The sequence numbers of the requests heard, in order.
    std::vector<std::uint16_t> Sequences();

private:
    void Run();

    UdpSocket socket_;
    UdpSocket stranger_;
    std::mutex lock_;
    Module module_;
    std::deque<UdpMisdeed> plans_;
    std::vector<std::uint8_t> repeat_;
    std::vector<std::uint16_t> sequences_;
    std::atomic<bool> stop_{false};
    std::atomic<int> heard_{0};
    std::thread thread_;
};

} // namespace ostrevan::kxd::test
