// A LAN converter with a module behind it on 127.0.0.1 and an ephemeral port, served by
// the module and wire code, for the KX-330 library's tests.
#pragma once

#include "drivers/UdpSocket.h"
#include "module/Module.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace ostrevan::sim::test {

enum class UdpMisdeed {
    Drop,            // no answer
    FromAnotherPort, // the reply comes from another socket (a wrong peer) only
    LateThenOnTime,  // hold this reply back and send it just before the next one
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

private:
    void Run();

    UdpSocket socket_;
    UdpSocket stranger_;
    std::mutex lock_;
    Module module_;
    std::deque<UdpMisdeed> plans_;
    std::vector<std::uint8_t> heldBack_;
    std::atomic<bool> stop_{false};
    std::atomic<int> heard_{0};
    std::thread thread_;
};

} // namespace ostrevan::sim::test
