/*
 * Reads a form's menu through the thread probe and turns the probe's text into MenuEntry values
 * that carry full caption paths. Every query asks the probe afresh, so a menu the program has
 * changed since is seen. Choose finds an item by its path and posts WM_COMMAND with that item's
 * identifier.
 */
#include "MenuReader.h"

#include "ThreadProbe.h"
#include "WindowProbeProtocol.h"

#include <sstream>

namespace ostrevan::wingui {

namespace {

std::vector<MenuEntry> Parse(const std::wstring& text) {
    std::vector<MenuEntry> entries;
    std::vector<std::wstring> path;
    std::wistringstream lines(text);
    for (std::wstring line; std::getline(lines, line);) {
        std::wistringstream fields(line);
        std::size_t depth = 0;
        MenuEntry entry;
        wchar_t tab = 0;
        fields >> depth >> entry.id >> entry.type >> entry.state;
        // Skips the tab before the caption; the caption may contain spaces, so it is read to the
        // end of the line.
        fields.get(tab);
        std::wstring caption;
        std::getline(fields, caption);
        // path holds the captions of the current item's ancestors; cutting it to depth drops
        // earlier siblings and their children. Example: depth 1 after ["&Nastavení", "Digitální
        // výstupy"] gives ["&Nastavení", "Restart modulu"].
        path.resize(depth);
        path.push_back(caption);
        entry.path = path;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

MenuReader::MenuReader(HWND window) : window_(window) {
    probe_ = ThreadProbe::For(window, problem_);
}

std::vector<MenuEntry> MenuReader::Entries() {
    if (probe_ == nullptr) {
        return {};
    }
    return Parse(probe_->Ask(window_, kMenuProbeMessage).value_or(L""));
}

std::vector<std::wstring> MenuReader::BarCaptions() {
    std::vector<std::wstring> captions;
    for (const MenuEntry& entry : Entries()) {
        if (entry.path.size() == 1) {
            captions.push_back(entry.path.front());
        }
    }
    return captions;
}

std::optional<MenuEntry> MenuReader::Find(const std::vector<std::wstring>& path) {
    for (const MenuEntry& entry : Entries()) {
        if (entry.path == path) {
            return entry;
        }
    }
    return std::nullopt;
}

bool MenuReader::Choose(const std::vector<std::wstring>& path) {
    const auto entry = Find(path);
    if (!entry) {
        return false;
    }
    // Notification code 0 and lParam 0, as a menu command carries; a successful post does not mean
    // the program acted on it.
    return PostMessageW(window_, WM_COMMAND, MAKEWPARAM(entry->id, 0), 0) != 0;
}

} // namespace ostrevan::wingui
