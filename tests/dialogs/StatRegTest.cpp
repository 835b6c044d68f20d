// The status register monitor on the virtual clock: the register's bits in the value labels,
// the status line of every read, and the clear request.
#include "LiveFixture.h"

#include "dialogs/StatReg.h"

namespace ostrevan::dialogtest {
namespace {

// `kTick` matches `Timer1`'s interval of 500, so one `Tick` fires the timer exactly once.
constexpr int kTick = 500;
const RequestSeen kRead{kLiveModuleAddress, 0x64, 0, {0, 0, 0, 0, 0}};
const RequestSeen kClear{kLiveModuleAddress, 0x65, 0, {0, 0, 0, 0, 0}};

class StatRegTest : public LiveFormTest<TForm15> {
protected:
    // The product is formed in 64 bits, so large tick counts cannot overflow `int`.
    void Tick(int ticks = 1) { backend.AdvanceClock(static_cast<std::int64_t>(ticks) * kTick); }
    // The names of the value labels that show "1"; every other one must show "0".
    std::vector<std::string> LabelsShowingOne() const {
        std::vector<std::string> ones;
        // Walking all value labels also checks, as a side effect, that every label not reported
        // shows "0".
        for (const ui::TLabel* label : form->ValueLabels) {
            if (label->Caption() == "1") {
                ones.push_back(label->Name());
            } else {
                EXPECT_EQ(label->Caption(), "0") << label->Name();
            }
        }
        return ones;
    }
};

struct BitCase {
    const char* Name;
    std::array<std::uint8_t, 4> Register; // D2..D5
    // The names are expected in the order of `ValueLabels`, that is, by ascending bit.
    std::vector<std::string> Ones;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const BitCase& row, std::ostream* out) {
    *out << row.Name;
}

class RegisterMapping : public StatRegTest, public ::testing::WithParamInterface<BitCase> {};

TEST_P(RegisterMapping, EachBitShowsInItsRow) {
    // One tick is one read, and that read delivers `registerBytes` as D2..D5.
    registerBytes = GetParam().Register;
    Tick();
    EXPECT_EQ(LabelsShowingOne(), GetParam().Ones);
}

// Register bit n shows in value label `Label(33+n)`, where n is the byte index times 8 plus the
// bit index. D2 0x02 is bit 1, giving `Label34`. D5 bit 7 is n=31, giving `Label64`. D3 bit 0 is
// n=8 and D4 bit 7 is n=23, giving `Label41` and `Label56`. D2 0x50 sets bits 4 and 6, the PWR and
// ERR24 rows, giving `Label37` and `Label39`.
INSTANTIATE_TEST_SUITE_P(
    Bits, RegisterMapping,
    ::testing::Values(BitCase{"FnD2Bit1", {0x02, 0, 0, 0}, {"Label34"}},
                      BitCase{"D5Bit7", {0, 0, 0, 0x80}, {"Label64"}},
                      BitCase{"D3Bit0D4Bit7", {0, 0x01, 0x80, 0}, {"Label41", "Label56"}},
                      BitCase{"PwrErr24", {0x50, 0, 0, 0}, {"Label37", "Label39"}},
                      BitCase{"Nothing", {0, 0, 0, 0}, {}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(StatRegTest, PollsEveryTickAndKeepsTheStatusZeroMessageInView) {
    registerBytes = {0x02, 0, 0, 0};
    // At 499 of 500 no read has happened yet. The extra 1 reaches the first tick, and three more
    // ticks make four reads in all.
    backend.AdvanceClock(kTick - 1);
    EXPECT_TRUE(requests.empty()) << "the first read comes with the first tick";
    EXPECT_TRUE(LabelsShowingOne().empty());
    backend.AdvanceClock(1);
    Tick(3);
    EXPECT_EQ(requests, std::vector<RequestSeen>(4, kRead));
    // `StatusPaints` records every paint, not just the last one. This shows the status-0 text is
    // repainted on each read.
    EXPECT_EQ(StatusPaints(form->StatusBar1), std::vector<std::string>(4, " KXDCOM chyba 0"))
        << "the status-0 message is painted on every good read";
}

TEST_F(StatRegTest, AFailedReadKeepsTheValuesAndTheNextTickReadsAgain) {
    registerBytes = {0x02, 0, 0, 0x80};
    Tick();
    registerBytes = {};
    // The second request fails. The labels keep the first read's bits 1 and 31 until the third
    // tick's good read of zeros clears them.
    failRequests = {2};
    Tick();
    EXPECT_EQ(Status(), " KXDCOM chyba 7");
    EXPECT_EQ(LabelsShowingOne(), (std::vector<std::string>{"Label34", "Label64"}));
    Tick();
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_TRUE(LabelsShowingOne().empty());
    EXPECT_EQ(Status(), " KXDCOM chyba 0");
}

TEST_F(StatRegTest, VynulovatSendsTheClearAndOnlyAFailureShowsAMessage) {
    // D2 0x40 is bit 6, which shows in `Label39`.
    registerBytes = {0x40, 0, 0, 0};
    Tick();
    form->StatusBar1->Panel(0).SetText(" earlier");
    // The paint count is taken here so the test can prove a successful clear paints nothing at
    // all.
    const std::size_t paints = StatusPaints(form->StatusBar1).size();
    form->Button2->Click();
    EXPECT_EQ(requests.back(), kClear);
    EXPECT_EQ(Status(), " earlier") << "a successful clear shows nothing of its own";
    EXPECT_EQ(StatusPaints(form->StatusBar1).size(), paints);
    EXPECT_EQ(LabelsShowingOne(), std::vector<std::string>{"Label39"}) << "until the next read";

    // The requests so far are the first read and the first clear, so the third request failing is
    // this second clear.
    failRequests = {3};
    form->Button2->Click();
    EXPECT_EQ(requests.back(), kClear);
    EXPECT_EQ(Status(), " KXDCOM chyba 7");
    registerBytes = {};
    Tick();
    EXPECT_EQ(Status(), " KXDCOM chyba 0") << "the next read replaces the failure";
    EXPECT_TRUE(LabelsShowingOne().empty());
}

TEST_F(StatRegTest, WithoutAConnectionEveryTickSaysSoAndNothingIsSent) {
    Disconnect();
    // Three ticks plus the `Vynulovat` press give the four paints of the message, with no request
    // sent.
    Tick(3);
    form->Button2->Click();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(StatusPaints(form->StatusBar1),
              std::vector<std::string>(4, " Připojení k modulu není inicializováno."));
    EXPECT_TRUE(LabelsShowingOne().empty());
}

TEST_F(StatRegTest, ColumnsOfNamesBesideSunkenWhitePanels) {
    // Only the first eight bits have names, and every other name label reads "---".
    const std::vector<std::string> lowNames{"---", "FN",  "PRF",   "---",
                                            "PWR", "RST", "ERR24", "---"};
    // Name labels are `Label1`..`Label32` and value labels are `Label33`..`Label64`. Each group of
    // eight value labels sits in one of four panels (`bit / 8`), and its `Top` is relative to that
    // panel.
    for (int bit = 0; bit < 32; ++bit) {
        const ui::TLabel* name = form->NameLabels[static_cast<std::size_t>(bit)];
        const ui::TLabel* value = form->ValueLabels[static_cast<std::size_t>(bit)];
        const ui::TPanel* panel = form->Panels[static_cast<std::size_t>(bit / 8)];
        EXPECT_EQ(name->Name(), "Label" + std::to_string(bit + 1));
        EXPECT_EQ(name->Caption(), bit < 8 ? lowNames[static_cast<std::size_t>(bit)] : "---");
        EXPECT_EQ(value->Name(), "Label" + std::to_string(bit + 33));
        EXPECT_EQ(value->Parent(), panel);
        EXPECT_EQ(panel->Top() + value->Top(), name->Top()) << "row level with its name";
        EXPECT_LT(name->Left(), panel->Left());
    }
    for (const ui::TPanel* panel : form->Panels) {
        EXPECT_EQ(panel->BevelOuter(), ui::TBevelCut::Lowered);
        EXPECT_EQ(panel->Color(), ui::clWhite);
    }
    EXPECT_EQ(form->Button2->Caption(), "Vynulovat");
    EXPECT_LT(form->Button2->Left(), form->Button1->Left());
    EXPECT_EQ(form->Timer1->Interval(), 500);
    EXPECT_TRUE(backend.TimerActive(*form->Timer1));
}

// Bit positions 8 and 255 lie outside the byte, so they give "0" even for 0xFF.
TEST(BitText, GivesOneOnlyForASetBitOfTheByte) {
    EXPECT_EQ(BitText(0x02, 1), "1");
    EXPECT_EQ(BitText(0x02, 0), "0");
    EXPECT_EQ(BitText(0x80, 7), "1");
    EXPECT_EQ(BitText(0xFF, 8), "0");
    EXPECT_EQ(BitText(0xFF, 255), "0");
}

} // namespace
} // namespace ostrevan::dialogtest
