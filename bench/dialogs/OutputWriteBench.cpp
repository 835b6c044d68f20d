// A whole "Zapsat" of the output configuration dialog against the emulator program over UDP
// on 127.0.0.1: nine items written and read back (18 exchanges) with the 17 pauses of 1 ms,
// on the headless backend and on the Qt backend (offscreen, the dialog shown and its status
// bar painted), beside the floor that no program can beat: the same 18 datagrams over a bare
// socket and the same 17 pauses through the same sleep. The rounds take the three in turn
// so that a change of machine load touches them alike; medians keep a stray scheduling delay
// from deciding the ratio. Goal: both ratios at most 1.1.
// The same "Zapsat" over Modbus RTU on a strict emulator's pty at 9600 Bd, on the headless
// backend, beside the floor of a bare master that sends the same 18 frames with the same
// pauses and keeps the standard's silence of 3.5 characters before each request, as the
// library does. Goal: at most 1.1.
//
//   bench_output_write [ROUNDS] [WRITES_PER_ROUND]     (defaults 15 and 10)
#include "dialogs/NastavDOUT.h"
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "emulator/EmulatorProcess.h"
#include "platform/Sleep.h"
#include "transaction/ConfigItems.h"
#include "ui/headless/HeadlessBackend.h"
#include "ui/qt/QtBackend.h"
#include "wire/LanDatagram.h"
#include "wire/LineTiming.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ostrevan;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kLanType = 4;
constexpr std::uint8_t kModbusComType = 5;
constexpr std::uint32_t kEvenParityCode = 1;
constexpr std::uint8_t kAddress = 1;
constexpr std::uint32_t kBaud = 9600;
constexpr std::uint32_t kTimeoutMs = 2000;
constexpr int kPollMs = 2000;
constexpr std::uint32_t kPauseMs = 1;
constexpr const char* kWritten = " Konfigurace zapsána.";

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor: the dialog's 18 requests as datagrams over a connected socket, and its pauses.
class BareWrite {
public:
    explicit BareWrite(std::uint16_t port) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        peer.sin_port = htons(port);
        ok_ = fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
        const ModuleConfig config = MakeDefaultModuleConfig();
        for (const std::uint8_t item : item::kOutputOrder) {
            const std::uint8_t value = *item::FieldOf(config, item);
            datagrams_.push_back(Datagram(item::WriteItemRequest(item, value)));
            datagrams_.push_back(Datagram(item::ReadItemRequest(item)));
        }
    }
    ~BareWrite() { close(fd_); }
    BareWrite(const BareWrite&) = delete;
    BareWrite& operator=(const BareWrite&) = delete;

    bool Ok() const { return ok_; }
    // Write, pause, read back, pause, ... as the dialog does: 18 round trips, 17 pauses.
    bool Run() {
        for (std::size_t i = 0; i < datagrams_.size(); ++i) {
            if (!Exchange(datagrams_[i])) {
                return false;
            }
            if (i + 1 < datagrams_.size()) {
                platform::SleepMs(kPauseMs);
            }
        }
        return true;
    }

private:
    static std::vector<std::uint8_t> Datagram(const item::ItemRequest& request) {
        const wire::Request frame{kAddress, request.command, request.param, request.data};
        return wire::lan::Encode({1, kBaud, wire::torlink2::EncodeRequest(frame, 1)});
    }
    bool Exchange(const std::vector<std::uint8_t>& datagram) {
        if (send(fd_, datagram.data(), datagram.size(), 0) < 0) {
            return false;
        }
        pollfd readable{fd_, POLLIN, 0};
        return poll(&readable, 1, kPollMs) > 0 && recv(fd_, buffer_.data(), buffer_.size(), 0) > 0;
    }

    int fd_ = -1;
    bool ok_ = false;
    std::vector<std::vector<std::uint8_t>> datagrams_;
    std::array<std::uint8_t, 256> buffer_{};
};

// The floor over the pty: the dialog's 18 Modbus RTU frames from a bare master that keeps the
// silence before each request and waits for each to leave the port, with the same pauses.
class BarePtyWrite {
public:
    explicit BarePtyWrite(const std::string& device) {
        fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios line{};
        ok_ = fd_ >= 0 && tcgetattr(fd_, &line) == 0;
        cfmakeraw(&line);
        cfsetspeed(&line, B9600);
        line.c_cflag |= PARENB; // even parity; the pty keeps INPCK for the emulator to see
        line.c_iflag |= INPCK;
        line.c_cc[VMIN] = 0;
        line.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &line);
        const ModuleConfig config = MakeDefaultModuleConfig();
        for (const std::uint8_t item : item::kOutputOrder) {
            const std::uint8_t value = *item::FieldOf(config, item);
            frames_.push_back(Frame(item::WriteItemRequest(item, value)));
            frames_.push_back(Frame(item::ReadItemRequest(item)));
        }
    }
    ~BarePtyWrite() { close(fd_); }
    BarePtyWrite(const BarePtyWrite&) = delete;
    BarePtyWrite& operator=(const BarePtyWrite&) = delete;

    bool Ok() const { return ok_; }
    bool Run() {
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            std::this_thread::sleep_until(lastReply_ + silence_);
            if (!Exchange(frames_[i])) {
                return false;
            }
            if (i + 1 < frames_.size()) {
                platform::SleepMs(kPauseMs);
            }
        }
        return true;
    }

private:
    static std::vector<std::uint8_t> Frame(const item::ItemRequest& request) {
        return wire::modbus::EncodeRequest(
            {kAddress, request.command, request.param, request.data});
    }
    bool Exchange(const std::vector<std::uint8_t>& frame) {
        if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()) ||
            tcdrain(fd_) != 0) {
            return false;
        }
        std::size_t got = 0;
        pollfd readable{fd_, POLLIN, 0};
        while (got < wire::modbus::kReplyLength) {
            if (poll(&readable, 1, kPollMs) <= 0) {
                return false;
            }
            const ssize_t n = read(fd_, buffer_.data() + got, buffer_.size() - got);
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        lastReply_ = Clock::now();
        return true;
    }

    int fd_ = -1;
    bool ok_ = false;
    std::vector<std::vector<std::uint8_t>> frames_;
    std::array<std::uint8_t, 64> buffer_{};
    Clock::time_point lastReply_{};
    const std::chrono::microseconds silence_ =
        wire::FrameSilence(kBaud, wire::Protocol::ModbusRtu); // 3.5 characters
};

// The program's side: an application on a backend, the dialog shown over a connection to the
// emulator through the LAN converter's stand-in library, and "Zapsat" pressed.
// Over the pty instead (port 0): Modbus RTU on COM1, which KXD_COM1 points at the pty.
class DialogWrite {
public:
    DialogWrite(ui::Backend& backend, std::uint16_t port) : application_(backend) {
        data_.InterfaceType = port != 0 ? kLanType : kModbusComType;
        data_.IpAddress = "127.0.0.1";
        DriverParamBlock params{};
        if (port != 0) {
            PackParamText(params.data(), data_.IpAddress.c_str());
            params[1] = port;
            params[2] = static_cast<std::int32_t>(kTimeoutMs);
            params[3] = 4;
        } else {
            params[0] = 1;
        }
        std::uint32_t handle = 0;
        ok_ = DriverInit(data_.InterfaceType, handle, params) == 0 &&
              DriverSetConfig(data_.InterfaceType, handle, kBaud, kTimeoutMs, 2,
                              port != 0 ? 0 : kEvenParityCode) == 0;
        data_.Handle = handle;
        data_.Connected = ok_ ? 1 : 0;
        data_.FirmwareVersion = 300;
        form_.reset(ui::CreateForm<TFormNastavDOUT>(&application_));
        form_->SetData(&data_);
        form_->Show();
        QCoreApplication::processEvents();
    }
    ~DialogWrite() {
        form_.reset();
        DriverDone(data_.InterfaceType, data_.Handle);
    }
    DialogWrite(const DialogWrite&) = delete;
    DialogWrite& operator=(const DialogWrite&) = delete;

    bool Ok() const { return ok_; }
    bool Run() {
        form_->Button1->Click();
        return form_->StatusBar1->Panel(0).Text() == kWritten;
    }

private:
    ui::TApplication application_;
    TData data_;
    std::unique_ptr<TFormNastavDOUT> form_;
    bool ok_ = false;
};

struct Series {
    const char* Name;
    std::vector<double> Milliseconds;
};

// Times up to `writes` writes of one kind into out; false as soon as one fails.
template <class Writer> bool TimeWrites(Writer& writer, int writes, std::vector<double>& out) {
    for (int i = 0; i < writes && writer.Ok(); ++i) {
        const auto start = Clock::now();
        if (!writer.Run()) {
            return false;
        }
        out.push_back(MillisecondsSince(start));
    }
    return writer.Ok();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int writes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char name[] = "bench_output_write";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv); // one for the whole run; each Qt backend borrows it

    std::string dir = (std::filesystem::temp_directory_path() / "bench-outputs-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a folder for the emulator\n");
        return 1;
    }
    std::string error;
    auto emulator = sim::emulator::EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM, {"--quiet", "--state-dir", dir}, dir, error);
    if (!emulator) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::filesystem::remove_all(dir);
        return 1;
    }
    const std::uint16_t port = emulator->UdpPort();
    // A strict Modbus RTU module on a pty of its own: a request without the silence before it
    // would go unanswered and the write fail.
    const std::string comDir = dir + "/com";
    std::filesystem::create_directories(comDir);
    auto comEmulator = sim::emulator::EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM,
        {"--quiet", "--strict", "--no-udp", "--protocol", "modbus", "--parity", "even", "--rate",
         std::to_string(kBaud), "--state-dir", comDir},
        comDir, error);
    if (!comEmulator) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::filesystem::remove_all(dir);
        return 1;
    }
    const std::string pty = comEmulator->PtyPath();
    setenv("KXD_COM1", pty.c_str(), 1);

    std::array<Series, 5> series{Series{"bare UDP + pauses", {}}, Series{"headless backend", {}},
                                 Series{"Qt backend (offscreen)", {}},
                                 Series{"bare pty + pauses + silence", {}},
                                 Series{"headless, Modbus RTU pty", {}}};
    bool ok = true;
    const std::array<std::function<bool(std::vector<double>&)>, 5> runs{
        [&](std::vector<double>& out) {
            BareWrite bare(port);
            return TimeWrites(bare, writes, out);
        },
        [&](std::vector<double>& out) {
            ui::HeadlessBackend backend;
            DialogWrite dialog(backend, port);
            return TimeWrites(dialog, writes, out);
        },
        [&](std::vector<double>& out) {
            ui::qt::QtBackend backend;
            DialogWrite dialog(backend, port);
            return TimeWrites(dialog, writes, out);
        },
        [&](std::vector<double>& out) {
            BarePtyWrite bare(pty);
            return TimeWrites(bare, writes, out);
        },
        [&](std::vector<double>& out) {
            ui::HeadlessBackend backend;
            DialogWrite dialog(backend, 0);
            return TimeWrites(dialog, writes, out);
        }};
    for (int round = 0; round < rounds && ok; ++round) {
        for (std::size_t k = 0; k < runs.size() && ok; ++k) {
            const std::size_t which = (static_cast<std::size_t>(round) + k) % runs.size();
            ok = runs[which](series[which].Milliseconds);
            if (!ok) {
                std::fprintf(stderr, "%s: a write failed\n", series[which].Name);
            }
        }
    }

    std::printf("whole \"Zapsat\" of the output configuration, 18 exchanges and 17 pauses of "
                "1 ms; medians of %d writes each\n",
                rounds * writes);
    // Each measured series against the bare series before it (UDP for the first two, the
    // pty for the last).
    const std::array<std::size_t, 5> floorOf{0, 0, 0, 3, 3};
    for (std::size_t k = 0; k < series.size(); ++k) {
        const double median = Median(series[k].Milliseconds);
        std::printf("%-30s %8.3f ms", series[k].Name, median);
        const double floor = Median(series[floorOf[k]].Milliseconds);
        if (floorOf[k] != k && floor > 0.0) {
            const double ratio = median / floor;
            std::printf("   ratio %.3f %s", ratio,
                        ratio <= 1.1 ? "(goal 1.1 met)" : "(goal 1.1 MISSED)");
        }
        std::printf("\n");
    }
    comEmulator->Stop(SIGTERM);
    comEmulator.reset();
    emulator->Stop(SIGTERM);
    emulator.reset();
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
