/*
 * Edits the output part of the module configuration: a negation mask and an initial-state mask for
 * 32 outputs, each shown as a frame of check boxes, and an optional validity time. FormShow copies
 * the program data's Config into config_ and ZapisOkno shows it. "Přečíst" fills config_ from the
 * module through PrectiData and redraws. "Zapsat" and "Ok" first gather the controls with
 * PrectiOkno and go on only when it left the status blank. Reads and writes let window messages
 * run between requests, so every handler checks sequence_ before acting.
 */
#include "dialogs/NastavDOUT.h"

#include "dialogs/StatusTexts.h"
#include "dialogs/TransferStopText.h"
#include "driver/KXDxxx.h"
#include "platform/Sleep.h"
#include "text/IntText.h"
#include "transaction/ConfigItems.h"
#include "transaction/ConfigTransfer.h"

namespace ostrevan {

namespace {

constexpr const char* kProgressEnd = " %)";
constexpr const char* kValidityRefused = " Chyba zadané doby platnosti (1-255s)";
// The single blank is both the cleared status text and the sign, tested by StatusIsBlank, that
// PrectiOkno accepted the controls.
constexpr const char* kBlank = " ";
// Shown in the validity field whenever the validity time is off or not offered; PrectiOkno ignores
// the field then and stores 0.
constexpr const char* kValidityOffText = "120";

// ZapisOkno offers the validity controls only when the program data's FirmwareVersion is at least
// this value.
constexpr std::uint16_t kValidityFirmware = 300;
constexpr std::int32_t kShortestValidity = 1;
constexpr std::int32_t kLongestValidity = 255;
constexpr std::uint32_t kPauseMs = 1;
// Name numbers of the first box of each group: the negation boxes are CheckBox33 to CheckBox64,
// the initial-state boxes CheckBox65 to CheckBox96.
constexpr int kFirstNegationBox = 33;
constexpr int kFirstInitialStateBox = 65;

// Layout (pixels). Two frames side by side, each with two columns of sixteen boxes and a
// wider gap after every eighth box; below them the validity controls and the buttons.
constexpr int kMargin = 10;
constexpr int kFrameTop = 8;
constexpr int kFrameWidth = 163;
constexpr int kFrameGap = 9;
constexpr int kFrameHeight = 323;
// Left edge of each column inside a frame: outputs 0-15 in the first, 16-31 in the second.
constexpr int kBoxColumnLeft[2] = {12, 86};
constexpr int kBoxFirstTop = 20;
constexpr int kBoxStep = 18;
constexpr int kOctetGap = 8;
constexpr int kBoxWidth = 65;
constexpr int kBoxHeight = 17;
constexpr int kValidityBoxTop = 341;
constexpr int kValidityRowTop = 366; // the field; its label is centred on it
constexpr int kValidityFieldLeft = 160;
constexpr int kButtonTop = 397;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonLefts[4] = {10, 97, 183, 270};

// " Probíhá ... (" k * 100 / 9 " %)", with 100 for the last of the nine items.
std::string Progress(const char* lead, std::size_t done) {
    const std::size_t total = item::kOutputOrder.size();
    // With nine items, step 4 gives 400 / 9 = 44. If the order were empty, done 0 would equal
    // total and give 100 without dividing by zero.
    const std::size_t percent = done == total ? 100 : done * 100 / total;
    return lead + std::to_string(percent) + kProgressEnd;
}

// Bit n of the 32 outputs as byte n / 8, bit n % 8.
bool OutputBit(const std::array<std::uint8_t, 4>& bytes, int output) {
    // Output 13 reads byte 1, bit 5; output must be 0..31 or the index leaves the array.
    return ((bytes[static_cast<std::size_t>(output / 8)] >> (output % 8)) & 1) != 0;
}

// Packs the 32 boxes into four bytes, the inverse of ShowMask; every box pointer must already have
// been set by BuildGroup.
std::array<std::uint8_t, 4> MaskOf(const std::array<ui::TCheckBox*, kOutputCount>& boxes) {
    std::array<std::uint8_t, 4> bytes{};
    for (int output = 0; output < kOutputCount; ++output) {
        if (boxes[static_cast<std::size_t>(output)]->Checked()) {
            bytes[static_cast<std::size_t>(output / 8)] |=
                static_cast<std::uint8_t>(1u << (output % 8));
        }
    }
    return bytes;
}

void ShowMask(const std::array<ui::TCheckBox*, kOutputCount>& boxes,
              const std::array<std::uint8_t, 4>& bytes) {
    for (int output = 0; output < kOutputCount; ++output) {
        boxes[static_cast<std::size_t>(output)]->SetChecked(OutputBit(bytes, output));
    }
}

} // namespace

TFormNastavDOUT::TFormNastavDOUT(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormNastavDOUT");
    SetCaption("Nastavení digitálních výstupů");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(355, 451);
    BuildControls();
    OnShow = [this] { FormShow(); };
    sequence_.HoldOpen(*this);
}

// Creates one frame and its 32 boxes, storing the box of output n at index n of boxes and the
// frame through group.
void TFormNastavDOUT::BuildGroup(ui::TGroupBox*& group, const char* name, int left,
                                 const char* caption, int firstBoxNumber,
                                 std::array<ui::TCheckBox*, kOutputCount>& boxes) {
    group = ui::Make<ui::TGroupBox>(this, this, name);
    group->SetBounds(left, kFrameTop, kFrameWidth, kFrameHeight);
    group->SetCaption(caption);
    for (int output = 0; output < kOutputCount; ++output) {
        const int row = output % 16;
        // Output 20 is row 4 of column 1: top 20 + 4 * 18 = 92 at left 86. Output 9 is row 9: top
        // 20 + 162 + 8 = 190, below the octet gap.
        const int top = kBoxFirstTop + row * kBoxStep + (row >= 8 ? kOctetGap : 0);
        auto* box = ui::Make<ui::TCheckBox>(this, group,
                                            "CheckBox" + std::to_string(firstBoxNumber + output));
        box->SetBounds(kBoxColumnLeft[output / 16], top, kBoxWidth, kBoxHeight);
        box->SetCaption("DOUT" + std::to_string(output));
        boxes[static_cast<std::size_t>(output)] = box;
    }
}

void TFormNastavDOUT::BuildControls() {
    // Created in tab order: the two groups, the buttons, then the validity controls.
    BuildGroup(GroupBox2, "GroupBox2", kMargin, "Negace DOUT ", kFirstNegationBox, NegationBoxes);
    BuildGroup(GroupBox3, "GroupBox3", kMargin + kFrameWidth + kFrameGap, " Počáteční stav DOUT ",
               kFirstInitialStateBox, InitialStateBoxes);

    const std::array<const char*, 4> captions{"Zapsat", "Přečíst", "Ok", "Cancel"};
    const std::array<void (TFormNastavDOUT::*)(), 4> handlers{
        &TFormNastavDOUT::Button1Click, &TFormNastavDOUT::Button2Click,
        &TFormNastavDOUT::Button3Click, &TFormNastavDOUT::Button4Click};
    std::array<ui::TButton**, 4> buttons{&Button1, &Button2, &Button3, &Button4};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = ui::Make<ui::TButton>(this, this, "Button" + std::to_string(i + 1));
        button->SetBounds(kButtonLefts[i], kButtonTop, kButtonWidth, kButtonHeight);
        button->SetCaption(captions[i]);
        // The member pointer is captured by value per button, so each button still calls its own
        // handler after the loop's arrays are gone.
        button->OnClick = [this, handler = handlers[i]] { (this->*handler)(); };
        *buttons[i] = button;
    }

    CheckBox1 = ui::Make<ui::TCheckBox>(this, this, "CheckBox1");
    CheckBox1->SetBounds(kMargin, kValidityBoxTop, 2 * kFrameWidth + kFrameGap, kBoxHeight);
    CheckBox1->SetCaption("Povolit dobu platnosti  digitálních výstupů DOUT");
    CheckBox1->OnClick = [this] { CheckBox1Click(); };

    Label1 = ui::Make<ui::TLabel>(this, this, "Label1");
    Label1->SetBounds(kMargin, kValidityRowTop + 4, 120, 13);
    Label1->SetCaption("Doba platnosti [1-255s]");
    Edit1 = ui::Make<ui::TEdit>(this, this, "Edit1");
    Edit1->SetBounds(kValidityFieldLeft, kValidityRowTop, 49, 21);
    Edit1->SetText(kValidityOffText);

    StatusBar1 = ui::Make<ui::TStatusBar>(this, this, "StatusBar1");
    StatusBar1->SetSizeGrip(false);
    StatusBar1->AddPanel();
}

// Repaints at once so each progress step shows while a transfer is still running.
void TFormNastavDOUT::SetStatus(const std::string& text) {
    StatusBar1->Panel(0).SetText(text);
    StatusBar1->Repaint();
}

bool TFormNastavDOUT::StatusIsBlank() const {
    return StatusBar1->Panel(0).Text() == kBlank;
}

bool TFormNastavDOUT::CheckConnection() {
    if (ConnectionUsable(*data_)) {
        return true;
    }
    SetStatus(kNotConnected);
    return false;
}

void TFormNastavDOUT::BetweenRequests() {
    if (ui::TApplication* application = ui::TApplication::Current()) {
        application->ProcessMessages();
    }
    platform::SleepMs(kPauseMs);
}

TransferHooks TFormNastavDOUT::ProgressHooks(const char* lead) {
    TransferHooks hooks;
    // The step count feeds Progress; no pause follows the last step, so the final status comes
    // without a further wait.
    hooks.StepDone = [this, lead](int step, bool last) {
        SetStatus(Progress(lead, static_cast<std::size_t>(step)));
        if (!last) {
            BetweenRequests();
        }
    };
    hooks.Stopped = [this](const TransferResult& result) {
        SetStatus(TransferStopText(data_->InterfaceType, result));
    };
    return hooks;
}

void TFormNastavDOUT::PrectiData(ModuleConfig& config) {
    // A sequence never starts inside another one, whoever asks for it.
    if (data_ == nullptr || !ConnectionUsable(*data_) || sequence_.Busy()) {
        return;
    }
    // Holds sequence_ busy for the rest of this function, which makes the handlers refuse work
    // while messages run between requests.
    SequenceGuard::Running running(sequence_);
    SetStatus(Progress(kReadProgress, 0));
    if (ReadItems(LinkOf(*data_), item::kOutputOrder, config, ProgressHooks(kReadProgress)).Ok()) {
        SetStatus(kReadDone);
    }
}

void TFormNastavDOUT::ZapisData(ModuleConfig config) {
    // A sequence never starts inside another one, whoever asks for it.
    if (data_ == nullptr || !ConnectionUsable(*data_) || sequence_.Busy()) {
        return;
    }
    SequenceGuard::Running running(sequence_);
    SetStatus(Progress(kWriteProgress, 0));
    TransferHooks hooks = ProgressHooks(kWriteProgress);
    // The module gets a moment, and the window its messages, before the read-back.
    hooks.WriteSent = [this] { BetweenRequests(); };
    if (WriteItems(LinkOf(*data_), item::kOutputOrder, config, hooks).Ok()) {
        SetStatus(kWriteDone);
    }
}

// Both masks go into config before the validity check, so a refused validity leaves config with
// the new masks but the old ValidityTime.
void TFormNastavDOUT::PrectiOkno(ModuleConfig& config) {
    config.OutputNegation = MaskOf(NegationBoxes);
    config.InitialState = MaskOf(InitialStateBoxes);
    // Stays 0, meaning off, when CheckBox1 is unchecked; the field's text is not looked at then.
    std::uint8_t validity = 0;
    if (CheckBox1->Checked() &&
        !text::ParseByteInRange(Edit1->Text(), kShortestValidity, kLongestValidity, validity)) {
        // The status is then not blank, which stops "Zapsat" from writing and "Ok" from storing.
        SetStatus(kValidityRefused);
        return;
    }
    config.ValidityTime = validity;
    SetStatus(kBlank);
}

void TFormNastavDOUT::ZapisOkno(ModuleConfig config) {
    ShowMask(NegationBoxes, config.OutputNegation);
    ShowMask(InitialStateBoxes, config.InitialState);
    // Without program data the validity controls count as not offered.
    const bool offered = data_ != nullptr && data_->FirmwareVersion >= kValidityFirmware;
    if (offered && config.ValidityTime != 0) {
        CheckBox1->SetChecked(true);
        SetValidityControlsEnabled(true);
        Edit1->SetText(std::to_string(config.ValidityTime));
        return;
    }
    // This function never enables the box again, even for a later record on capable firmware.
    if (!offered) {
        CheckBox1->SetEnabled(false);
    }
    CheckBox1->SetChecked(false);
    SetValidityControlsEnabled(false);
    Edit1->SetText(kValidityOffText);
}

void TFormNastavDOUT::SetValidityControlsEnabled(bool enabled) {
    Label1->SetEnabled(enabled);
    Edit1->SetEnabled(enabled);
}

// Without program data a click only changes the box, and the field keeps its state.
void TFormNastavDOUT::CheckBox1Click() {
    if (data_ == nullptr) {
        return;
    }
    if (sequence_.Busy()) {
        // The box has already changed under the operator's click: put it back, so that it
        // and the validity field keep agreeing until the sequence ends. Putting it back runs
        // this handler once more, which then has nothing to undo.
        if (!undoingClick_) {
            undoingClick_ = true;
            CheckBox1->SetChecked(!CheckBox1->Checked());
            undoingClick_ = false;
        }
        return;
    }
    SetValidityControlsEnabled(CheckBox1->Checked());
}

// Clears the status without the repaint SetStatus adds.
void TFormNastavDOUT::FormShow() {
    if (data_ == nullptr) {
        return;
    }
    config_ = data_->Config;
    ZapisOkno(config_);
    StatusBar1->Panel(0).SetText(kBlank);
}

// The controls are redrawn from config_ after the read, whether or not it ended Ok.
void TFormNastavDOUT::Button2Click() {
    if (data_ == nullptr || sequence_.Busy() || !CheckConnection()) {
        return;
    }
    PrectiData(config_);
    ZapisOkno(config_);
}

// The connection is checked before the controls are read, so an unconnected "Zapsat" leaves
// config_ unchanged and shows why.
void TFormNastavDOUT::Button1Click() {
    if (data_ == nullptr || sequence_.Busy() || !CheckConnection()) {
        return;
    }
    PrectiOkno(config_);
    if (StatusIsBlank()) {
        ZapisData(config_);
    }
}

// "Ok" needs no connection. It stores config_ into Config only when the controls were accepted,
// but closes either way, so a refused validity time closes without storing.
void TFormNastavDOUT::Button3Click() {
    if (data_ == nullptr || sequence_.Busy()) {
        return;
    }
    PrectiOkno(config_);
    if (StatusIsBlank()) {
        data_->Config = config_;
    }
    Close();
}

// Like "Ok", refused while a transfer runs, so the dialog cannot close in the middle of a
// sequence.
void TFormNastavDOUT::Button4Click() {
    if (data_ == nullptr || sequence_.Busy()) {
        return;
    }
    Close();
}

} // namespace ostrevan
