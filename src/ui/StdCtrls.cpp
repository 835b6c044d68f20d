/*
 * Constructors give each standard control its default size, make the focusable ones tab stops by
 * default, and give the text fields the window colour. Setters call Changed only on a real change.
 * The user-entry methods (UserEdit, UserSelect, Click) first ask AcceptsInput, then go through the
 * same setters that program code uses, so the handlers run the same way from either path. Checking
 * a radio button clears its siblings. A button with a modal result passes it to its form after
 * OnClick.
 */
#include "ui/StdCtrls.h"

#include "ui/Forms.h"

namespace ostrevan::ui {

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 65, 13);
}

void TLabel::SetAutoSize(bool autoSize) {
    if (autoSize != autoSize_) {
        autoSize_ = autoSize;
        Changed(Property::Appearance);
    }
}

void TLabel::SetTransparent(bool transparent) {
    if (transparent != transparent_) {
        transparent_ = transparent;
        Changed(Property::Appearance);
    }
}

void TLabel::SetAlignment(TAlignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        Changed(Property::Appearance);
    }
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStopDefault(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

// An equal text returns early, so OnChange runs once per real change, and a handler that writes
// back the same text stops here.
void TEdit::SetText(const std::string& text) {
    if (text == Text()) {
        return;
    }
    TWinControl::SetText(text);
    if (OnChange) {
        OnChange();
    }
}

void TEdit::UserEdit(const std::string& text) {
    // When the control does not accept input or is read-only, the typed text is dropped and no
    // OnChange runs.
    if (AcceptsInput() && !readOnly_) {
        SetText(text);
    }
}

void TEdit::SetMaxLength(int maxLength) {
    if (maxLength != maxLength_) {
        maxLength_ = maxLength;
        Changed(Property::Appearance);
    }
}

void TEdit::SetReadOnly(bool readOnly) {
    if (readOnly != readOnly_) {
        readOnly_ = readOnly;
        Changed(Property::Appearance);
    }
}

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
    SetTabStopDefault(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

// Any new list clears the selection, even one equal to the old list. AddItem keeps the index,
// since appending moves no existing position.
void TComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    itemIndex_ = -1;
    Changed(Property::Items);
}

void TComboBox::AddItem(const std::string& item) {
    items_.push_back(item);
    Changed(Property::Items);
}

void TComboBox::ClearItems() {
    SetItems({});
}

// Input out of range becomes -1: with three items, both 3 and -7 clear the selection. Repeating
// the current index sends no notification.
void TComboBox::SetItemIndex(int index) {
    const int selected = index >= 0 && index < ItemCount() ? index : -1;
    if (selected == itemIndex_) {
        return;
    }
    itemIndex_ = selected;
    Changed(Property::ItemIndex);
}

// Unlike SetItemIndex, an index out of range does nothing here, and an index in range runs
// OnChange even when that item is already selected.
void TComboBox::UserSelect(int index) {
    if (!AcceptsInput() || index < 0 || index >= ItemCount()) {
        return;
    }
    SetItemIndex(index);
    if (OnChange) {
        OnChange();
    }
}

// The static empty string gives Text() a lasting reference to return when nothing is selected.
const std::string& TComboBox::Text() const {
    static const std::string nothing;
    if (style_ == TComboBoxStyle::DropDown) {
        return TWinControl::Text();
    }
    return itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : nothing;
}

void TComboBox::SetText(const std::string& text) {
    if (style_ == TComboBoxStyle::DropDown) {
        TWinControl::SetText(text);
        return;
    }
    // The first matching item is chosen, so among duplicates the lowest index wins. A text that is
    // not in the list clears the selection.
    int found = -1;
    for (int i = 0; i < ItemCount() && found < 0; ++i) {
        if (items_[static_cast<std::size_t>(i)] == text) {
            found = i;
        }
    }
    SetItemIndex(found);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    if (style != style_) {
        style_ = style;
        Changed(Property::Appearance);
    }
}

void TComboBox::SetDropDownCount(int count) {
    if (count != dropDownCount_) {
        dropDownCount_ = count;
        Changed(Property::Appearance);
    }
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    SetTabStopDefault(true);
    SetBounds(0, 0, 97, 17);
}

// Setting the value the box already has returns before Changed and OnClick.
void TCheckBox::SetChecked(bool checked) {
    if (checked == checked_) {
        return;
    }
    checked_ = checked;
    Changed(Property::Checked);
    if (OnClick) {
        OnClick();
    }
}

void TCheckBox::Click() {
    if (AcceptsInput()) {
        SetChecked(!checked_);
    }
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
    SetTabStopDefault(true);
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) {
        return;
    }
    checked_ = checked;
    Changed(Property::Checked);
    // Only checking clears the siblings. Each sibling's SetChecked(false) ends at this early
    // return and goes no further. The siblings are cleared before OnClick, so the handler sees
    // only this button checked among the radio buttons of its parent.
    if (!checked) {
        return;
    }
    if (Parent() != nullptr) {
        for (TControl* sibling : Parent()->Controls()) {
            if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this) {
                radio->SetChecked(false);
            }
        }
    }
    if (OnClick) {
        OnClick();
    }
}

void TRadioButton::Click() {
    if (AcceptsInput()) {
        SetChecked(true);
    }
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 105);
}

// For the default 185×105 box this gives {2, 15, 181, 88}: the 15-pixel caption strip and the
// 2-pixel edge on each side are left out.
TRect TGroupBox::ClientRect() const {
    constexpr int kEdge = 2;
    constexpr int kCaption = 15;
    return {kEdge, kCaption, Width() - 2 * kEdge, Height() - kCaption - kEdge};
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetTabStopDefault(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetModalResult(int result) {
    modalResult_ = result;
}

void TButton::SetDefault(bool isDefault) {
    if (isDefault != default_) {
        default_ = isDefault;
        Changed(Property::Appearance);
    }
}

void TButton::SetCancel(bool isCancel) {
    if (isCancel != cancel_) {
        cancel_ = isCancel;
        Changed(Property::Appearance);
    }
}

// OnClick runs first, so the handler can change ModalResult before it is read. The result reaches
// a form only when ParentForm finds one.
void TButton::Click() {
    if (!AcceptsInput()) {
        return;
    }
    if (OnClick) {
        OnClick();
    }
    if (modalResult_ != mrNone) {
        if (TForm* form = ParentForm()) {
            form->SetModalResult(modalResult_);
        }
    }
}

} // namespace ostrevan::ui
