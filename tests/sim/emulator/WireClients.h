// Both ends a client of the emulator uses, without any of the program's code: a UDP socket
// on 127.0.0.1 that speaks LAN datagrams, and the pty slave opened as a serial line.
#pragma once

#include "module/WireVocabulary.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrevan::sim::emulator::testing {

using namespace std::chrono_literals;

// Long enough for an answer on a loaded machine; a missing answer is confirmed from the
// emulator's own log, never from this wait alone.
inline constexpr std::chrono::milliseconds kAnswerWait = 3s;
inline constexpr std::chrono::milliseconds kSilenceWait = 300ms;

class UdpClient {
public:
    explicit UdpClient(std::uint16_t emulatorPort);
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    // One Torlink-2 exchange through the LAN datagram (the tag is the low byte of the
    // sequence number); nullopt when no reply came.
    std::optional<Reply> Exchange(const Request& request, std::uint32_t baud = 9600,
                                  std::chrono::milliseconds wait = kAnswerWait);

private:
    int fd_ = -1;
    std::uint16_t sequence_ = 0;
};

class PtyClient {
public:
    // Opens the slave raw at the rate and parity given.
    PtyClient(const std::string& path, std::uint32_t baud, LineParity parity);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool Ok() const { return fd_ >= 0; }
    bool SetLine(std::uint32_t baud, LineParity parity);

    std::optional<Reply> ExchangeTorlink2(const Request& request,
                                          std::chrono::milliseconds wait = kAnswerWait);
    std::optional<Reply> ExchangeModbus(const Request& request,
                                        std::chrono::milliseconds wait = kAnswerWait);
    // Sends the frame as it is; the first whole reply frame of the protocol that comes back,
    // or nothing within the wait.
    std::vector<std::uint8_t> Transfer(std::span<const std::uint8_t> frame, Protocol protocol,
                                       std::chrono::milliseconds wait = kAnswerWait);

private:
    int fd_ = -1;
    std::uint8_t tag_ = 0;
};

} // namespace ostrevan::sim::emulator::testing
