/*
 * Finds the ModuleConfig byte for an item number. The five fixed items go through the switch, and
 * group items are matched against InitialStateItem and OutputNegationItem for groups 0 to 3. For
 * example, 35 is InitialStateItem(1) and gives InitialState[1], while 33 matches nothing and gives
 * null.
 */
#include "transaction/ConfigItems.h"

namespace ostrevan::item {

std::uint8_t* FieldOf(ModuleConfig& config, std::uint8_t item) {
    switch (item) {
    case kAddress:
        return &config.Address;
    case kBaudCode:
        return &config.BaudCode;
    case kParity:
        return &config.Parity;
    case kProtocol:
        return &config.Protocol;
    case kValidityTime:
        return &config.ValidityTime;
    default:
        break;
    }
    for (std::size_t group = 0; group < 4; ++group) {
        if (item == InitialStateItem(static_cast<int>(group))) {
            return &config.InitialState[group];
        }
        if (item == OutputNegationItem(static_cast<int>(group))) {
            return &config.OutputNegation[group];
        }
    }
    return nullptr;
}

const std::uint8_t* FieldOf(const ModuleConfig& config, std::uint8_t item) {
    // The same lookup; the record is never written through the result.
    return FieldOf(const_cast<ModuleConfig&>(config), item);
}

} // namespace ostrevan::item
