// The settings file's reader and writer over a real file of any content in a folder of its
// own (in /dev/shm where there is one, so that the writer's flush costs nothing): what the
// file on disk holds after a write, and that a failed write leaves it as it was. One write per
// input: the text's handling over many writes is FuzzIniFile's, in memory and much faster.
#include "IniFileProperties.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ostrevan;

namespace {

class Folder {
public:
    Folder() {
        const bool shm = std::filesystem::is_directory("/dev/shm");
        std::string pattern =
            (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
            "ostrevan-fuzz-ini-XXXXXX";
        fuzzini::Require(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File() const { return path_ + "/Ostrevan.ini"; }
    std::string OriginalCopy() const { return path_ + "/original.ini"; }

private:
    std::string path_;
};

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    const std::string file = folder.File();
    FuzzedDataProvider in(data, size);
    fuzzini::CheckWrites(
        in, file, folder.OriginalCopy(),
        [](const std::string& path, const std::string& contents, bool present) {
            std::filesystem::remove(path);
            if (present) {
                std::ofstream(path, std::ios::binary) << contents;
            }
        },
        [&file] { return Contents(file); }, 1);
    return 0;
}
