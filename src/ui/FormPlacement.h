// Decisions about a shown form that every window backend makes the same way: which form it is
// centred on, and which button Enter or Escape presses. The backends only measure and move
// their native windows.
#pragma once

namespace ostrevan::ui {

class TButton;
class TForm;
class TWinControl;

// The form whose window this one is centred on: its owner (OwnerFormCenter) or the
// application's main form (MainFormCenter). Null when it is placed as designed, centred on the
// screen, or would be centred on itself; the caller also centres on the screen when the
// other form's window is not visible.
const TForm* CentredOn(const TForm& form);

// The first button for Enter (a default button) or Escape (a cancel button) that takes input,
// searched through the container and the containers in it; null when there is none.
TButton* FindDialogButton(const TWinControl& container, bool cancel);

} // namespace ostrevan::ui
