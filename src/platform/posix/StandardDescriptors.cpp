#include "platform/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace ostrevan::platform {

void KeepStandardDescriptorsTaken() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // open() gives the lowest free number, which is this one while the lower ones are taken.
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) {
            return;
        }
    }
}

} // namespace ostrevan::platform
