/*
 * Menu items form a tree of parent and child pointers that own nothing, while each item's lifetime
 * stays with the component owner given to its constructor. Setters and tree changes report through
 * Changed only when something actually changes. Click checks the whole chain of parents and the
 * running modal form before it runs OnClick. Two free functions read the "&" marks of a caption:
 * one drops them, the other returns the marked character.
 */
#include "ui/Menus.h"

#include "ui/Forms.h"

#include <algorithm>

namespace ostrevan::ui {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Unlinking both ways leaves no pointer to this destroyed item: the parent forgets it, and each
// child loses its parent, so a later Click on a child stops at that child.
TMenuItem::~TMenuItem() {
    if (parent_ != nullptr) {
        parent_->Remove(this);
    }
    for (TMenuItem* item : items_) {
        item->parent_ = nullptr;
    }
}

void TMenuItem::Notify(Property property) {
    Changed(property);
}

void TMenuItem::SetCaption(const std::string& caption) {
    if (caption != caption_) {
        caption_ = caption;
        Notify(Property::Text);
    }
}

void TMenuItem::SetEnabled(bool enabled) {
    if (enabled != enabled_) {
        enabled_ = enabled;
        Notify(Property::Enabled);
    }
}

void TMenuItem::SetVisible(bool visible) {
    if (visible != visible_) {
        visible_ = visible;
        Notify(Property::Visible);
    }
}

void TMenuItem::SetChecked(bool checked) {
    if (checked != checked_) {
        checked_ = checked;
        Notify(Property::Checked);
    }
}

void TMenuItem::SetRightJustify(bool rightJustify) {
    if (rightJustify != rightJustify_) {
        rightJustify_ = rightJustify;
        Notify(Property::Menu);
    }
}

// The item first leaves its old parent, so it is never listed under two parents. Adding an item
// already under this parent moves it to the end.
void TMenuItem::Add(TMenuItem* item) {
    if (item->parent_ != nullptr) {
        item->parent_->Remove(item);
    }
    item->parent_ = this;
    items_.push_back(item);
    Notify(Property::Menu);
}

// An item that is not among the children is ignored, with no notification.
void TMenuItem::Remove(TMenuItem* item) {
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) {
        return;
    }
    items_.erase(found);
    item->parent_ = nullptr;
    Notify(Property::Menu);
}

void TMenuItem::Click() {
    // Walks from this item up to the root, so one disabled or hidden level anywhere blocks the
    // click.
    for (const TMenuItem* item = this; item != nullptr; item = item->parent_) {
        if (!item->enabled_ || !item->visible_) {
            return;
        }
    }
    // A menu belongs to the form that owns it; while another form runs modally it is dead.
    const TApplication* application = TApplication::Current();
    // While some form runs modally, an item owned by any other form, or by a component that is not
    // a form (the cast gives null), does nothing.
    if (application != nullptr && application->ModalForm() != nullptr &&
        application->ModalForm() != dynamic_cast<const TForm*>(Owner())) {
        return;
    }
    if (OnClick) {
        OnClick();
    }
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), root_(new TMenuItem(this)) {}

// Each "&" is dropped and the character after it is kept, so "&&" gives "&" and "a&b" gives "ab".
// A trailing "&" has nothing after it and stays.
std::string StripAccessKey(const std::string& caption) {
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        plain += caption[i];
    }
    return plain;
}

// "&&" pairs are skipped, so "&&x" has no key. For "&Šipka" the result holds both UTF-8 bytes of
// Š, because the continuation bytes (10xxxxxx) after the lead byte are taken in.
std::string AccessKey(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // One UTF-8 character: the lead byte and its continuation bytes.
        std::size_t end = i + 2;
        while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) {
            ++end;
        }
        return caption.substr(i + 1, end - i - 1);
    }
    return {};
}

} // namespace ostrevan::ui
