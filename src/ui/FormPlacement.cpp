/*
 * Holds the placement and dialog-key decisions that every backend shares, reading only the form's
 * properties and its tree of controls.
 */
#include "ui/FormPlacement.h"

#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace ostrevan::ui {

// An owner that is not a form gives null. A form would centre on itself when, for example, the
// main form has MainFormCenter; the final test turns that into null.
const TForm* CentredOn(const TForm& form) {
    const TForm* centreOn = nullptr;
    switch (form.Position()) {
    case TPosition::Designed:
    case TPosition::ScreenCenter:
        break;
    case TPosition::OwnerFormCenter:
        centreOn = dynamic_cast<const TForm*>(form.Owner());
        break;
    case TPosition::MainFormCenter:
        if (TApplication* application = TApplication::Current()) {
            centreOn = application->MainForm();
        }
        break;
    }
    return centreOn != &form ? centreOn : nullptr;
}

// Depth-first in child order. A button is never searched inside, and a default or cancel button
// that does not take input is passed over, so the search goes on.
TButton* FindDialogButton(const TWinControl& container, bool cancel) {
    for (TControl* control : container.Controls()) {
        if (auto* button = dynamic_cast<TButton*>(control)) {
            if ((cancel ? button->Cancel() : button->Default()) && button->AcceptsInput()) {
                return button;
            }
        } else if (auto* inner = dynamic_cast<TWinControl*>(control)) {
            if (TButton* found = FindDialogButton(*inner, cancel)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace ostrevan::ui
