/*
 * Closes a POSIX descriptor for an owned handle, ignoring any error.
 */
#include "platform/OwnedHandle.h"

#include <unistd.h>

namespace ostrevan::platform {

void DescriptorKind::Close(Native fd) noexcept {
    ::close(fd);
}

} // namespace ostrevan::platform
