// The Windows-1250 codec: any byte sequence decodes to UTF-8 that encodes back to the same
// bytes; any text encodes without a crash and, once encoded, survives decoding and encoding
// again; matching without regard to case is an equivalence on the input's two halves.
#include "text/Cp1250.h"

#include <cstdlib>
#include <string>

using namespace ostrevan::text;

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = DecodeCp1250(bytes);
    Require(EncodeCp1250(utf8) == bytes);

    // The input read as UTF-8, valid or not.
    const std::string encoded = EncodeCp1250(bytes);
    Require(EncodeCp1250(DecodeCp1250(encoded)) == encoded);

    const std::string first = bytes.substr(0, size / 2);
    const std::string second = bytes.substr(size / 2);
    Require(EqualIgnoreCaseCp1250(first, first));
    Require(EqualIgnoreCaseCp1250(first, second) == EqualIgnoreCaseCp1250(second, first));
    std::string lowered = first;
    for (char& c : lowered) {
        c = static_cast<char>(Cp1250ToLower(static_cast<std::uint8_t>(c)));
        Require(Cp1250ToLower(static_cast<std::uint8_t>(c)) == static_cast<std::uint8_t>(c));
    }
    Require(EqualIgnoreCaseCp1250(first, lowered));
    return 0;
}
