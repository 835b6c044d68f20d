#include "platform/OwnedHandle.h"

#include <winsock2.h> // with windows.h after it, as Winsock needs

namespace ostrevan::platform {

static_assert(sizeof(SOCKET) == sizeof(SocketKind::Native));
static_assert(SocketKind::None() == INVALID_SOCKET);

void FileHandleKind::Close(Native handle) noexcept {
    CloseHandle(handle);
}

void SocketKind::Close(Native socket) noexcept {
    ::closesocket(static_cast<SOCKET>(socket));
}

} // namespace ostrevan::platform
