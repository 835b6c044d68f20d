// A library that shows it was loaded: its constructor leaves the file MARK_NAME in the
// current folder of the program that loaded it.
#include <cstdio>

namespace {

__attribute__((constructor)) void LeaveMark() {
    if (std::FILE* mark = std::fopen(MARK_NAME, "w")) {
        std::fclose(mark);
    }
}

} // namespace
