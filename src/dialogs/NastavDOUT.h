// The output configuration dialog: negation and initial state of the 32 outputs, validity time.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends. The dialog edits a
// working copy of the program data's Config and stores it back only on "Ok".
#pragma once

#include "data/Dekl.h"
#include "dialogs/SequenceGuard.h"
#include "transaction/ConfigTransfer.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevan {

inline constexpr int kOutputCount = 32;

class TFormNastavDOUT : public ui::TForm {
public:
    explicit TFormNastavDOUT(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }
    // The record the dialog edits; Config receives it on "Ok".
    const ModuleConfig& WorkingCopy() const { return config_; }

    ui::TGroupBox* GroupBox2; // negation
    ui::TGroupBox* GroupBox3; // initial state
    // CheckBox33 + n and CheckBox65 + n: the boxes of output n.
    std::array<ui::TCheckBox*, kOutputCount> NegationBoxes{};
    std::array<ui::TCheckBox*, kOutputCount> InitialStateBoxes{};
    ui::TCheckBox* CheckBox1;   // validity time on or off
    ui::TLabel* Label1;         // caption of the validity time
    ui::TEdit* Edit1;           // validity time in seconds (1-255)
    ui::TButton* Button1;       // "Zapsat"
    ui::TButton* Button2;       // "Přečíst"
    ui::TButton* Button3;       // "Ok"
    ui::TButton* Button4;       // "Cancel"
    ui::TStatusBar* StatusBar1; // every message of the dialog

    void FormShow();
    void Button1Click(); // "Zapsat"
    void Button2Click(); // "Přečíst"
    void Button3Click(); // "Ok"
    void Button4Click(); // "Cancel"
    void CheckBox1Click();

    // Module -> record: the nine items, in transfer order.
    void PrectiData(ModuleConfig& config);
    // Record -> module: the nine items, each read back and compared.
    void ZapisData(ModuleConfig config);
    // Controls -> record; the status text is a single blank when they were valid.
    void PrectiOkno(ModuleConfig& config);
    // Record -> controls.
    void ZapisOkno(ModuleConfig config);

private:
    void BuildControls();
    void BuildGroup(ui::TGroupBox*& group, const char* name, int left, const char* caption,
                    int firstBoxNumber, std::array<ui::TCheckBox*, kOutputCount>& boxes);
    void SetValidityControlsEnabled(bool enabled);

    void SetStatus(const std::string& text);
    bool StatusIsBlank() const;
    // False, with the message shown, when the connection is not initialised.
    bool CheckConnection();
    // Lets the pending window messages run, then pauses, between two requests.
    void BetweenRequests();
    // Progress after each item, and the stop message, shared by the read and the write.
    TransferHooks ProgressHooks(const char* lead);

    TData* data_ = nullptr;
    // Held while a read or write runs, since pending messages run between its requests.
    SequenceGuard sequence_;
    bool undoingClick_ = false;
    ModuleConfig config_ = MakeDefaultModuleConfig();
};

} // namespace ostrevan
