/*
 * Test-side clients that send requests to the emulator and wait, up to a deadline, for the reply
 * that answers them. UdpClient wraps each Torlink2 frame in a LAN datagram with a sequence number
 * and sends it to the loopback port. It skips datagrams until one carries that sequence and a
 * frame that answers the request. PtyClient opens a pty path in raw mode at a chosen rate and
 * parity, writes bytes, and feeds what it reads into a FrameSplitter until one whole reply frame
 * appears. Both loop through ReadableBefore, and the sequence_ and tag_ counters advance once per
 * exchange.
 */
#include "WireClients.h"

#include "emulator/PtyLine.h"
#include "wire/FrameSplitter.h"
#include "wire/LanDatagram.h"
#include "wire/ModbusRtu.h"
#include "wire/ReplyMatch.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace ostrevan::sim::emulator::testing {
namespace {

// Clamped at zero because poll waits for ever on a negative timeout; a deadline 30 ms past gives
// -30, which becomes 0.
int Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// Waits for input until the deadline; false once it has passed with nothing to read. The
// deadline is checked on every round, so an end that stays readable without giving data (a
// hang-up, a read error) cannot keep a caller's loop going.
bool ReadableBefore(int fd, std::chrono::steady_clock::time_point deadline) {
    const int left = Remaining(deadline);
    // A passed deadline ends the wait before polling, even if the descriptor is still readable.
    if (left == 0) {
        return false;
    }
    pollfd readable{fd, POLLIN, 0};
    // Any event counts here, hang-up and error included; the caller's read then tells data from
    // end of line.
    return poll(&readable, 1, left) > 0;
}

} // namespace

UdpClient::UdpClient(std::uint16_t emulatorPort) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    peer.sin_port = htons(emulatorPort);
    // Connected, so only the emulator's datagrams are taken.
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

UdpClient::~UdpClient() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::optional<Reply> UdpClient::Exchange(const Request& request, std::uint32_t baud,
                                         std::chrono::milliseconds wait) {
    // The Torlink2 tag is the sequence cut to its low byte, so sequence 0x0103 travels with tag
    // 0x03.
    const std::uint16_t sequence = ++sequence_;
    const auto frame = torlink2::EncodeRequest(request, static_cast<std::uint8_t>(sequence));
    const auto datagram = lan::Encode({sequence, baud, frame});
    if (send(fd_, datagram.data(), datagram.size(), 0) != static_cast<ssize_t>(datagram.size())) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::array<std::uint8_t, 512> buffer{};
    while (ReadableBefore(fd_, deadline)) {
        const ssize_t got = recv(fd_, buffer.data(), buffer.size(), 0);
        const auto reply =
            got > 0 ? lan::Decode(std::span(buffer.data(), std::size_t(got))) : std::nullopt;
        // Undecodable datagrams are skipped too; only the deadline ends the loop.
        if (!reply || reply->sequence != sequence) {
            continue; // a late reply to an earlier request
        }
        // A datagram with the right sequence whose frame does not answer the request is skipped as
        // well.
        if (ReplyAnswers(Protocol::Torlink2, frame, reply->frame)) {
            return torlink2::DecodeReply(reply->frame)->reply;
        }
    }
    return std::nullopt;
}

PtyClient::PtyClient(const std::string& path, std::uint32_t baud, LineParity parity) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && !SetLine(baud, parity)) {
        close(fd_);
        fd_ = -1;
    }
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool PtyClient::SetLine(std::uint32_t baud, LineParity parity) {
    termios line{};
    if (tcgetattr(fd_, &line) != 0) {
        return false;
    }
    // Raw mode turns off echo and line editing, so every byte written reaches the other end
    // unchanged; parity is set from scratch below.
    cfmakeraw(&line);
    cfsetspeed(&line, SpeedOfBaud(baud));
    line.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    line.c_iflag &= ~static_cast<tcflag_t>(INPCK | IGNPAR);
    if (parity != LineParity::None) {
        line.c_cflag |= PARENB;
        line.c_iflag |= INPCK;
    }
    if (parity == LineParity::Odd) {
        line.c_cflag |= PARODD;
    }
    // Reads return at once with whatever is there, so the poll deadline in Transfer alone decides
    // how long to wait.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    // A pty drops PARENB, and this C library then reports a failure for a request that
    // changed nothing else; so the result is judged by reading the settings back.
    tcsetattr(fd_, TCSANOW, &line);
    termios now{};
    // The flush also drops bytes queued under the old settings, so the next Transfer reads only
    // what follows its own write.
    return tcgetattr(fd_, &now) == 0 && cfgetospeed(&now) == SpeedOfBaud(baud) &&
           (now.c_cflag & PARODD) == (line.c_cflag & PARODD) &&
           (now.c_iflag & INPCK) == (line.c_iflag & INPCK) && tcflush(fd_, TCIOFLUSH) == 0;
}

std::vector<std::uint8_t> PtyClient::Transfer(std::span<const std::uint8_t> frame,
                                              Protocol protocol, std::chrono::milliseconds wait) {
    if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
        return {};
    }
    wire::FrameSplitter splitter(wire::Direction::Reply, {protocol});
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::array<std::uint8_t, 256> buffer{};
    while (ReadableBefore(fd_, deadline)) {
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got > 0) {
            splitter.Feed(std::span(buffer.data(), std::size_t(got)));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            break; // the far end has closed (EOF, or EIO on a pty)
        }
        // The first whole frame is returned; any bytes after it are dropped along with the
        // splitter.
        if (auto whole = splitter.Next()) {
            return std::move(whole->bytes);
        }
    }
    return {};
}

std::optional<Reply> PtyClient::ExchangeTorlink2(const Request& request,
                                                 std::chrono::milliseconds wait) {
    // The tag is advanced before encoding, so the first exchange carries tag 1 and the third
    // carries tag 3.
    const auto frame = torlink2::EncodeRequest(request, ++tag_);
    const auto bytes = Transfer(frame, Protocol::Torlink2, wait);
    if (!ReplyAnswers(Protocol::Torlink2, frame, bytes)) {
        return std::nullopt;
    }
    return torlink2::DecodeReply(bytes)->reply;
}

std::optional<Reply> PtyClient::ExchangeModbus(const Request& request,
                                               std::chrono::milliseconds wait) {
    const auto frame = modbus::EncodeRequest(request);
    const auto bytes = Transfer(frame, Protocol::ModbusRtu, wait);
    const auto decoded = modbus::DecodeReply(bytes);
    // An exception reply counts as no answer here; callers that need the exception bytes use
    // Transfer directly.
    if (!decoded || decoded->exception != 0 || !ReplyAnswers(Protocol::ModbusRtu, frame, bytes)) {
        return std::nullopt;
    }
    Reply reply;
    reply.status = decoded->status;
    // Only the first four data bytes are kept in the reply.
    std::copy_n(decoded->data.begin(), 4, reply.bytes.begin());
    return reply;
}

} // namespace ostrevan::sim::emulator::testing
