// The communication settings dialog: the module's address, baud rate, protocol and parity.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends. The dialog edits a
// working copy of the program's module configuration and stores it back only on "Ok".
// Reading and writing go over the present connection; neither changes the connection.
#pragma once

#include "data/Dekl.h"
#include "dialogs/SequenceGuard.h"
#include "transaction/ConfigItems.h"
#include "transaction/ConfigTransfer.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevan {

class TFormNastavAdr : public ui::TForm {
public:
    explicit TFormNastavAdr(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

    // The record the dialog edits; it reaches the program data only through "Ok".
    const ModuleConfig& WorkingCopy() const { return copy_; }
    // Whether a read or write of the module is under way.
    bool SequenceRunning() const { return sequence_.Busy(); }

    ui::TLabel* Label3;         // caption of the protocol list
    ui::TComboBox* ComboBox2;   // protocol
    ui::TLabel* Label1;         // caption of the address
    ui::TEdit* Edit1;           // address
    ui::TLabel* Label2;         // caption of the rate
    ui::TComboBox* ComboBox1;   // rate
    ui::TLabel* Label4;         // caption of the parity list, enabled for Modbus RTU
    ui::TComboBox* ComboBox3;   // parity
    ui::TButton* Button1;       // "Zapsat"
    ui::TButton* Button2;       // "Přečíst"
    ui::TButton* Button3;       // "Ok"
    ui::TButton* Button4;       // "Cancel"
    ui::TStatusBar* StatusBar1; // every message of the dialog

    // Module -> record, four items.
    void PrectiData(ModuleConfig& config);
    // Record -> module, each item read back.
    void ZapisData(ModuleConfig config);
    // Controls -> record, when the address is valid; the status bar shows " " on success.
    void PrectiOkno(ModuleConfig& config);
    // Record -> controls.
    void ZapisOkno(ModuleConfig config);

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ComboBox2Change();

private:
    void BuildControls();
    ui::TLabel* AddLabel(const char* name, int row, const char* caption);
    ui::TComboBox* AddList(const char* name, int row, std::vector<std::string> items);
    ui::TButton* AddButton(const char* name, int column, const char* caption);

    bool Connected() const;
    const std::string& Status() const;
    void ShowStatus(const std::string& text); // and repaint at once
    void LetMessagesRun();

    TData* data_ = nullptr;
    ModuleConfig copy_;
    SequenceGuard sequence_;
};

} // namespace ostrevan
