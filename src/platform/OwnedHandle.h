// A descriptor (POSIX), a file HANDLE or a SOCKET (Windows) with one owner that closes it:
// moved, never copied, so that no path forgets a close or closes twice.
#pragma once

#include <cstdint>
#include <utility>

namespace ostrevan::platform {

// What differs per system: the native type, the value that stands for none, and the close.
// Windows closes a socket with another function than a file HANDLE, so it has two kinds;
// POSIX closes both alike.
#ifdef _WIN32
struct FileHandleKind {
    using Native = void*;                                                  // a HANDLE
    static Native None() noexcept { return reinterpret_cast<Native>(-1); } // INVALID_HANDLE_VALUE
    static void Close(Native handle) noexcept;
};
struct SocketKind {
    using Native = std::uintptr_t;                                 // a SOCKET
    static constexpr Native None() noexcept { return ~Native{0}; } // INVALID_SOCKET
    static void Close(Native socket) noexcept;
};
#else
struct DescriptorKind {
    using Native = int;
    static constexpr Native None() noexcept { return -1; }
    static void Close(Native fd) noexcept;
};
using FileHandleKind = DescriptorKind;
using SocketKind = DescriptorKind;
#endif

template <typename Kind> class Owned {
public:
    using Native = typename Kind::Native;

    Owned() = default;
    explicit Owned(Native handle) noexcept : handle_(handle) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : handle_(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Native Get() const noexcept { return handle_; }
    bool Valid() const noexcept { return handle_ != Kind::None(); }
    // Gives the handle up without closing it.
    Native Release() noexcept { return std::exchange(handle_, Kind::None()); }
    // Closes the handle held, if any, and takes `handle` instead.
    void Reset(Native handle = Kind::None()) noexcept {
        const Native old = std::exchange(handle_, handle);
        if (old != Kind::None()) {
            Kind::Close(old);
        }
    }

private:
    Native handle_ = Kind::None();
};

using OwnedHandle = Owned<FileHandleKind>; // a file or a device
using OwnedSocket = Owned<SocketKind>;

} // namespace ostrevan::platform
