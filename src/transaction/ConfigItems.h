// The module's configuration items: their numbers, the order in which the configuration
// dialogs (and any other front end) transfer them, and the read and write requests that
// carry one item each.
#pragma once

#include "data/Dekl.h"
#include "transaction/Commands.h"

#include <array>
#include <cstdint>

namespace ostrevan::item {

// Communication settings, in transfer order.
inline constexpr std::uint8_t kAddress = 63;
inline constexpr std::uint8_t kBaudCode = 62;
inline constexpr std::uint8_t kParity = 60;
inline constexpr std::uint8_t kProtocol = 59;
inline constexpr std::array<std::uint8_t, 4> kCommunicationOrder{kAddress, kBaudCode, kParity,
                                                                 kProtocol};

// Output configuration: group g (0..3) covers DOUT(8g)..DOUT(8g+7).
constexpr std::uint8_t InitialStateItem(int group) {
    return static_cast<std::uint8_t>(32 + 3 * group);
}
constexpr std::uint8_t OutputNegationItem(int group) {
    return static_cast<std::uint8_t>(34 + 3 * group);
}
inline constexpr std::uint8_t kValidityTime = 52;
inline constexpr std::array<std::uint8_t, 9> kOutputOrder{
    InitialStateItem(0),   InitialStateItem(1),   InitialStateItem(2),
    InitialStateItem(3),   OutputNegationItem(0), OutputNegationItem(1),
    OutputNegationItem(2), OutputNegationItem(3), kValidityTime};

// The byte of a ModuleConfig that an item stands for; null for a number that is no item.
std::uint8_t* FieldOf(ModuleConfig& config, std::uint8_t item);
const std::uint8_t* FieldOf(const ModuleConfig& config, std::uint8_t item);

// The Command, Param and D1..D5 of one item request.
struct ItemRequest {
    std::uint8_t command = 0;
    std::uint8_t param = command::kItemParam;
    std::array<std::uint8_t, 5> data{};
};

constexpr ItemRequest ReadItemRequest(std::uint8_t item) {
    return {command::kReadItem, command::kItemParam, {0, item, item, 0, 0}};
}
constexpr ItemRequest WriteItemRequest(std::uint8_t item, std::uint8_t value) {
    return {command::kWriteItem, command::kItemParam, {0, item, item, value, value}};
}
// Where the module puts the value of a read item among D1..D5 (D4).
inline constexpr std::size_t kReplyValueIndex = 3;

} // namespace ostrevan::item
