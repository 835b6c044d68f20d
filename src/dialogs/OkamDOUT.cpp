#include "dialogs/OkamDOUT.h"

namespace ostrevan {

TForm9::TForm9(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("Form9");
    SetCaption("Zápis na digitální výstupy");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(410, 271);
}

} // namespace ostrevan
