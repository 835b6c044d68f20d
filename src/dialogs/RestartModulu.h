// The module restart dialog: the dialog itself is the operator's confirmation.
//
// The main window creates a new instance for every opening, hands it the program data and
// shows it modally; the instance is destroyed when the modal run ends. A restart changes
// nothing in the program data: settings written to the module take effect inside it, and
// connecting anew to them is the operator's next step.
#pragma once

#include "data/Dekl.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <string>

namespace ostrevan {

class TFormRestartModulu : public ui::TForm {
public:
    explicit TFormRestartModulu(ui::TComponent* owner);

    // Not owned; null until the main window hands it over.
    TData* Data() const { return data_; }
    void SetData(TData* data) { data_ = data; }

    ui::TLabel* Label1;         // the question, bold and larger
    ui::TButton* Button1;       // "Restartovat"
    ui::TButton* Button2;       // "Cancel"
    ui::TStatusBar* StatusBar1; // every message of the dialog

    void Button1Click();
    void Button2Click();

private:
    void BuildControls();
    void ShowStatus(const std::string& text); // and repaint at once

    TData* data_ = nullptr;
};

} // namespace ostrevan
