// A day of polling and a long running-one test on the headless backend's virtual clock,
// against the emulated module inside the PCI card's stand-in library: 172,800 status reads
// (24 hours at 500 ms) and 100,000 running-one steps. Prints the resident memory and the
// open descriptors before and after each run, and every read or step that did not come back
// as it should. Goal: no growth, nothing lost. The argument is the number of measured
// rounds of each (default 3).
#include "data/Dekl.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/StatReg.h"
#include "driver/KXDxxx.h"
#include "ui/headless/HeadlessBackend.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace ostrevan;

constexpr int kTickMs = 500;
constexpr long kReads = 172800;
constexpr long kSteps = 100000;
constexpr int kPciCard = 2;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
        count -= 3; // ".", ".." and the listing's own descriptor
    }
    return count;
}

struct Sample {
    long Resident;
    int Descriptors;
    std::size_t Paints;
};

Sample Take(const ui::HeadlessBackend& backend) {
    return {ResidentKiB(), OpenDescriptors(), backend.Paints().size()};
}

void Report(const char* what, long done, long lost, const Sample& before, const Sample& after) {
    std::printf("%-13s %7ld done, %ld lost | RSS %ld -> %ld KiB (%+ld) | fds %d -> %d | "
                "repaints kept %zu -> %zu\n",
                what, done, lost, before.Resident, after.Resident, after.Resident - before.Resident,
                before.Descriptors, after.Descriptors, before.Paints, after.Paints);
}

// Warms up with a tenth of the run, so that first-use allocations do not count as growth,
// then runs the whole count `rounds` times: a difference that settles after the first round
// is the heap settling in, one that repeats is growth.
template <class Run>
void Soak(const char* what, ui::HeadlessBackend& backend, long count, int rounds, Run run) {
    run(count / 10);
    for (int round = 0; round < rounds; ++round) {
        const Sample before = Take(backend);
        const long lost = run(count);
        Report(round == 0 ? what : "  once more", count, lost, before, Take(backend));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::string folder = std::filesystem::temp_directory_path() / "ostrevan-soak-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || setenv("KXD_SIM_STATE_DIR", folder.c_str(), 1) != 0) {
        std::perror("state folder");
        return 1;
    }
    ui::HeadlessBackend backend;
    ui::TApplication application(backend);
    TData data;
    ResetData(&data);
    {
        std::unique_ptr<TFormPripojeni> connect(ui::CreateForm<TFormPripojeni>(&application));
        connect->SetData(&data);
        connect->Show();
        connect->ComboBox2->UserSelect(kPciCard);
        connect->Button1->Click();
        if (!ConnectionUsable(data)) {
            std::fprintf(stderr, "no connection: %s\n", connect->Panel1->Caption().c_str());
            return 1;
        }
    }

    std::unique_ptr<TForm15> monitor(ui::CreateForm<TForm15>(&application));
    monitor->SetData(&data);
    monitor->Show();
    Soak("status reads", backend, kReads, rounds, [&](long reads) {
        long lost = 0;
        for (long i = 0; i < reads; ++i) {
            monitor->StatusBar1->Panel(0).SetText("");
            backend.AdvanceClock(kTickMs);
            lost += monitor->StatusBar1->Panel(0).Text() == " V pořádku" ? 0 : 1;
        }
        return lost;
    });
    monitor.reset();

    std::unique_ptr<TForm9> outputs(ui::CreateForm<TForm9>(&application));
    outputs->SetData(&data);
    outputs->Show();
    outputs->Button3->Click();
    std::uint32_t expected = 1;
    Soak("running steps", backend, kSteps, rounds, [&](long steps) {
        long lost = 0;
        for (long i = 0; i < steps; ++i) {
            outputs->StatusBar1->Panel(0).SetText("");
            backend.AdvanceClock(kTickMs);
            const bool good = outputs->StatusBar1->Panel(0).Text() == " Data zapsána" &&
                              outputs->OutputWord() == expected;
            lost += good ? 0 : 1;
            expected = NextRunningPattern(expected);
        }
        return lost;
    });
    outputs->Button2->Click();
    outputs.reset();

    DriverDone(data.InterfaceType, data.Handle);
    std::filesystem::remove_all(folder);
    return 0;
}
