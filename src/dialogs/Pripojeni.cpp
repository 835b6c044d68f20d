#include "dialogs/Pripojeni.h"

namespace ostrevan {

TFormPripojeni::TFormPripojeni(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormPripojeni");
    SetCaption(" Připojení modulu");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, true, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(592, 366);
}

} // namespace ostrevan
