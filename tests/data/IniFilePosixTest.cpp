// The settings file on Linux: a full disk, symbolic links, permissions, FIFOs and devices,
// the reservation before an in-place rewrite, and the sweep of a killed save's leftovers.
#include "data/IniFile.h"
#include "text/Cp1250.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include "data/IniFileAccess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ostrevan {
namespace {

using testsupport::FileSizeLimit;
using testsupport::FolderEntries;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

using IniFileTest = testsupport::IniFileFolderTest;

// A full disk stops the write before the old file is replaced: it stays whole.
TEST_F(IniFileTest, FailedWriteLeavesTheFileAsItWas) {
    const std::string original = "[A]\r\nx=1\r\n";
    WriteBytes(iniPath_, original);
    IniFile ini(iniPath_);
    {
        FileSizeLimit fullDisk(original.size());
        EXPECT_THROW(ini.WriteString("A", "y", "2"), EIniFileError);
    }
    EXPECT_EQ(ReadBytes(iniPath_), original);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"Ostrevan.ini"});
}

// A settings file that is a symbolic link is written where the link leads; the link stays.
TEST_F(IniFileTest, WritesThroughASymbolicLink) {
    const std::string stored = folder_ + "/stored.ini";
    WriteBytes(stored, "[A]\r\nx=1\r\n");
    std::filesystem::create_symlink("stored.ini", iniPath_);
    IniFile ini(iniPath_);
    ini.WriteString("A", "y", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(iniPath_));
    EXPECT_EQ(ReadBytes(stored), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"Ostrevan.ini", "stored.ini"}));
}

// Root ignores file permissions, so a check of them runs as the user nobody in a forked
// child; without root privileges it runs as the current user.
void ExpectAsUnprivilegedUser(const std::function<bool()>& check) {
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    constexpr uid_t kNobody = 65534;
    EXPECT_EXIT(
        {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(2);
            }
            ::_exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A settings file without write permission is not replaced behind its owner's back, though
// its folder would allow a new file.
TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced) {
    const std::string original = "[A]\r\nx=1\r\n";
    WriteBytes(iniPath_, original);
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    const auto refused = [this] {
        try {
            IniFile(iniPath_).WriteString("A", "y", "2");
            return false;
        } catch (const EIniFileError& error) {
            return std::string(error.what()) == "Unable to write to " + iniPath_;
        }
    };
    ExpectAsUnprivilegedUser(refused);
    EXPECT_EQ(ReadBytes(iniPath_), original);
}

// A writable file in a folder that takes no new file is still written, in place: otherwise
// the settings could never be saved there.
TEST_F(IniFileTest, WritableFileInALockedFolderIsWrittenInPlace) {
    WriteBytes(iniPath_, "[A]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const auto written = [this] {
        try {
            IniFile(iniPath_).WriteString("A", "y", "2");
            return true;
        } catch (const EIniFileError&) {
            return false;
        }
    };
    ExpectAsUnprivilegedUser(written);
    ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
    EXPECT_EQ(ReadBytes(iniPath_), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"Ostrevan.ini"}));
}

// Ends the test binary (a failure, not a hang) when a file operation blocks for good.
class HangGuard {
public:
    HangGuard() { ::alarm(60); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

// Only a regular file of a settings file's size is read or replaced: anything else reads as a
// missing file and cannot be written, and stays what it was.
TEST_F(IniFileTest, OnlyARegularFileWithinTheSizeBoundIsReadOrReplaced) {
    const HangGuard guard;
    // Root makes a device node of its own, which a faulty write could replace without harm;
    // anyone else links to the system's null device, which only root could replace.
    std::string device = folder_ + "/null-device";
    const bool ownDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (!ownDevice) {
        ASSERT_NE(::geteuid(), 0U) << "root could make no device node: " << std::strerror(errno);
        device = "/dev/null";
    }
    ASSERT_TRUE(std::filesystem::is_character_file(device)) << device;
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
        {"link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"link to a character device",
         [&](const std::string& path) { std::filesystem::create_symlink(device, path); }},
        {"one byte over 16 MiB",
         [](const std::string& path) {
             WriteBytes(path, "[A]\r\nx=1\r\n");
             std::filesystem::resize_file(path, (std::size_t{16} << 20) + 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(iniPath_);
        c.make(iniPath_);
        const auto kind = std::filesystem::symlink_status(iniPath_).type();
        const auto leadsTo = std::filesystem::status(iniPath_).type();
        const auto size =
            std::filesystem::is_regular_file(iniPath_) ? std::filesystem::file_size(iniPath_) : 0;
        const auto entries = FolderEntries(folder_);
        IniFile ini(iniPath_);

        EXPECT_EQ(ini.ReadString("A", "x", "<fallback>"), "<fallback>");
        try {
            ini.WriteString("A", "x", "2");
            ADD_FAILURE() << "the write did not fail";
        } catch (const EIniFileError& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + iniPath_);
        }

        EXPECT_EQ(std::filesystem::symlink_status(iniPath_).type(), kind);
        EXPECT_EQ(std::filesystem::status(iniPath_).type(), leadsTo);
        if (size != 0) {
            EXPECT_EQ(std::filesystem::file_size(iniPath_), size);
        }
        EXPECT_EQ(FolderEntries(folder_), entries) << "a write left a stray file";
    }
    EXPECT_TRUE(std::filesystem::is_character_file(device));
}

// A settings file of exactly 16 MiB is still one: read and rewritten.
TEST_F(IniFileTest, AFileOfExactly16MiBIsReadAndRewritten) {
    constexpr std::size_t kSixteenMiB = std::size_t{16} << 20;
    const std::string head = "[A]\r\nx=1\r\n;";
    WriteBytes(iniPath_, head + std::string(kSixteenMiB - head.size() - 2, 'c') + "\r\n");
    ASSERT_EQ(std::filesystem::file_size(iniPath_), kSixteenMiB);
    IniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("A", "x", "<fallback>"), "1");
    ini.WriteString("A", "x", "2");
    EXPECT_EQ(IniFile(iniPath_).ReadString("A", "x", "<fallback>"), "2");
    EXPECT_EQ(std::filesystem::file_size(iniPath_), kSixteenMiB);
}

// A full disk in the middle of an in-place rewrite would cut the file; the space is reserved
// before the first byte changes, so the file stays whole and the write reports the failure.
TEST_F(IniFileTest, FullDiskLeavesAFileRewrittenInPlaceWhole) {
    const std::string original = "[A]\r\nx=1\r\ny=2\r\n";
    WriteBytes(iniPath_, original);
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    const auto refused = [this, &original] {
        FileSizeLimit fullDisk(original.size()); // the longer value does not fit
        try {
            IniFile(iniPath_).WriteString("A", "x", "12345");
            return false;
        } catch (const EIniFileError& error) {
            return std::string(error.what()) == "Unable to write to " + iniPath_;
        }
    };
    ExpectAsUnprivilegedUser(refused);
    ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
    EXPECT_EQ(ReadBytes(iniPath_), original);
}

constexpr const char* kLeftoverInfix = ".ostrevan-save-";

// Last changed that many minutes ago.
void Age(const std::string& path, int minutes) {
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - minutes * 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A leftover is old after ten minutes: one of 11 minutes goes, one of 9 may belong to a save
// running now.
void MakeOld(const std::string& path) {
    Age(path, 11);
}

// A kill between the new file and its rename leaves that file behind under a name of our
// own; the next write removes it once it is old, and never anything that is not such a
// leftover of ours.
TEST_F(IniFileTest, LeftoversOfAKilledWriteAreRemovedByALaterOne) {
    const std::string original = "[A]\r\nx=1\r\n";
    WriteBytes(iniPath_, original);
    // The process is killed (SIGXFSZ) while it writes the new file.
    EXPECT_EXIT(
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
            IniFile(iniPath_).WriteString("A", "y", "2");
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(ReadBytes(iniPath_), original);
    auto entries = FolderEntries(folder_);
    ASSERT_EQ(entries.size(), 2u);
    const std::string leftover = entries[0] == "Ostrevan.ini" ? entries[1] : entries[0];
    const std::string prefix = std::string("Ostrevan.ini") + kLeftoverInfix;
    EXPECT_EQ(leftover.substr(0, prefix.size()), prefix);
    EXPECT_EQ(leftover.size(), prefix.size() + 6);

    // Things a sweep must leave alone, all old enough but the young one.
    const std::string pattern = prefix + "Ab12Cd";
    std::vector<std::string> kept = {
        "Ostrevan.ini.k3J9aQ",                                // no name of ours
        prefix + "Ab12C",                                     // too short for ours
        prefix + "Ab12C-",                                    // not what the unique part is made of
        std::string("Other.ini") + kLeftoverInfix + "Ab12Cd", // another file's
        prefix + "Folder",                                    // a folder
        prefix + "LinkAa",                                    // a link
        prefix + "Young1",                                    // a save that may be running now
    };
    if (::geteuid() == 0) {
        kept.push_back(prefix + "Nobody"); // a file of another user
    }
    for (const std::string& name : kept) {
        const std::string path = folder_ + "/" + name;
        if (name == prefix + "Folder") {
            std::filesystem::create_directory(path);
        } else if (name == prefix + "LinkAa") {
            std::filesystem::create_symlink("Ostrevan.ini", path);
        } else {
            WriteBytes(path, "x");
        }
        if (name == prefix + "Nobody") {
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
        }
        if (name == prefix + "Young1") {
            Age(path, 9);
        } else {
            MakeOld(path);
        }
    }
    WriteBytes(folder_ + "/" + pattern, "x");
    MakeOld(folder_ + "/" + pattern);
    MakeOld(folder_ + "/" + leftover);

    IniFile(iniPath_).WriteString("A", "y", "2");

    std::vector<std::string> expected = kept;
    expected.push_back("Ostrevan.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder_), expected);
    EXPECT_EQ(ReadBytes(iniPath_), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/" + prefix + "LinkAa"));
}

} // namespace
} // namespace ostrevan
