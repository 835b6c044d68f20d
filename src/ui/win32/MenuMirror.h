// The native menu bar of one form, built from its TMainMenu: command identifiers assigned
// in the order items are built, the way back from an identifier to the model's item.
#pragma once

#include "ui/Menus.h"

#include "ui/win32/NativeWindows.h"

#include <unordered_map>

namespace ostrevan::ui::win32 {

class MenuMirror {
public:
    // The bar belongs to the window it is set on and goes with it.
    MenuMirror() = default;
    ~MenuMirror() = default;
    MenuMirror(const MenuMirror&) = delete;
    MenuMirror& operator=(const MenuMirror&) = delete;

    // Puts a menu bar built from menu on window (none when menu is null or empty) and
    // destroys the previous one.
    void Install(HWND window, const TMainMenu* menu);
    // The item behind a command identifier; null when there is none.
    TMenuItem* ItemOf(UINT command) const;
    // The command identifier of an item on the bar; 0 when it is not there.
    UINT CommandOf(const TMenuItem& item) const;
    void Forget(const TComponent& item);
    // The window goes: the bar goes with it.
    void Detach();

private:
    void AddItems(HMENU menu, const TMenuItem& parent, bool topLevel);

    HMENU bar_ = nullptr;
    UINT nextCommand_ = 0;
    std::unordered_map<UINT, TMenuItem*> items_;
    std::unordered_map<const TComponent*, UINT> commands_;
};

} // namespace ostrevan::ui::win32
