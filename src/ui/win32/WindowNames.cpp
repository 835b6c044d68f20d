/*
 * Stores a model component's name on a native window as a global atom held in a window property,
 * so anything holding the window can read the name back. NameWindow always releases the previous
 * atom through UnnameWindow first, so a window holds at most one atom and renaming frees the old
 * one. WindowName reads it through a fixed buffer of 256 wide characters.
 */
#include "ui/win32/WindowNames.h"

#include "platform/win32/WideText.h"
#include "ui/win32/ControlNames.h"

namespace ostrevan::ui::win32 {

void NameWindow(HWND window, const std::string& name) {
    UnnameWindow(window);
    if (window == nullptr || name.empty()) {
        return;
    }
    const std::wstring wide = platform::win32::Widen(name);
    const ATOM atom = GlobalAddAtomW(wide.c_str());
    if (atom == 0) {
        return;
    }
    // If the property cannot be set, the atom is deleted again so no reference is left unowned.
    if (!SetPropW(window, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)))) {
        GlobalDeleteAtom(atom);
    }
}

void UnnameWindow(HWND window) {
    if (window == nullptr) {
        return;
    }
    if (HANDLE value = RemovePropW(window, kNameProperty)) {
        GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(value)));
    }
}

std::string WindowName(HWND window) {
    HANDLE value = GetPropW(window, kNameProperty);
    if (value == nullptr) {
        return {};
    }
    // Zeroed, so an atom whose name cannot be fetched gives a length of 0 and an empty name.
    wchar_t name[256] = {};
    const UINT length =
        GlobalGetAtomNameW(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(value)), name, 256);
    return platform::win32::Narrow(std::wstring(name, length));
}

} // namespace ostrevan::ui::win32
