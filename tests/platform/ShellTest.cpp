// The shell's default action on Linux: xdg-open started with an argument vector. A stand-in
// xdg-open first in PATH records what it was given and where it ran, so nothing is opened.
#include "platform/Shell.h"
#include "support/ScopedCurrentFolder.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ostrevan::platform {
namespace {

namespace fs = std::filesystem;

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script = bin_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "PATH=/usr/bin:/bin\n"
                                 "{ pwd; printf '%s\\n' \"$#\" \"$@\"; } > '"
                              << record_ << ".part' && mv '" << record_ << ".part' '" << record_
                              << "'\n";
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        path_.Set(bin_.Path() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }

    // The stand-in's record: its current folder, the number of arguments, each argument.
    // The wait is a safety limit for a slow machine, not a check of speed.
    std::vector<std::string> Recorded() const {
        testsupport::WaitUntil([this] { return fs::exists(record_); });
        std::vector<std::string> lines;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        fs::remove(record_);
        return lines;
    }

    testsupport::TempFolder bin_{"ostrevan-shell-bin"};
    testsupport::TempFolder current_{"ostrevan-shell-cwd"};
    std::string record_ = bin_ / "record";
    testsupport::ScopedEnvironmentVariable path_{"PATH"};
    // Declared after the folders it may move into, so it moves out before they are removed.
    testsupport::ScopedCurrentFolder folder_;
};

// The help document carries no folder: the program's current folder resolves it, not the
// folder of the executable.
TEST_F(Shell, BareDocumentNameIsResolvedInTheCurrentFolder) {
    folder_.MoveTo(current_.Path());
    EXPECT_TRUE(ShellOpen("Ostrevan_Napoveda.pdf", "", ""));
    EXPECT_EQ(Recorded(), (std::vector<std::string>{fs::canonical(current_.Path()).string(), "1",
                                                    "Ostrevan_Napoveda.pdf"}));
}

TEST_F(Shell, TargetTravelsAsOneArgumentWithoutAShell) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://www.example.com/a b;$(touch x)'\"", "https://www.example.com/a b;$(touch x)'\""},
        {"Návod k modulu.pdf", "Návod k modulu.pdf"},
    };
    folder_.MoveTo(current_.Path());
    for (const auto& [target, argument] : cases) {
        ShellOpen(target, "", "");
        const std::vector<std::string> seen = Recorded();
        ASSERT_EQ(seen.size(), 3U) << target;
        EXPECT_EQ(seen[1], "1") << target;
        EXPECT_EQ(seen[2], argument);
    }
    EXPECT_FALSE(fs::exists(current_ / "x")) << "the target went through a shell";
}

TEST_F(Shell, AFolderResolvesARelativeFileButNotAnAddressOrAnAbsolutePath) {
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases{
        {{"doc.pdf", "/srv/docs"}, "/srv/docs/doc.pdf"},
        {{"doc.pdf", "/srv/docs/"}, "/srv/docs/doc.pdf"},
        {{"/tmp/doc.pdf", "/srv/docs"}, "/tmp/doc.pdf"},
        {{"https://www.example.com/", "/srv/docs"}, "https://www.example.com/"},
    };
    for (const auto& [input, argument] : cases) {
        ShellOpen(input.first, "", input.second);
        const std::vector<std::string> seen = Recorded();
        ASSERT_EQ(seen.size(), 3U) << input.first;
        EXPECT_EQ(seen[2], argument) << input.first << " in " << input.second;
    }
}

// The opener comes only from the absolute folders of PATH. Empty entries, "." and relative
// folders mean the current folder, where an xdg-open planted there (and in its subfolder
// "sub") would leave its mark; a file that is not an executable program is passed over.
// Where no absolute folder holds one, nothing is started at all.
TEST_F(Shell, TheOpenerIsNeverTakenFromTheCurrentFolder) {
    const std::string planted = "#!/bin/sh\n: > '" + (current_ / "planted.mark") + "'\n";
    fs::create_directory(current_ / "sub");
    for (const char* folder : {".", "sub"}) {
        const std::string path = current_.Path() + "/" + folder + "/xdg-open";
        std::ofstream(path) << planted;
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }
    testsupport::TempFolder unusable("ostrevan-shell-unusable");
    std::ofstream(unusable / "xdg-open") << planted; // not executable
    fs::create_directory(unusable / "sub");
    fs::create_directory(unusable / "sub/xdg-open");

    const std::string bin = bin_.Path();
    const std::vector<std::pair<std::string, bool>> cases{
        {":" + bin, true},
        {"." + (":" + bin), true},
        {"/nonexistent::" + bin, true},
        {"sub:" + bin, true},
        {unusable.Path() + ":" + unusable.Path() + "/sub:" + bin, true},
        {"/nonexistent:", false},
        {"::", false},
        {".", false},
        {"", false},
        {unusable.Path() + ":", false},
    };
    folder_.MoveTo(current_.Path());
    for (const auto& [path, started] : cases) {
        SCOPED_TRACE("PATH=\"" + path + "\"");
        path_.Set(path);
        EXPECT_EQ(ShellOpen("Ostrevan_Napoveda.pdf", "", ""), started);
        if (started) {
            const std::vector<std::string> seen = Recorded();
            ASSERT_EQ(seen.size(), 3U);
            EXPECT_EQ(seen[2], "Ostrevan_Napoveda.pdf");
        }
        EXPECT_FALSE(fs::exists(current_ / "planted.mark"));
    }
}

} // namespace
} // namespace ostrevan::platform
