// The native menu bars of one form: the items of its main menu, with the right-justified
// top-level items in a second menu bar standing in the first one's right corner.
#pragma once

#include "ui/Menus.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>

#include <unordered_map>

namespace ostrevan::ui::qt {

class MenuMirror {
public:
    MenuMirror() = default;
    MenuMirror(const MenuMirror&) = delete;
    MenuMirror& operator=(const MenuMirror&) = delete;

    // A new menu bar holding menu's items (null when the menu is null or empty). The caller
    // puts it in the window; actions of an earlier bar are forgotten.
    QMenuBar* Build(const TMainMenu* menu);
    QAction* Find(const TMenuItem& item) const;
    // Copies a caption, enabled, visible or checked state into the item's action.
    void Apply(const TMenuItem& item, Property property);
    // Only the address of a destroyed item is used.
    void Forget(const TComponent& item);
    void Clear() { actions_.clear(); }

private:
    void AddItem(QWidget& container, TMenuItem& item);
    void ApplyAll(const TMenuItem& item, QAction& action);

    std::unordered_map<const TComponent*, QPointer<QAction>> actions_;
};

} // namespace ostrevan::ui::qt
