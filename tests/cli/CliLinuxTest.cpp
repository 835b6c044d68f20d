// What the tool shows on a terminal and reads of the machine's devices, in this process: the
// progress bar of scan and diagnose on a standard error that is a terminal (a pseudo-terminal
// here) and nowhere else, and ports over a device tree of the test's own, which it lists
// without opening any device in it.
#include "cli/CliOptions.h"
#include "cli/Command.h"
#include "cli/PortsCommand.h"
#include "cli/Progress.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ostrevan::cli {
namespace {

// Bytes waiting on a descriptor, read until nothing more comes for a moment.
std::string Drain(int fd) {
    std::string bytes;
    std::array<char, 4096> buffer{};
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 200) == 1 && (ready.revents & POLLIN) != 0) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return bytes;
}

// The process's standard error on a pseudo-terminal (raw, so the bytes arrive as written)
// or on a pipe, until the end of the scope.
class StandardErrorRedirected {
public:
    explicit StandardErrorRedirected(bool terminal) {
        int far = -1;
        if (terminal) {
            EXPECT_EQ(::openpty(&near_, &far, nullptr, nullptr, nullptr), 0);
            termios raw{};
            ::tcgetattr(far, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(far, TCSANOW, &raw);
        } else {
            std::array<int, 2> ends{};
            EXPECT_EQ(::pipe(ends.data()), 0);
            near_ = ends[0];
            far = ends[1];
        }
        std::cerr.flush();
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(far, STDERR_FILENO);
        ::close(far);
    }
    ~StandardErrorRedirected() {
        Restore();
        ::close(near_);
    }
    StandardErrorRedirected(const StandardErrorRedirected&) = delete;
    StandardErrorRedirected& operator=(const StandardErrorRedirected&) = delete;

    // Everything written so far; the standard error goes back to where it was.
    std::string Written() {
        std::cerr.flush();
        const std::string bytes = Drain(near_);
        Restore();
        return bytes;
    }

private:
    void Restore() {
        if (saved_ >= 0) {
            std::cerr.flush();
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }

    int near_ = -1;
    int saved_ = -1;
};

constexpr const char* kClearLine = "\r\033[K";

TEST(CliProgressBar, DrawsOnATerminalAndClearsItsLineAtTheEnd) {
    StandardErrorRedirected terminal(true);
    {
        ProgressBar bar(true);
        bar.Show(0, 4, "9600 Bd");
        bar.Show(3, 12, "19200 Bd, adresa 7");
        bar.Show(12, 12, "hotovo");
        bar.Show(5, 0, "nothing to count");
    }
    // Thirty places, filled by the share done; the per cent right-aligned in three.
    EXPECT_EQ(terminal.Written(),
              std::string(kClearLine) + "[..............................]   0 % 9600 Bd" +
                  kClearLine + "[#######.......................]  25 % 19200 Bd, adresa 7" +
                  kClearLine + "[##############################] 100 % hotovo" + kClearLine);
}

TEST(CliProgressBar, DrawsNothingElsewhereOrWhenNotWanted) {
    for (const bool onTerminal : {false, true}) {
        StandardErrorRedirected redirected(onTerminal);
        {
            ProgressBar bar(!onTerminal); // on a pipe wanted, on the terminal not
            bar.Show(1, 2, "9600 Bd");
            bar.Clear();
        }
        EXPECT_EQ(redirected.Written(), "") << (onTerminal ? "terminal" : "pipe");
    }
}

// Names opened in a folder while it lives (the folder itself left out).
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0) << std::strerror(errno);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    std::vector<std::string> Opened() const {
        std::vector<std::string> names;
        const std::string events = Drain(fd_);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= events.size();) {
            inotify_event event{};
            std::memcpy(&event, events.data() + at, sizeof event);
            if (event.len > 0) {
                names.emplace_back(events.c_str() + at + sizeof event);
            }
            at += sizeof event + event.len;
        }
        return names;
    }

private:
    int fd_ = -1;
};

struct PortsRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

PortsRun Ports(const std::vector<std::string>& args, const kxd::DeviceFolders& folders) {
    CliOptions options;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, options, error)) << error;
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunPortsIn({options, out, err}, folders);
    return {code, out.str(), err.str()};
}

// A serial port of the machine's own (ttyS0, with a port behind it: COM1 unless something
// names COM1) and a USB adapter, which no COM number opens unless named.
TEST(CliPorts, ListsAPortOfTheMachineAsDefaultAndOpensNoDevice) {
    testsupport::ScopedEnvironmentVariable com1("KXD_COM1");
    com1.Clear();
    const testsupport::TempFolder tree("ostrevan-cli-devices");
    // No mapping file of the user's own names COM1 either.
    const testsupport::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", tree / "config");
    const std::string dev = tree / "dev";
    std::filesystem::create_directories(dev);
    std::filesystem::create_directories(tree / "tty/ttyS0");
    std::ofstream(tree / "tty/ttyS0/type") << "4\n";
    std::ofstream(dev + "/ttyS0");
    std::ofstream(dev + "/ttyUSB0");
    const kxd::DeviceFolders folders{dev, tree / "tty"};

    const OpenWatch watch(dev);
    const PortsRun json = Ports({"ports", "--json"}, folders);
    const PortsRun human = Ports({"ports"}, folders);
    EXPECT_EQ(watch.Opened(), std::vector<std::string>{}) << "a device was opened";

    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    const nlohmann::json result = nlohmann::json::parse(json.Out);
    EXPECT_EQ(result["ports"], nlohmann::json::parse(R"([
        {"device":")" + dev + R"(/ttyS0","target":null,"com":1,"source":"default",
         "mapping_file":null,"present":true,"com_reachable":true},
        {"device":")" + dev + R"(/ttyUSB0","target":null,"com":null,"source":null,
         "mapping_file":null,"present":true,"com_reachable":null}
    ])"))
        << json.Out;
    EXPECT_EQ(human.ExitCode, 0) << human.Err;
    EXPECT_EQ(human.Out, "COM1      " + dev + "/ttyS0 (výchozí)\n(bez COM) " + dev + "/ttyUSB0\n");

    // The watch sees an open when there is one.
    std::ifstream(dev + "/ttyS0").close();
    EXPECT_EQ(watch.Opened(), std::vector<std::string>{"ttyS0"});
}

} // namespace
} // namespace ostrevan::cli
