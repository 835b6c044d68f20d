/*
 * Turns the module's three identification replies into the name, type name, version text and
 * firmware number the program uses. IdentifyModule sends the requests in the fixed order: low half
 * of the name, high half, then version. It stops at the first non-zero status. Only when all three
 * succeed does it build the identity through IdentityFromParts, which decodes each four-byte part
 * separately from Windows-1250.
 */
#include "transaction/Identification.h"

#include "text/Cp1250.h"
#include "transaction/Commands.h"
#include "transaction/Transact.h"

namespace ostrevan {

std::uint8_t RequestIdentPart(std::uint8_t type, std::uint32_t handle, std::uint8_t address,
                              std::uint8_t param, IdentPart& part) {
    std::uint8_t d1 = 0;
    // Zeroing sends 0 in D2..D5 of the request and leaves part all zero when Transact returns
    // without a reply (zero handle, or request not assembled).
    part.fill(0);
    std::uint8_t status = 0;
    ReplyBuffer reply{};
    Transact(type, handle, address, command::kIdentify, param, d1, part[0], part[1], part[2],
             part[3], status, reply);
    return status;
}

std::string IdentPartText(const IdentPart& part) {
    return text::DecodeCp1250(std::string(part.begin(), part.end()));
}

std::string ModuleNameFromParts(const IdentPart& nameLow, const IdentPart& nameHigh,
                                const IdentPart& version) {
    return IdentPartText(nameLow) + IdentPartText(nameHigh) + " v." + IdentPartText(version);
}

// The general integer rule would take " .12" as 12 and "-.12" as -12, which wraps to 65524
// in 16 bits and would pass for a new firmware; so only three digits count.
std::uint16_t FirmwareFromVersion(const IdentPart& version) {
    std::uint16_t number = 0;
    // Index 1 is skipped (the separator, "." in "3.00"). For example, '3','0','0' gives
    // ((0*10+3)*10+0)*10+0 = 300. At most 999, so it never overflows 16 bits.
    for (const std::uint8_t character : {version[0], version[2], version[3]}) {
        if (character < '0' || character > '9') {
            return 0;
        }
        number = static_cast<std::uint16_t>(number * 10 + (character - '0'));
    }
    return number;
}

std::uint8_t IdentifyModule(std::uint8_t type, std::uint32_t handle, std::uint8_t address,
                            ModuleIdentity& identity) {
    std::array<IdentPart, 3> parts{};
    const std::array<std::uint8_t, 3> params{command::kIdentifyNameLow, command::kIdentifyNameHigh,
                                             command::kIdentifyVersion};
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (const std::uint8_t status =
                RequestIdentPart(type, handle, address, params[i], parts[i]);
            status != 0) {
            // Returning here leaves identity as it was and drops the parts already received.
            return status;
        }
    }
    identity = IdentityFromParts(parts[0], parts[1], parts[2]);
    return 0;
}

ModuleIdentity IdentityFromParts(const IdentPart& nameLow, const IdentPart& nameHigh,
                                 const IdentPart& version) {
    ModuleIdentity identity;
    identity.Name = ModuleNameFromParts(nameLow, nameHigh, version);
    identity.TypeName = IdentPartText(nameLow) + IdentPartText(nameHigh);
    identity.Version = IdentPartText(version);
    identity.Firmware = FirmwareFromVersion(version);
    return identity;
}

} // namespace ostrevan
