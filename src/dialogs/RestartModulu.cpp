/*
 * Builds the restart confirmation dialog in code and, on "Restartovat", sends one restart request
 * to the connected module, reporting the outcome in the status bar.
 */
#include "dialogs/RestartModulu.h"

#include "dialogs/StatusTexts.h"
#include "driver/KXDxxx.h"
#include "transaction/Commands.h"
#include "transaction/OutputsAndStatus.h"
#include "transaction/Transact.h"

namespace ostrevan {

namespace {

constexpr const char* kRestarted = " Modul restartován.";

constexpr int kQuestionTop = 24;
constexpr int kQuestionFontSize = 10;
constexpr int kButtonTop = 72;
constexpr int kButtonWidth = 89;
constexpr int kRestartLeft = 56;
constexpr int kCancelLeft = 184;

} // namespace

TFormRestartModulu::TFormRestartModulu(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormRestartModulu");
    SetCaption(" Restart modulu");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(329, 144);
    BuildControls();
}

void TFormRestartModulu::BuildControls() {
    Label1 = ui::Make<ui::TLabel>(this, this, "Label1");
    Label1->SetCaption("Opravdu chcete restartovat modul?");
    ui::TFont question = Font();
    question.Bold = true;
    question.Size = kQuestionFontSize;
    Label1->SetFont(question);
    Label1->SetAutoSize(false);
    Label1->SetAlignment(ui::TAlignment::Center);
    // Auto size is off and the width is the whole client width, so the centred alignment centres
    // the question across the dialog.
    Label1->SetBounds(0, kQuestionTop, ClientWidth(), 20);

    Button1 = ui::Make<ui::TButton>(this, this, "Button1");
    Button1->SetBounds(kRestartLeft, kButtonTop, kButtonWidth, Button1->Height());
    Button1->SetCaption("Restartovat");
    Button1->OnClick = [this] { Button1Click(); };

    Button2 = ui::Make<ui::TButton>(this, this, "Button2");
    Button2->SetBounds(kCancelLeft, kButtonTop, kButtonWidth, Button2->Height());
    Button2->SetCaption("Cancel");
    Button2->OnClick = [this] { Button2Click(); };

    StatusBar1 = ui::Make<ui::TStatusBar>(this, this, "StatusBar1");
    // ShowStatus writes panel 0, so this single panel must exist before any message.
    StatusBar1->AddPanel();

    // A stray Enter must not restart the module: the dialog opens on "Cancel".
    Button2->SetTabOrder(0);
}

void TFormRestartModulu::ShowStatus(const std::string& text) {
    StatusBar1->Panel(0).SetText(text);
    StatusBar1->Repaint();
}

void TFormRestartModulu::Button1Click() {
    if (data_ == nullptr) {
        return;
    }
    // Nothing is sent without a usable connection; the operator sees kNotConnected instead.
    if (!ConnectionUsable(*data_)) {
        ShowStatus(kNotConnected);
        return;
    }
    auto d = RestartData();
    std::uint8_t status = 0;
    ReplyBuffer reply{};
    // The five data bytes come from RestartData; the reply buffer is not read afterwards, only the
    // status.
    Transact(data_->InterfaceType, data_->Handle, data_->ModuleAddress, command::kOutputs,
             command::kRestart, d[0], d[1], d[2], d[3], d[4], status, reply);
    // A nonzero status is turned into text for the current interface type, and the success message
    // is then not shown.
    if (status != 0) {
        ShowStatus(FailedRequestText(data_->InterfaceType, status));
        return;
    }
    ShowStatus(kRestarted);
}

void TFormRestartModulu::Button2Click() {
    Close();
}

} // namespace ostrevan
