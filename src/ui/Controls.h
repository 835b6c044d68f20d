// TControl and TWinControl: what every control has (placement, size, visibility, text,
// font, colour, cursor, click) and what containers add (children, tab order, focus).
#pragma once

#include "ui/Classes.h"
#include "ui/Graphics.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrevan::ui {

class TForm;
class TWinControl;

// Aligned controls are laid out by the model against their parent's client area.
enum class TAlign { None, Top, Bottom, Left, Right, Client };
enum class TAlignment { LeftJustify, RightJustify, Center };

// Modal results of a form's modal run.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TRect&) const = default;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Places the control in a container (null takes it out). Its position is relative to
    // the container's top-left corner (on a form: to the top-left of the client area).
    void SetParent(TWinControl* parent);
    // The form the control stands on, through its parents; null when it stands on none.
    TForm* ParentForm() const;

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width; }
    int Height() const { return bounds_.Height; }
    TRect BoundsRect() const { return bounds_; }
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int left, int top, int width, int height);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible itself and on a visible container all the way up to a shown form.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Caption and Text are one property, as labels, buttons, edits and forms share it.
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& caption) { SetText(caption); }
    virtual const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& text);

    // A control without a font of its own uses its parent's (ParentFont).
    TFont Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return !font_.has_value(); }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // Paints the control at once, ahead of a blocking call that keeps messages from running.
    void Repaint();
    // A click, as the user makes it: runs OnClick (controls with a state of their own change
    // it first). Exceptions of the handler pass on to the caller. User input (Click,
    // TEdit::UserEdit, TComboBox::UserSelect) does nothing on a control that is hidden or
    // disabled, itself or through a container, nor while another form runs modally; the
    // form need not be shown, so tests drive forms that are not.
    virtual void Click();
    bool AcceptsInput() const;

    TNotifyEvent OnClick;

protected:
    void SetTextSilently(const std::string& text) { text_ = text; }
    void SetVisibleSilently(bool visible) { visible_ = visible; }
    virtual void ParentChanged() {}

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    TRect bounds_;
    TAlign align_ = TAlign::None;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    std::optional<TFont> font_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = TCursor::Default;
};

// A control that can hold other controls and take the keyboard focus.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Control(int index) const { return controls_.at(index); }
    const std::vector<TControl*>& Controls() const { return controls_; }

    // Position among the focusable controls of the same parent; setting it moves the
    // control there and shifts the others, as the Tab key walks them.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    bool CanFocus() const;
    bool Focused() const;
    // Makes the control the active control of its form.
    void SetFocus();

    // Client area in the control's own coordinates (the whole control unless overridden).
    virtual TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    void SetBounds(int left, int top, int width, int height) override;
    // Lays out the aligned children against the client area.
    void Realign();

    // Focusable children, in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }
    // The first control that takes focus here, walking children and their children in tab
    // order; null when there is none.
    TWinControl* FindFirstFocusable();
    // True when control stands in this container, directly or through others.
    bool IsAncestorOf(const TControl* control) const;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    bool tabStop_ = false;
    bool aligning_ = false;

protected:
    void SetTabStopDefault(bool tabStop) { tabStop_ = tabStop; }
};

// Creates a control owned by owner and places it in parent.
template <class C> C* Make(TComponent* owner, TWinControl* parent, std::string name = {}) {
    auto* control = Make<C>(owner, std::move(name));
    control->SetParent(parent);
    return control;
}

} // namespace ostrevan::ui
