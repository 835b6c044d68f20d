// The current folder changed for the life of the object and restored when the scope ends,
// however it ends, so that no later test in the process runs from a folder it did not choose
// (or from one that a TempFolder has removed meanwhile). Declare it after any TempFolder it
// moves into, so that it leaves the folder before the folder goes.
#pragma once

#include <filesystem>

namespace ostrevan::testsupport {

class ScopedCurrentFolder {
public:
    // Only remembers the current folder; MoveTo changes it.
    ScopedCurrentFolder() : saved_(std::filesystem::current_path()) {}
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : ScopedCurrentFolder() {
        MoveTo(folder);
    }
    ~ScopedCurrentFolder() {
        std::error_code ignored; // a destructor cannot report; the saved folder still exists
        std::filesystem::current_path(saved_, ignored);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    // Throws when the folder cannot be entered, which fails the test that needed it.
    void MoveTo(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    const std::filesystem::path& Saved() const { return saved_; }

private:
    std::filesystem::path saved_;
};

} // namespace ostrevan::testsupport
