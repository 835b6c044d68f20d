#include "dialogs/RestartModulu.h"

namespace ostrevan {

TFormRestartModulu::TFormRestartModulu(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormRestartModulu");
    SetCaption(" Restart modulu");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    SetPosition(ui::TPosition::OwnerFormCenter);
    SetClientSize(329, 144);
}

} // namespace ostrevan
