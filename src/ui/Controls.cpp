/*
 * Keeps each control's placement, visibility, text, font, colour and cursor, and links controls
 * into containers that keep the children, the tab order and the layout. A control's parent_
 * pointer and the container's controls_ and tabList_ change together, and only through
 * InsertControl and RemoveControl. Setters return early when nothing changes, report a change
 * through Changed, and ask the parent to Realign when the control is aligned. Realign places the
 * aligned children in passes and then realigns each child container. Destructors unlink both ways,
 * so neither side keeps a pointer to a destroyed object.
 */
#include "ui/Controls.h"

#include "ui/Forms.h"

#include <algorithm>

namespace ostrevan::ui {

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Leaves the parent's child and tab lists, so the parent never holds a pointer to a destroyed
// control.
TControl::~TControl() {
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
}

// The old parent realigns after the removal, so its remaining aligned children take the freed
// space. The new parent realigns only when this control is aligned, because unaligned controls
// keep their own bounds.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_ != nullptr) {
        TWinControl* old = parent_;
        old->RemoveControl(this);
        old->Realign();
    }
    if (parent != nullptr) {
        parent->InsertControl(this);
    }
    ParentChanged();
    Changed(Property::Parent);
    if (parent_ != nullptr && align_ != TAlign::None) {
        parent_->Realign();
    }
}

// Starts at the control itself, so a form returns itself. The const_cast is needed because the
// walk runs through const pointers.
TForm* TControl::ParentForm() const {
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        if (auto* form = dynamic_cast<const TForm*>(control)) {
            return const_cast<TForm*>(form);
        }
    }
    return nullptr;
}

// Negative sizes become 0: SetBounds(5, 5, -10, 20) stores {5, 5, 0, 20}. Setting the same bounds
// again fires no Changed and no Realign.
void TControl::SetBounds(int left, int top, int width, int height) {
    const TRect bounds{left, top, std::max(width, 0), std::max(height, 0)};
    if (bounds == bounds_) {
        return;
    }
    bounds_ = bounds;
    Changed(Property::Bounds);
    if (parent_ != nullptr && align_ != TAlign::None) {
        parent_->Realign();
    }
}

// The parent realigns even when the new value is None, so the other aligned children close the
// gap.
void TControl::SetAlign(TAlign align) {
    if (align == align_) {
        return;
    }
    align_ = align;
    Changed(Property::Bounds);
    if (parent_ != nullptr) {
        parent_->Realign();
    }
}

// Realign skips hidden controls, so hiding an aligned control lets its siblings grow into its
// space.
void TControl::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    Changed(Property::Visible);
    if (parent_ != nullptr && align_ != TAlign::None) {
        parent_->Realign();
    }
}

// At the top of the chain only a form counts as shown, so a visible control that stands on no form
// is not Showing.
bool TControl::Showing() const {
    if (!visible_) {
        return false;
    }
    return parent_ != nullptr ? parent_->Showing() : dynamic_cast<const TForm*>(this) != nullptr;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    Changed(Property::Enabled);
}

void TControl::SetText(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Changed(Property::Text);
}

// The lookup climbs the parents until one has a font of its own; with none on the chain, a default
// TFont is returned.
TFont TControl::Font() const {
    if (font_) {
        return *font_;
    }
    return parent_ != nullptr ? parent_->Font() : TFont{};
}

// With no font of its own, any font is stored, even one equal to the inherited font, and
// ParentFont becomes false.
void TControl::SetFont(const TFont& font) {
    if (font_ && *font_ == font) {
        return;
    }
    font_ = font;
    Changed(Property::Font);
}

void TControl::SetColor(TColor color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    Changed(Property::Color);
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == cursor_) {
        return;
    }
    cursor_ = cursor;
    Changed(Property::Cursor);
}

void TControl::Repaint() {
    CurrentBackend().Repaint(*this);
}

// Every control up the chain must be enabled and visible. A form's own visibility is not checked,
// so hidden forms still take input. Without an application, only that chain decides; with one,
// input is refused while a different form runs modally.
bool TControl::AcceptsInput() const {
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        const bool isForm = dynamic_cast<const TForm*>(control) != nullptr;
        if (!control->enabled_ || (!control->visible_ && !isForm)) {
            return false;
        }
    }
    const TApplication* application = TApplication::Current();
    return application == nullptr || application->AcceptsInputFor(ParentForm());
}

void TControl::Click() {
    if (AcceptsInput() && OnClick) {
        OnClick();
    }
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Clears the form's active control when it is this control or stands inside it, so the form never
// points at a destroyed control. The children's parent_ is cleared so that their later destructors
// do not call RemoveControl on this object.
TWinControl::~TWinControl() {
    if (TForm* form = ParentForm(); form != nullptr && form != this) {
        TWinControl* active = form->ActiveControl();
        if (active == this || (active != nullptr && IsAncestorOf(active))) {
            form->SetActiveControl(nullptr);
        }
    }
    for (TControl* control : controls_) {
        control->parent_ = nullptr;
    }
}

// Walks up from control and checks each parent link, so a control is never its own ancestor.
bool TWinControl::IsAncestorOf(const TControl* control) const {
    for (; control != nullptr; control = control->parent_) {
        if (control->parent_ == this) {
            return true;
        }
    }
    return false;
}

// Only containers enter the tab list, appended at the end, so the tab order starts as the order of
// insertion.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(win);
    }
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    control->parent_ = nullptr;
}

// The position in the parent's tabList_, or -1 without a parent.
int TWinControl::TabOrder() const {
    if (Parent() == nullptr) {
        return -1;
    }
    const auto& list = Parent()->tabList_;
    const auto found = std::find(list.begin(), list.end(), this);
    return static_cast<int>(found - list.begin());
}

// The order is clamped to the list: with three entries, 10 becomes 2 and -1 becomes 0. The control
// is removed and then inserted at the target, so the others shift: with [A, B, C],
// B.SetTabOrder(0) gives [B, A, C].
void TWinControl::SetTabOrder(int order) {
    TWinControl* parent = Parent();
    if (parent == nullptr) {
        return;
    }
    auto& list = parent->tabList_;
    const int last = static_cast<int>(list.size()) - 1;
    const int target = std::clamp(order, 0, last);
    if (target == TabOrder()) {
        return;
    }
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin() + target, this);
    Changed(Property::TabOrder);
}

void TWinControl::SetTabStop(bool tabStop) {
    if (tabStop == tabStop_) {
        return;
    }
    tabStop_ = tabStop;
    Changed(Property::TabOrder);
}

// The same chain test as AcceptsInput, without the check for a modal form.
bool TWinControl::CanFocus() const {
    for (const TControl* control = this; control != nullptr; control = control->Parent()) {
        const bool isForm = dynamic_cast<const TForm*>(control) != nullptr;
        if (!control->Enabled() || (!control->Visible() && !isForm)) {
            return false;
        }
    }
    return true;
}

// Depends only on the form's active control, not on whether the form is shown.
bool TWinControl::Focused() const {
    const TForm* form = ParentForm();
    return form != nullptr && form->ActiveControl() == this;
}

// A form cannot be its own active control.
void TWinControl::SetFocus() {
    if (TForm* form = ParentForm(); form != nullptr && form != this) {
        form->SetActiveControl(this);
    }
}

// Depth-first in tab order. A control with TabStop wins before its own children, and a hidden or
// disabled container is skipped with everything inside it. For example, a panel without TabStop
// that holds an edit with TabStop yields the edit.
TWinControl* TWinControl::FindFirstFocusable() {
    for (TWinControl* control : tabList_) {
        if (!control->Visible() || !control->Enabled()) {
            continue;
        }
        if (control->TabStop()) {
            return control;
        }
        if (TWinControl* inner = control->FindFirstFocusable()) {
            return inner;
        }
    }
    return nullptr;
}

// Only a change of size realigns, because children are placed relative to the client area; moving
// alone changes none of them.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    const TRect before = BoundsRect();
    TControl::SetBounds(left, top, width, height);
    if (BoundsRect().Width != before.Width || BoundsRect().Height != before.Height) {
        Realign();
    }
}

// aligning_ blocks re-entry: placing an aligned child calls TControl::SetBounds, which calls
// Realign on this parent again. The qualified TControl::SetBounds keeps the child from realigning
// itself there; that happens once, at the end of the pass step.
void TWinControl::Realign() {
    if (aligning_) {
        return;
    }
    aligning_ = true;
    TRect area = ClientRect();
    auto place = [](TControl* control, int left, int top, int width, int height) {
        control->TControl::SetBounds(left, top, width, height);
    };
    // Passes run Top, Bottom, Left, Right, Client, and within a pass in child order. Example: in a
    // 200x100 client, a Top child of height 20 gets (0, 0, 200, 20) and leaves (0, 20, 200, 80). A
    // Left child of width 50 then gets (0, 20, 50, 80) and leaves (50, 20, 150, 80), which a
    // Client child fills.
    for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (TControl* control : controls_) {
            if (control->Align() != pass || !control->Visible()) {
                continue;
            }
            const int w = control->Width();
            const int h = control->Height();
            switch (pass) {
            case TAlign::Top:
                place(control, area.Left, area.Top, area.Width, h);
                area.Top += h;
                area.Height -= h;
                break;
            case TAlign::Bottom:
                place(control, area.Left, area.Top + area.Height - h, area.Width, h);
                area.Height -= h;
                break;
            case TAlign::Left:
                place(control, area.Left, area.Top, w, area.Height);
                area.Left += w;
                area.Width -= w;
                break;
            case TAlign::Right:
                place(control, area.Left + area.Width - w, area.Top, w, area.Height);
                area.Width -= w;
                break;
            // The remaining area is not reduced, so every Client child gets the same rectangle.
            case TAlign::Client:
                place(control, area.Left, area.Top, area.Width, area.Height);
                break;
            case TAlign::None:
                break;
            }
            if (auto* win = dynamic_cast<TWinControl*>(control)) {
                win->Realign();
            }
        }
    }
    aligning_ = false;
}

} // namespace ostrevan::ui
