// A fresh folder per test (mkdtemp), removed with everything in it afterwards. Its path is
// UTF-8 on every system, as the program holds paths.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#ifdef _WIN32
#include <random>
#endif

namespace ostrevan::testsupport {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "ostrevan") {
#ifdef _WIN32
        // No mkdtemp: a random name, taken only when the folder did not exist yet.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto folder =
                std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(folder)) {
                const auto utf8 = folder.u8string();
                path_.assign(utf8.begin(), utf8.end());
            }
        }
        if (path_.empty()) {
            throw std::runtime_error("no new temporary folder for " + prefix);
        }
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        path_ = pattern;
#endif
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const {
        return path_;
    }
    std::string operator/(const std::string& name) const {
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

} // namespace ostrevan::testsupport
