// The LAN converter's address text inside the 16-slot driver parameter block.
//
// Slot 0 carries the address of a zero-terminated text. Where a pointer is wider than a slot,
// slot 0 holds its low 32 bits and slot 4 (unused by every interface) its high 32 bits; a
// 32-bit build carries the whole address in slot 0 and leaves slot 4 alone. Header-only so that
// the driver libraries can unpack what the program packs.
#pragma once

#include "driver/KxdApi.h"

#include <cstdint>

namespace ostrevan {

inline constexpr int kParamTextSlot = 0;
inline constexpr int kParamTextHighSlot = 4;

static_assert(sizeof(std::uintptr_t) <= 2 * sizeof(KxdSlot), "an address must fit two slots");

// The text must stay alive as long as the block (or a copy of it) is read.
inline void PackParamText(KxdSlot* params, const char* text) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text));
    params[kParamTextSlot] = static_cast<KxdSlot>(static_cast<std::uint32_t>(address));
    if constexpr (sizeof(std::uintptr_t) > sizeof(KxdSlot)) {
        params[kParamTextHighSlot] =
            static_cast<KxdSlot>(static_cast<std::uint32_t>(address >> 32));
    }
}

inline const char* UnpackParamText(const KxdSlot* params) {
    std::uint64_t address = static_cast<std::uint32_t>(params[kParamTextSlot]);
    if constexpr (sizeof(std::uintptr_t) > sizeof(KxdSlot)) {
        address |= std::uint64_t{static_cast<std::uint32_t>(params[kParamTextHighSlot])} << 32;
    }
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address));
}

} // namespace ostrevan
