// How a process outside the program finds the native window of a model component (the
// out-of-process GUI tests): every form window and every native control the Win32 backend
// creates carries the window property kNameProperty, whose value is a global atom holding the
// component's Name() ("FormPripojeni", "Button1").
//
//   HANDLE value = GetPropW(hwnd, kNameProperty);
//   wchar_t name[256];
//   GlobalGetAtomNameW(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(value)), name, 256);
//
// A global atom works across processes. The backend adds the atom and the property when it
// creates the window and removes both (RemovePropW, GlobalDeleteAtom) before the window goes;
// a rename in the model renames the property. A component without a name gets no property.
// Form windows are top-level windows of the window class kFormWindowClass (EnumWindows, then
// the property); controls are their descendants (EnumChildWindows, then the property). A
// control inside a panel or group frame is a child of that container's window.
//
// Menus are not windows: a test finds a menu item by its caption path, from GetMenu(form
// window) through GetSubMenu(menu, position) and GetMenuStringW(menu, position,
// MF_BYPOSITION), captions as the model has them ("&Soubor", access keys included). The
// backend assigns the command identifiers (from kFirstMenuCommand up, in the order items
// are built, submenus included); a test that wants to choose an item posts WM_COMMAND with
// the identifier read by GetMenuItemID to the form window. The bar is built anew when an item
// changes in the model: read the identifiers afresh after such a change. A hidden item is not
// on the bar; a right-justified top-level item has MFT_RIGHTJUSTIFY in its type.
//
// A form that was shown and then hidden keeps its window, hidden (IsWindowVisible); a form
// destroyed in the model takes its window and names along.
//
// No <windows.h> here: the names are plain wide strings.
#pragma once

namespace ostrevan::ui::win32 {

inline constexpr wchar_t kNameProperty[] = L"OstrevanName";
inline constexpr wchar_t kFormWindowClass[] = L"OstrevanForm";
inline constexpr unsigned kFirstMenuCommand = 1000;

} // namespace ostrevan::ui::win32
