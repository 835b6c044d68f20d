// The card libraries (KX-204, KX-310, KX-320, KX-340Q) with the module inside, loaded from
// the build's bin folder by the program's own binding.
#include "DriverSession.h"

#include "kxd/ErrorTexts.h"
#include "module/Module.h"
#include "wire/Request.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ostrevan::kxd::test {
namespace {

// One instance of the suite: type selects the card library for DriverSession, name becomes the
// test name and the printed parameter, and where is spliced into the no-answer text, e.g. "Modul
// na převodníku KX-320 neodpovídá".
struct Card {
    std::uint8_t type;
    const char* name;
    const char* where; // where its texts place the module
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const Card& card, std::ostream* out) {
    *out << card.name;
}

// Only types 1 and 6 get anything set: type 1 gets 0x300 in the first slot, type 6 gets the
// channel in the fourth. Every other type keeps an all-zero block. Channels 0 to 3 are accepted
// and 4 is refused, as Kx340qDriver shows.
DriverParamBlock ParamsFor(std::uint8_t type, std::int32_t channel = 0) {
    DriverParamBlock params{};
    if (type == 1) {
        params[0] = 0x300;
    }
    if (type == 6) {
        params[3] = channel;
    }
    return params;
}

class CardDriverTest : public ::testing::TestWithParam<Card> {
protected:
    // A member, so it stays alive across every session a test opens, including the second
    // connection of the first test.
    StateFolder state;
    std::uint8_t type = GetParam().type;
};

TEST_P(CardDriverTest, IdentifiesTheModuleAndKeepsItsConfigurationAcrossConnections) {
    {
        DriverSession session(type);
        ASSERT_EQ(session.Init(ParamsFor(type)), 0);
        EXPECT_NE(session.Handle(), 0u);
        ASSERT_EQ(session.SetConfig(9600), 0);
        const Outcome a = session.Send(1, command::kIdentify, 0);
        const Outcome b = session.Send(1, command::kIdentify, 1);
        const Outcome v = session.Send(1, command::kIdentify, 2);
        ASSERT_EQ(a.status, 0);
        // The identify replies come in pieces. For QV-815A, data 0 gives "QV-8" and data 1 gives
        // "15A ", so the joined text carries the trailing space, hence the two spaces before "v.".
        EXPECT_EQ(a.Text() + b.Text() + " v." + v.Text(), "QV-815A  v.3.00");

        // Item 52 is written here and read back in a later session, which is how the test sees
        // that the module keeps its configuration.
        EXPECT_EQ(session.WriteItem(1, 52, 30).status, 0);
        const Outcome read = session.ReadItem(1, 52);
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.d[3], 30) << "the value comes back in D4";
        EXPECT_EQ(session.Done(), 0);
    }
    // A new connection: the library is loaded anew and the module remembers.
    DriverSession again(type);
    ASSERT_EQ(again.Init(ParamsFor(type)), 0);
    ASSERT_EQ(again.SetConfig(9600), 0);
    EXPECT_EQ(again.ReadItem(1, 52).d[3], 30);
}

TEST_P(CardDriverTest, NewAddressAndRateAnswerOnlyAfterTheRestart) {
    DriverSession session(type);
    ASSERT_EQ(session.Init(ParamsFor(type)), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    // Items 63 and 62 take the new address and rate. The writes are accepted but do not take
    // effect until the restart, so address 1 still answers.
    ASSERT_EQ(session.WriteItem(1, 63, 5).status, 0);
    ASSERT_EQ(session.WriteItem(1, 62, 6).status, 0);
    EXPECT_EQ(session.ReadItem(1, 63).d[3], 5) << "read back at the old address";

    const auto& code = command::kRestartCode;
    // The restart data is a zero followed by the four bytes of kRestartCode.
    const Outcome restart = session.Send(1, command::kOutputs, command::kRestart,
                                         {0, code[0], code[1], code[2], code[3]});
    EXPECT_EQ(restart.status, 0);

    const Outcome silent = session.ReadItem(1, 63);
    EXPECT_EQ(silent.status, code::kNoAnswer);
    EXPECT_EQ(session.Text(silent.status),
              std::string("Modul ") + GetParam().where + " neodpovídá");
    // The new rate from item 62 (value 6) is in force after the restart, so address 5 stays silent
    // until the session moves to 38400 Bd.
    EXPECT_EQ(session.ReadItem(5, 63).status, code::kNoAnswer) << "still at 9600 Bd";
    ASSERT_EQ(session.SetConfig(38400), 0);
    EXPECT_EQ(session.ReadItem(5, 63).d[3], 5);
}

TEST_P(CardDriverTest, RefusalsAndUnknownRatesCarryTheirCzechTexts) {
    DriverSession session(type);
    ASSERT_EQ(session.Init(ParamsFor(type)), 0);
    // 1234 is not a known rate, so SetConfig refuses it before any exchange with the module.
    EXPECT_EQ(session.SetConfig(1234), code::kBadParameter);
    ASSERT_EQ(session.SetConfig(9600), 0);
    // Value 9 is refused here, while 6 is accepted in the restart test above.
    const Outcome refused = session.WriteItem(1, 62, 9);
    EXPECT_EQ(refused.status, wire::modstatus::kValueOutOfRange);
    // A refused command leaves all five data bytes zero.
    EXPECT_EQ(refused.d, (std::array<std::uint8_t, 5>{}));
    EXPECT_EQ(session.Text(refused.status), "Modul odmítl příkaz: hodnota mimo rozsah");
    EXPECT_EQ(session.Text(9), "Chyba při sestavení požadavku");
    EXPECT_EQ(session.Text(10), "Funkce ovladače není k dispozici");
    EXPECT_EQ(session.Text(0), "V pořádku");
    // Every code from 0 to 99 must have some text, even one the library does not define.
    for (std::uint32_t c = 0; c < 100; ++c) {
        EXPECT_FALSE(session.Text(c).empty()) << c;
    }
}

TEST_P(CardDriverTest, RefusesBytesOtherThanTheCommandDefines) {
    DriverSession session(type);
    ASSERT_EQ(session.Init(ParamsFor(type)), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    // kReadStatus accepts only its own data bytes: a single 1 in the fourth byte is refused, while
    // the default data below is accepted.
    const Outcome refused = session.Send(1, command::kReadStatus, 0, {0, 0, 0, 1, 0});
    EXPECT_EQ(refused.status, wire::modstatus::kBadDataBytes);
    EXPECT_EQ(session.Text(refused.status), "Modul odmítl příkaz: chybné datové bajty");
    EXPECT_EQ(session.Send(1, command::kReadStatus, 0).status, 0);
}

// The lambda turns each card into the test name suffix, e.g. Cards/CardDriverTest.X/KX340Q.
INSTANTIATE_TEST_SUITE_P(Cards, CardDriverTest,
                         ::testing::Values(Card{1, "KX204", "na kartě KX-204"},
                                           Card{2, "KX310", "na kartě KX-310"},
                                           Card{3, "KX320", "na převodníku KX-320"},
                                           Card{6, "KX340Q", "na kartě KX-340Q"}),
                         [](const auto& card) { return std::string(card.param.name); });

// A value written on channel 0 reads back as 0 on channel 3, so each channel keeps its own module
// state.
TEST(Kx340qDriver, EachChannelIsABusOfItsOwn) {
    StateFolder state;
    {
        DriverSession first(6);
        ASSERT_EQ(first.Init(ParamsFor(6, 0)), 0);
        ASSERT_EQ(first.SetConfig(9600), 0);
        ASSERT_EQ(first.WriteItem(1, 52, 77).status, 0);
    }
    DriverSession fourth(6);
    ASSERT_EQ(fourth.Init(ParamsFor(6, 3)), 0);
    ASSERT_EQ(fourth.SetConfig(9600), 0);
    EXPECT_EQ(fourth.ReadItem(1, 52).d[3], 0);

    DriverSession none(6);
    EXPECT_EQ(none.Init(ParamsFor(6, 4)), code::kBadParameter);
}

TEST(CardDriver, FirmwareAndTypeChosenFromTheEnvironment) {
    StateFolder state;
    const ScopedEnv firmware("KXD_SIM_FIRMWARE", "2.10");
    const ScopedEnv type("KXD_SIM_TYPE", "QV-817A");
    DriverSession session(2);
    ASSERT_EQ(session.Init(), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    // The type from the environment shows in the second identify piece, padded to four characters.
    EXPECT_EQ(session.Send(1, command::kIdentify, 1).Text(), "17A ");
    EXPECT_EQ(session.Send(1, command::kIdentify, 2).Text(), "2.10");
    // With firmware 2.10 the module answers a write to item 59 with kNotSupported.
    EXPECT_EQ(session.WriteItem(1, 59, 1).status, wire::modstatus::kNotSupported);
}

// Builds the status word from d[1] to d[4], lowest byte first, leaving d[0] out. For example, d =
// {x, 0x01, 0, 0, 0} gives 1.
std::uint32_t StatusWord(const Outcome& read) {
    return std::uint32_t{read.d[1]} | std::uint32_t{read.d[2]} << 8 |
           std::uint32_t{read.d[3]} << 16 | std::uint32_t{read.d[4]} << 24;
}

TEST(CardDriver, FaultsFromTheEnvironmentCountFromTheInit) {
    StateFolder state;
    const ScopedEnv fail("KXD_SIM_FAIL", "0x66:60@2=21,0x64@2+=7");
    const ScopedEnv corrupt("KXD_SIM_CORRUPT_ITEM", "52");
    // The same expectations hold on both connections, so the fault counts start again at each
    // Init.
    for (int connection = 0; connection < 2; ++connection) {
        DriverSession session(2);
        ASSERT_EQ(session.Init(), 0);
        ASSERT_EQ(session.SetConfig(9600), 0);
        // Only the second read of item 60 fails, with 21. The read of item 63 and the write to
        // item 60 do not count. The status reads fail with 7 from the second one on.
        EXPECT_EQ(session.ReadItem(1, 60).status, 0);
        EXPECT_EQ(session.ReadItem(1, 63).status, 0) << "another item does not count";
        EXPECT_EQ(session.WriteItem(1, 60, 1).status, 0);
        EXPECT_EQ(session.ReadItem(1, 60).status, 21) << "the read-back after the write";
        EXPECT_EQ(session.ReadItem(1, 60).status, 0);
        EXPECT_EQ(session.Send(1, command::kReadStatus, 0).status, 0);
        EXPECT_EQ(session.Send(1, command::kReadStatus, 0).status, 7);
        EXPECT_EQ(session.Send(1, command::kReadStatus, 0).status, 7);
        ASSERT_EQ(session.WriteItem(1, 52, 30).status, 0);
        // KXD_SIM_CORRUPT_ITEM makes item 52 read back different from the 30 just written.
        EXPECT_NE(session.ReadItem(1, 52).d[3], 30);
    }
    // The "@" has no count after it, so the fault does not parse and Init refuses it.
    const ScopedEnv broken("KXD_SIM_FAIL", "0x66:60@=21");
    DriverSession refused(2);
    EXPECT_EQ(refused.Init(), code::kBadParameter) << "a fault that does not parse";
}

TEST(CardDriver, StatusBitsFollowTheStatusFile) {
    StateFolder state;
    const std::string file = state.Path() + "/KXD310.status";
    const auto write = [&](const char* lines) { std::ofstream(file) << lines; };
    write("set ERR24\n");
    DriverSession session(2);
    ASSERT_EQ(session.Init(), 0);
    ASSERT_EQ(session.SetConfig(9600), 0);
    // The file is applied at power-up, so PWR is set alongside ERR24.
    EXPECT_EQ(StatusWord(session.Send(1, command::kReadStatus, 0)),
              sim::statusbit::kPWR | sim::statusbit::kERR24)
        << "applied at power-up";

    write("set FN\nset PRF\nclear ERR24\n");
    // A changed file is applied on the next exchange: FN and PRF are set and ERR24 is cleared,
    // while PWR stays.
    EXPECT_EQ(StatusWord(session.Send(1, command::kReadStatus, 0)),
              sim::statusbit::kPWR | sim::statusbit::kFN | sim::statusbit::kPRF);
    // Clearing the status resets every bit, PWR included.
    ASSERT_EQ(session.Send(1, command::kClearStatus, 0).status, 0);
    EXPECT_EQ(StatusWord(session.Send(1, command::kReadStatus, 0)), 0u)
        << "an unchanged file does not set the bits again";

    // The same lines written again set the bits again. File times are coarse (a clock tick),
    // so the rewrite is dated a second later, as a person's next write would be.
    write("set FN\nset PRF\nclear ERR24\n");
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                               std::chrono::seconds(1));
    EXPECT_EQ(StatusWord(session.Send(1, command::kReadStatus, 0)),
              sim::statusbit::kFN | sim::statusbit::kPRF);
    // "clear all" clears the bits the file set, leaving the word at 0.
    write("clear all\n");
    EXPECT_EQ(StatusWord(session.Send(1, command::kReadStatus, 0)), 0u);
}

} // namespace
} // namespace ostrevan::kxd::test
