// A driver library never comes from the current folder, whatever LD_LIBRARY_PATH says. The
// dynamic linker reads that variable once, at program start, so each case runs a probe
// program that loads "KXD330.DLL" as the program does, started with the hostile value in a
// current folder where a planted copy waits: the planted copy's constructor would leave
// "planted.mark" there. One probe lies alone, the other beside a genuine copy whose
// constructor leaves "genuine.mark".
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ostrevan::platform {
namespace {

namespace fs = std::filesystem;

const fs::path kSearchFolder = LIBRARY_SEARCH_DIR;
const fs::path kProbeAlone = kSearchFolder / "alone" / "library-probe";
const fs::path kProbeBeside = kSearchFolder / "beside" / "library-probe";
const fs::path kGenuine = kSearchFolder / "beside" / "KXD330.DLL";

// The probe's current folder, with the planted library in it and in its subfolder "lib".
class LibrarySearch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(current_ / "lib");
        for (const char* folder : {".", "lib"}) {
            fs::copy_file(kSearchFolder / "planted" / "KXD330.DLL",
                          fs::path(current_.Path()) / folder / "KXD330.DLL");
        }
    }

    // Runs probe in the current folder with LD_LIBRARY_PATH set to libraryPath (unset for
    // null) and returns the line it printed: the library file it loaded, or "none".
    std::string RunProbe(const fs::path& probe, const char* libraryPath) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "LD_LIBRARY_PATH=", 16) != 0) {
                environment.emplace_back(*entry);
            }
        }
        if (libraryPath != nullptr) {
            environment.push_back(std::string("LD_LIBRARY_PATH=") + libraryPath);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = probe.string();
        std::string name = "KXD330.DLL";
        std::vector<char*> argv{program.data(), name.data(), nullptr};

        const std::string output = current_ / "probe.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, current_.Path().c_str());
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
            return {};
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program;
        std::string line;
        std::getline(std::ifstream(output), line);
        return line;
    }

    bool Marked(const char* mark) const { return fs::exists(fs::path(current_.Path()) / mark); }

    testsupport::TempFolder current_{"ostrevan-library-search"};
};

// Values that name the current folder: empty entries anywhere, "." and a relative folder.
const std::vector<const char*> kHostilePaths{"",  ":",  "/nonexistent:", "::",   "/x::/y",
                                             ".", "./", "lib",           "lib:."};

TEST_F(LibrarySearch, APlantedLibraryIsNeverLoaded) {
    for (const char* hostile : kHostilePaths) {
        SCOPED_TRACE(std::string("LD_LIBRARY_PATH=\"") + hostile + "\"");
        EXPECT_EQ(RunProbe(kProbeAlone, hostile), "none");
        EXPECT_FALSE(Marked("planted.mark"));

        EXPECT_EQ(RunProbe(kProbeBeside, hostile), fs::canonical(kGenuine).string());
        EXPECT_FALSE(Marked("planted.mark"));
        EXPECT_TRUE(Marked("genuine.mark"));
        fs::remove(fs::path(current_.Path()) / "genuine.mark");
    }
}

// The system search itself goes on: an absolute folder of the library path is searched even
// when an empty entry before it would have meant the current folder.
TEST_F(LibrarySearch, AnAbsoluteFolderOfTheLibraryPathIsStillSearched) {
    const std::string folder = fs::canonical(kGenuine).parent_path().string();
    for (const std::string& libraryPath : {folder, ":" + folder, ".:" + folder + ":"}) {
        SCOPED_TRACE("LD_LIBRARY_PATH=\"" + libraryPath + "\"");
        EXPECT_EQ(RunProbe(kProbeAlone, libraryPath.c_str()), fs::canonical(kGenuine).string());
        EXPECT_FALSE(Marked("planted.mark"));
        EXPECT_TRUE(Marked("genuine.mark"));
        fs::remove(fs::path(current_.Path()) / "genuine.mark");
    }
    EXPECT_EQ(RunProbe(kProbeAlone, nullptr), "none");
}

} // namespace
} // namespace ostrevan::platform
