// A whole "Zapsat" of the output configuration dialog against the emulator program over UDP
// on 127.0.0.1: nine items written and read back (18 exchanges) with the 17 pauses of 1 ms,
// on the headless backend and on the Qt backend (offscreen, the dialog shown and its status
// bar painted), beside the floor that no program can beat: the same 18 datagrams over a bare
// socket and the same 17 pauses through the same sleep. The rounds take the three in turn
// so that a change of machine load touches them alike; medians keep a stray scheduling delay
// from deciding the ratio. Goal: both ratios at most 1.1.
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
#include <filesystem>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ostrevan;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kLanType = 4;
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

// The program's side: an application on a backend, the dialog shown over a connection to the
// emulator through the LAN converter's stand-in library, and "Zapsat" pressed.
class DialogWrite {
public:
    DialogWrite(ui::Backend& backend, std::uint16_t port) : application_(backend) {
        data_.InterfaceType = kLanType;
        data_.IpAddress = "127.0.0.1";
        DriverParamBlock params{};
        PackParamText(params.data(), data_.IpAddress.c_str());
        params[1] = port;
        params[2] = static_cast<std::int32_t>(kTimeoutMs);
        params[3] = 4;
        std::uint32_t handle = 0;
        ok_ = DriverInit(kLanType, handle, params) == 0 &&
              DriverSetConfig(kLanType, handle, kBaud, kTimeoutMs, 2, 0) == 0;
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
        DriverDone(kLanType, data_.Handle);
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

    std::array<Series, 3> series{Series{"bare UDP + pauses", {}}, Series{"headless backend", {}},
                                 Series{"Qt backend (offscreen)", {}}};
    bool ok = true;
    const std::array<std::function<bool(std::vector<double>&)>, 3> runs{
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

    const double floor = Median(series[0].Milliseconds);
    std::printf("whole \"Zapsat\" of the output configuration, 18 exchanges over UDP and 17 "
                "pauses of 1 ms; medians of %d writes each\n",
                rounds * writes);
    for (const Series& s : series) {
        const double median = Median(s.Milliseconds);
        std::printf("%-24s %8.3f ms", s.Name, median);
        if (&s != &series[0] && floor > 0.0) {
            const double ratio = median / floor;
            std::printf("   ratio %.3f %s", ratio,
                        ratio <= 1.1 ? "(goal 1.1 met)" : "(goal 1.1 MISSED)");
        }
        std::printf("\n");
    }
    emulator->Stop(SIGTERM);
    emulator.reset();
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
