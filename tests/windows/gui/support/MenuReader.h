// The menu of a form window in another process, by caption path ("&Nastavení", "Adresa,
// rychlost"), read by the window probe on the program's thread (ThreadProbe.h), and choosing an
// item as the operator does: WM_COMMAND with its identifier, posted, because the command may
// open a modal dialog.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrevan::wingui {

struct MenuEntry {
    std::vector<std::wstring> path; // captions from the menu bar down, access keys included
    UINT id = 0;
    UINT type = 0;  // MFT_* flags
    UINT state = 0; // MFS_* flags
    bool RightJustified() const { return (type & MFT_RIGHTJUSTIFY) != 0; }
};

class ThreadProbe;

class MenuReader {
public:
    // Hooks the probe library into the thread of the window; Usable() says whether it worked.
    explicit MenuReader(HWND window);

    bool Usable() const { return probe_ != nullptr; }
    const std::string& Problem() const { return problem_; }

    // Every item, depth first; empty when the window has no menu or the probe did not answer.
    std::vector<MenuEntry> Entries();
    // The captions of the menu bar, left to right.
    std::vector<std::wstring> BarCaptions();
    std::optional<MenuEntry> Find(const std::vector<std::wstring>& path);
    // False when there is no such item.
    bool Choose(const std::vector<std::wstring>& path);

private:
    HWND window_;
    ThreadProbe* probe_ = nullptr;
    std::string problem_;
};

} // namespace ostrevan::wingui
