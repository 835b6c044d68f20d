#include "dialogs/NastavAdr.h"

namespace ostrevan {

TFormNastavAdr::TFormNastavAdr(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormNastavAdr");
    SetCaption(" Nastavení komunikační adresy a rychlosti");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(393, 240);
}

} // namespace ostrevan
