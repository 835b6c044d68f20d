// The status register monitor in a Qt window (offscreen) polling the emulator program over
// UDP on 127.0.0.1 for a minute: the period between reads (median and worst, from the start
// of one read to the start of the next) and the program's CPU time while it polls, as a share
// of one core. Goal: median within 5 ms of 500 ms, CPU under 1 %.
//
// bench_status_polling [seconds]   (default 60)
#include "data/Dekl.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/StatReg.h"
#include "driver/KXDxxx.h"
#include "emulator/EmulatorProcess.h"
#include "ui/qt/QtBackend.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace ostrevan;
using Clock = std::chrono::steady_clock;

constexpr int kLanConverter = 4;

// User and system times are summed in whole seconds and microseconds separately; the microsecond
// sum may exceed one million and still adds up correctly after the division.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    // The last argument 0 keeps a platform already set by the caller.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = std::filesystem::temp_directory_path() / "ostrevan-polling-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("state folder");
        return 1;
    }
    std::string error;
    auto emulator = sim::emulator::EmulatorProcess::Start(
        OSTREVAN_EMULATOR_PROGRAM, {"--quiet", "--state-dir", folder}, folder, error);
    if (emulator == nullptr) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    ui::qt::QtBackend backend;
    ui::TApplication application(backend);
    TData data;
    ResetData(&data);
    {
        std::unique_ptr<TFormPripojeni> connect(ui::CreateForm<TFormPripojeni>(&application));
        connect->SetData(&data);
        connect->Show(); // the program data's defaults in the fields: address 1, 9600 Bd
        connect->ComboBox2->UserSelect(kLanConverter);
        connect->Edit2->UserEdit("127.0.0.1");
        connect->Edit3->UserEdit(std::to_string(emulator->UdpPort()));
        connect->Edit4->UserEdit("1000");
        connect->Button1->Click();
        if (!ConnectionUsable(data)) {
            std::fprintf(stderr, "no connection: %s\n", connect->Panel1->Caption().c_str());
            return 1;
        }
    }

    std::vector<Clock::time_point> reads;
    // Two reads a second at the 500 ms period, plus slack: 60 s reserves 136 entries.
    reads.reserve(static_cast<std::size_t>(seconds) * 2 + 16);
    long failed = 0;
    double cpuAtFirstRead = 0;
    std::unique_ptr<TForm15> monitor(ui::CreateForm<TForm15>(&application));
    monitor->SetData(&data);
    // The form's own tick handler is copied out before it is replaced, so the wrapper below can
    // still run the real read; calling OnTimer from inside itself would recurse instead.
    const auto poll = monitor->Timer1->OnTimer;
    monitor->Timer1->OnTimer = [&] {
        // The CPU baseline is taken at the first read, so start-up, connecting and building the
        // window stay out of the share.
        if (reads.empty()) {
            cpuAtFirstRead = CpuSeconds();
        }
        // Stamped before the read runs, so each period spans from the start of one read to the
        // start of the next.
        reads.push_back(Clock::now());
        poll();
        // A read counts as failed unless the status panel shows the OK text once the handler has
        // run.
        failed += monitor->StatusBar1->Panel(0).Text() == " V pořádku" ? 0 : 1;
    };
    // Closing the monitor ends ShowModal's event loop, so the polling runs for about the given
    // seconds.
    QTimer::singleShot(seconds * 1000, [&] { monitor->Close(); });
    monitor->ShowModal();
    const double cpu = CpuSeconds() - cpuAtFirstRead;
    monitor.reset();
    DriverDone(data.InterfaceType, data.Handle);
    emulator->Stop(SIGTERM);
    std::filesystem::remove_all(folder);

    // Three reads give at least two periods for the median and percentiles below.
    if (reads.size() < 3) {
        std::fprintf(stderr, "only %zu reads\n", reads.size());
        return 1;
    }
    std::vector<double> periods;
    for (std::size_t i = 1; i < reads.size(); ++i) {
        periods.push_back(Ms(reads[i] - reads[i - 1]));
    }
    // Seconds from the first read's start to the last's: 121 reads at 500 ms give 60 s.
    const double wall = Ms(reads.back() - reads.front()) / 1000;
    std::sort(periods.begin(), periods.end());
    std::printf("reads %zu (failed %ld) over %.1f s\n", reads.size(), failed, wall);
    // With 120 sorted periods, the median is element 60 and p99 element 118.
    std::printf("period ms: median %.2f  min %.2f  p99 %.2f  worst %.2f\n",
                periods[periods.size() / 2], periods.front(), periods[periods.size() * 99 / 100],
                periods.back());
    // CPU seconds over wall seconds as a percentage of one core: 0.3 s over 60 s is 0.5 %.
    std::printf("CPU while polling: %.3f s of %.1f s = %.3f %% of one core\n", cpu, wall,
                100 * cpu / wall);
    return 0;
}
