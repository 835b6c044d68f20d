// The Czech texts of the result codes (driver/ResultCodes.h) as each library words them.
//
// Each library words only the codes it can give, and in the terms of its own interface: a
// COM library speaks of its serial port, the LAN library of its UDP socket, a card library
// of its card. A code that is not the library's gets a generic text that names the number.
#pragma once

#include "driver/ResultCodes.h"
#include "kxd/DeviceFault.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevan::kxd {

enum class Interface : std::uint8_t { SerialTorlink2, SerialModbus, Lan, Card };

// How one library words its texts.
struct Wording {
    Interface interface = Interface::Card;
    // For a card library, where its module sits, as it reads after "Modul"
    // ("na kartě KX-310"); empty for the others.
    std::string_view where;
};

// The wording of the library with the base name (KXDCOM, KXD330, ...).
Wording WordingFor(std::string_view baseName);

// The text of a code in UTF-8, in the library's wording. A serial library words the device
// codes with what it remembers of the device that last failed to open (DeviceFault.h).
std::string ErrorTextUtf8(int code, const Wording& wording, const DeviceFault& fault = {});

} // namespace ostrevan::kxd
