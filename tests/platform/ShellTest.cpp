// The shell's default action on Linux: xdg-open started with an argument vector. A stand-in
// xdg-open first in PATH records what it was given and where it ran, so nothing is opened.
#include "platform/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace ostrevan::platform {
namespace {

namespace fs = std::filesystem;

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script = bin_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ pwd; printf '%s\\n' \"$#\" \"$@\"; } > '"
                              << record_ << ".part' && mv '" << record_ << ".part' '" << record_
                              << "'\n";
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "/usr/bin:/bin";
        ASSERT_EQ(::setenv("PATH", (bin_.Path() + ":" + savedPath_).c_str(), 1), 0);
        start_ = fs::current_path();
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        fs::current_path(start_);
    }

    // The stand-in's record: its current folder, the number of arguments, each argument.
    // The wait is a safety limit for a slow machine, not a check of speed.
    std::vector<std::string> Recorded() const {
        for (int i = 0; i < 1000 && !fs::exists(record_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
    std::string savedPath_;
    fs::path start_;
};

// The help document carries no folder: the program's current folder resolves it, not the
// folder of the executable.
TEST_F(Shell, BareDocumentNameIsResolvedInTheCurrentFolder) {
    fs::current_path(current_.Path());
    ShellOpen("Ostrevan_Napoveda.pdf", "", "");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{fs::canonical(current_.Path()).string(), "1",
                                                    "Ostrevan_Napoveda.pdf"}));
}

TEST_F(Shell, TargetTravelsAsOneArgumentWithoutAShell) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://www.example.com/a b;$(touch x)'\"", "https://www.example.com/a b;$(touch x)'\""},
        {"Návod k modulu.pdf", "Návod k modulu.pdf"},
    };
    fs::current_path(current_.Path());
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

// No program to open documents with: nothing is reported and nothing breaks.
TEST_F(Shell, WithoutXdgOpenNothingHappens) {
    testsupport::TempFolder empty("ostrevan-shell-empty");
    ASSERT_EQ(::setenv("PATH", empty.Path().c_str(), 1), 0);
    EXPECT_NO_THROW(ShellOpen("Ostrevan_Napoveda.pdf", "", ""));
}

} // namespace
} // namespace ostrevan::platform
