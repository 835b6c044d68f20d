/*
 * Writes all 32 outputs of the module in one request, either from the check boxes on "Zapsat" or,
 * in the running-one test, as a single set bit that moves one output further on each timer tick.
 * The test's state lives in the globals RunningPattern and RunningActive, not in the instance.
 * FormCreate resets them, Button3Click starts and stops the test by its caption, Timer1Timer
 * advances and writes, and FormClose stops it.
 */
#include "dialogs/OkamDOUT.h"

#include "dialogs/StatusTexts.h"
#include "driver/KXDxxx.h"
#include "transaction/Commands.h"
#include "transaction/OutputsAndStatus.h"
#include "transaction/Transact.h"

namespace ostrevan {

std::uint32_t RunningPattern = 1;
bool RunningActive = false;

namespace {

constexpr const char* kWritten = " Data zapsána";
constexpr int kTimerInterval = 500;

// Four columns of eight boxes, DOUT0..DOUT7 in the first; the buttons in one row below.
constexpr int kRowsPerColumn = 8;
constexpr int kBoxLeft = 32;
constexpr int kBoxTop = 16;
constexpr int kColumnPitch = 96;
constexpr int kRowPitch = 22;
constexpr int kBoxWidth = 73;
constexpr int kButtonTop = 208;
constexpr int kRunningLeft = 32;
constexpr int kRunningWidth = 113;
constexpr int kWriteLeft = 224;
constexpr int kCancelLeft = 312;

} // namespace

// Shifting the top bit out leaves 0, which wraps to 1: 0x80000000 gives 1, 4 gives 8, and 0 also
// gives 1.
std::uint32_t NextRunningPattern(std::uint32_t w) {
    const std::uint32_t next = w << 1;
    return next == 0 ? 1 : next;
}

TForm9::TForm9(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("Form9");
    SetCaption("Zápis na digitální výstupy");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(410, 271);
    BuildControls();
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::TCloseAction& action) { FormClose(action); };
}

void TForm9::BuildControls() {
    for (int n = 0; n < kOutputs; ++n) {
        auto* box = ui::Make<ui::TCheckBox>(this, this, "CheckBox" + std::to_string(n + 1));
        // DOUT10 is column 1, row 2: left 32 + 96 = 128, top 16 + 2 * 22 = 60.
        box->SetBounds(kBoxLeft + (n / kRowsPerColumn) * kColumnPitch,
                       kBoxTop + (n % kRowsPerColumn) * kRowPitch, kBoxWidth, box->Height());
        box->SetCaption("DOUT" + std::to_string(n));
        CheckBoxes[static_cast<std::size_t>(n)] = box;
    }

    // Created after the boxes in this order, the buttons take the tab order "Zapsat",
    // "Cancel", then the test's button, though it stands left of them.
    Button1 = ui::Make<ui::TButton>(this, this, "Button1");
    Button1->SetBounds(kWriteLeft, kButtonTop, Button1->Width(), Button1->Height());
    Button1->SetCaption("Zapsat");
    Button1->OnClick = [this] { Button1Click(); };

    Button2 = ui::Make<ui::TButton>(this, this, "Button2");
    Button2->SetBounds(kCancelLeft, kButtonTop, Button2->Width(), Button2->Height());
    Button2->SetCaption("Cancel");
    Button2->OnClick = [this] { Button2Click(); };

    Button3 = ui::Make<ui::TButton>(this, this, "Button3");
    Button3->SetBounds(kRunningLeft, kButtonTop, kRunningWidth, Button3->Height());
    Button3->SetCaption(kRunningStartCaption);
    Button3->OnClick = [this] { Button3Click(); };

    StatusBar1 = ui::Make<ui::TStatusBar>(this, this, "StatusBar1");
    StatusBar1->AddPanel();

    Timer1 = ui::Make<ui::TTimer>(this, "Timer1");
    Timer1->SetInterval(kTimerInterval);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

// Dereferences data_; each caller tests it for null first.
bool TForm9::Connected() const {
    return ConnectionUsable(*data_);
}

void TForm9::ShowStatus(const std::string& text) {
    StatusBar1->Panel(0).SetText(text);
    StatusBar1->Repaint();
}

// Bit n comes from CheckBoxes[n], so DOUT0 and DOUT2 checked give 5.
std::uint32_t TForm9::OutputWord() const {
    std::uint32_t word = 0;
    for (int n = 0; n < kOutputs; ++n) {
        if (CheckBoxes[static_cast<std::size_t>(n)]->Checked()) {
            word |= 1u << n;
        }
    }
    return word;
}

void TForm9::ShowOutputWord(std::uint32_t word) {
    for (int n = 0; n < kOutputs; ++n) {
        CheckBoxes[static_cast<std::size_t>(n)]->SetChecked(((word >> n) & 1u) != 0);
    }
}

// One request carries the five values OutputWordData makes from the word; a nonzero status shows
// the failure text instead of kWritten.
void TForm9::WriteOutputs(std::uint32_t word) {
    auto d = OutputWordData(word);
    std::uint8_t status = 0;
    ReplyBuffer reply{};
    Transact(data_->InterfaceType, data_->Handle, moduleAddress_, command::kOutputs,
             command::kSetAllOutputs, d[0], d[1], d[2], d[3], d[4], status, reply);
    if (status != 0) {
        ShowStatus(FailedRequestText(data_->InterfaceType, status));
        return;
    }
    ShowStatus(kWritten);
}

void TForm9::FormCreate() {
    // Resets the shared test state, so a test left set by an earlier instance does not carry over.
    moduleAddress_ = 0;
    RunningPattern = 1;
    RunningActive = false;
}

void TForm9::FormShow() {
    if (data_ != nullptr) {
        // Taken once here; a later change of the program data's address does not reach requests
        // already in this dialog.
        moduleAddress_ = data_->ModuleAddress;
    }
}

void TForm9::FormClose(ui::TCloseAction&) {
    Timer1->SetEnabled(false);
    RunningActive = false;
}

void TForm9::Button1Click() {
    if (data_ == nullptr) {
        return;
    }
    if (!Connected()) {
        ShowStatus(kNotConnected);
        return;
    }
    WriteOutputs(OutputWord());
}

void TForm9::Button2Click() {
    Close();
}

void TForm9::Button3Click() {
    if (data_ == nullptr) {
        return;
    }
    if (!Connected()) {
        ShowStatus(kNotConnected);
        return;
    }
    // The caption is the test's state: the start caption means stopped. "Zapsat" stays disabled
    // while the test runs.
    if (Button3->Caption() == kRunningStartCaption) {
        Button1->SetEnabled(false);
        // Restarting from 1 makes the first tick write DOUT0.
        RunningPattern = 1;
        RunningActive = true;
        Button3->SetCaption(kRunningStopCaption);
        return;
    }
    RunningActive = false;
    Button3->SetCaption(kRunningStartCaption);
    Button1->SetEnabled(true);
}

void TForm9::Timer1Timer() {
    // A lost connection skips ticks silently without stopping the test.
    if (data_ == nullptr || !Connected() || !RunningActive) {
        return;
    }
    const std::uint32_t w = RunningPattern;
    // Advanced before the write, so a failed write still moves on: ticks write 1, 2, 4 and so on,
    // back to 1 after DOUT31.
    RunningPattern = NextRunningPattern(w);
    ShowOutputWord(w);
    WriteOutputs(w);
}

} // namespace ostrevan
