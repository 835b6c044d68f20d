// Main menu bar and menu items.
#pragma once

#include "ui/Classes.h"

#include <string>
#include <vector>

namespace ostrevan::ui {

// A menu command or submenu. "&" in the caption marks the access key ("&&" a literal &).
// Items are owned like any component; the menu tree only refers to them.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // A top-level item standing at the right end of the menu bar.
    bool RightJustify() const { return rightJustify_; }
    void SetRightJustify(bool rightJustify);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Item(int index) const { return items_.at(index); }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    TMenuItem* ParentItem() const { return parent_; }

    // The user's choice of the command: runs OnClick unless the item or a submenu above it
    // is disabled or hidden, or another form than the owner runs modally. Exceptions pass on
    // to the caller.
    void Click();

    TNotifyEvent OnClick;

private:
    void Notify(Property property);

    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    bool rightJustify_ = false;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// The menu bar of a form: its top-level items are the children of Items().
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);

    TMenuItem& Items() { return *root_; }
    const TMenuItem& Items() const { return *root_; }

private:
    TMenuItem* root_;
};

// The caption without access-key marks ("&Konec" → "Konec", "&&" → "&").
std::string StripAccessKey(const std::string& caption);
// The access-key letter (UTF-8), empty when there is none.
std::string AccessKey(const std::string& caption);

} // namespace ostrevan::ui
