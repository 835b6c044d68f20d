// Status bar texts that more than one dialog shows, each with the status bar's leading blank.
#pragma once

#include "data/Dekl.h"
#include "driver/KXDxxx.h"

#include <cstdint>
#include <string>

namespace ostrevan {

inline constexpr const char* kNotConnected = " Připojení k modulu není inicializováno.";

// The configuration dialogs' item transfers: the progress text is completed by the percentage
// and " %)".
inline constexpr const char* kReadProgress = " Probíhá čtení konfigurace z modulu (";
inline constexpr const char* kWriteProgress = " Probíhá zápis konfigurace do modulu (";
inline constexpr const char* kReadDone = " Konfigurace přečtena.";
inline constexpr const char* kWriteDone = " Konfigurace zapsána.";

// The loaded driver library's words for the status of a failed request.
inline std::string FailedRequestText(std::uint8_t interfaceType, std::uint32_t status) {
    TextBuffer words{};
    ErrorText(interfaceType, status, words);
    // Appended, not " " + text: GCC 12 at -O3 reports a false -Wrestrict for the insertion at
    // the front that operator+ makes (GCC bugs 105329, 105651).
    return std::string(" ").append(BufferToString(words));
}

} // namespace ostrevan
