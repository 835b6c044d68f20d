#include "dialogs/StatReg.h"

namespace ostrevan {

TForm15::TForm15(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("Form15");
    SetCaption("Status registr");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(400, 276);
}

} // namespace ostrevan
