// The immediate output dialog: the output word in the request, and the running-one test on
// the virtual clock.
#include "LiveFixture.h"

#include "dialogs/OkamDOUT.h"

namespace ostrevan::dialogtest {
namespace {

// Matches Timer1's interval of 500, so one Tick is one timer event.
constexpr int kTick = 500;

class OkamDOUTTest : public LiveFormTest<TForm9> {
protected:
    // The count is widened to 64 bits before the multiplication by kTick, so large tick counts do
    // not overflow int.
    void Tick(int ticks = 1) { backend.AdvanceClock(static_cast<std::int64_t>(ticks) * kTick); }
    // Builds the expected output writes, one per word and in the given order, to compare with
    // requests.
    std::vector<RequestSeen> Writes(std::initializer_list<std::uint32_t> words) const {
        std::vector<RequestSeen> writes;
        for (std::uint32_t word : words) {
            writes.push_back(OutputWrite(word));
        }
        return writes;
    }
};

struct PackingCase {
    const char* Name;
    std::vector<int> Ticked;
    // Data holds the five request bytes: a leading 0, then the 32-bit output word with its lowest
    // byte first.
    std::array<int, 5> Data;
};

// Lets the test framework print a case by its name alone.
void PrintTo(const PackingCase& row, std::ostream* out) {
    *out << row.Name;
}

class OutputPacking : public OkamDOUTTest, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(OutputPacking, ZapsatSendsTheTickedBoxesLowestByteFirst) {
    for (int n : GetParam().Ticked) {
        form->CheckBoxes[static_cast<std::size_t>(n)]->Click();
    }
    EXPECT_TRUE(requests.empty()) << "ticking a box sends nothing";
    form->Button1->Click();
    ASSERT_EQ(requests.size(), 1u);
    // DOUTn is bit n % 8 of request byte 1 + n / 8. In "Mixed", DOUT7 gives 0x80 in byte 1, DOUT16
    // gives 0x01 in byte 3, and DOUT25 with DOUT30 gives 0x02 + 0x40 = 0x42 in byte 4.
    EXPECT_EQ(requests[0], (RequestSeen{kLiveModuleAddress, 0x01, 0x40, GetParam().Data}));
    EXPECT_EQ(Status(), " Data zapsána");
    EXPECT_EQ(StatusPaints(form->StatusBar1), std::vector<std::string>{" Data zapsána"});
}

// The name generator turns each case's Name into its test name.
INSTANTIATE_TEST_SUITE_P(Words, OutputPacking,
                         ::testing::Values(PackingCase{"None", {}, {0, 0, 0, 0, 0}},
                                           PackingCase{"Dout0", {0}, {0, 0x01, 0, 0, 0}},
                                           PackingCase{"Dout8", {8}, {0, 0, 0x01, 0, 0}},
                                           PackingCase{"Dout31", {31}, {0, 0, 0, 0, 0x80}},
                                           PackingCase{
                                               "Mixed", {7, 16, 25, 30}, {0, 0x80, 0, 0x01, 0x42}}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(OkamDOUTTest, RunningOneWalksAFullPassAndWrapsToDout0) {
    EXPECT_EQ(form->Button3->Caption(), "Start  \"Běžící 1\"");
    form->Button3->Click();
    EXPECT_EQ(form->Button3->Caption(), "Stop  \"Běžící 1\"");
    // "Zapsat" is disabled while the running one is active.
    EXPECT_FALSE(form->Button1->Enabled());
    EXPECT_TRUE(requests.empty()) << "a start sends nothing";

    std::vector<RequestSeen> expected;
    for (int pass = 0; pass < 2; ++pass) {
        // Each tick moves the one to the next output; after DOUT31 (1u << 31) the second pass
        // starts again at DOUT0.
        for (int n = 0; n < 32; ++n) {
            Tick();
            expected.push_back(OutputWrite(1u << n));
            ASSERT_EQ(form->OutputWord(), 1u << n) << "only DOUT" << n << " ticked";
        }
    }
    EXPECT_EQ(requests, expected);
    EXPECT_EQ(Status(), " Data zapsána");
}

TEST_F(OkamDOUTTest, NothingIsSentOnOpenStartStopOrCloseAndAStartBeginsAtDout0) {
    // The timer is enabled from creation, but it sends nothing before a start.
    Tick(3);
    EXPECT_TRUE(requests.empty()) << "the idle timer is silent";

    form->Button3->Click();
    Tick(3);
    EXPECT_EQ(requests, Writes({1, 2, 4}));
    form->Button3->Click();
    EXPECT_EQ(form->Button3->Caption(), "Start  \"Běžící 1\"");
    EXPECT_TRUE(form->Button1->Enabled());
    Tick(4);
    EXPECT_EQ(requests.size(), 3u) << "a stop sends nothing and ends the steps";
    // A stop leaves the boxes on the last step, which was DOUT2, word 4, so "Zapsat" sends that
    // word.
    EXPECT_EQ(form->OutputWord(), 4u) << "the boxes keep the last step";
    form->Button1->Click();
    EXPECT_EQ(requests.back(), OutputWrite(4)) << "Zapsat writes the last step again";

    requests.clear();
    // A start after a stop begins again at DOUT0 rather than going on from DOUT2.
    form->Button3->Click();
    EXPECT_TRUE(requests.empty());
    Tick(2);
    EXPECT_EQ(requests, Writes({1, 2})) << "a start after a stop begins at DOUT0";

    form->Button2->Click();
    EXPECT_FALSE(form->Visible());
    // Closing with Button2 stops the running one and turns the timer off, so later ticks write
    // nothing.
    EXPECT_FALSE(RunningActive);
    EXPECT_FALSE(backend.TimerActive(*form->Timer1));
    Tick(10);
    EXPECT_EQ(requests, Writes({1, 2})) << "no write after the close";
}

TEST_F(OkamDOUTTest, AFailedStepShowsItsErrorAndTheTestGoesOn) {
    form->Button3->Click();
    // The second request fails, which is the step for DOUT1, word 2.
    failRequests = {2};
    Tick(2);
    EXPECT_EQ(Status(), " KXDCOM chyba 7");
    EXPECT_EQ(form->OutputWord(), 2u) << "the boxes show the step that failed";
    Tick();
    // The next tick goes on to DOUT2 instead of repeating the failed step.
    EXPECT_EQ(requests, Writes({1, 2, 4})) << "the failed step is not repeated";
    EXPECT_EQ(StatusPaints(form->StatusBar1),
              (std::vector<std::string>{" Data zapsána", " KXDCOM chyba 7", " Data zapsána"}));
}

TEST_F(OkamDOUTTest, WithoutAConnectionNothingStartsAndNothingIsSent) {
    Disconnect();
    form->CheckBoxes[3]->Click();
    form->Button1->Click();
    EXPECT_EQ(Status(), " Připojení k modulu není inicializováno.");
    // Without a connection a start is refused, so the caption stays at "Start" and "Zapsat" stays
    // enabled.
    form->Button3->Click();
    EXPECT_EQ(form->Button3->Caption(), "Start  \"Běžící 1\"");
    EXPECT_TRUE(form->Button1->Enabled());
    // Clearing the status makes any text painted by later ticks show.
    form->StatusBar1->Panel(0).SetText("");
    Tick(4);
    EXPECT_EQ(Status(), "") << "the timer stays silent";
    EXPECT_TRUE(requests.empty());
}

TEST_F(OkamDOUTTest, RequestsGoToTheAddressHeldWhenTheDialogWasShown) {
    // The changed address is ignored, because the address was taken when the dialog was shown.
    data.ModuleAddress = 99;
    form->Button1->Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Address, kLiveModuleAddress);
}

TEST_F(OkamDOUTTest, BoxesStandInFourColumnsOfEightInTabOrder) {
    for (int n = 0; n < 32; ++n) {
        const ui::TCheckBox* box = form->CheckBoxes[static_cast<std::size_t>(n)];
        EXPECT_EQ(box->Name(), "CheckBox" + std::to_string(n + 1));
        EXPECT_EQ(box->Caption(), "DOUT" + std::to_string(n));
        EXPECT_EQ(box->TabOrder(), n);
        // n / 8 * 8 is the head of the column and n % 8 the head of the row: DOUT13 shares its
        // Left with DOUT8 and its Top with DOUT5.
        EXPECT_EQ(box->Left(), form->CheckBoxes[static_cast<std::size_t>(n / 8 * 8)]->Left());
        EXPECT_EQ(box->Top(), form->CheckBoxes[static_cast<std::size_t>(n % 8)]->Top());
        EXPECT_FALSE(box->Checked());
    }
    EXPECT_LT(form->CheckBoxes[0]->Left(), form->CheckBoxes[8]->Left());
    EXPECT_LT(form->CheckBoxes[0]->Top(), form->CheckBoxes[1]->Top());
    // The buttons follow the 32 boxes in tab order as 32, 33 and 34.
    EXPECT_EQ((std::vector<int>{form->Button1->TabOrder(), form->Button2->TabOrder(),
                                form->Button3->TabOrder()}),
              (std::vector<int>{32, 33, 34}));
    EXPECT_EQ(form->Timer1->Interval(), 500);
    EXPECT_TRUE(backend.TimerActive(*form->Timer1)) << "enabled from creation";
}

} // namespace
} // namespace ostrevan::dialogtest
