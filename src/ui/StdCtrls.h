// Standard controls: label, text field, drop-down list, check box, radio button, group
// frame, push button.
#pragma once

#include "ui/Controls.h"

#include <string>
#include <vector>

namespace ostrevan::ui {

// A text that takes no focus. Clicks reach OnClick (a link label).
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

private:
    bool autoSize_ = true;
    bool transparent_ = true;
    TAlignment alignment_ = TAlignment::LeftJustify;
};

// A single-line text field. Every change of Text runs OnChange, by the program or by the
// user (UserEdit).
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    void SetText(const std::string& text) override;
    // The user has typed: the whole new text (ignored when read-only).
    void UserEdit(const std::string& text);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength); // 0: no limit
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    TNotifyEvent OnChange;

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
};

enum class TComboBoxStyle {
    DropDown,    // a list with a text field of its own
    DropDownList // a list without free text: Text is the selected item
};

// A drop-down list. Selecting by program (SetItemIndex) runs no handler; the user's choice
// of an item (UserSelect) runs OnChange, even for the item already selected. A position
// outside the list selects nothing: ItemIndex() is then -1 and Text() empty.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items); // clears the selection
    void AddItem(const std::string& item);
    void ClearItems(); // clears the selection
    int ItemCount() const { return static_cast<int>(items_.size()); }

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    void UserSelect(int index);

    const std::string& Text() const override;
    void SetText(const std::string& text) override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count);

    TNotifyEvent OnChange;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = TComboBoxStyle::DropDownList;
    int dropDownCount_ = 8;
};

// A check box. A change of Checked, by program or by click, runs OnClick; setting the
// value it already has runs nothing.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // The user's click toggles the box (and so runs OnClick).
    void Click() override;

private:
    bool checked_ = false;
};

// A radio button. Checking it clears the other radio buttons of the same parent and runs
// its OnClick; clearing runs nothing.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void Click() override;

private:
    bool checked_ = false;
};

// A frame with a caption around other controls.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);
    TRect ClientRect() const override;
};

// A push button. A click runs OnClick; a button with a ModalResult also ends the modal run
// of its form with that result.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    // Pressed by Enter / Escape anywhere in the form.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel);

    void Click() override;

private:
    int modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

} // namespace ostrevan::ui
