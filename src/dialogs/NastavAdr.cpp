#include "dialogs/NastavAdr.h"

#include "dialogs/StatusTexts.h"
#include "dialogs/TransferStopText.h"
#include "driver/KXDxxx.h"
#include "platform/Sleep.h"
#include "text/IntText.h"
#include "transaction/LinkSettings.h"

#include <array>
#include <utility>

namespace ostrevan {

namespace {

constexpr const char* kAddressRange = " Adresa modulu musí být v rozsahu 0-255.";
constexpr const char* kClear = " ";

constexpr std::uint8_t kLowestRateCode = 2; // 2400 Bd, the first item of the rate list
constexpr std::uint8_t kModbusProtocol = 1;
constexpr std::uint16_t kFirstModbusFirmware = 300;
constexpr int kPercentPerItem = 25;
constexpr std::uint32_t kReadPauseMs = 1;

// Layout: labels in the left column, their controls to the right, one row of buttons under
// the fields and the status bar along the bottom edge.
constexpr int kLabelLeft = 24;
constexpr int kLabelOffset = 4; // a label's text sits level with its control's
constexpr int kFieldLeft = 200;
constexpr int kFieldWidth = 169;
constexpr int kFirstRowTop = 24;
constexpr int kRowPitch = 32;
constexpr int kButtonTop = 168;
constexpr int kButtonPitch = 90;

std::string Progress(const char* prefix, int step) {
    return prefix + std::to_string(kPercentPerItem * step) + " %)";
}

} // namespace

TFormNastavAdr::TFormNastavAdr(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormNastavAdr");
    SetCaption(" Nastavení komunikační adresy a rychlosti");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(393, 240);
    BuildControls();
    sequence_.HoldOpen(*this);
    OnShow = [this] { FormShow(); };
}

ui::TLabel* TFormNastavAdr::AddLabel(const char* name, int row, const char* caption) {
    auto* label = ui::Make<ui::TLabel>(this, this, name);
    label->SetLeft(kLabelLeft);
    label->SetTop(kFirstRowTop + row * kRowPitch + kLabelOffset);
    label->SetCaption(caption);
    return label;
}

ui::TComboBox* TFormNastavAdr::AddList(const char* name, int row, std::vector<std::string> items) {
    auto* list = ui::Make<ui::TComboBox>(this, this, name);
    list->SetBounds(kFieldLeft, kFirstRowTop + row * kRowPitch, kFieldWidth, list->Height());
    list->SetStyle(ui::TComboBoxStyle::DropDownList);
    list->SetItems(std::move(items));
    return list;
}

ui::TButton* TFormNastavAdr::AddButton(const char* name, int column, const char* caption) {
    auto* button = ui::Make<ui::TButton>(this, this, name);
    button->SetBounds(kLabelLeft + column * kButtonPitch, kButtonTop, button->Width(),
                      button->Height());
    button->SetCaption(caption);
    return button;
}

void TFormNastavAdr::BuildControls() {
    Label3 = AddLabel("Label3", 0, "Komunikační protokol");
    ComboBox2 = AddList("ComboBox2", 0, {});
    ComboBox2->OnChange = [this] { ComboBox2Change(); };

    Label1 = AddLabel("Label1", 1, "Adresa modulu");
    Edit1 = ui::Make<ui::TEdit>(this, this, "Edit1");
    Edit1->SetBounds(kFieldLeft, kFirstRowTop + kRowPitch, kFieldWidth, Edit1->Height());

    Label2 = AddLabel("Label2", 2, "Komunikační rychlost");
    ComboBox1 =
        AddList("ComboBox1", 2,
                {"2400 Bd", "4800 Bd", "9600 Bd", "19200 Bd", "38400 Bd", "57600 Bd", "115200 Bd"});

    Label4 = AddLabel("Label4", 3, "Parita");
    ComboBox3 = AddList("ComboBox3", 3, {ParityLabel(0), ParityLabel(1), ParityLabel(2)});

    Button1 = AddButton("Button1", 0, "Zapsat");
    Button1->OnClick = [this] { Button1Click(); };
    Button2 = AddButton("Button2", 1, "Přečíst");
    Button2->OnClick = [this] { Button2Click(); };
    Button3 = AddButton("Button3", 2, "Ok");
    Button3->OnClick = [this] { Button3Click(); };
    Button4 = AddButton("Button4", 3, "Cancel");
    Button4->OnClick = [this] { Button4Click(); };

    StatusBar1 = ui::Make<ui::TStatusBar>(this, this, "StatusBar1");
    StatusBar1->AddPanel();

    // The address field comes first, so it has the focus when the dialog opens; the
    // protocol and parity lists, though above and below it, come last.
    const std::array<ui::TWinControl*, 8> tabOrder{Edit1,   ComboBox1, Button1,   Button2,
                                                   Button3, Button4,   ComboBox2, ComboBox3};
    for (std::size_t i = 0; i < tabOrder.size(); ++i) {
        tabOrder[i]->SetTabOrder(static_cast<int>(i));
    }
}

bool TFormNastavAdr::Connected() const {
    return ConnectionUsable(*data_);
}

const std::string& TFormNastavAdr::Status() const {
    return StatusBar1->Panel(0).Text();
}

void TFormNastavAdr::ShowStatus(const std::string& text) {
    StatusBar1->Panel(0).SetText(text);
    StatusBar1->Repaint();
}

void TFormNastavAdr::LetMessagesRun() {
    if (ui::TApplication* application = ui::TApplication::Current()) {
        application->ProcessMessages();
    }
}

void TFormNastavAdr::PrectiData(ModuleConfig& config) {
    if (data_ == nullptr || !Connected() || sequence_.Busy()) {
        return;
    }
    SequenceGuard::Running running(sequence_);
    ShowStatus(Progress(kReadProgress, 0));
    TransferHooks hooks;
    hooks.StepDone = [this](int step, bool last) {
        ShowStatus(Progress(kReadProgress, step));
        if (!last) {
            LetMessagesRun();
            platform::SleepMs(kReadPauseMs);
        }
    };
    hooks.Stopped = [this](const TransferResult& result) {
        ShowStatus(TransferStopText(data_->InterfaceType, result));
    };
    if (ReadItems(LinkOf(*data_), item::kCommunicationOrder, config, hooks).Ok()) {
        ShowStatus(kReadDone);
    }
}

void TFormNastavAdr::ZapisData(ModuleConfig config) {
    if (data_ == nullptr || !Connected() || sequence_.Busy()) {
        return;
    }
    SequenceGuard::Running running(sequence_);
    ShowStatus(Progress(kWriteProgress, 0));
    TransferHooks hooks;
    hooks.WriteSent = [this] { LetMessagesRun(); };
    hooks.StepDone = [this](int step, bool last) {
        ShowStatus(Progress(kWriteProgress, step));
        if (!last) {
            LetMessagesRun();
        }
    };
    hooks.Stopped = [this](const TransferResult& result) {
        ShowStatus(TransferStopText(data_->InterfaceType, result));
    };
    if (WriteItems(LinkOf(*data_), item::kCommunicationOrder, config, hooks).Ok()) {
        ShowStatus(kWriteDone);
    }
}

void TFormNastavAdr::PrectiOkno(ModuleConfig& config) {
    std::uint8_t address = 0;
    if (!text::ParseByteInRange(Edit1->Text(), 0, 255, address)) {
        ShowStatus(kAddressRange);
        return;
    }
    config.Address = address;
    // A list that shows no selection stands for a code it cannot show (the module's or
    // Config's): that code is kept, so a write gives back what was read and no code that
    // no list offered (rate 1, parity or protocol 255) is made up from the missing choice.
    if (ComboBox1->ItemIndex() >= 0) {
        config.BaudCode = static_cast<std::uint8_t>(ComboBox1->ItemIndex() + kLowestRateCode);
    }
    if (ComboBox2->ItemIndex() >= 0) {
        config.Protocol = static_cast<std::uint8_t>(ComboBox2->ItemIndex());
    }
    if (ComboBox3->ItemIndex() >= 0) {
        config.Parity = static_cast<std::uint8_t>(ComboBox3->ItemIndex());
    }
    ShowStatus(kClear);
}

void TFormNastavAdr::ZapisOkno(ModuleConfig config) {
    if (data_ == nullptr) {
        return;
    }
    ComboBox2->ClearItems();
    ComboBox2->AddItem("Torlink-2");
    if (data_->FirmwareVersion >= kFirstModbusFirmware) {
        ComboBox2->AddItem("Modbus");
    }
    Edit1->SetText(std::to_string(config.Address));
    // A code outside a list selects nothing there (see PrectiOkno).
    ComboBox1->SetItemIndex(int{config.BaudCode} - kLowestRateCode);
    ComboBox2->SetItemIndex(config.Protocol);
    ComboBox3->SetItemIndex(config.Parity);
    const bool modbus = config.Protocol == kModbusProtocol;
    Label4->SetEnabled(modbus);
    ComboBox3->SetEnabled(modbus);
}

void TFormNastavAdr::FormShow() {
    if (data_ == nullptr) {
        return;
    }
    copy_ = data_->Config;
    ZapisOkno(copy_);
    StatusBar1->Panel(0).SetText(kClear);
}

// While a read or write runs (its pauses let clicks through) no handler starts anything:
// two sequences never interleave, and "Ok" never stores a half-read record.

void TFormNastavAdr::Button1Click() {
    if (data_ == nullptr || sequence_.Busy()) {
        return;
    }
    if (!Connected()) {
        ShowStatus(kNotConnected);
        return;
    }
    PrectiOkno(copy_);
    if (Status() == kClear) {
        ZapisData(copy_);
    }
}

void TFormNastavAdr::Button2Click() {
    if (data_ == nullptr || sequence_.Busy()) {
        return;
    }
    if (!Connected()) {
        ShowStatus(kNotConnected);
        return;
    }
    PrectiData(copy_);
    // Also after a failed read: the controls show what arrived before the error.
    ZapisOkno(copy_);
}

void TFormNastavAdr::Button3Click() {
    if (data_ == nullptr || sequence_.Busy()) {
        return;
    }
    PrectiOkno(copy_);
    if (Status() == kClear) {
        data_->Config = copy_;
    }
    Close();
}

void TFormNastavAdr::Button4Click() {
    Close(); // refused while a sequence runs
}

void TFormNastavAdr::ComboBox2Change() {
    if (data_ == nullptr) {
        return;
    }
    if (sequence_.Busy()) {
        // The choice is not taken: the list goes back to the protocol held.
        ComboBox2->SetItemIndex(copy_.Protocol);
        return;
    }
    PrectiOkno(copy_);
    ZapisOkno(copy_);
}

} // namespace ostrevan
