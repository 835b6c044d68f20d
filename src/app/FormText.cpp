/*
 * Renders a form as plain text: one line with the caption and size, then the menu bar two levels
 * deep, then one line per status bar listing its panels. Menu captions appear quoted, with their
 * access key shown as Alt+key.
 */
#include "app/FormText.h"

#include "ui/ComCtrls.h"
#include "ui/Menus.h"

#include <sstream>

namespace ostrevan {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string MenuCaption(const ui::TMenuItem& item) {
    // The caption is shown without its access-key marker, and the key, if any, is appended after
    // it.
    std::string text = Quoted(ui::StripAccessKey(item.Caption()));
    const std::string key = ui::AccessKey(item.Caption());
    if (!key.empty()) {
        text += " (Alt+" + key + ")";
    }
    return text;
}

void DescribeMenu(std::ostringstream& out, const ui::TMenuItem& bar) {
    out << "Menu bar:\n";
    for (const ui::TMenuItem* item : bar.Items()) {
        out << "  " << MenuCaption(*item);
        if (item->RightJustify()) {
            out << "  [at the right end]";
        }
        out << '\n';
        // Only the bar and its direct commands are listed; deeper submenus are left out.
        for (const ui::TMenuItem* command : item->Items()) {
            out << "      " << MenuCaption(*command) << '\n';
        }
    }
}

void DescribeStatusBar(std::ostringstream& out, const ui::TStatusBar& bar) {
    out << "Status bar:";
    for (int i = 0; i < bar.PanelCount(); ++i) {
        // Panels are joined by " | ", and an empty panel still prints as "".
        out << (i == 0 ? " " : " | ") << Quoted(bar.Panel(i).Text());
    }
    out << '\n';
}

} // namespace

std::string DescribeForm(const ui::TForm& form) {
    std::ostringstream out;
    out << "Window: " << Quoted(form.Caption()) << ", " << form.Width() << " x " << form.Height()
        << " pixels\n";
    if (const ui::TMainMenu* menu = form.Menu()) {
        DescribeMenu(out, menu->Items());
    }
    // The dynamic_cast picks status bars out of all controls, and each one found gets its own line
    // after the menu.
    for (const ui::TControl* control : form.Controls()) {
        if (const auto* bar = dynamic_cast<const ui::TStatusBar*>(control)) {
            DescribeStatusBar(out, *bar);
        }
    }
    return out.str();
}

} // namespace ostrevan
