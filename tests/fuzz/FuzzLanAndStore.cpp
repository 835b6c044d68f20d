// The LAN datagram header and the module's memory file: never crash; a datagram encodes
// back to the same bytes; a parsed memory file formats to text that parses the same.
#include "module/ModuleStore.h"
#include "wire/LanDatagram.h"

#include <cstdlib>
#include <string>

using namespace ostrevan::sim;
using namespace ostrevan::wire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto datagram = lan::Decode(bytes)) {
        const auto again = lan::Encode(*datagram);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    const auto parsed = ParseStoredModule(std::string(reinterpret_cast<const char*>(data), size));
    if (parsed) {
        const auto active = parsed->active.value_or(parsed->stored);
        const auto again = ParseStoredModule(FormatStoredModule(parsed->stored, active));
        if (!again || !(again->stored == parsed->stored)) {
            std::abort();
        }
    }
    return 0;
}
