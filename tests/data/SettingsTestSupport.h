// The settings tests' fixtures (the settings file in a fresh folder) and the file helpers
// they share. Paths are filesystem paths, so that on Windows a UTF-8 name reaches the disk
// as what it says (std::filesystem::u8path); names come back in UTF-8.
#pragma once

#include "support/SettingsFolder.h"
#include "text/Cp1250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <vector>

namespace ostrevan::testsupport {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The settings file redirected into a fresh folder for each test.
class SettingsFolderTest : public ::testing::Test {
protected:
    SettingsFolder settings_;
    const std::string& folder_ = settings_.Folder().Path();
    const std::string& iniPath_ = settings_.IniPath();
};

// The same, with the file's text written and read in UTF-8 (the file holds Windows-1250).
class IniFileFolderTest : public SettingsFolderTest {
protected:
    void WriteIni(const std::string& utf8) { WriteBytes(iniPath_, text::EncodeCp1250(utf8)); }
    std::string IniText() { return text::DecodeCp1250(ReadBytes(iniPath_)); }
};

#ifndef _WIN32
// Makes writes fail the way a full disk does, once a file would grow beyond the given size.
// Tests run as root, for whom folder permissions stop nothing; the file size limit of the
// process holds for root too and fails exactly the write that crosses it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of a killed process
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};
#endif

} // namespace ostrevan::testsupport
