// Control semantics the dialogs rely on: which changes run handlers, how lists treat
// positions outside them, what user input a hidden or disabled control refuses, ownership,
// focus order, alignment and fonts.
#include "support/HeadlessApplication.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrevan::ui {
namespace {

using testsupport::HeadlessApplicationTest;

class Controls : public HeadlessApplicationTest {
protected:
    // Each test builds its controls on a fresh form made with the fixture's application. Make
    // takes the owner first and then the parent.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(&application);
};

// OnClick runs for each change of Checked, made by the program or by Click, and never when the
// value stays the same. The trace is: true, then false from Click, and SetChecked(false) finds it
// already false.
TEST_F(Controls, CheckBoxRunsOnClickOnlyWhenCheckedChanges) {
    auto* box = Make<TCheckBox>(form.get(), form.get());
    std::vector<bool> seen;
    box->OnClick = [&] { seen.push_back(box->Checked()); };

    box->SetChecked(true);
    box->SetChecked(true); // no change, no handler
    box->Click();          // the user's click toggles
    box->SetChecked(false);

    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// Selection by the program never runs OnChange. An index outside 0..2 selects nothing (index -1,
// empty text) rather than being clamped. UserSelect runs OnChange once for a real item and ignores
// a missing one. Replacing the items clears the selection.
TEST_F(Controls, ComboBoxSelectionByProgramRunsNoHandlerAndOutsideSelectsNothing) {
    auto* list = Make<TComboBox>(form.get(), form.get());
    list->SetItems({"sudá", "lichá", "žádná"});
    int changes = 0;
    list->OnChange = [&] { ++changes; };

    struct Case {
        int index;
        int expectedIndex;
        const char* expectedText;
    };
    for (const Case& c : {Case{1, 1, "lichá"}, Case{3, -1, ""}, Case{2, 2, "žádná"},
                          Case{-5, -1, ""}, Case{255, -1, ""}, Case{0, 0, "sudá"}}) {
        list->SetItemIndex(c.index);
        EXPECT_EQ(list->ItemIndex(), c.expectedIndex) << "index " << c.index;
        EXPECT_EQ(list->Text(), c.expectedText) << "index " << c.index;
    }
    EXPECT_EQ(changes, 0);

    list->UserSelect(2);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    list->UserSelect(7); // no such item to choose
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(changes, 1);

    list->SetItems({"Torlink-2"});
    EXPECT_EQ(list->ItemIndex(), -1);
}

// ipv4 and ipv6 share the form as parent while elsewhere sits in frame. So clicking ipv6 clears
// ipv4 but leaves elsewhere checked.
TEST_F(Controls, RadioButtonsClearTheirSiblingsOnly) {
    auto* frame = Make<TGroupBox>(form.get(), form.get());
    auto* ipv4 = Make<TRadioButton>(form.get(), form.get());
    auto* ipv6 = Make<TRadioButton>(form.get(), form.get());
    auto* elsewhere = Make<TRadioButton>(form.get(), frame);
    int clicks = 0;
    ipv4->OnClick = [&] { ++clicks; };

    elsewhere->SetChecked(true);
    ipv4->SetChecked(true);
    ipv6->Click();

    EXPECT_FALSE(ipv4->Checked());
    EXPECT_TRUE(ipv6->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    EXPECT_EQ(clicks, 1); // checking runs OnClick, clearing does not
}

// OnChange runs for program and user edits alike, but only when the text differs. The second "300"
// therefore runs nothing, and a read-only edit refuses typing.
TEST_F(Controls, EditRunsOnChangeForEveryChangeOfText) {
    auto* edit = Make<TEdit>(form.get(), form.get());
    std::vector<std::string> seen;
    edit->OnChange = [&] { seen.push_back(edit->Text()); };

    edit->SetText("300");
    edit->SetText("300");
    edit->UserEdit("44");
    edit->SetReadOnly(true);
    edit->UserEdit("typed while read-only");

    EXPECT_EQ(seen, (std::vector<std::string>{"300", "44"}));
}

TEST_F(Controls, UserInputIsRefusedByHiddenOrDisabledControlsAndTheirContents) {
    auto* panel = Make<TPanel>(form.get(), form.get());
    auto* button = Make<TButton>(form.get(), panel);
    auto* edit = Make<TEdit>(form.get(), panel);
    auto* list = Make<TComboBox>(form.get(), panel);
    list->SetItems({"a", "b"});
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };

    // Each row makes one control unusable, tries all three inputs, then restores it. The disabled
    // or hidden button blocks only its own click, while the panel blocks everything inside it.
    struct Case {
        const char* what;
        std::function<void(bool)> setUsable;
        bool blocksEditAndList;
    };
    const std::vector<Case> cases{
        {"button disabled", [&](bool on) { button->SetEnabled(on); }, false},
        {"button hidden", [&](bool on) { button->SetVisible(on); }, false},
        {"panel disabled", [&](bool on) { panel->SetEnabled(on); }, true},
        {"panel hidden", [&](bool on) { panel->SetVisible(on); }, true},
    };
    for (const Case& c : cases) {
        // Resets so each row starts from empty text and no selection, whatever the previous row
        // left.
        edit->SetText("");
        list->SetItemIndex(-1);
        c.setUsable(false);
        button->Click();
        edit->UserEdit("x");
        list->UserSelect(1);
        EXPECT_EQ(clicks, 0) << c.what;
        EXPECT_EQ(edit->Text(), c.blocksEditAndList ? "" : "x") << c.what;
        EXPECT_EQ(list->ItemIndex(), c.blocksEditAndList ? -1 : 1) << c.what;
        c.setUsable(true);
    }
    button->Click(); // the form itself need not be shown
    EXPECT_EQ(clicks, 1);
}

// An early delete takes the component out of its owner's list. The owner then destroys only the
// remaining two, newest first: 3, then 1.
TEST_F(Controls, OwnerDestroysWhatItOwnsAndAnEarlyDeleteLeavesTheOwner) {
    struct Probe : TComponent {
        Probe(TComponent* owner, std::vector<int>& log, int id)
            : TComponent(owner), log_(log), id_(id) {}
        ~Probe() override { log_.push_back(id_); }
        std::vector<int>& log_;
        int id_;
    };
    std::vector<int> destroyed;
    auto owner = std::make_unique<TComponent>(nullptr);
    new Probe(owner.get(), destroyed, 1);
    auto* second = new Probe(owner.get(), destroyed, 2);
    new Probe(owner.get(), destroyed, 3);

    delete second;
    EXPECT_EQ(owner->ComponentCount(), 2);
    owner.reset();

    EXPECT_EQ(destroyed, (std::vector<int>{2, 3, 1})); // newest first
}

TEST_F(Controls, DestroyingAControlTakesItOutOfItsParentAndTheFocus) {
    auto* frame = Make<TGroupBox>(form.get(), form.get());
    auto* edit = Make<TEdit>(form.get(), frame);
    edit->SetFocus();
    ASSERT_EQ(form->ActiveControl(), edit);

    // The edit is detached from its parent and loses the focus, but lives on until the form, its
    // owner, is destroyed.
    delete frame; // the edit stays (owned by the form) but leaves the focus
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(edit->Parent(), nullptr);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(Controls, ShowingFocusesTheFirstUsableControlInTabOrder) {
    auto* frame = Make<TGroupBox>(form.get(), form.get());
    auto* inFrame = Make<TCheckBox>(form.get(), frame);
    auto* edit = Make<TEdit>(form.get(), form.get());
    auto* list = Make<TComboBox>(form.get(), form.get());
    auto* button = Make<TButton>(form.get(), form.get());

    // Explicit tab orders 0 and 1 come first, and the rest follow in creation order. Show then
    // skips the disabled button, the hidden edit and the group box itself.
    button->SetTabOrder(0);
    edit->SetTabOrder(1);
    EXPECT_EQ(form->TabList(), (std::vector<TWinControl*>{button, edit, frame, list}));
    button->SetEnabled(false);
    edit->Hide();

    form->Show();
    EXPECT_EQ(form->ActiveControl(), inFrame); // the frame itself takes no focus
    EXPECT_TRUE(inFrame->Focused());
}

// With a dialog border and a menu, the client area keeps the asked size, and the outer width adds
// kDialogFrame on each side. The status bar spans the client width along its bottom 19 pixels (top
// 240 - 19 = 221) and follows each resize.
TEST_F(Controls, ClientSizeAndAlignedStatusBar) {
    auto menu = Make<TMainMenu>(form.get());
    menu->Items().Add(Make<TMenuItem>(form.get()));
    form->SetMenu(menu);
    form->SetBorderStyle(TFormBorderStyle::Dialog);
    form->SetClientSize(393, 240);
    auto* bar = Make<TStatusBar>(form.get(), form.get());

    EXPECT_EQ(form->ClientWidth(), 393);
    EXPECT_EQ(form->ClientHeight(), 240);
    EXPECT_EQ(form->Width(), 393 + 2 * TForm::kDialogFrame);
    EXPECT_EQ(bar->BoundsRect(), (TRect{0, 240 - 19, 393, 19}));

    form->SetClientSize(300, 100);
    EXPECT_EQ(bar->BoundsRect(), (TRect{0, 100 - 19, 300, 19}));
}

// A label without its own font shows the font of its parent chain, here the form's through the
// panel. Once SetFont gives it one, later form changes no longer reach it.
TEST_F(Controls, FontsFollowTheParentUntilAControlHasItsOwn) {
    auto* panel = Make<TPanel>(form.get(), form.get());
    auto* label = Make<TLabel>(form.get(), panel);
    TFont big;
    big.Size = 14;
    big.Bold = true;

    EXPECT_EQ(label->Font(), TFont{});
    form->SetFont(big);
    EXPECT_EQ(label->Font(), big);
    TFont link;
    link.Underline = true;
    link.Color = clBlue;
    label->SetFont(link);
    form->SetFont(TFont{});
    EXPECT_EQ(label->Font(), link);
}

TEST(AccessKeys, CaptionsLoseTheirMarksAndNameTheirKey) {
    struct Case {
        const char* caption;
        const char* plain;
        const char* key;
    };
    // & marks the next character as the key and is dropped, while && is a literal & that names no
    // key. A marked multi-byte letter such as Ž is returned whole.
    for (const Case& c : {Case{"&Konec", "Konec", "K"}, Case{"&Připojení", "Připojení", "P"},
                          Case{"Nápověda", "Nápověda", ""}, Case{"A && B", "A & B", ""},
                          Case{"&Žádná", "Žádná", "Ž"}}) {
        EXPECT_EQ(StripAccessKey(c.caption), c.plain) << c.caption;
        EXPECT_EQ(AccessKey(c.caption), c.key) << c.caption;
    }
}

TEST_F(Controls, MenuCommandsRunOnlyWhileTheyAndTheirSubmenuAreEnabled) {
    auto* submenu = Make<TMenuItem>(form.get());
    auto* command = Make<TMenuItem>(form.get());
    submenu->Add(command);
    int runs = 0;
    command->OnClick = [&] { ++runs; };

    // Trace: the first click runs, the click under the disabled submenu does not, and the click
    // after deleting the submenu runs again, giving 2.
    command->Click();
    submenu->SetEnabled(false);
    command->Click();
    delete submenu;
    EXPECT_EQ(command->ParentItem(), nullptr);
    command->Click();

    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace ostrevan::ui
