/*
 * Builds a form's native menu bar from the model's menu tree, and keeps two maps between the
 * command identifiers it hands out and the model's items. With these maps a WM_COMMAND can find
 * its item, and an item can find its identifier. Install rebuilds the whole bar and restarts the
 * numbering, while AddItems walks submenus depth first. Forget and Detach drop entries when an
 * item or the window goes.
 */
#include "ui/win32/MenuMirror.h"

#include "platform/win32/WideText.h"
#include "ui/win32/ControlNames.h"

namespace ostrevan::ui::win32 {

void MenuMirror::Install(HWND window, const TMainMenu* menu) {
    items_.clear();
    commands_.clear();
    // Identifiers restart on every rebuild, so an item's command can change after any menu change
    // and must be asked for again after Install.
    nextCommand_ = kFirstMenuCommand;
    // The old bar is destroyed only after SetMenu has replaced it, so the window never holds a
    // destroyed menu handle.
    HMENU previous = bar_;
    bar_ = nullptr;
    if (menu != nullptr && menu->Items().Count() > 0) {
        bar_ = CreateMenu();
        AddItems(bar_, menu->Items(), true);
    }
    SetMenu(window, bar_);
    if (previous != nullptr) {
        DestroyMenu(previous);
    }
    DrawMenuBar(window);
}

void MenuMirror::AddItems(HMENU menu, const TMenuItem& parent, bool topLevel) {
    for (TMenuItem* item : parent.Items()) {
        if (!item->Visible()) {
            continue;
        }
        const std::wstring caption = platform::win32::Widen(item->Caption());
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        // A caption of exactly "-" becomes a separator. It takes no identifier and is in neither
        // map, so CommandOf gives 0 for it.
        if (item->Caption() == "-") {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
            InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
            continue;
        }
        // Numbers grow in build order, depth first, and hidden items get none. With
        // kFirstMenuCommand = N, the bar File(Open, Save), Edit gives File N, Open N+1, Save N+2
        // and Edit N+3.
        const UINT command = nextCommand_++;
        items_[command] = item;
        commands_[item] = command;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
        info.fType = MFT_STRING;
        info.wID = command;
        info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
        info.fState = (item->Enabled() ? MFS_ENABLED : MFS_GRAYED) |
                      (item->Checked() ? MFS_CHECKED : MFS_UNCHECKED);
        if (item->Count() > 0) {
            info.fMask |= MIIM_SUBMENU;
            // The popup is attached to the item being inserted, so destroying the bar destroys it
            // too.
            info.hSubMenu = CreatePopupMenu();
            AddItems(info.hSubMenu, *item, false);
        }
        InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
        if (topLevel && item->RightJustify()) {
            // The item and those after it stand at the right end of the bar.
            MENUITEMINFOW type{};
            type.cbSize = sizeof(type);
            type.fMask = MIIM_FTYPE;
            // The flag is added after insertion by reading the item's type back by command (FALSE
            // means by identifier, not position) and OR-ing MFT_RIGHTJUSTIFY into it.
            if (GetMenuItemInfoW(menu, command, FALSE, &type)) {
                type.fType |= MFT_RIGHTJUSTIFY;
                SetMenuItemInfoW(menu, command, FALSE, &type);
            }
        }
    }
}

TMenuItem* MenuMirror::ItemOf(UINT command) const {
    const auto found = items_.find(command);
    return found != items_.end() ? found->second : nullptr;
}

UINT MenuMirror::CommandOf(const TMenuItem& item) const {
    const auto found = commands_.find(&item);
    return found != commands_.end() ? found->second : 0;
}

// Takes any component, so every destroyed component can be passed in; one that is not on the bar
// is ignored.
void MenuMirror::Forget(const TComponent& item) {
    // The native item stays on the bar until the next rebuild; it must not reach the dead
    // item.
    const auto found = commands_.find(&item);
    if (found != commands_.end()) {
        items_.erase(found->second);
        commands_.erase(found);
    }
}

void MenuMirror::Detach() {
    bar_ = nullptr;
    items_.clear();
    commands_.clear();
}

} // namespace ostrevan::ui::win32
