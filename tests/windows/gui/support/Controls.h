// Reading the program's controls and acting on them as the operator would, from another
// process. Messages that carry pointers the system does not marshal (the status bar's) go
// through memory allocated in the program's process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ostrevan::wingui {

bool IsChecked(HWND box);
std::vector<std::wstring> ComboItems(HWND combo);
// -1 when nothing is chosen.
int ComboSelection(HWND combo);

// Posted, because the button may open a modal dialog and the answer would wait for it to close.
void Click(HWND button);
// The text as the operator's edit: the edit control tells its parent the text changed.
bool TypeText(HWND edit, const std::wstring& text);
// The item as the operator's choice: selection, then the list's change notification.
bool ChooseComboItem(HWND combo, int index);

// Right edges of the panels in client coordinates (-1: up to the bar's right end).
std::vector<int> StatusBarEdges(HWND bar);
std::vector<std::wstring> StatusBarTexts(HWND bar);

} // namespace ostrevan::wingui
