#include "ui/qt/MenuMirror.h"

#include "ui/qt/QtConvert.h"
#include "ui/qt/QtInput.h"

#include <QMenu>

namespace ostrevan::ui::qt {

namespace {

// Menus draw in the classic system font, the one the dialogs use, not in a form's own.
QFont MenuFont() {
    return ToQFont(TFont{});
}

} // namespace

QMenuBar* MenuMirror::Build(const TMainMenu* menu) {
    actions_.clear();
    if (menu == nullptr || menu->Items().Count() == 0) {
        return nullptr;
    }
    auto* bar = new QMenuBar;
    bar->setFont(MenuFont());
    QMenuBar* corner = nullptr;
    for (TMenuItem* item : menu->Items().Items()) {
        if (!item->RightJustify()) {
            AddItem(*bar, *item);
            continue;
        }
        if (corner == nullptr) {
            corner = new QMenuBar(bar);
            corner->setObjectName("rightMenuBar");
            corner->setFont(MenuFont());
            bar->setCornerWidget(corner, Qt::TopRightCorner);
        }
        AddItem(*corner, *item);
    }
    return bar;
}

void MenuMirror::AddItem(QWidget& container, TMenuItem& item) {
    QAction* action = nullptr;
    if (item.Count() > 0) {
        auto* submenu = new QMenu(&container);
        submenu->setFont(MenuFont()); // a menu is a window of its own: fonts do not pass into it
        for (TMenuItem* child : item.Items()) {
            AddItem(*submenu, *child);
        }
        action = submenu->menuAction();
    } else if (item.Caption() == "-") {
        action = new QAction(&container);
        action->setSeparator(true);
    } else {
        action = new QAction(&container);
        QObject::connect(action, &QAction::triggered, action,
                         [&item] { RunUserInput([&item] { item.Click(); }); });
    }
    container.addAction(action);
    actions_[&item] = action;
    ApplyAll(item, *action);
}

QAction* MenuMirror::Find(const TMenuItem& item) const {
    const auto found = actions_.find(&item);
    return found != actions_.end() ? found->second.data() : nullptr;
}

void MenuMirror::ApplyAll(const TMenuItem& item, QAction& action) {
    action.setObjectName(ToQString(item.Name()));
    // Qt reads "&" as the access-key mark and "&&" as a plain "&", as the model does.
    action.setText(ToQString(item.Caption()));
    action.setEnabled(item.Enabled());
    action.setVisible(item.Visible());
    action.setCheckable(item.Checked());
    action.setChecked(item.Checked());
}

void MenuMirror::Apply(const TMenuItem& item, Property) {
    if (QAction* action = Find(item)) {
        ApplyAll(item, *action);
    }
}

void MenuMirror::Forget(const TComponent& item) {
    // The action stays in its bar until the next rebuild; it must not reach the dead item.
    const auto found = actions_.find(&item);
    if (found == actions_.end()) {
        return;
    }
    if (QAction* action = found->second.data()) {
        action->disconnect();
        action->setVisible(false);
    }
    actions_.erase(found);
}

} // namespace ostrevan::ui::qt
