// The headless program itself, copied into a fresh folder so that its settings file lands
// there: it shows the main window's texts, closes it and writes the settings beside the
// executable; when they cannot be written it says so and fails.
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace ostrevan {
namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // standard output and error together
};

Outcome RunProgram(const std::string& executable) {
    Outcome outcome;
    FILE* pipe = ::popen(("'" + executable + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    char chunk[512];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        outcome.output.append(chunk, read);
    }
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(OSTREVAN_EXECUTABLE, executable);
        // Run from elsewhere: the settings file follows the executable, not the current folder.
        currentFolder.MoveTo(std::filesystem::temp_directory_path());
    }

    testsupport::TempFolder folder{"ostrevan-program"};
    std::string executable = folder / "Ostrevan";
    std::string iniPath = folder / "Ostrevan.ini";
    testsupport::ScopedCurrentFolder currentFolder;
};

TEST_F(Program, ShowsTheMainWindowAndWritesTheSettingsBesideItself) {
    const Outcome outcome = RunProgram(executable);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    for (const char* text :
         {"Ostrevan  -  nastavení modulu", "\" QV-815A, QV-817A  -  nastavení modulu\"",
          "\"Nápověda\"  [at the right end]",
          "Status bar: \" Modul\" | \" Adresa\" | \" Rychlost\" | \"\"", "Qt backend"}) {
        EXPECT_NE(outcome.output.find(text), std::string::npos) << text << "\n" << outcome.output;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(iniPath));
}

TEST_F(Program, FailsAndSaysSoWhenTheSettingsCannotBeWritten) {
    std::filesystem::create_directory(iniPath); // a folder where the file should go
    const Outcome outcome = RunProgram(executable);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("Unable to write to " + iniPath), std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("settings written"), std::string::npos) << outcome.output;
}

} // namespace
} // namespace ostrevan
