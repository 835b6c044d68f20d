/*
 * Tests the text form of fault rules and status commands, and what they do inside a Module. A
 * fault rule reads as a command, an optional key after a colon, an optional count after @ with an
 * optional +, and a status after =. The parse tests pin that grammar down. The schedule tests run
 * short request sequences through a fresh Module to show which requests each rule refuses. The
 * status-command tests parse set and clear lines and apply them to the module's status register.
 */
#include "module/FaultRules.h"
#include "module/Module.h"
#include "module/StatusCommands.h"

#include "transaction/Commands.h"
#include "transaction/ConfigItems.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrevan::sim {
namespace {

using namespace std::chrono_literals;

// Each case pairs a text with the FaultRule it must parse to, with fields in the order command,
// key, count, the + flag and status. nullopt marks text that must be refused. Numbers read as hex
// after 0x or as decimal, so 0x66 and 102 give the same rule, and a command or key above 255 is
// refused.
TEST(FaultRuleText, ReadsCommandKeyCountAndStatus) {
    struct Case {
        const char* text;
        std::optional<FaultRule> rule;
    };
    const std::vector<Case> cases{
        {"0x66=21", FaultRule{0x66, {}, 0, false, 21}},
        {"102=21", FaultRule{0x66, {}, 0, false, 21}},
        {"0x66:60=21", FaultRule{0x66, 60, 0, false, 21}},
        {"0x66:60@2=21", FaultRule{0x66, 60, 2, false, 21}},
        {"0x66:0x3C@2+=0x15", FaultRule{0x66, 60, 2, true, 21}},
        {"0x64@10+=7", FaultRule{0x64, {}, 10, true, 7}},
        {"0x66=0", std::nullopt},    // a zero status would pass for success
        {"0x66", std::nullopt},      // no status
        {"0x66:=21", std::nullopt},  // empty key
        {"0x66@0=21", std::nullopt}, // counts start at 1
        {"0x66@=21", std::nullopt},
        {"0x166=21", std::nullopt},
        {"0x66:256=21", std::nullopt},
        {"-1=21", std::nullopt},
        {"0x66:60@2+x=21", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseFaultRule(c.text), c.rule) << c.text;
    }
    // A list is separated by commas, and spaces around the entries are allowed. An empty string
    // gives an empty list, but one bad entry refuses the whole list.
    const auto list = ParseFaultRules(" 0x66:60@2=21, 0x64=7 ");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<FaultRule>{{0x66, 60, 2, false, 21}, {0x64, {}, 0, false, 7}}));
    EXPECT_EQ(ParseFaultRules(""), std::vector<FaultRule>{});
    EXPECT_FALSE(ParseFaultRules("0x66=21,oops"));
}

// Builds the item request that the item helpers give, addressed to 1, which is the address a
// default configuration answers.
Request Read(std::uint8_t number) {
    const auto form = item::ReadItemRequest(number);
    return Request{1, form.command, form.param, form.data};
}

Request Write(std::uint8_t number, std::uint8_t value) {
    const auto form = item::WriteItemRequest(number, value);
    return Request{1, form.command, form.param, form.data};
}

// The statuses of a run of requests through a module with the given rules.
std::vector<int> Statuses(const char* rules, const std::vector<Request>& requests) {
    Module module(ModuleOptions{}, ModuleConfig{}, 0ms);
    // value() throws when the text does not parse, so a mistyped rule fails the test instead of
    // running with no rules.
    const auto parsed = ParseFaultRules(rules);
    for (const auto& rule : parsed.value()) {
        module.Faults().refusals.Add(rule);
    }
    std::vector<int> statuses;
    for (const auto& request : requests) {
        // Every request runs at time zero and only its status is kept, so the returned list shows
        // which position in the sequence each rule hit.
        statuses.push_back(module.Execute(request, 0ms).status);
    }
    return statuses;
}

TEST(FaultSchedule, FiresOnTheChosenItemAndCount) {
    // A read of the whole configuration, then the write of item 60 and its read-back.
    const std::vector<Request> sequence{Read(item::kAddress), Read(item::kParity),
                                        Write(item::kParity, 1), Read(item::kParity),
                                        Read(item::kParity)};
    // With key 60 the rule refuses every read of item 60 (the second, fourth and fifth requests)
    // and leaves the first read alone. The write, the third request, does not match command 0x66;
    // it is the request that the 0x67 rule below refuses.
    EXPECT_EQ(Statuses("0x66:60=21", sequence), (std::vector<int>{0, 21, 0, 21, 21}));
    // Reads of item 60 are the second, fourth and fifth requests, so @2 refuses only the fourth.
    // Adding + refuses that match and every later one.
    EXPECT_EQ(Statuses("0x66:60@2=21", sequence), (std::vector<int>{0, 0, 0, 21, 0}))
        << "only the read-back after the write";
    EXPECT_EQ(Statuses("0x66:60@2+=21", sequence), (std::vector<int>{0, 0, 0, 21, 21}));
    EXPECT_EQ(Statuses("0x67=22", sequence), (std::vector<int>{0, 0, 22, 0, 0}));
    // Trace: 0x66@2 counts every read, whatever the item, so it fires on the second request. The
    // key-60 rule also matches there but loses to the first rule. It still counts that match, so
    // its later matches on the fourth and fifth requests return 21.
    EXPECT_EQ(Statuses("0x66@2=5,0x66:60=21", sequence), (std::vector<int>{0, 5, 0, 21, 21}))
        << "the first rule wins, and each counts its own matches";

    // Outside the item requests the key is the Param: a failing restart, outputs served.
    const auto& code = command::kRestartCode;
    // The rule 0x01:0xFF refuses only the restart and serves both outputs writes, so for this
    // command the key is compared with the Param, which separates kRestart from kSetAllOutputs.
    const Request restart{
        1, command::kOutputs, command::kRestart, {0, code[0], code[1], code[2], code[3]}};
    const Request outputs{1, command::kOutputs, command::kSetAllOutputs, {0, 1, 0, 0, 0}};
    EXPECT_EQ(Statuses("0x01:0xFF=5", {outputs, restart, outputs}), (std::vector<int>{0, 5, 0}));
}

TEST(StatusCommandText, SetsAndClearsNamedBits) {
    // Bit names match without regard to case, as prf shows. They are separated by commas, and
    // surrounding whitespace and a trailing CR are ignored. The word all is accepted only with
    // clear.
    EXPECT_EQ(ParseStatusCommand("set FN"), (StatusCommand{true, statusbit::kFN}));
    EXPECT_EQ(ParseStatusCommand("  clear prf,ERR24 \r"),
              (StatusCommand{false, statusbit::kPRF | statusbit::kERR24}));
    EXPECT_EQ(ParseStatusCommand("clear all"), (StatusCommand{false, ~std::uint32_t{0}}));
    // Refused: all with set, a missing or unknown name, an unknown verb, no space after the verb,
    // a trailing comma, and empty text.
    for (const char* wrong : {"set all", "set", "set FOO", "toggle FN", "setFN", "set FN,", ""}) {
        EXPECT_FALSE(ParseStatusCommand(wrong)) << wrong;
    }

    // A fresh Module already holds PWR, so set adds to it, and clear all empties the whole
    // register, PWR included.
    Module module(ModuleOptions{}, ModuleConfig{}, 0ms);
    ApplyStatusCommand(module, *ParseStatusCommand("set FN,ERR24"));
    EXPECT_EQ(module.StatusRegister(), statusbit::kPWR | statusbit::kFN | statusbit::kERR24);
    ApplyStatusCommand(module, *ParseStatusCommand("clear FN"));
    EXPECT_EQ(module.StatusRegister(), statusbit::kPWR | statusbit::kERR24);
    ApplyStatusCommand(module, *ParseStatusCommand("clear all"));
    EXPECT_EQ(module.StatusRegister(), 0u);
}

} // namespace
} // namespace ostrevan::sim
