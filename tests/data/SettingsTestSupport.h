// The settings tests' fixture (the settings file in a fresh folder) and the file helpers
// they share.
#pragma once

#include "support/SettingsFolder.h"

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

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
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
