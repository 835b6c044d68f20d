#include "Controls.h"

#include <commctrl.h>

namespace ostrevan::wingui {

namespace {

constexpr UINT kAnswerMs = 5000;

bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs,
                            &result) == 0) {
        return false;
    }
    answer = static_cast<LRESULT>(result);
    return true;
}

LRESULT AskOr(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT fallback) {
    LRESULT answer = 0;
    return Ask(window, message, wParam, lParam, answer) ? answer : fallback;
}

// A block of memory in the process that owns a window, freed with this object.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, std::size_t size) : size_(size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId);
        if (process_ != nullptr) {
            address_ =
                VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool Usable() const { return address_ != nullptr; }
    LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
    bool Read(void* into, std::size_t size) const {
        SIZE_T done = 0;
        return size <= size_ && ReadProcessMemory(process_, address_, into, size, &done) != 0 &&
               done == size;
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    std::size_t size_;
};

} // namespace

bool IsChecked(HWND box) {
    return AskOr(box, BM_GETCHECK, 0, 0, BST_UNCHECKED) == BST_CHECKED;
}

std::vector<std::wstring> ComboItems(HWND combo) {
    std::vector<std::wstring> items;
    const LRESULT count = AskOr(combo, CB_GETCOUNT, 0, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = AskOr(combo, CB_GETLBTEXTLEN, i, 0, CB_ERR);
        if (length == CB_ERR) {
            items.emplace_back(L"(unreadable)");
            continue;
        }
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
    if (!Ask(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0, answer) || answer != index) {
        return false;
    }
    const auto id = static_cast<WORD>(GetDlgCtrlID(combo));
    return Ask(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo), answer);
}

std::vector<int> StatusBarEdges(HWND bar) {
    const LRESULT count = AskOr(bar, SB_GETPARTS, 0, 0, 0);
    if (count <= 0) {
        return {};
    }
    std::vector<int> edges(static_cast<std::size_t>(count));
    RemoteBuffer remote(bar, edges.size() * sizeof(int));
    LRESULT answer = 0;
    if (!remote.Usable() ||
        !Ask(bar, SB_GETPARTS, static_cast<WPARAM>(count), remote.Address(), answer) ||
        !remote.Read(edges.data(), edges.size() * sizeof(int))) {
        return {};
    }
    return edges;
}

std::vector<std::wstring> StatusBarTexts(HWND bar) {
    std::vector<std::wstring> texts;
    const LRESULT count = AskOr(bar, SB_GETPARTS, 0, 0, 0);
    for (LRESULT part = 0; part < count; ++part) {
        const auto length = LOWORD(AskOr(bar, SB_GETTEXTLENGTHW, part, 0, 0));
        std::wstring text(length + 1u, L'\0');
        RemoteBuffer remote(bar, text.size() * sizeof(wchar_t));
        LRESULT answer = 0;
        if (!remote.Usable() || !Ask(bar, SB_GETTEXTW, part, remote.Address(), answer) ||
            !remote.Read(text.data(), text.size() * sizeof(wchar_t))) {
            texts.emplace_back(L"(unreadable)");
            continue;
        }
        text.resize(length);
        texts.push_back(text);
    }
    return texts;
}

} // namespace ostrevan::wingui
