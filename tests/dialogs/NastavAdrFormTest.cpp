// The communication settings dialog's controls and its record: what it shows on opening, the
// address check, the protocol list and the parity list it governs, "Ok" and "Cancel", codes
// that no list can show, and its opening from the main window's menu.
#include "NastavAdrFixture.h"

#include "app/Hlavni.h"
#include "support/SettingsFolder.h"
#include "ui/Menus.h"

namespace ostrevan::dialogtest {
namespace {

// Status texts of this dialog begin with a space, and " " is the empty state, so the message is
// compared with its leading space.
constexpr const char* kAddressMessage = " Adresa modulu musí být v rozsahu 0-255.";

TEST_F(NastavAdrTest, OpensWithTheDefaultConfigurationAndTheAddressFocused) {
    EXPECT_EQ(form->Caption(), " Nastavení komunikační adresy a rychlosti");
    EXPECT_EQ(form->ClientWidth(), 393);
    EXPECT_EQ(form->ClientHeight(), 240);
    const std::vector<std::pair<ui::TControl*, std::string>> captions{
        {form->Label3, "Komunikační protokol"},
        {form->Label1, "Adresa modulu"},
        {form->Label2, "Komunikační rychlost"},
        {form->Label4, "Parita"},
        {form->Button1, "Zapsat"},
        {form->Button2, "Přečíst"},
        {form->Button3, "Ok"},
        {form->Button4, "Cancel"}};
    for (const auto& [control, caption] : captions) {
        EXPECT_EQ(control->Caption(), caption);
    }
    // Seven rates; as the tests below pin it, list index = code - 2, so code 4 shows "9600 Bd"
    // (index 2) and code 5 shows "19200 Bd".
    EXPECT_EQ(form->ComboBox1->Items(),
              (std::vector<std::string>{"2400 Bd", "4800 Bd", "9600 Bd", "19200 Bd", "38400 Bd",
                                        "57600 Bd", "115200 Bd"}));
    EXPECT_EQ(form->ComboBox3->Items(), (std::vector<std::string>{"sudá", "lichá", "žádná"}));
    // DropDownList lets the operator only pick an entry, so each list's value is its ItemIndex and
    // never typed text.
    for (auto* list : {form->ComboBox1, form->ComboBox2, form->ComboBox3}) {
        EXPECT_EQ(list->Style(), ui::TComboBoxStyle::DropDownList);
    }

    // The defaults of an empty ModuleConfig: address 1, rate code 4, protocol 0 (Torlink-2),
    // parity 0; the parity list is disabled while the protocol is Torlink-2.
    EXPECT_EQ(form->Edit1->Text(), "1");
    EXPECT_EQ(form->ComboBox1->Text(), "9600 Bd");
    EXPECT_EQ(form->ComboBox2->Text(), "Torlink-2");
    EXPECT_EQ(form->ComboBox3->Text(), "sudá");
    EXPECT_FALSE(form->ComboBox3->Enabled());
    EXPECT_FALSE(form->Label4->Enabled());
    EXPECT_EQ(Status(), " ");
    EXPECT_EQ(form->StatusBar1->PanelCount(), 1);

    // Only controls with TabStop count: the protocol and parity lists come last in tab order,
    // after the buttons.
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
    std::vector<ui::TWinControl*> tabStops;
    for (ui::TWinControl* control : form->TabList()) {
        if (control->TabStop()) {
            tabStops.push_back(control);
        }
    }
    EXPECT_EQ(tabStops, (std::vector<ui::TWinControl*>{form->Edit1, form->ComboBox1, form->Button1,
                                                       form->Button2, form->Button3, form->Button4,
                                                       form->ComboBox2, form->ComboBox3}));
}

TEST_F(NastavAdrTest, LayoutKeepsLabelsLeftButtonsInOneRowAndEverythingAboveTheStatusBar) {
    const int bottom = form->StatusBar1->Top();
    // The status bar ends exactly at the client height 240, so it sits at the bottom edge.
    EXPECT_EQ(bottom + form->StatusBar1->Height(), 240);
    const std::vector<std::pair<ui::TControl*, ui::TControl*>> rows{
        {form->Label3, form->ComboBox2},
        {form->Label1, form->Edit1},
        {form->Label2, form->ComboBox1},
        {form->Label4, form->ComboBox3}};
    // previousTop is the bottom of the field above; each field must start below it, so rows never
    // overlap.
    int previousTop = -1;
    for (const auto& [label, field] : rows) {
        EXPECT_EQ(label->Left(), rows[0].first->Left());
        EXPECT_EQ(field->Left(), rows[0].second->Left());
        EXPECT_GE(field->Left(), label->Left() + 150) << label->Caption() << " has room";
        // The label starts lower than its field and ends higher, so it sits vertically inside the
        // field's row.
        EXPECT_GT(label->Top(), field->Top());
        EXPECT_LT(label->Top() + label->Height(), field->Top() + field->Height());
        EXPECT_GT(field->Top(), previousTop);
        EXPECT_LE(field->Left() + field->Width(), 393);
        previousTop = field->Top() + field->Height();
    }
    // Buttons share one Top, run left to right without overlap, lie below the last field and end
    // above the status bar.
    int previousRight = 0;
    for (auto* button : {form->Button1, form->Button2, form->Button3, form->Button4}) {
        EXPECT_EQ(button->Top(), form->Button1->Top());
        EXPECT_GT(button->Top(), previousTop) << "under the fields";
        EXPECT_GT(button->Left(), previousRight);
        previousRight = button->Left() + button->Width();
        EXPECT_LE(previousRight, 393);
        EXPECT_LE(button->Top() + button->Height(), bottom);
    }
}

// Firmware 0 and 299 list only Torlink-2, 300 adds Modbus; Open() makes a new dialog each time
// because the list is built when the dialog is shown.
TEST_F(NastavAdrTest, ModbusIsListedFromFirmware300On) {
    for (const auto& [firmware, listed] :
         std::vector<std::pair<std::uint16_t, std::vector<std::string>>>{
             {0, {"Torlink-2"}}, {299, {"Torlink-2"}}, {300, {"Torlink-2", "Modbus"}}}) {
        data.FirmwareVersion = firmware;
        Open();
        EXPECT_EQ(form->ComboBox2->Items(), listed) << firmware;
    }
}

// Each address text is tried with "Zapsat" and then "Ok" in a modal run; stored is the value it
// must parse to.
TEST_F(NastavAdrTest, AddressTextsAcceptedAndRefusedByWriteAndOk) {
    struct Case {
        const char* text;
        int stored; // -1: refused
    };
    // " 7" is accepted but "7 " refused (a leading space passes, a trailing one does not), "$FF"
    // is read as hex 255, and 256 and -1 fall outside 0-255.
    const std::vector<Case> cases{{"0", 0},   {"255", 255}, {" 7", 7},   {"$FF", 255}, {"256", -1},
                                  {"-1", -1}, {"", -1},     {"abc", -1}, {"7 ", -1}};
    for (const Case& c : cases) {
        // Record and request log are reset so each case starts from the defaults with nothing
        // sent.
        data.Config = ModuleConfig{};
        requests.clear();
        std::string afterOk;
        backend.ModalScript = [&](ui::TForm& shown) {
            auto& dialog = dynamic_cast<TFormNastavAdr&>(shown);
            dialog.Edit1->UserEdit(c.text);
            dialog.Button1->Click();
            dialog.Button3->Click();
            afterOk = dialog.StatusBar1->Panel(0).Text();
            // Ok hides the dialog even when the address was refused.
            EXPECT_FALSE(dialog.Visible()) << "Ok closes also after a refused address";
        };
        form.reset(ui::CreateForm<TFormNastavAdr>(&application));
        form->SetData(&data);
        form->ShowModal();
        // A refused address sends no request at all and Ok stores nothing, so the record equals a
        // fresh ModuleConfig.
        if (c.stored < 0) {
            EXPECT_EQ(afterOk, kAddressMessage) << c.text;
            EXPECT_TRUE(requests.empty()) << c.text;
            EXPECT_EQ(data.Config, ModuleConfig{}) << c.text;
        } else {
            EXPECT_EQ(afterOk, " ") << c.text;
            // Eight requests: four item writes, each read back; the first writes item 63 (the
            // address) with the parsed value.
            EXPECT_EQ(requests.size(), 8u) << c.text;
            EXPECT_EQ(requests.front(), Write(63, c.stored)) << c.text;
            EXPECT_EQ(data.Config.Address, c.stored) << c.text;
        }
    }
}

TEST_F(NastavAdrTest, ProtocolChoiceGovernsTheParityListAndARefusedAddressPutsTheHeldBack) {
    // Choosing Modbus (index 1) puts protocol 1 in the working copy and enables the parity list
    // and its label.
    form->ComboBox2->UserSelect(1);
    EXPECT_EQ(form->WorkingCopy().Protocol, 1);
    EXPECT_TRUE(form->ComboBox3->Enabled());
    EXPECT_TRUE(form->Label4->Enabled());
    EXPECT_EQ(Status(), " ");

    // With "300" in the address, the protocol change is refused: the status shows the address
    // message, the working copy and list stay on Modbus, and Edit1 goes back to "1", the address
    // the copy holds.
    form->Edit1->UserEdit("300");
    form->ComboBox2->UserSelect(0);
    EXPECT_EQ(Status(), kAddressMessage);
    EXPECT_EQ(form->WorkingCopy().Protocol, 1);
    EXPECT_EQ(form->ComboBox2->Text(), "Modbus");
    EXPECT_EQ(form->Edit1->Text(), "1");
    EXPECT_TRUE(form->ComboBox3->Enabled());

    // Now that the address text is valid again, the same choice goes through and disables parity;
    // none of this sends anything.
    form->ComboBox2->UserSelect(0);
    EXPECT_EQ(form->WorkingCopy().Protocol, 0);
    EXPECT_FALSE(form->ComboBox3->Enabled());
    EXPECT_FALSE(form->Label4->Enabled());
    EXPECT_TRUE(requests.empty());
}

TEST_F(NastavAdrTest, ValuesReadReachConfigOnlyThroughOk) {
    // ValidityTime is not shown by this dialog, so 33 must survive both the Cancel pass and the Ok
    // pass.
    data.Config.ValidityTime = 33;
    for (const bool ok : {false, true}) {
        // First pass reads then cancels, second reads then confirms; the fake's items give address
        // 5, rate code 5 and protocol 1.
        backend.ModalScript = [ok](ui::TForm& shown) {
            auto& dialog = dynamic_cast<TFormNastavAdr&>(shown);
            dialog.Button2->Click();
            (ok ? dialog.Button3 : dialog.Button4)->Click();
        };
        form.reset(ui::CreateForm<TFormNastavAdr>(&application));
        form->SetData(&data);
        form->ShowModal();
        // A new dialog shows what data.Config holds, so Edit1 tells whether the read values were
        // stored.
        Open();
        EXPECT_EQ(form->Edit1->Text(), ok ? "5" : "1");
        EXPECT_EQ(data.Config.BaudCode, ok ? 5 : 4);
        EXPECT_EQ(data.Config.Protocol, ok ? 1 : 0);
        EXPECT_EQ(data.Config.ValidityTime, 33);
    }
}

// A code that no list can show leaves its list without a selection and is kept as it is:
// "Ok" stores it unchanged and "Zapsat" writes back what was read.
TEST_F(NastavAdrTest, ACodeNoListCanShowIsKept) {
    // Rate codes 0, 1 and 9 have no entry in the rate list, parity 3 none in the parity list, and
    // Modbus under firmware 299 or protocol 2 none in the protocol list.
    struct Case {
        const char* name;
        std::uint8_t baud, parity, protocol;
        std::uint16_t firmware;
        // Pointer to member choosing which list must be left without a selection for the case.
        ui::TComboBox* TFormNastavAdr::*emptyList;
    };
    const std::vector<Case> cases{
        {"600 Bd", 0, 0, 0, 300, &TFormNastavAdr::ComboBox1},
        {"1200 Bd", 1, 0, 0, 300, &TFormNastavAdr::ComboBox1},
        {"rate 9", 9, 0, 0, 300, &TFormNastavAdr::ComboBox1},
        {"parity 3", 4, 3, 1, 300, &TFormNastavAdr::ComboBox3},
        {"Modbus, old firmware", 4, 0, 1, 299, &TFormNastavAdr::ComboBox2},
        {"protocol 2", 4, 0, 2, 300, &TFormNastavAdr::ComboBox2},
    };
    for (const Case& c : cases) {
        data.FirmwareVersion = c.firmware;
        data.Config = ModuleConfig{};
        data.Config.BaudCode = c.baud;
        data.Config.Parity = c.parity;
        data.Config.Protocol = c.protocol;
        const ModuleConfig held = data.Config;
        Open();
        // ItemIndex -1 means the list shows nothing selected.
        EXPECT_EQ(((*form).*c.emptyList)->ItemIndex(), -1) << c.name;
        // Ok without any change must store the record as loaded, compared whole against held.
        form->Button3->Click();
        EXPECT_EQ(data.Config, held) << c.name;

        // The fake now reports address 9 and the case's codes, so a read brings the unlisted codes
        // into the working copy.
        items = {{63, 9}, {62, c.baud}, {60, c.parity}, {59, c.protocol}};
        data.Config = ModuleConfig{};
        Open();
        form->Button2->Click();
        // Requests of the read are dropped so only those of "Zapsat" are compared: each code goes
        // back as read, item by item with its read-back.
        requests.clear();
        form->Button1->Click();
        EXPECT_EQ(requests, (std::vector<RequestSeen>{Write(63, 9), Read(63), Write(62, c.baud),
                                                      Read(62), Write(60, c.parity), Read(60),
                                                      Write(59, c.protocol), Read(59)}))
            << c.name;
    }
}

// Builds its own backend, application and main window instead of the fixture, since the dialog
// must come from the menu, not be made by the test.
TEST(NastavAdrFromMainWindow, EachOpeningIsANewModalInstanceOverTheProgramData) {
    testsupport::SettingsFolder settings;
    ui::HeadlessBackend backend;
    ui::TApplication application{backend};
    auto* window = application.CreateForm<TForm1>();
    window->Show();
    std::vector<const ui::TForm*> shown;
    backend.ModalScript = [&](ui::TForm& form) {
        auto& dialog = dynamic_cast<TFormNastavAdr&>(form);
        EXPECT_EQ(dialog.Owner(), window);
        EXPECT_EQ(dialog.Data(), window->Data());
        EXPECT_TRUE(dialog.Modal());
        shown.push_back(&dialog);
        // shown.size() is 1 on the first run and 2 on the second, so the addresses typed are 11
        // and then 12.
        dialog.Edit1->UserEdit(std::to_string(10 + shown.size()));
        dialog.Button3->Click();
    };
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_TRUE(application.HandleInput([window] { window->AdresaRychlost1->Click(); }));
    }
    // ModalRuns records the caption of each modal run: two openings, two runs.
    EXPECT_EQ(backend.ModalRuns(),
              std::vector<std::string>(2, " Nastavení komunikační adresy a rychlosti"));
    // 12 is what the second opening typed, so both runs stored into the same program data.
    EXPECT_EQ(window->Data()->Config.Address, 12);
    // Counts owned components that are this dialog; any instance kept after its run would be
    // counted.
    int dialogsLeft = 0;
    for (int i = 0; i < window->ComponentCount(); ++i) {
        dialogsLeft += dynamic_cast<TFormNastavAdr*>(window->Component(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(dialogsLeft, 0) << "each instance is destroyed when its modal run ends";
    window->Close();
}

} // namespace
} // namespace ostrevan::dialogtest
