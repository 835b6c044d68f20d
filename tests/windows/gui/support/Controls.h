// Reading the program's controls and acting on them as the operator would, from another
// process. What the system does not carry across processes (the status bar's panels, which
// answer only into memory of the program's own process) the window probe reads on the
// program's thread (ThreadProbe.h). A question waits for a busy program (kAnswerMs).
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
// Empty when the program did not answer.
std::vector<int> StatusBarEdges(HWND bar);
// {"(unreadable)"} when the program did not answer.
std::vector<std::wstring> StatusBarTexts(HWND bar);

} // namespace ostrevan::wingui
