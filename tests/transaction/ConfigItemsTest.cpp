/*
 * Checks the mapping from configuration item numbers to fields of ModuleConfig and the requests
 * that read or write an item. FieldOf returns a pointer into the given record, or null for a
 * number that names no item. Together, the items listed in kOutputOrder and kCommunicationOrder
 * reach 13 distinct fields. Both request builders set param to 0 and repeat the item number, then
 * the value, in the data bytes.
 */
#include "transaction/ConfigItems.h"

#include <gtest/gtest.h>

#include <set>

namespace ostrevan::item {
namespace {

TEST(ConfigItems, EachItemStandsForItsOwnByteOfTheRecord) {
    ModuleConfig config;
    const struct {
        std::uint8_t item;
        std::uint8_t* field;
    } cases[] = {
        {63, &config.Address},
        {62, &config.BaudCode},
        {60, &config.Parity},
        {59, &config.Protocol},
        {32, &config.InitialState[0]},
        {41, &config.InitialState[3]},
        {34, &config.OutputNegation[0]},
        {37, &config.OutputNegation[1]},
        {43, &config.OutputNegation[3]},
        {52, &config.ValidityTime},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldOf(config, c.item), c.field) << int(c.item);
    }
    std::set<const std::uint8_t*> fields;
    for (const std::uint8_t number : kOutputOrder) {
        fields.insert(FieldOf(config, number));
    }
    for (const std::uint8_t number : kCommunicationOrder) {
        fields.insert(FieldOf(config, number));
    }
    EXPECT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields.count(nullptr), 0u);
    // Numbers right beside valid items, such as 33 between 32 and 34, must still map to nothing.
    for (const int notAnItem : {0, 33, 36, 44, 53, 61, 64, 255}) {
        EXPECT_EQ(FieldOf(config, static_cast<std::uint8_t>(notAnItem)), nullptr) << notAnItem;
    }
}

TEST(ConfigItems, RequestsCarryTheItemTwiceAndTheValueTwice) {
    const ItemRequest read = ReadItemRequest(60);
    EXPECT_EQ(read.command, 0x66);
    EXPECT_EQ(read.param, 0);
    EXPECT_EQ(read.data, (std::array<std::uint8_t, 5>{0, 60, 60, 0, 0}));
    const ItemRequest write = WriteItemRequest(37, 0xA5);
    EXPECT_EQ(write.command, 0x67);
    EXPECT_EQ(write.param, 0);
    EXPECT_EQ(write.data, (std::array<std::uint8_t, 5>{0, 37, 37, 0xA5, 0xA5}));
}

} // namespace
} // namespace ostrevan::item
