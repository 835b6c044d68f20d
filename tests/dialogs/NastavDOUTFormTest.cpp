// The output configuration dialog's controls and layout, the three states of its validity
// controls, and how boxes and the validity field become the record ("Ok", "Cancel").
#include "NastavDOUTFixture.h"

#include "app/Hlavni.h"
#include "support/SettingsFolder.h"

#include <tuple>

namespace ostrevan::dialogtest {
namespace {

// True when inner lies wholly within outer, with shared edges allowed because the right and bottom
// checks use <=; for example, a box at Left 10, Width 20 fits an outer rect at Left 0, Width 30,
// since 30 <= 30.
bool Inside(const ui::TRect& inner, const ui::TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top &&
           inner.Left + inner.Width <= outer.Left + outer.Width &&
           inner.Top + inner.Height <= outer.Top + outer.Height;
}

// Strict comparisons on both axes mean rectangles that only touch do not count; for example, a at
// Left 0, Width 10 and b at Left 10 give 10 < 10, which is false, so there is no overlap.
bool Overlap(const ui::TRect& a, const ui::TRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

TEST_F(NastavDOUTTest, ControlsCaptionsAndTabOrder) {
    EXPECT_EQ(form->Caption(), "Nastavení digitálních výstupů");
    EXPECT_EQ(form->ClientWidth(), 355);
    EXPECT_EQ(form->ClientHeight(), 451);
    EXPECT_EQ(form->BorderStyle(), ui::TFormBorderStyle::Dialog);
    EXPECT_EQ(form->Position(), ui::TPosition::OwnerFormCenter);
    EXPECT_EQ(form->GroupBox2->Caption(), "Negace DOUT ");
    EXPECT_EQ(form->GroupBox3->Caption(), " Počáteční stav DOUT ");
    EXPECT_EQ(form->CheckBox1->Caption(), "Povolit dobu platnosti  digitálních výstupů DOUT");
    EXPECT_EQ(form->Label1->Caption(), "Doba platnosti [1-255s]");
    EXPECT_EQ(form->Button1->Caption(), "Zapsat");
    EXPECT_EQ(form->Button2->Caption(), "Přečíst");
    EXPECT_EQ(form->Button3->Caption(), "Ok");
    EXPECT_EQ(form->Button4->Caption(), "Cancel");
    EXPECT_EQ(form->StatusBar1->PanelCount(), 1);
    // Each output index n has one box in each frame, and both show the caption DOUTn.
    for (int n = 0; n < kOutputCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        // The names are numbered from 33 for negation and from 65 for initial state, so DOUT0 is
        // CheckBox33 and CheckBox65.
        EXPECT_EQ(form->NegationBoxes[i]->Name(), "CheckBox" + std::to_string(33 + n));
        EXPECT_EQ(form->InitialStateBoxes[i]->Name(), "CheckBox" + std::to_string(65 + n));
        EXPECT_EQ(form->NegationBoxes[i]->Caption(), "DOUT" + std::to_string(n));
        EXPECT_EQ(form->InitialStateBoxes[i]->Caption(), "DOUT" + std::to_string(n));
        EXPECT_EQ(form->NegationBoxes[i]->Parent(), form->GroupBox2);
        EXPECT_EQ(form->InitialStateBoxes[i]->Parent(), form->GroupBox3);
    }

    // Tab walks: negation boxes, initial-state boxes, the four buttons, CheckBox1, Edit1.
    std::vector<ui::TWinControl*> walked;
    // The two frames are replaced in place by their own children's tab lists, which flattens the
    // walk one level; other controls count only when they are tab stops, and the frames themselves
    // are never added.
    for (ui::TWinControl* control : form->TabList()) {
        if (control == form->GroupBox2 || control == form->GroupBox3) {
            walked.insert(walked.end(), control->TabList().begin(), control->TabList().end());
        } else if (control->TabStop()) {
            walked.push_back(control);
        }
    }
    std::vector<ui::TWinControl*> expected(form->NegationBoxes.begin(), form->NegationBoxes.end());
    expected.insert(expected.end(), form->InitialStateBoxes.begin(), form->InitialStateBoxes.end());
    expected.insert(expected.end(), {form->Button1, form->Button2, form->Button3, form->Button4,
                                     form->CheckBox1, form->Edit1});
    // Comparing whole vectors checks both the order and the count, so an extra or missing tab stop
    // fails here.
    EXPECT_EQ(walked, expected);
    // Focus is only assigned on showing, so ActiveControl is checked after Show.
    form->Show();
    EXPECT_EQ(form->ActiveControl(), form->NegationBoxes[0]) << "DOUT0 of the negation group";
}

TEST_F(NastavDOUTTest, LayoutIsAlignedAndNothingLeavesItsContainer) {
    const ui::TRect client = form->ClientRect();
    const ui::TRect left = form->GroupBox2->BoundsRect();
    const ui::TRect right = form->GroupBox3->BoundsRect();
    // Both frames share one top edge and one size, and the strict < requires a gap between them
    // rather than touching edges.
    EXPECT_EQ(left.Top, right.Top);
    EXPECT_EQ(left.Width, right.Width);
    EXPECT_EQ(left.Height, right.Height);
    EXPECT_LT(left.Left + left.Width, right.Left) << "negation frame on the left";

    for (ui::TGroupBox* group : {form->GroupBox2, form->GroupBox3}) {
        // Each frame is paired with the box array of its own role, so both layouts are checked
        // with the same rules.
        const auto& boxes =
            group == form->GroupBox2 ? form->NegationBoxes : form->InitialStateBoxes;
        // Boxes are children of the frame, so their BoundsRect is compared with the frame's
        // ClientRect rather than with its outer bounds.
        const ui::TRect inner = group->ClientRect();
        for (int n = 0; n < kOutputCount; ++n) {
            const ui::TRect box = boxes[static_cast<std::size_t>(n)]->BoundsRect();
            EXPECT_TRUE(Inside(box, inner)) << group->Name() << " DOUT" << n;
            // first is the box in the same row of the first column; for n = 20 it is boxes[4], and
            // DOUT20 must share its Top and stand clear to the right of it.
            const ui::TRect first = boxes[static_cast<std::size_t>(n % 16)]->BoundsRect();
            if (n >= 16) {
                EXPECT_EQ(box.Top, first.Top) << "DOUT" << n << " beside DOUT" << n - 16;
                EXPECT_GT(box.Left, first.Left + first.Width);
            }
            // Only rows below the top of a column have a box above them in the same column: DOUT16
            // starts the second column and is skipped.
            if (n % 16 != 0) {
                const ui::TRect above = boxes[static_cast<std::size_t>(n - 1)]->BoundsRect();
                EXPECT_EQ(box.Left, above.Left);
                const int gap = box.Top - (above.Top + above.Height);
                EXPECT_GE(gap, 0) << "DOUT" << n;
                // The wider gap stands after DOUT7 and DOUT23 only.
                const ui::TRect second = boxes[1]->BoundsRect();
                // usual is the gap between DOUT0 and DOUT1, computed with DOUT1's height.
                const int usual = second.Top - (boxes[0]->BoundsRect().Top + second.Height);
                // Comparing the two booleans checks both directions: the gap before DOUT8 and
                // DOUT24 (n % 16 == 8) must be wider than usual, and no other gap may be.
                EXPECT_EQ(gap > usual, n % 16 == 8) << "DOUT" << n;
            }
        }
    }

    const std::vector<ui::TControl*> below{form->CheckBox1, form->Label1,  form->Edit1,
                                           form->Button1,   form->Button2, form->Button3,
                                           form->Button4};
    // The frames join the controls below them, so every pair among all nine is checked for
    // overlap.
    std::vector<ui::TControl*> all{form->GroupBox2, form->GroupBox3};
    all.insert(all.end(), below.begin(), below.end());
    const ui::TRect bar = form->StatusBar1->BoundsRect();
    // The bar's bottom is compared with client.Height, which treats the client area as starting at
    // Top 0.
    EXPECT_EQ(bar.Top + bar.Height, client.Height) << "status bar along the bottom edge";
    EXPECT_EQ(bar.Width, client.Width);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(Inside(all[i]->BoundsRect(), client)) << all[i]->Name();
        EXPECT_FALSE(Overlap(all[i]->BoundsRect(), bar)) << all[i]->Name();
        // Starting j at i + 1 checks each unordered pair once and never compares a control with
        // itself.
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_FALSE(Overlap(all[i]->BoundsRect(), all[j]->BoundsRect()))
                << all[i]->Name() << " and " << all[j]->Name();
        }
    }
    // Below the frames in this order: CheckBox1, Label1 with Edit1 to its right, the buttons.
    EXPECT_GE(form->CheckBox1->Top(), left.Top + left.Height);
    // Edit1 must start below CheckBox1, and Label1 sits to its left on the line below the box.
    EXPECT_GE(form->Edit1->Top(), form->CheckBox1->Top() + form->CheckBox1->Height());
    EXPECT_GT(form->Edit1->Left(), form->Label1->Left() + form->Label1->Width());
    EXPECT_EQ(form->CheckBox1->Left(), left.Left);
    EXPECT_EQ(form->Label1->Left(), left.Left);
    const std::vector<ui::TButton*> buttons{form->Button1, form->Button2, form->Button3,
                                            form->Button4};
    // The button row lies below Edit1, starts at the left frame's left edge and ends exactly at
    // the right frame's right edge.
    EXPECT_GE(buttons[0]->Top(), form->Edit1->Top() + form->Edit1->Height());
    EXPECT_EQ(buttons[0]->Left(), left.Left);
    EXPECT_EQ(buttons[3]->Left() + buttons[3]->Width(), right.Left + right.Width);
    // The buttons share Button1's top, and each starts strictly to the right of the previous one,
    // so the row keeps the order Button1 to Button4.
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->Top(), buttons[0]->Top());
        EXPECT_GT(buttons[i]->Left(), buttons[i - 1]->Left() + buttons[i - 1]->Width());
    }
}

TEST_F(NastavDOUTTest, DefaultConfigOpensWithEveryOutputNegatedAndValidityOff) {
    // Open loads the fixture's default record, which ticks every negation box, ticks no
    // initial-state box and leaves the validity time off.
    Open();
    for (int n = 0; n < kOutputCount; ++n) {
        EXPECT_TRUE(form->NegationBoxes[static_cast<std::size_t>(n)]->Checked()) << n;
        EXPECT_FALSE(form->InitialStateBoxes[static_cast<std::size_t>(n)]->Checked()) << n;
    }
    // The box is enabled because the default firmware offers validity, but it is clear, so the
    // field stays disabled and shows 120.
    EXPECT_TRUE(form->CheckBox1->Enabled());
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_FALSE(form->Edit1->Enabled());
    EXPECT_EQ(form->Edit1->Text(), "120");
    // A single space, not an empty string, shows that the dialog has run with program data.
    EXPECT_EQ(Status(), " ");
    EXPECT_TRUE(fake::CallsOf(kFakeSend).empty()) << "opening sends nothing";
}

// FirmwareVersion, ValidityTime -> CheckBox1 enabled and ticked, field enabled, field text.
TEST_F(NastavDOUTTest, ValidityControlsTakeTheirThreeStates) {
    // Columns: firmware, stored time, then the expected box enabled, box ticked, field enabled and
    // field text. In these rows 299 hides validity even with a stored time of 45, and at 300 or
    // above a time of 0 leaves the box clear while a nonzero time ticks it and shows the number.
    const std::vector<std::tuple<int, int, bool, bool, bool, const char*>> rows{
        {299, 45, false, false, false, "120"}, // not offered, whatever the time
        {0, 0, false, false, false, "120"},    {300, 0, true, false, false, "120"}, // off
        {300, 45, true, true, true, "45"},                                          // on
        {512, 255, true, true, true, "255"},
    };
    for (const auto& [firmware, time, boxEnabled, ticked, fieldEnabled, text] : rows) {
        // The trace labels any failure with its row, since the same expectations run for every
        // row.
        SCOPED_TRACE(testing::Message() << "firmware " << firmware << ", time " << time);
        data.FirmwareVersion = static_cast<std::uint16_t>(firmware);
        data.Config.ValidityTime = static_cast<std::uint8_t>(time);
        // Open runs again for each row, so the controls are rebuilt from the changed record.
        Open();
        EXPECT_EQ(form->CheckBox1->Enabled(), boxEnabled);
        EXPECT_EQ(form->CheckBox1->Checked(), ticked);
        EXPECT_EQ(form->Label1->Enabled(), fieldEnabled);
        EXPECT_EQ(form->Edit1->Enabled(), fieldEnabled);
        EXPECT_EQ(form->Edit1->Text(), text);
    }
    // Ticking the box offers the 120 s left in the field; clearing keeps what was typed.
    data.Config.ValidityTime = 0;
    Open();
    form->CheckBox1->Click();
    EXPECT_TRUE(form->Edit1->Enabled());
    EXPECT_TRUE(form->Label1->Enabled());
    EXPECT_EQ(form->Edit1->Text(), "120");
    // UserEdit types into the field as a user would.
    form->Edit1->UserEdit("7");
    form->CheckBox1->Click();
    EXPECT_FALSE(form->Edit1->Enabled());
    EXPECT_FALSE(form->Label1->Enabled());
    EXPECT_EQ(form->Edit1->Text(), "7");
}

TEST_F(NastavDOUTTest, BoxesBecomeTheBitsOfTheirOutputs) {
    // Each record holds one byte per group of eight outputs, with DOUTn at bit n % 8 of byte n /
    // 8; 0x42 in byte 2 sets bits 1 and 6, which are DOUT17 and DOUT22.
    data.Config.OutputNegation = {0x81, 0x00, 0x42, 0x80};
    data.Config.InitialState = {0x00, 0x01, 0x00, 0xFF};
    Open();
    // Shown as stored: DOUT0, DOUT7, DOUT17, DOUT22, DOUT31 negated; DOUT8, DOUT24..31 set.
    std::vector<int> negated, set;
    for (int n = 0; n < kOutputCount; ++n) {
        if (form->NegationBoxes[static_cast<std::size_t>(n)]->Checked()) {
            negated.push_back(n);
        }
        if (form->InitialStateBoxes[static_cast<std::size_t>(n)]->Checked()) {
            set.push_back(n);
        }
    }
    EXPECT_EQ(negated, (std::vector<int>{0, 7, 17, 22, 31}));
    EXPECT_EQ(set, (std::vector<int>{8, 24, 25, 26, 27, 28, 29, 30, 31}));

    // The clicks toggle DOUT7 off (byte 0 goes from 0x81 to 0x01), DOUT8 on (byte 1 goes to 0x01)
    // and initial-state DOUT24 off (byte 3 goes from 0xFF to 0xFE).
    form->NegationBoxes[7]->Click();
    form->NegationBoxes[8]->Click();
    form->InitialStateBoxes[24]->Click();
    // "Ok" copies the boxes back into data.Config; only then does the record change.
    form->Button3->Click();
    EXPECT_EQ(data.Config.OutputNegation, (std::array<std::uint8_t, 4>{0x01, 0x01, 0x42, 0x80}));
    EXPECT_EQ(data.Config.InitialState, (std::array<std::uint8_t, 4>{0x00, 0x01, 0x00, 0xFE}));
    EXPECT_TRUE(fake::CallsOf(kFakeSend).empty()) << "boxes and \"Ok\" send nothing";
}

TEST_F(NastavDOUTTest, OkStoresAValidRecordAndClosesAlsoWhenTheTimeIsRefused) {
    // Address is not shown in this dialog, so keeping it at 9 proves that "Ok" writes back the
    // whole record.
    data.Config.Address = 9; // a field of the other dialog, carried through
    form->Show();
    form->CheckBox1->Click();
    // The "$" prefix is read as hexadecimal, so $1E becomes 30.
    form->Edit1->UserEdit("$1E");
    // With the default initial state all zero, ticking DOUT3 gives byte 0 the value 0x08.
    form->InitialStateBoxes[3]->Click();
    form->Button3->Click();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(data.Config.ValidityTime, 30);
    EXPECT_EQ(data.Config.InitialState[0], 0x08);
    EXPECT_EQ(data.Config.Address, 9);

    const ModuleConfig before = data.Config;
    // Open resets the controls from the record that was just stored.
    Open();
    form->InitialStateBoxes[0]->Click();
    // 256 lies outside the accepted 1 to 255, so the whole record is refused, including the DOUT0
    // click before it.
    form->Edit1->UserEdit("256");
    form->Button3->Click();
    EXPECT_FALSE(form->Visible()) << "closes although the check failed";
    EXPECT_EQ(data.Config, before);
    EXPECT_EQ(Status(), " Chyba zadané doby platnosti (1-255s)");
}

TEST_F(NastavDOUTTest, ReadThenCancelLeavesConfigAndTheNextOpeningShowsIt) {
    // items maps an item number to the value the fake module answers with: item 34 clears the
    // negation of outputs 0 to 7 and item 52 gives a time of 200.
    items = {{34, 0x00}, {52, 200}};
    data.Config.ValidityTime = 10;
    const ModuleConfig before = data.Config;
    form->Show();
    form->Button2->Click();
    EXPECT_EQ(form->Edit1->Text(), "200");
    EXPECT_FALSE(form->NegationBoxes[0]->Checked());
    // "Cancel" drops what was read: the record keeps its time of 10 and its default negation.
    form->Button4->Click();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(data.Config, before);
    // Reopening rebuilds the boxes from the stored record, so DOUT0 is negated again and the field
    // shows 10.
    Open();
    EXPECT_TRUE(form->NegationBoxes[0]->Checked());
    EXPECT_EQ(form->Edit1->Text(), "10");
}

TEST_F(NastavDOUTTest, WithoutProgramDataNoHandlerActs) {
    // With no program data every button handler returns at once, and "Ok" and "Cancel" do not
    // close the form.
    form->SetData(nullptr);
    form->Show();
    for (ui::TButton* button : {form->Button1, form->Button2, form->Button3, form->Button4}) {
        button->Click();
    }
    EXPECT_TRUE(form->Visible()) << "\"Ok\" and \"Cancel\" without program data keep it open";
    EXPECT_TRUE(fake::CallsOf(kFakeSend).empty());
    // An empty status, rather than the single space an opening writes, shows that no handler
    // touched the status bar.
    EXPECT_EQ(Status(), "");
}

// "Nastavení" -> "Digitální výstupy": a new dialog each time, over the main window's data.
TEST(NastavDOUTFromMainWindow, EachOpeningIsANewModalDialogOverTheProgramData) {
    // The settings folder and the headless backend are created before the application that uses
    // them.
    testsupport::SettingsFolder settings;
    ui::HeadlessBackend backend;
    ui::TApplication application(backend);
    auto* window = application.CreateForm<TForm1>();
    window->Show();
    // Byte 0 set to 1 ticks initial-state DOUT0, which the modal script checks for.
    window->Data()->Config.InitialState = {1, 2, 3, 4};
    const int ownedBefore = window->ComponentCount();
    // The script runs once for each modal showing, with the dialog already built and loaded from
    // the window's data.
    backend.ModalScript = [&](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormNastavDOUT&>(form);
        EXPECT_EQ(dialog.Owner(), window);
        // The dialog is one extra component of the window only while it runs.
        EXPECT_EQ(window->ComponentCount(), ownedBefore + 1);
        EXPECT_EQ(dialog.Data(), window->Data());
        EXPECT_TRUE(dialog.Modal());
        EXPECT_TRUE(dialog.InitialStateBoxes[0]->Checked());
        // Unticking DOUT0 and pressing "Ok" stores 0 in byte 0 of the window's own record, because
        // the dialog shares that data.
        dialog.InitialStateBoxes[0]->Click();
        dialog.Button3->Click();
    };
    ASSERT_TRUE(application.HandleInput([window] { window->NastavDIO1->Click(); }));
    EXPECT_EQ(window->Data()->Config.InitialState[0], 0);
    // Setting the byte back to 1 lets the second run's check of the ticked DOUT0 pass, which
    // proves that the second dialog reads the data afresh.
    window->Data()->Config.InitialState[0] = 1;
    ASSERT_TRUE(application.HandleInput([window] { window->NastavDIO1->Click(); }));
    // Two runs, each recorded by its caption, show that the menu item opens a modal dialog every
    // time.
    EXPECT_EQ(backend.ModalRuns(), (std::vector<std::string>(2, "Nastavení digitálních výstupů")));
    EXPECT_EQ(window->ComponentCount(), ownedBefore) << "each dialog destroyed after its run";
    window->Close();
}

} // namespace
} // namespace ostrevan::dialogtest
