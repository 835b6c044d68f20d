/*
 * Carries out the operator-style reads and actions on another process's controls. Plain questions
 * go through SendMessageTimeoutW in Ask, and AskOr substitutes a fallback when the program does
 * not answer within kAnswerMs, so a hung program yields a harmless value instead of blocking the
 * test. Clicks are posted instead of sent. Status bar panels are read through ThreadProbe, whose
 * answer has one line per panel with its edge and text separated by a tab, parsed here into Panel
 * values.
 */
#include "Controls.h"

#include "ThreadProbe.h"
#include "WindowFinder.h"
#include "WindowProbeProtocol.h"

#include <commctrl.h>

#include <optional>
#include <sstream>

namespace ostrevan::wingui {

namespace {

// SendMessageTimeoutW returns 0 on timeout or error; answer is written only on success, so callers
// must not read it after false.
bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kAnswerMs, &result) ==
        0) {
        return false;
    }
    answer = static_cast<LRESULT>(result);
    return true;
}

LRESULT AskOr(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT fallback) {
    LRESULT answer = 0;
    return Ask(window, message, wParam, lParam, answer) ? answer : fallback;
}

// The bar's panels as the window probe reads them on the program's thread: right edge and
// text of each, or nothing when the program did not answer.
struct Panel {
    int edge;
    std::wstring text;
};

// A single line without a tab makes the whole answer unusable rather than giving a partial list.
// Example: the line "140\t Modul" becomes edge 140 and text " Modul".
std::optional<std::vector<Panel>> StatusBarPanels(HWND bar) {
    std::string problem;
    ThreadProbe* probe = ThreadProbe::For(bar, problem);
    const auto answer = probe != nullptr ? probe->Ask(bar, kStatusBarProbeMessage) : std::nullopt;
    if (!answer) {
        return std::nullopt;
    }
    std::vector<Panel> panels;
    std::wistringstream lines(*answer);
    for (std::wstring line; std::getline(lines, line);) {
        const auto tab = line.find(L'\t');
        if (tab == std::wstring::npos) {
            return std::nullopt;
        }
        panels.push_back({std::stoi(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return panels;
}

} // namespace

bool IsChecked(HWND box) {
    return AskOr(box, BM_GETCHECK, 0, 0, BST_UNCHECKED) == BST_CHECKED;
}

std::vector<std::wstring> ComboItems(HWND combo) {
    std::vector<std::wstring> items;
    // With no answer the count falls back to 0, giving an empty list.
    const LRESULT count = AskOr(combo, CB_GETCOUNT, 0, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = AskOr(combo, CB_GETLBTEXTLEN, i, 0, CB_ERR);
        if (length == CB_ERR) {
            items.emplace_back(L"(unreadable)");
            continue;
        }
        // One character more than the length for the terminating NUL that CB_GETLBTEXT writes; the
        // string is then cut to the copied length, or to nothing on CB_ERR.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT copied =
            AskOr(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()), CB_ERR);
        text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
        items.push_back(text);
    }
    return items;
}

int ComboSelection(HWND combo) {
    return static_cast<int>(AskOr(combo, CB_GETCURSEL, 0, 0, CB_ERR));
}

void Click(HWND button) {
    PostMessageW(button, BM_CLICK, 0, 0);
}

bool TypeText(HWND edit, const std::wstring& text) {
    LRESULT answer = 0;
    return Ask(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), answer) &&
           answer == TRUE;
}

bool ChooseComboItem(HWND combo, int index) {
    LRESULT answer = 0;
    // CB_SETCURSEL answers with the new index, so any other answer (CB_ERR for an index out of
    // range) means the choice did not take.
    if (!Ask(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0, answer) || answer != index) {
        return false;
    }
    // Setting the selection by message sends no CBN_SELCHANGE, so the parent is told of the change
    // by hand with the control's id, as the operator's choice would tell it.
    const auto id = static_cast<WORD>(GetDlgCtrlID(combo));
    return Ask(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo), answer);
}

std::vector<int> StatusBarEdges(HWND bar) {
    std::vector<int> edges;
    // A probe that did not answer becomes an empty vector, not an error.
    for (const Panel& panel : StatusBarPanels(bar).value_or(std::vector<Panel>{})) {
        edges.push_back(panel.edge);
    }
    return edges;
}

std::vector<std::wstring> StatusBarTexts(HWND bar) {
    const auto panels = StatusBarPanels(bar);
    if (!panels) {
        // A marker text instead of an empty list, so a comparison with the expected texts fails
        // with a readable message.
        return {L"(unreadable)"};
    }
    std::vector<std::wstring> texts;
    for (const Panel& panel : *panels) {
        texts.push_back(panel.text);
    }
    return texts;
}

} // namespace ostrevan::wingui
