#include "dialogs/NastavDOUT.h"

namespace ostrevan {

TFormNastavDOUT::TFormNastavDOUT(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormNastavDOUT");
    SetCaption("Nastavení digitálních výstupů");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(355, 451);
}

} // namespace ostrevan
