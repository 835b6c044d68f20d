// Reading and writing the communication settings: the requests in order, the progress texts
// as they reached the screen, a failure or a wrong read-back part way, and the operator's
// clicks that arrive while a sequence lets pending messages run.
#include "NastavAdrFixture.h"

namespace ostrevan::dialogtest {
namespace {

// Five progress texts for four items, 0 % before the first and 25 % more after each, then the done
// text.
const std::vector<std::string> kReadTexts{
    " Probíhá čtení konfigurace z modulu (0 %)",   " Probíhá čtení konfigurace z modulu (25 %)",
    " Probíhá čtení konfigurace z modulu (50 %)",  " Probíhá čtení konfigurace z modulu (75 %)",
    " Probíhá čtení konfigurace z modulu (100 %)", " Konfigurace přečtena."};
const std::vector<std::string> kWriteTexts{
    " Probíhá zápis konfigurace do modulu (0 %)",   " Probíhá zápis konfigurace do modulu (25 %)",
    " Probíhá zápis konfigurace do modulu (50 %)",  " Probíhá zápis konfigurace do modulu (75 %)",
    " Probíhá zápis konfigurace do modulu (100 %)", " Konfigurace zapsána."};

TEST_F(NastavAdrTest, ReadTakesFourItemsInOrderAndShowsThemWithTheProgress) {
    // Set before Open so the working copy taken from data carries it; the read must not touch it.
    data.Config.OutputNegation = {1, 2, 3, 4}; // not this dialog's: travels unchanged
    Open();
    form->Button2->Click();

    // Each request to the connection's module (the fake's Read and Write carry its address).
    EXPECT_EQ(requests, (std::vector<RequestSeen>{Read(63), Read(62), Read(60), Read(59)}));
    // StatusPaints lists texts actually repainted, so every progress step reached the screen, not
    // only the panel's text.
    EXPECT_EQ(StatusPaints(), kReadTexts);
    // Each entry is the request count when messages ran: after requests 1, 2 and 3, and not after
    // the last.
    EXPECT_EQ(requestsAtMessageRun, (std::vector<std::size_t>{1, 2, 3}))
        << "messages run after each of the first three items";
    const ModuleConfig& copy = form->WorkingCopy();
    EXPECT_EQ(copy.Address, 5);
    EXPECT_EQ(copy.BaudCode, 5);
    EXPECT_EQ(copy.Parity, 1);
    EXPECT_EQ(copy.Protocol, 1);
    EXPECT_EQ(copy.OutputNegation, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(form->Edit1->Text(), "5");
    EXPECT_EQ(form->ComboBox1->Text(), "19200 Bd");
    EXPECT_EQ(form->ComboBox2->Text(), "Modbus");
    EXPECT_EQ(form->ComboBox3->Text(), "lichá");
    EXPECT_TRUE(form->ComboBox3->Enabled());
    // The record still holds the default address 1: reading fills only the working copy.
    EXPECT_EQ(data.Config.Address, 1) << "only Ok stores the copy";
}

TEST_F(NastavAdrTest, WriteSendsEachItemAndReadsItBackChangingNothingInTheProgramData) {
    form->Edit1->UserEdit("200");
    form->ComboBox1->UserSelect(6); // 115200 Bd, code 8
    form->ComboBox2->UserSelect(1); // Modbus
    form->ComboBox3->UserSelect(2); // none
    const TData before = data;
    // Messages and paints from the edits above are set aside so only those of "Zapsat" are
    // compared.
    requestsAtMessageRun.clear();
    const std::size_t earlierPaints = StatusPaints().size();
    form->Button1->Click();

    // The items map ends up holding the written values 200, 8, 2 and 1.
    EXPECT_EQ(requests, (std::vector<RequestSeen>{Write(63, 200), Read(63), Write(62, 8), Read(62),
                                                  Write(60, 2), Read(60), Write(59, 1), Read(59)}))
        << "all to the old address";
    std::vector<std::string> painted = StatusPaints();
    painted.erase(painted.begin(), painted.begin() + static_cast<std::ptrdiff_t>(earlierPaints));
    std::vector<std::string> expected{" "}; // the controls were read and found valid
    expected.insert(expected.end(), kWriteTexts.begin(), kWriteTexts.end());
    EXPECT_EQ(painted, expected);
    // Seven runs, after each request but the eighth: after every write and after the read-back of
    // each of the first three items.
    EXPECT_EQ(requestsAtMessageRun, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7}))
        << "after every write, and after each of the first three items";
    EXPECT_EQ(items, (std::map<std::uint8_t, std::uint8_t>{{63, 200}, {62, 8}, {60, 2}, {59, 1}}));
    EXPECT_EQ(data.Config.Address, before.Config.Address);
    EXPECT_EQ(data.ModuleAddress, before.ModuleAddress);
    EXPECT_EQ(data.Handle, before.Handle);
    EXPECT_TRUE(form->Visible());
}

// A read pauses 1 ms after each of its first three items, once the pending messages have run;
// a write never pauses.
TEST_F(NastavAdrTest, ReadPausesAfterEachOfTheFirstThreeItemsAndWriteNever) {
    // 102 is 0x66, the command of Read(); each of the first three items is followed by messages
    // and then a 1 ms pause, the last by neither.
    form->Button2->Click();
    EXPECT_EQ(timeline, (std::vector<std::string>{
                            "send 102 63", "messages", "pause 1", "send 102 62", "messages",
                            "pause 1", "send 102 60", "messages", "pause 1", "send 102 59"}));

    timeline.clear();
    // 103 is 0x67, the command of Write(); each write and each read-back is followed by messages,
    // and no pause appears.
    form->Button1->Click();
    std::vector<std::string> expected;
    for (const char* item : {"63", "62", "60", "59"}) {
        expected.insert(expected.end(), {std::string("send 103 ") + item, "messages",
                                         std::string("send 102 ") + item, "messages"});
    }
    // The expected list is built with messages after every request, so the last one is removed.
    expected.pop_back(); // no messages after the last item
    EXPECT_EQ(timeline, expected);
}

TEST_F(NastavAdrTest, ParityIsWrittenFromItsListAlsoWhileTheListIsDisabled) {
    // SetItemIndex changes the list without an operator event, and the list stays disabled because
    // the protocol is Torlink-2.
    form->ComboBox3->SetItemIndex(1);
    ASSERT_FALSE(form->ComboBox3->Enabled());
    form->Button1->Click();
    // The fifth request is Write(63), Read(63), Write(62), Read(62), then Write(60): parity from
    // the disabled list.
    EXPECT_EQ(requests.at(4), Write(60, 1));
}

TEST_F(NastavAdrTest, ReadFailingAtItem60LeavesAMixtureInRecordAndControls) {
    // failRequests counts requests from 1: Read(63) is 1, Read(62) 2, Read(60) 3.
    failRequests = {3}; // the read of item 60
    form->Button2->Click();

    EXPECT_EQ(requests, (std::vector<RequestSeen>{Read(63), Read(62), Read(60)}));
    EXPECT_EQ(Status(), " KXDCOM chyba 7");
    // Items 63 and 62 already reached the copy and controls; parity and protocol keep their
    // earlier values, so the parity list stays disabled.
    const ModuleConfig& copy = form->WorkingCopy();
    EXPECT_EQ(copy.Address, 5);
    EXPECT_EQ(copy.BaudCode, 5);
    EXPECT_EQ(copy.Parity, 0) << "as it was";
    EXPECT_EQ(copy.Protocol, 0) << "as it was";
    EXPECT_EQ(form->Edit1->Text(), "5");
    EXPECT_EQ(form->ComboBox1->Text(), "19200 Bd");
    EXPECT_EQ(form->ComboBox2->Text(), "Torlink-2");
    EXPECT_FALSE(form->ComboBox3->Enabled());
}

TEST_F(NastavAdrTest, AFailedWriteOrReadBackStopsTheWriteAtOnce) {
    struct Case {
        std::set<std::size_t> failRequests;
        int alteredReadOf;
        std::vector<RequestSeen> sent;
        std::string status;
    };
    // First case: the fake alters the read-back of item 63, so the write stops after two requests;
    // the others fail request 3, Write(62, 4), or request 4, its read-back.
    const std::vector<Case> cases{
        {{}, 63, {Write(63, 1), Read(63)}, " Chyba zápisu dat."},
        {{3}, -1, {Write(63, 1), Read(63), Write(62, 4)}, " KXDCOM chyba 7"},
        {{4}, -1, {Write(63, 1), Read(63), Write(62, 4), Read(62)}, " KXDCOM chyba 7"},
    };
    for (const Case& c : cases) {
        requests.clear();
        failRequests = c.failRequests;
        alteredReadOf = c.alteredReadOf;
        Open();
        form->Button1->Click();
        EXPECT_EQ(requests, c.sent) << c.status;
        EXPECT_EQ(Status(), c.status);
        // The final text was painted, not only set into the panel.
        EXPECT_EQ(StatusPaints().back(), c.status);
    }
}

TEST_F(NastavAdrTest, WithoutAConnectionReadAndWriteSayItAndSendNothing) {
    for (auto button : {&TFormNastavAdr::Button1, &TFormNastavAdr::Button2}) {
        // Two ways to be unconnected: Connected 0 with a real handle, or Connected 1 with handle
        // 0; both are tried for each button.
        for (auto [connected, handle] : {std::pair{0, data.Handle}, std::pair{1, 0u}}) {
            const std::uint32_t open = data.Handle;
            data.Connected = static_cast<std::uint8_t>(connected);
            data.Handle = handle;
            // A new dialog takes the changed data; the check runs on the click, not on opening.
            Open();
            ((*form).*button)->Click();
            EXPECT_EQ(Status(), " Připojení k modulu není inicializováno.");
            EXPECT_EQ(StatusPaints().back(), Status());
            // The connection is restored after each try so the next combination starts from one
            // changed field.
            data.Connected = 1;
            data.Handle = open;
        }
    }
    EXPECT_TRUE(requests.empty());
}

// Without SetData no handler may act: buttons, the protocol list and direct PrectiData and
// ZapisData calls send nothing, and Ok does not close.
TEST_F(NastavAdrTest, WithoutProgramDataNoHandlerDoesAnything) {
    form.reset(ui::CreateForm<TFormNastavAdr>(&application));
    form->Show();
    for (auto* button : {form->Button1, form->Button2, form->Button3}) {
        button->Click();
    }
    form->ComboBox2->UserSelect(0);
    ModuleConfig config;
    form->PrectiData(config);
    form->ZapisData(config);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(form->Visible()) << "Ok without program data leaves the dialog open";
    // The protocol list is filled only from program data, so it stays empty.
    EXPECT_TRUE(form->ComboBox2->Items().empty());
    EXPECT_TRUE(StatusPaints().empty());
}

// A second operation while a sequence runs starts nothing and the dialog cannot close: the
// operator presses everything in the middle of a read and of a write.
TEST_F(NastavAdrTest, NothingStartsAndNothingClosesWhileASequenceRuns) {
    struct Case {
        const char* name;
        std::function<void(TFormNastavAdr&)> start;
        std::size_t requestCount;
    };
    const std::vector<Case> cases{
        {"read", [](TFormNastavAdr& dialog) { dialog.Button2->Click(); }, 4},
        {"write", [](TFormNastavAdr& dialog) { dialog.Button1->Click(); }, 8},
    };
    for (const Case& c : cases) {
        requests.clear();
        data.Config = ModuleConfig{};
        // pressed lets only the first message run act, so the operator presses once, in the middle
        // of the sequence right after its first request.
        bool pressed = false;
        duringMessages = [this, &pressed] {
            if (pressed) {
                return;
            }
            pressed = true;
            form->Edit1->UserEdit("99");
            form->Button1->Click();
            form->Button2->Click();
            form->Button3->Click();
            form->Button4->Click();
            form->ComboBox2->UserSelect(1);
            form->Close();
            EXPECT_TRUE(form->Visible());
            // The rejected protocol choice is undone, the list showing the protocol in the working
            // copy.
            EXPECT_EQ(form->ComboBox2->ItemIndex(), form->WorkingCopy().Protocol)
                << "the list goes back to the protocol held";
        };
        // When the started sequence returns it has finished, the dialog is still up, and Cancel
        // then closes it.
        backend.ModalScript = [&c](ui::TForm& shown) {
            auto& dialog = dynamic_cast<TFormNastavAdr&>(shown);
            c.start(dialog);
            EXPECT_TRUE(dialog.Visible()) << c.name;
            EXPECT_FALSE(dialog.SequenceRunning());
            dialog.Button4->Click();
        };
        form.reset(ui::CreateForm<TFormNastavAdr>(&application));
        form->SetData(&data);
        form->ShowModal();

        EXPECT_TRUE(pressed) << c.name;
        // Exactly one sequence's requests (4 for read, 8 for write), so none of the clicks in the
        // middle started another.
        EXPECT_EQ(requests.size(), c.requestCount) << c.name;
        EXPECT_EQ(data.Config.Address, 1) << c.name << ": Ok in the middle stored nothing";
        EXPECT_FALSE(form->Visible());
    }
}

} // namespace
} // namespace ostrevan::dialogtest
