// The output configuration dialog's read and write sequences: the requests in order with
// their bytes, the progress texts as painted, where pending messages run between requests,
// how a failure or a wrong read-back stops a sequence, and the checks of the validity time.
#include "NastavDOUTFixture.h"

namespace ostrevan::dialogtest {
namespace {

// Items 32, 35, 38 and 41 hold the initial-state bytes of groups 0 to 3, items 34, 37, 40 and 43
// hold their negation bytes, and 52 holds the validity time; both sequences walk them in this
// order.
const std::vector<int> kItemOrder{32, 35, 38, 41, 34, 37, 40, 43, 52};

std::vector<std::string> ProgressTexts(const std::string& lead) {
    std::vector<std::string> texts;
    // Each value is 100 times the count of finished items divided by 9 in integer arithmetic:
    // after 1 item 100/9 gives 11, after 8 items 800/9 gives 88, and after all 9 it gives 100.
    for (int percent : {0, 11, 22, 33, 44, 55, 66, 77, 88, 100}) {
        texts.push_back(lead + std::to_string(percent) + " %)");
    }
    return texts;
}

TEST_F(NastavDOUTTest, ReadAsksForTheNineItemsInOrderAndShowsThem) {
    items = {{32, 0x01}, {35, 0x02}, {38, 0x04}, {41, 0x80}, {34, 0x10},
             {37, 0x20}, {40, 0x40}, {43, 0x00}, {52, 90}};
    data.Config.Address = 9;
    const ModuleConfig before = data.Config;
    form->Show();
    // Button2 starts the read sequence.
    form->Button2->Click();

    std::vector<RequestSeen> expected;
    for (int item : kItemOrder) {
        expected.push_back(Read(item));
    }
    // Each item is read exactly once, in kItemOrder.
    EXPECT_EQ(requests, expected) << "each to the program data's module";
    std::vector<std::string> painted = ProgressTexts(" Probíhá čtení konfigurace z modulu (");
    painted.push_back(" Konfigurace přečtena.");
    // The read paints ten progress texts and then its final text, with no blank text before them.
    EXPECT_EQ(Painted(), painted);
    // Pending messages run, and a pause of 1 ms follows, after each of the first eight
    // requests, not after the last.
    std::vector<std::string> timeline;
    for (int item : kItemOrder) {
        timeline.insert(timeline.end(),
                        {"send 102 " + std::to_string(item), "messages", "pause 1"});
    }
    // Dropping the last "messages" and "pause 1" gives the rule that nothing follows the ninth
    // request.
    timeline.resize(timeline.size() - 2);
    EXPECT_EQ(events, timeline);

    // A read fills only the form's working copy; data.Config changes only through "Ok".
    const ModuleConfig& read = form->WorkingCopy();
    EXPECT_EQ(read.InitialState, (std::array<std::uint8_t, 4>{0x01, 0x02, 0x04, 0x80}));
    EXPECT_EQ(read.OutputNegation, (std::array<std::uint8_t, 4>{0x10, 0x20, 0x40, 0x00}));
    EXPECT_EQ(read.ValidityTime, 90);
    EXPECT_EQ(read.Address, 9);
    // Item 41 = 0x80 sets DOUT31, item 34 = 0x10 negates DOUT4 but not DOUT0, and a time of 90
    // ticks CheckBox1.
    EXPECT_TRUE(form->InitialStateBoxes[31]->Checked());
    EXPECT_TRUE(form->NegationBoxes[4]->Checked());
    EXPECT_FALSE(form->NegationBoxes[0]->Checked());
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(form->Edit1->Text(), "90");
    EXPECT_EQ(data.Config, before) << "only \"Ok\" stores";
}

TEST_F(NastavDOUTTest, WriteSendsEachItemAndReadsItBackWithMessagesAndPausesBetween) {
    form->Show();
    form->CheckBox1->Click();
    form->Edit1->UserEdit("255");
    // Button1 writes the working copy, which here is the default record with a validity time of
    // 255.
    form->Button1->Click();

    const ModuleConfig& config = data.Config;
    std::vector<RequestSeen> expected;
    std::vector<std::string> timeline;
    for (int item : kItemOrder) {
        // For item 37, (37 - 32) / 3 gives group 1 and (37 - 32) % 3 gives 2, so the value comes
        // from OutputNegation[1]; a remainder of 0 selects InitialState, and item 52 carries the
        // time.
        const int group = item == 52 ? 0 : (item - 32) / 3;
        const int value = item == 52             ? 255
                          : (item - 32) % 3 == 0 ? config.InitialState[group]
                                                 : config.OutputNegation[group];
        expected.push_back(Write(item, value));
        expected.push_back(Read(item));
        const std::string number = std::to_string(item);
        // Each item is written and then read back, which makes 18 requests, with messages and a
        // pause after every one except the last.
        timeline.insert(timeline.end(), {"send 103 " + number, "messages", "pause 1",
                                         "send 102 " + number, "messages", "pause 1"});
    }
    timeline.resize(timeline.size() - 2);
    EXPECT_EQ(requests, expected) << "each to the program data's module";
    EXPECT_EQ(events, timeline);
    // Unlike a read, a write first paints a single space, which clears the status, before its
    // progress texts.
    std::vector<std::string> painted{" "};
    const auto progress = ProgressTexts(" Probíhá zápis konfigurace do modulu (");
    painted.insert(painted.end(), progress.begin(), progress.end());
    painted.push_back(" Konfigurace zapsána.");
    EXPECT_EQ(Painted(), painted);
    // The fake module keeps what was written, so item 34 now holds the all-negated default byte
    // 0xFF.
    EXPECT_EQ(items[34], 0xFF);
    EXPECT_EQ(items[52], 255);
    EXPECT_TRUE(form->Visible()) << "\"Zapsat\" keeps the dialog open";
    EXPECT_EQ(data.Config.ValidityTime, 0) << "and leaves Config alone";
}

// Which boxes are ticked -> the value each output item is written with.
struct BitCase {
    // Name labels the row, Negated and Set list the boxes to tick, and Written maps an item to the
    // value it must be written with.
    const char* Name;
    std::vector<int> Negated;
    std::vector<int> Set;
    std::map<int, int> Written;
};

TEST_F(NastavDOUTTest, EachBoxIsOneBitOfItsGroupsItem) {
    // DOUT8 is bit 0 of group 1, so item 37 gets 0x01; DOUT31 is bit 7 of group 3, so item 41 gets
    // 0x80; DOUT23 is bit 7 of group 2 in both items 38 and 40.
    const std::vector<BitCase> cases{
        {"negation DOUT0", {0}, {}, {{34, 0x01}, {37, 0}, {40, 0}, {43, 0}, {32, 0}, {41, 0}}},
        {"negation DOUT8", {8}, {}, {{34, 0}, {37, 0x01}, {40, 0}, {43, 0}}},
        {"initial DOUT31", {}, {31}, {{32, 0}, {35, 0}, {38, 0}, {41, 0x80}, {43, 0}}},
        {"both DOUT23", {23}, {23}, {{38, 0x80}, {40, 0x80}, {41, 0}}},
    };
    for (const BitCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Zeroing both arrays before Open means the only set bits are the ones the row clicks.
        data.Config.OutputNegation = {0, 0, 0, 0};
        data.Config.InitialState = {0, 0, 0, 0};
        items.clear();
        Open();
        for (int n : row.Negated) {
            form->NegationBoxes[static_cast<std::size_t>(n)]->Click();
        }
        for (int n : row.Set) {
            form->InitialStateBoxes[static_cast<std::size_t>(n)]->Click();
        }
        // Clearing after Open keeps only the requests of this write.
        requests.clear();
        form->Button1->Click();
        std::map<int, int> written;
        for (const RequestSeen& call : requests) {
            if (call.Command == command::kWriteItem) {
                // Byte 1 of a write request carries the item number and byte 3 carries its value.
                written[call.Data[1]] = call.Data[3];
            }
        }
        for (const auto& [item, value] : row.Written) {
            EXPECT_EQ(written[item], value) << "item " << item;
        }
        EXPECT_EQ(Status(), " Konfigurace zapsána.");
    }
}

// CheckBox1 ticked with a text, or clear: accepted with what item 52 gets, or refused.
TEST_F(NastavDOUTTest, ValidityTextIsCheckedOnlyWhileTheBoxIsTicked) {
    struct Row {
        int Firmware;
        bool Ticked;
        const char* Text;
        // Firmware and Ticked fix the box's state through what Open reads, and Text is what the
        // field holds when "Zapsat" is pressed.
        int Written; // -1: refused, nothing sent
    };
    const std::vector<Row> rows{
        {300, true, "1", 1},    {300, true, "255", 255}, {300, true, " 0x3C", 60},
        {300, true, "0", -1},   {300, true, "256", -1},  {300, true, "", -1},
        {300, true, "abc", -1}, {300, true, "-5", -1},   {300, false, "abc", 0},
        {300, false, "77", 0},  {299, false, "77", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "firmware " << row.Firmware << ", ticked " << row.Ticked
                                        << ", text \"" << row.Text << "\"");
        data.FirmwareVersion = static_cast<std::uint16_t>(row.Firmware);
        // A stored time of 120 ticks the box through Open when firmware allows it, and 0 leaves it
        // clear.
        data.Config.ValidityTime = row.Ticked ? 120 : 0;
        Open();
        // SetText changes the field directly instead of simulating typing.
        form->Edit1->SetText(row.Text);
        requests.clear();
        form->Button1->Click();
        if (row.Written < 0) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(Status(), " Chyba zadané doby platnosti (1-255s)");
            // The refused value is not copied into the working copy, so it keeps the 120 loaded at
            // opening.
            EXPECT_EQ(form->WorkingCopy().ValidityTime, 120) << "keeps its old value";
            continue;
        }
        ASSERT_EQ(requests.size(), 18u);
        // Item 52 is the ninth pair, so its write is request 16 and its read-back is request 17.
        EXPECT_EQ(requests[16], Write(52, row.Written));
        EXPECT_EQ(Status(), " Konfigurace zapsána.");
    }
}

TEST_F(NastavDOUTTest, AWrongReadBackStopsTheWriteAtOnce) {
    // The fake module answers the read-back of item 32 with a different value, so the write stops
    // after its first pair.
    alteredReadOf = 32;
    form->Show();
    form->Button1->Click();
    EXPECT_EQ(requests, (std::vector<RequestSeen>{Write(32, 0), Read(32)}));
    EXPECT_EQ(Status(), " Chyba zápisu dat.");
    EXPECT_EQ(Painted().back(), " Chyba zápisu dat.");
}

TEST_F(NastavDOUTTest, AFailedRequestShowsTheLibrarysWordsAndStops) {
    // Read: the fourth request fails; the three bytes before it are taken, the rest kept.
    items = {{32, 7}, {35, 8}, {38, 9}, {41, 10}};
    // The fourth request fails with status 5, whose number appears in the error text.
    failRequests = {4};
    failStatus = 5;
    form->Show();
    form->Button2->Click();
    EXPECT_EQ(requests.size(), 4u);
    EXPECT_EQ(Status(), " KXDCOM chyba 5");
    // Items 32, 35 and 38 were read before the failure, and byte 3 keeps its default of 0.
    EXPECT_EQ(form->WorkingCopy().InitialState, (std::array<std::uint8_t, 4>{7, 8, 9, 0}));
    // A value of 7 in byte 0 sets bits 0 to 2, so DOUT0 shows as ticked although the read failed.
    EXPECT_TRUE(form->InitialStateBoxes[0]->Checked()) << "the boxes show what was read";

    // Write: the read-back of the second item fails.
    requests.clear();
    Open();
    failRequests = {4};
    form->Button1->Click();
    // The fourth request of the write is the read-back of item 35, so the sequence stops there.
    EXPECT_EQ(requests, (std::vector<RequestSeen>{Write(32, 0), Read(32), Write(35, 0), Read(35)}));
    EXPECT_EQ(Status(), " KXDCOM chyba 5");
}

TEST_F(NastavDOUTTest, WithoutAConnectionNothingIsSent) {
    data.Connected = 0;
    form->Show();
    for (ui::TButton* button : {form->Button1, form->Button2}) {
        button->Click();
        // Each button paints the connection error itself, before anything could be sent.
        EXPECT_EQ(Status(), " Připojení k modulu není inicializováno.");
        EXPECT_EQ(Painted().back(), " Připojení k modulu není inicializováno.");
    }
    EXPECT_TRUE(fake::CallsOf(kFakeSend).empty());
    // The published sequences return without a word.
    ModuleConfig config;
    // The status is set to "x" so that any text written by the published sequences would show.
    form->StatusBar1->Panel(0).SetText("x");
    form->PrectiData(config);
    form->ZapisData(config);
    EXPECT_EQ(Status(), "x");
}

// While a sequence lets messages run, every button, CheckBox1 and the close box start
// nothing: the sequence runs to its end alone and the dialog stays open.
TEST_F(NastavDOUTTest, ClicksAndClosingDuringASequenceStartNothing) {
    for (const bool write : {true, false}) {
        SCOPED_TRACE(write ? "Zapsat" : "Přečíst");
        Open();
        requests.clear();
        const ModuleConfig before = data.Config;
        bool visibleInside = true;
        int interruptions = 0;
        // The hook runs each time the sequence lets messages run. With the post-increment, only
        // the first two calls act (counter values 0 and 1), and later calls return at once.
        whileMessagesRun = [&] {
            if (interruptions++ > 1) {
                return;
            }
            for (ui::TControl* control : std::initializer_list<ui::TControl*>{
                     form->Button1, form->Button2, form->Button3, form->Button4, form->CheckBox1}) {
                control->Click();
            }
            form->Close();
            ModuleConfig other;
            // The published sequences are called from inside the running sequence, as well as the
            // buttons.
            form->PrectiData(other); // the published sequences too
            form->ZapisData(other);
            visibleInside = visibleInside && form->Visible();
        };
        (write ? form->Button1 : form->Button2)->Click();
        whileMessagesRun = nullptr;
        // The counts of a full sequence, 18 for a write and 9 for a read, show that the
        // interruptions neither cut it short nor added requests.
        EXPECT_EQ(requests.size(), write ? 18u : 9u);
        EXPECT_TRUE(visibleInside);
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(data.Config, before) << "\"Ok\" stored nothing";
        // CheckBox1 ends clear and the field disabled, because the click made during the sequence
        // is undone.
        EXPECT_FALSE(form->CheckBox1->Checked()) << "the click on CheckBox1 was undone";
        EXPECT_FALSE(form->Edit1->Enabled());
        EXPECT_EQ(Status(), write ? " Konfigurace zapsána." : " Konfigurace přečtena.");
    }
    // Once the sequence has ended the buttons work again.
    form->Button4->Click();
    // "Cancel" now closes the dialog, so the block ends with the sequence.
    EXPECT_FALSE(form->Visible());
}

} // namespace
} // namespace ostrevan::dialogtest
