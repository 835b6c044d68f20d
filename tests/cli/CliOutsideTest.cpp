// ostrevan-cli where its surroundings are not as expected: one command a run, nothing of its
// own on the line when it starts with standard descriptors closed (nor of the program or the
// emulator), output that did not reach its destination never reported as success, a watch
// that ends with its reader, profiles as people save them, and device messages that name the
// device.
#include "CliFixture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ostrevan {
namespace {

using nlohmann::json;
using testsupport::ChildStreams;
using testsupport::CliProcess;
using testsupport::CliRun;
using namespace testsupport::cli;

class CliOutsideTest : public CliTest {
protected:
    std::vector<std::string> LanWith(std::vector<std::string> tail) const {
        std::vector<std::string> args = Lan("1", "9600");
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    }

    // The tool started as Run() starts it, with streams of the test's choosing.
    std::unique_ptr<CliProcess> Start(std::vector<std::string> args, const ChildStreams& streams,
                                      std::map<std::string, std::string> environment = {}) {
        const std::vector<std::string> settings = Settings();
        args.insert(args.begin(), settings.begin(), settings.end());
        environment["KXD_SIM_STATE_DIR"] = folder_.Path();
        if (emulator_ != nullptr) {
            environment["KXD_COM1"] = emulator_->PtyPath();
        }
        return std::make_unique<CliProcess>(OSTREVAN_CLI_PROGRAM, args, environment, folder_.Path(),
                                            streams);
    }
};

struct SecondCommandCase {
    std::vector<std::string> Words;
    std::string Extra; // the word the message names
};

TEST_F(CliOutsideTest, ASecondCommandWordIsRefusedBeforeAnythingIsSent) {
    StartEmulator({});
    const std::vector<SecondCommandCase> cases{
        {{"restart", "identify"}, "identify"},
        {{"identify", "restart"}, "restart"},
        {{"identify", "status"}, "status"},
        {{"identify", "identify"}, "identify"},
        {{"status", "status"}, "status"},
        {{"config", "config", "read"}, "config"},
        {{"config", "read", "write"}, "write"},
        {{"status", "clear", "restart"}, "restart"},
        {{"outputs", "set", "0x1", "running-one"}, "running-one"},
    };
    for (const SecondCommandCase& c : cases) {
        for (const bool asJson : {false, true}) {
            std::vector<std::string> args = LanWith(c.Words);
            if (asJson) {
                args.push_back("--json");
            }
            const std::size_t requestsBefore = Requests();
            const CliRun run = Run(args);
            const std::string line = c.Words.front() + " " + c.Words[1] + (asJson ? " --json" : "");
            EXPECT_EQ(run.ExitCode, kBadInput) << line << "\n" << run.Out << run.Err;
            const std::string message = asJson ? Parse(run)["error"].get<std::string>() : run.Err;
            EXPECT_NE(message.find("Druhý příkaz \"" + c.Extra + "\""), std::string::npos)
                << line << "\n"
                << message;
            EXPECT_EQ(Requests(), requestsBefore) << line << "\n" << Log();
        }
    }
    EXPECT_EQ(Count("(restart)"), 0U) << Log();
}

TEST_F(CliOutsideTest, ClosedStandardDescriptorsNeverTakeADeviceOfOurs) {
    // The tool on the emulator's pty, its trace on: neither its result nor its trace may land
    // on the line in place of a closed standard output or error.
    StartEmulator({"--protocol", "modbus", "--no-udp"});
    ChildStreams closed;
    closed.Closed = {STDOUT_FILENO, STDERR_FILENO};
    const auto watch =
        Start({"--com", "1", "--protocol", "modbus", "--trace", "status", "--watch"}, closed);
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return Count("read status") >= 2; }, std::chrono::seconds(30)))
        << Log();
    EXPECT_EQ(watch->DescriptorTarget(STDOUT_FILENO), "/dev/null");
    EXPECT_EQ(watch->DescriptorTarget(STDERR_FILENO), "/dev/null");
    watch->Signal(SIGTERM);
    EXPECT_EQ(watch->Wait(std::chrono::seconds(20)).ExitCode, kInterrupted);

    // The emulator, whose log is its standard output, and the program itself.
    const std::string link = folder_ / "closed-emulator-pty";
    ChildStreams noOutput;
    noOutput.Closed = {STDIN_FILENO, STDOUT_FILENO};
    CliProcess emulator(OSTREVAN_EMULATOR_PROGRAM,
                        {"--pty-link", link, "--no-udp", "--state-dir", folder_.Path()}, {},
                        folder_.Path(), noOutput);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(link); },
                                       std::chrono::seconds(30)));
    EXPECT_EQ(emulator.DescriptorTarget(STDIN_FILENO), "/dev/null");
    EXPECT_EQ(emulator.DescriptorTarget(STDOUT_FILENO), "/dev/null");
    emulator.Signal(SIGTERM);
    emulator.Wait(std::chrono::seconds(20));

    // The program waits for its input on a pipe of the test's, with its two outputs closed;
    // a copy of it, so that its settings file lands in the test's folder.
    const std::string program = folder_ / "ostrevan-headless";
    std::filesystem::copy_file(OSTREVAN_HEADLESS_PROGRAM, program);
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ChildStreams inputOnly;
    inputOnly.Input = input[0];
    inputOnly.Closed = {STDOUT_FILENO, STDERR_FILENO};
    CliProcess window(program, {}, {}, folder_.Path(), inputOnly);
    ::close(input[0]);
    // While it starts, the loader opens its libraries in the free places; once in main(), the
    // places are the null device's for good.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            return window.DescriptorTarget(STDOUT_FILENO) == "/dev/null" &&
                   window.DescriptorTarget(STDERR_FILENO) == "/dev/null";
        },
        std::chrono::seconds(30)))
        << window.DescriptorTarget(STDOUT_FILENO) << ", " << window.DescriptorTarget(STDERR_FILENO);
    ::close(input[1]); // the end of its input closes the main window
    EXPECT_EQ(window.Wait(std::chrono::seconds(30)).ExitCode, kOk);
}

TEST_F(CliOutsideTest, OutputThatDidNotReachItsDestinationIsNoSuccess) {
    StartEmulator({});
    ChildStreams full;
    full.OutputPath = "/dev/full";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"config", "read"}, {"identify"}, {"identify", "--json"}}) {
        const bool asJson = command.back() == "--json";
        const CliRun run = Start(LanWith(command), full)->Wait();
        EXPECT_EQ(run.ExitCode, 8) << command.front() << "\n" << run.Err;
        if (asJson) {
            // The object a script expects, where it can still be written.
            const json result = json::parse(run.Err);
            EXPECT_EQ(result["exit_code"], 8) << run.Err;
            EXPECT_FALSE(result["ok"].get<bool>()) << run.Err;
            EXPECT_TRUE(result["output_lost"].get<bool>()) << run.Err;
        } else {
            EXPECT_NE(run.Err.find("Standardní výstup nepřijal výstup"), std::string::npos)
                << run.Err;
        }
    }
    // A failure of the command itself keeps its own code.
    const CliRun refused =
        Start(LanWith({"outputs", "set", "0x1FFFFFFFF", "--json"}), full)->Wait();
    EXPECT_EQ(refused.ExitCode, kBadInput) << refused.Err;

    // A pipe whose reader has gone before the result came: no SIGPIPE ends the tool unheard.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    ChildStreams closedPipe;
    closedPipe.Output = ends[1];
    const auto process = Start(LanWith({"identify"}), closedPipe);
    ::close(ends[1]);
    const CliRun gone = process->Wait();
    EXPECT_EQ(gone.ExitCode, 8) << gone.Err;
    EXPECT_NE(gone.Err.find("Čtenář standardního výstupu skončil"), std::string::npos) << gone.Err;
}

struct ReaderCase {
    const char* Name;
    std::vector<std::string> Command;
    bool Socket;
    bool ReadFirstLine; // as "| head -1" does
};

TEST_F(CliOutsideTest, AWatchAndTheRunningOneEndWhenTheirReaderHasGone) {
    StartEmulator({});
    const std::vector<ReaderCase> cases{
        {"status --watch | head -1", {"status", "--watch"}, false, true},
        {"status --watch --json into a socket", {"status", "--watch", "--json"}, true, true},
        {"running-one --json, reader gone at once",
         {"outputs", "running-one", "--steps", "1000", "--json"},
         false,
         false},
        {"running-one into a socket", {"outputs", "running-one", "--steps", "1000"}, true, false},
    };
    for (const ReaderCase& c : cases) {
        int ends[2];
        ASSERT_EQ(c.Socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends), 0);
        const int reader = ends[0];
        ChildStreams streams;
        streams.Output = ends[1];
        const std::size_t before = Requests();
        const auto process = Start(LanWith(c.Command), streams);
        ::close(ends[1]);
        if (c.ReadFirstLine) {
            char byte = 0;
            while (::read(reader, &byte, 1) == 1 && byte != '\n') {
            }
        } else {
            // The identification and at least one step.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return Requests() >= before + 4; },
                                               std::chrono::seconds(30)))
                << c.Name << "\n"
                << Log();
        }
        ::close(reader);
        // A generous bound that only a run going on for ever (for the watch: until the status
        // changes) exceeds; it ends within a tick.
        const CliRun run = process->Wait(std::chrono::seconds(30));
        EXPECT_EQ(run.ExitCode, 8) << c.Name << "\n" << run.Err;
        EXPECT_NE(run.Err.find("Čtenář standardního výstupu skončil"), std::string::npos)
            << c.Name << "\n"
            << run.Err;
    }
}

// A profile as Notepad saves "Unicode": UTF-16 little endian, with its mark when asked.
std::string NotepadUnicode(std::u16string_view text, bool mark) {
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(CliOutsideTest, ProfilesAsPeopleSaveThemAreWrittenAsMeant) {
    StartEmulator({});
    WriteProfile("unicode.ini",
                 NotepadUnicode(u"[komunikace]\r\nparita=LICHÁ\r\nprotokol=MODBUS RTU\r\n", true));
    WriteProfile("unmarked.ini", NotepadUnicode(u"[komunikace]\r\nparita=Žádná\r\n", false));
    const CliRun write = Run(LanWith({"config", "write", folder_ / "unicode.ini", "--json"}));
    ASSERT_EQ(write.ExitCode, kOk) << write.Out << write.Err;
    EXPECT_EQ(Parse(write)["written"], json::parse("[60,59]"));
    const CliRun read = Run(LanWith({"config", "read", "--json"}));
    ASSERT_EQ(read.ExitCode, kOk) << read.Out << read.Err;
    EXPECT_EQ(Parse(read)["config"]["parita"], "lichá");
    EXPECT_EQ(Parse(read)["config"]["protokol"], "Modbus RTU");

    const std::size_t writesBefore = Count("write item");
    const CliRun unmarked = Run(LanWith({"config", "write", folder_ / "unmarked.ini"}));
    EXPECT_EQ(unmarked.ExitCode, kBadInput) << unmarked.Err;
    EXPECT_NE(unmarked.Err.find("UTF-16 LE bez značky pořadí bajtů"), std::string::npos)
        << unmarked.Err;
    EXPECT_EQ(Count("write item"), writesBefore) << Log();
}

struct DeviceCase {
    std::string Name;
    std::vector<std::string> Args;                  // before "identify --json"
    std::map<std::string, std::string> Environment; // besides the test's own
    std::vector<std::string> Said;                  // in the message
    bool MappingHint;                               // the KXDPORTS.INI remedy among them
};

TEST_F(CliOutsideTest, DeviceMessagesNameTheDeviceAndWhatIsWrongWithIt) {
    std::filesystem::create_directory(folder_ / "folder");
    std::ofstream(folder_ / "file") << "untouched";
    const std::string fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(folder_ / "loop-b", folder_ / "loop-a");
    std::filesystem::create_symlink(folder_ / "loop-a", folder_ / "loop-b");
    const std::string missing = folder_ / "no-adapter";
    const std::string file = folder_ / "file";
    const std::string folder = folder_ / "folder";
    const std::string loop = folder_ / "loop-a";
    const std::vector<DeviceCase> cases{
        {"/dev/null", {"--device", "/dev/null"}, {}, {"/dev/null", "není to terminál"}, false},
        {"a regular file", {"--device", file}, {}, {file, "je to obyčejný soubor"}, false},
        {"a folder", {"--device", folder}, {}, {folder, "je to složka"}, false},
        {"a FIFO", {"--device", fifo}, {}, {fifo, "je to roura (FIFO)"}, false},
        {"a symlink loop", {"--device", loop}, {}, {loop, "smyčky symbolických odkazů"}, false},
        {"missing, from --device",
         {"--device", missing},
         {},
         {missing, "nenalezeno", "(volba --device)"},
         false},
        {"missing, from the variable",
         {"--com", "7"},
         {{"KXD_COM7", missing}},
         {missing, "nenalezeno", "(proměnná KXD_COM7)"},
         false},
        {"missing, the default device",
         {"--com", "200"},
         {},
         {"/dev/ttyS199", "nenalezeno", "zapište COM200=zařízení do KXDPORTS.INI"},
         true},
    };
    for (const DeviceCase& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"identify", "--json"});
        const CliRun run = Start(args, {}, c.Environment)->Wait();
        EXPECT_EQ(run.ExitCode, kConnection) << c.Name << "\n" << run.Out << run.Err;
        const json result = Parse(run);
        const std::string message = result["error"].get<std::string>();
        for (const std::string& said : c.Said) {
            EXPECT_NE(message.find(said), std::string::npos) << c.Name << "\n" << message;
        }
        EXPECT_EQ(message.find("KXDPORTS.INI") != std::string::npos, c.MappingHint)
            << c.Name << "\n"
            << message;
        EXPECT_TRUE(result.contains("device")) << c.Name << "\n" << run.Out;
    }
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "untouched");

    // The scan and diagnose open the device themselves, and say the same.
    for (const char* command : {"scan", "diagnose"}) {
        const CliRun run =
            Start({"--device", file, command, "--rates", "9600", "--addresses", "1", "--json"}, {})
                ->Wait();
        EXPECT_EQ(run.ExitCode, kConnection) << command << "\n" << run.Out << run.Err;
        const json result = Parse(run);
        const std::string message = result.value("error", result.value("message", ""));
        EXPECT_NE(message.find(file + " není sériové zařízení"), std::string::npos)
            << command << "\n"
            << run.Out;
        EXPECT_EQ(result["device"], file) << command << "\n" << run.Out;
    }
}

TEST_F(CliOutsideTest, ADevicePathTooLongForTheLibrarysTextIsNamedInALineOfItsOwn) {
    StartEmulator({"--no-udp"});
    // Over the 99 characters of the library's text by itself.
    const std::string name(110, 'x');
    const std::string link = folder_ / name;
    std::filesystem::create_symlink(emulator_->PtyPath(), link);
    // Another program holds the line.
    const int holder = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const CliRun run = Run({"--device", link, "identify"});
    ::close(holder);
    EXPECT_EQ(run.ExitCode, kConnection) << run.Err;
    EXPECT_NE(run.Err.find("používá jiný program"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("\nostrevan-cli: Zařízení COM1: " + link + "\n"), std::string::npos)
        << run.Err;

    // A mapping file's line too long for the library's text, beside a copy of the tool and
    // its libraries: the tool names it, with the remedy of the file.
    const std::string tool = folder_ / "ostrevan-cli";
    const std::filesystem::path built = std::filesystem::path(OSTREVAN_CLI_PROGRAM).parent_path();
    std::filesystem::copy_file(OSTREVAN_CLI_PROGRAM, tool);
    std::filesystem::copy_file(built / "KXDCOM.DLL", folder_ / "KXDCOM.DLL");
    const std::string missing = folder_ / (name + "-gone");
    std::ofstream(folder_ / "KXDPORTS.INI") << "COM3=" << missing << "\n";
    const CliRun mapped = testsupport::RunCli(
        tool, {"--settings", folder_ / "none.ini", "--com", "3", "identify"}, {}, folder_.Path());
    EXPECT_EQ(mapped.ExitCode, kConnection) << mapped.Err;
    EXPECT_NE(mapped.Err.find(missing + " nenalezeno; opravte řádek COM3= v KXDPORTS.INI"),
              std::string::npos)
        << mapped.Err;
}

TEST_F(CliOutsideTest, PortsMarksAnEntryThatTheComOptionCannotReach) {
    const std::string program = folder_ / "ostrevan-cli";
    std::filesystem::copy_file(OSTREVAN_CLI_PROGRAM, program);
    std::ofstream(folder_ / "KXDPORTS.INI")
        << "COM999=/dev/example-far\nCOM255=/dev/example-near\n";
    const CliRun run = testsupport::RunCli(program, {"ports", "--json"}, {}, folder_.Path());
    ASSERT_EQ(run.ExitCode, kOk) << run.Out << run.Err;
    std::map<int, bool> reachable;
    const json result = Parse(run);
    for (const json& port : result["ports"]) {
        if (port["com"] == 999 || port["com"] == 255) {
            reachable[port["com"].get<int>()] = port["com_reachable"].get<bool>();
        }
    }
    EXPECT_EQ(reachable, (std::map<int, bool>{{255, true}, {999, false}})) << run.Out;

    const CliRun human = testsupport::RunCli(program, {"ports"}, {}, folder_.Path());
    const std::string mapFile = folder_ / "KXDPORTS.INI";
    EXPECT_NE(human.Out.find("COM999    /dev/example-far (" + mapFile +
                             "), zařízení neexistuje, "
                             "volbou --com nedosažitelný (--com bere čísla 1-255)\n"),
              std::string::npos)
        << human.Out;
    EXPECT_NE(
        human.Out.find("COM255    /dev/example-near (" + mapFile + "), zařízení neexistuje\n"),
        std::string::npos)
        << human.Out;
}

} // namespace
} // namespace ostrevan
