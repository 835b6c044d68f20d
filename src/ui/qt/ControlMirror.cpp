/*
 * Mirrors a tree of model controls into Qt widgets, keeping one widget per control in widgets_,
 * keyed by the control's address. Build creates or reuses widgets depth first and copies every
 * property in with ApplyAll. Apply later copies one changed property. When the user acts on a
 * widget, its signal calls the model through RunUserInput, then Resync reads the model back into
 * the widget if the control still has an entry. Form-wide work runs in separate passes:
 * ApplyTabOrder sets focus policies and the Tab chain, and LayOutAligned places aligned children
 * for a client area of a new size.
 */
#include "ui/qt/ControlMirror.h"

#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/qt/PaintedControls.h"
#include "ui/qt/QtConvert.h"
#include "ui/qt/QtInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace ostrevan::ui::qt {

namespace {

// Null when the control is not a T; the Apply helpers branch on this to pick the model type.
template <class T> T* As(TControl& control) {
    return dynamic_cast<T*>(&control);
}

// Decides which controls may still take focus by mouse when TabStop is off; see ApplyTabOrder.
bool TakesInput(const TControl& control) {
    return dynamic_cast<const TEdit*>(&control) || dynamic_cast<const TComboBox*>(&control) ||
           dynamic_cast<const TButton*>(&control) || dynamic_cast<const TCheckBox*>(&control) ||
           dynamic_cast<const TRadioButton*>(&control);
}

// The focusable controls of a container in the order Tab walks them: each one, then what
// it holds.
void CollectTabChain(const TWinControl& container, std::vector<const TWinControl*>& chain) {
    // Walks depth first: a container that is not a tab stop stays out of the chain, but its
    // children are still visited.
    for (const TWinControl* control : container.TabList()) {
        if (control->TabStop()) {
            chain.push_back(control);
        }
        CollectTabChain(*control, chain);
    }
}

} // namespace

// The QPointer turns null when Qt deletes the widget, for example together with its parent, so an
// entry that still exists can yield null.
QWidget* ControlMirror::Find(const TComponent& control) const {
    const auto found = widgets_.find(&control);
    return found != widgets_.end() ? found->second.data() : nullptr;
}

QWidget* ControlMirror::Build(TControl& control, QWidget* container) {
    // An existing widget is reused, so a rebuild keeps its native state; it only moves when the
    // container differs.
    QWidget* widget = Find(control);
    if (widget == nullptr) {
        widget = Create(control, container);
        // Registered before ApplyAll, which looks the widget up with Find and uses the result
        // without a check.
        widgets_[&control] = widget;
    } else if (widget->parentWidget() != container) {
        widget->setParent(container);
    }
    ApplyAll(control);
    // Children are built after their parent's widget exists, so each child's container is its
    // parent control's widget.
    if (auto* holder = dynamic_cast<TWinControl*>(&control)) {
        for (TControl* child : holder->Controls()) {
            Build(*child, widget);
        }
    }
    return widget;
}

QWidget* ControlMirror::Create(TControl& control, QWidget* container) {
    // The widget class is chosen here from the model type, and the static_casts in ApplyAppearance
    // and ApplyState rely on that same pairing. Each signal is connected with the widget as
    // context, so the connection ends when the widget is destroyed.
    if (auto* button = As<TButton>(control)) {
        auto* widget = new QPushButton(container);
        // The default button comes from the model through ApplyAppearance; auto-default would let
        // Qt make a focused button the default on its own.
        widget->setAutoDefault(false);
        QObject::connect(widget, &QPushButton::clicked, widget,
                         [button] { RunUserInput([button] { button->Click(); }); });
        return widget;
    }
    if (auto* box = As<TCheckBox>(control)) {
        auto* widget = new CheckBoxWidget(container);
        // After the click the model may keep, flip back or change the check, so the widget state
        // is read back from it.
        QObject::connect(widget, &QCheckBox::clicked, widget, [this, box] {
            RunUserInput([box] { box->Click(); });
            Resync(box, Property::Checked);
        });
        return widget;
    }
    if (auto* radio = As<TRadioButton>(control)) {
        auto* widget = new RadioButtonWidget(container);
        // The model clears the other buttons of the group; Qt must not do it on its own.
        widget->setAutoExclusive(false);
        QObject::connect(widget, &QRadioButton::clicked, widget, [this, radio] {
            RunUserInput([radio] { radio->Click(); });
            Resync(radio, Property::Checked);
        });
        return widget;
    }
    if (auto* combo = As<TComboBox>(control)) {
        auto* widget = new QComboBox(container);
        // activated fires only on a user choice, not on setCurrentIndex, so model-driven updates
        // in ApplyState do not loop back here.
        QObject::connect(widget, &QComboBox::activated, widget, [this, combo](int index) {
            RunUserInput([combo, index] { combo->UserSelect(index); });
            Resync(combo, Property::ItemIndex);
        });
        return widget;
    }
    if (auto* edit = As<TEdit>(control)) {
        auto* widget = new QLineEdit(container);
        // textEdited fires only for typing, not for setText, so ApplyText writing the model's text
        // back does not re-enter the model.
        QObject::connect(widget, &QLineEdit::textEdited, widget, [this, edit](const QString& text) {
            // Converted before the call so the lambda owns a copy of the text rather than
            // referring to the signal's argument.
            const std::string typed = ToStdString(text);
            RunUserInput([edit, typed] { edit->UserEdit(typed); });
            Resync(edit, Property::Text);
        });
        return widget;
    }
    if (auto* label = As<TLabel>(control)) {
        auto* widget = new ClickableLabel(container);
        // Labels only report clicks; no state is read back into the widget.
        widget->OnClick = [label] { RunUserInput([label] { label->Click(); }); };
        return widget;
    }
    if (As<TStatusBar>(control) != nullptr) {
        return new StatusBarWidget(container);
    }
    if (As<TGroupBox>(control) != nullptr) {
        return new GroupBoxWidget(container);
    }
    if (As<TPanel>(control) != nullptr) {
        return new PanelWidget(container);
    }
    if (As<TImage>(control) != nullptr) {
        return new ImageWidget(container);
    }
    if (As<TBevel>(control) != nullptr) {
        return new BevelWidget(container);
    }
    // Any other control gets a plain widget that carries only geometry, visibility, cursor and
    // palette.
    return new QWidget(container);
}

void ControlMirror::Reparent(TControl& control, QWidget* container) {
    QWidget* widget = Find(control);
    if (widget == nullptr) {
        return;
    }
    // A null container means the control left every window; its widget, and with it those of its
    // children, is destroyed and unregistered.
    if (container == nullptr) {
        Forget(control);
        return;
    }
    // ApplyAll follows so the widget shows every current property in its new place.
    widget->setParent(container);
    ApplyAll(control);
}

void ControlMirror::Forget(const TComponent& control) {
    const auto found = widgets_.find(&control);
    if (found == widgets_.end()) {
        return;
    }
    // Widgets of controls placed in this one go with it; their entries turn null.
    delete found->second.data();
    widgets_.erase(found);
}

// Precondition: the control has a registered widget, because Find's result is used unchecked.
// ItemIndex is missing from the list, but for a combo each non-Checked pass through ApplyState
// also sets the current index.
void ControlMirror::ApplyAll(TControl& control) {
    QWidget* widget = Find(control);
    widget->setObjectName(ToQString(control.Name()));
    ApplyText(control, *widget);
    ApplyAppearance(control, *widget);
    for (Property property :
         {Property::Checked, Property::Items, Property::Panels, Property::Picture}) {
        ApplyState(control, *widget, property);
    }
    ApplyFont(control, *widget);
    widget->setCursor(ToQtCursor(control.Cursor()));
    widget->setEnabled(control.Enabled());
    widget->setVisible(control.Visible());
}

// Copies one changed property; a control with no widget, not built yet or already forgotten, is
// ignored.
void ControlMirror::Apply(TControl& control, Property property) {
    QWidget* widget = Find(control);
    if (widget == nullptr) {
        return;
    }
    switch (property) {
    case Property::Name:
        widget->setObjectName(ToQString(control.Name()));
        break;
    case Property::Text:
        ApplyText(control, *widget);
        break;
    case Property::Bounds:
        ApplyGeometry(control, *widget);
        break;
    case Property::Visible:
        widget->setVisible(control.Visible());
        break;
    case Property::Enabled:
        widget->setEnabled(control.Enabled());
        break;
    case Property::Font:
        ApplyFont(control, *widget);
        break;
    case Property::Color:
        ApplyPalette(control, *widget);
        break;
    case Property::Cursor:
        widget->setCursor(ToQtCursor(control.Cursor()));
        break;
    case Property::Appearance:
        ApplyAppearance(control, *widget);
        break;
    case Property::Checked:
    case Property::Items:
    case Property::ItemIndex:
    case Property::Panels:
    case Property::Picture:
        ApplyState(control, *widget, property);
        break;
    case Property::Parent:
    case Property::TabOrder:
    case Property::Focus:
    case Property::Menu:
        break; // the backend handles these for the whole form
    }
}

void ControlMirror::ApplyGeometry(TControl& control, QWidget& widget) {
    QRect bounds(control.Left(), control.Top(), control.Width(), control.Height());
    // Position always comes from the model; only the size of an auto-sized label is taken from Qt.
    if (auto* label = As<TLabel>(control); label != nullptr && label->AutoSize()) {
        // An auto-sized label is as large as its text in the font that draws it here.
        bounds.setSize(widget.sizeHint());
    }
    widget.setGeometry(bounds);
}

void ControlMirror::ApplyText(TControl& control, QWidget& widget) {
    // The widget type, not the control type, picks the branch. QAbstractButton is tested before
    // QLabel, so push, check and radio buttons take their text as a button caption.
    const QString text = ToQString(control.Text());
    if (auto* edit = dynamic_cast<QLineEdit*>(&widget)) {
        // Skipping equal text keeps setText from resetting the cursor and selection when Resync
        // writes back the text the user just typed.
        if (edit->text() != text) {
            const QSignalBlocker quiet(edit);
            edit->setText(text);
        }
    } else if (auto* combo = dynamic_cast<QComboBox*>(&widget)) {
        // A non-editable combo shows its selected item, which ApplyState sets from ItemIndex.
        if (combo->isEditable()) {
            const QSignalBlocker quiet(combo);
            combo->setEditText(text);
        }
    } else if (auto* button = dynamic_cast<QAbstractButton*>(&widget)) {
        button->setText(text);
    } else if (auto* group = dynamic_cast<GroupBoxWidget*>(&widget)) {
        group->SetCaption(text);
    } else if (auto* panel = dynamic_cast<PanelWidget*>(&widget)) {
        panel->SetCaption(text, ToQtAlignment(As<TPanel>(control)->Alignment()));
    } else if (auto* label = dynamic_cast<QLabel*>(&widget)) {
        label->setText(text);
    }
    // Geometry comes last because an auto-sized label's size depends on the new text.
    ApplyGeometry(control, widget);
}

void ControlMirror::ApplyAppearance(TControl& control, QWidget& widget) {
    if (auto* label = As<TLabel>(control)) {
        // These static_casts hold because Create made a widget of the matching class for each
        // model type.
        auto& native = static_cast<QLabel&>(widget);
        // Only the horizontal part of the model's alignment is kept; text always starts at the
        // top.
        native.setAlignment((ToQtAlignment(label->Alignment()) & Qt::AlignHorizontal_Mask) |
                            Qt::AlignTop);
    } else if (auto* edit = As<TEdit>(control)) {
        auto& native = static_cast<QLineEdit&>(widget);
        native.setReadOnly(edit->ReadOnly());
        // A MaxLength of zero or less maps to 32767, QLineEdit's own default maximum.
        native.setMaxLength(edit->MaxLength() > 0 ? edit->MaxLength() : 32767);
    } else if (auto* combo = As<TComboBox>(control)) {
        auto& native = static_cast<QComboBox&>(widget);
        // The blocker silences every signal the combo emits while its editability and list size
        // change.
        const QSignalBlocker quiet(native);
        native.setEditable(combo->Style() == TComboBoxStyle::DropDown);
        native.setMaxVisibleItems(combo->DropDownCount());
    } else if (auto* panel = As<TPanel>(control)) {
        auto& native = static_cast<PanelWidget&>(widget);
        native.SetEdges(panel->BevelOuter(), panel->BevelInner(), panel->BevelWidth());
        native.SetCaption(ToQString(panel->Text()), ToQtAlignment(panel->Alignment()));
    } else if (auto* bevel = As<TBevel>(control)) {
        static_cast<BevelWidget&>(widget).SetShape(bevel->Shape(), bevel->Style());
    } else if (auto* button = As<TButton>(control)) {
        static_cast<QPushButton&>(widget).setDefault(button->Default());
    }
    // Palette and geometry are reapplied on every appearance change, so this call alone also
    // brings colors and bounds up to date.
    ApplyPalette(control, widget);
    ApplyGeometry(control, widget);
}

void ControlMirror::ApplyState(TControl& control, QWidget& widget, Property property) {
    // The blockers silence the toggled signals while the model's value is written; clicked, the
    // one connected in Create, only comes from the user.
    if (property == Property::Checked) {
        if (auto* box = As<TCheckBox>(control)) {
            const QSignalBlocker quiet(widget);
            static_cast<QCheckBox&>(widget).setChecked(box->Checked());
        } else if (auto* radio = As<TRadioButton>(control)) {
            const QSignalBlocker quiet(widget);
            static_cast<QRadioButton&>(widget).setChecked(radio->Checked());
        }
    } else if (auto* combo = As<TComboBox>(control)) {
        auto& native = static_cast<QComboBox&>(widget);
        const QSignalBlocker quiet(native);
        if (property == Property::Items) {
            native.clear();
            for (const std::string& item : combo->Items()) {
                native.addItem(ToQString(item));
            }
        }
        native.setCurrentIndex(combo->ItemIndex());
        // The edit text is set last because setting the current index replaces an editable combo's
        // text with the item's.
        if (native.isEditable()) {
            native.setEditText(ToQString(combo->Text()));
        }
    } else if (auto* bar = As<TStatusBar>(control); bar && property == Property::Panels) {
        std::vector<StatusBarWidget::Panel> panels;
        for (int i = 0; i < bar->PanelCount(); ++i) {
            const TStatusPanel& panel = bar->Panel(i);
            panels.push_back({ToQString(panel.Text()), panel.Width(), panel.Bevel(),
                              ToQtAlignment(panel.Alignment()) & Qt::AlignHorizontal_Mask});
        }
        static_cast<StatusBarWidget&>(widget).SetPanels(std::move(panels));
    } else if (auto* image = As<TImage>(control); image && property == Property::Picture) {
        static_cast<ImageWidget&>(widget).SetPicture(ToQImage(image->Picture()), image->Stretch(),
                                                     image->Center());
    }
}

// The palette follows because the font carries the text color, and geometry follows because an
// auto-sized label's size depends on the font.
void ControlMirror::ApplyFont(TControl& control, QWidget& widget) {
    widget.setFont(ToQFont(control.Font()));
    ApplyPalette(control, widget);
    ApplyGeometry(control, widget);
    // Controls without a font of their own follow their container's.
    if (auto* holder = dynamic_cast<TWinControl*>(&control)) {
        for (TControl* child : holder->Controls()) {
            // Children without a widget yet are skipped; Build gives them their font when it
            // creates them.
            if (QWidget* inner = Find(*child)) {
                ApplyFont(*child, *inner);
            }
        }
    }
}

void ControlMirror::ApplyPalette(TControl& control, QWidget& widget) {
    // Each call starts from the application palette for this widget's class, so a color removed
    // from the model also disappears from the widget.
    QPalette palette = QApplication::palette(&widget);
    // With no model color, the default text roles stay.
    if (const auto text = ToQColor(control.Font().Color)) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(role, *text);
        }
    }
    const auto background = ToQColor(control.Color());
    bool fill = false;
    // Editors take the background in the Base role, the area behind their text; their Window color
    // stays the default.
    if (As<TEdit>(control) != nullptr || As<TComboBox>(control) != nullptr) {
        if (background) {
            palette.setColor(QPalette::Base, *background);
        }
    } else if (auto* panel = dynamic_cast<PanelWidget*>(&widget)) {
        // A panel paints its own background, so its Window role and autofill stay off.
        panel->SetBackground(background);
    } else if (As<TButton>(control) == nullptr) {
        auto* label = As<TLabel>(control);
        // A transparent label gets no fill, so its container's background shows through.
        fill = background.has_value() && (label == nullptr || !label->Transparent());
        if (fill) {
            palette.setColor(QPalette::Window, *background);
        }
    }
    widget.setPalette(palette);
    // fill is recomputed on each call, so clearing the color turns autofill back off.
    widget.setAutoFillBackground(fill);
}

void ControlMirror::Resync(TControl* control, Property property) {
    // The input may have destroyed the control (its form closed and freed).
    if (widgets_.count(control) != 0) {
        // Only the address is compared before the control is used.
        Apply(*control, property);
    }
}

// Sets the focus policy of every built windowed control inside the form, then links the Tab chain.
// Tab stops get StrongFocus, input controls that are not tab stops get ClickFocus, and the rest
// get no focus.
void ControlMirror::ApplyTabOrder(const TWinControl& form) {
    std::vector<const TWinControl*> chain;
    CollectTabChain(form, chain);
    for (const auto& [component, widget] : widgets_) {
        const auto* control = dynamic_cast<const TWinControl*>(component);
        // Skips entries whose widget Qt has already deleted and controls belonging to other forms.
        if (widget == nullptr || control == nullptr || !form.IsAncestorOf(control)) {
            continue;
        }
        const bool inputControl = TakesInput(*control);
        widget->setFocusPolicy(control->TabStop() ? Qt::StrongFocus
                                                  : (inputControl ? Qt::ClickFocus : Qt::NoFocus));
    }
    QWidget* previous = nullptr;
    // Controls without a widget drop out without breaking the chain: for A, then B with no widget,
    // then C, Qt gets setTabOrder(A, C).
    for (const TWinControl* control : chain) {
        QWidget* widget = Find(*control);
        if (widget == nullptr) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

// Splits the client area in five passes, Top, Bottom, Left, Right, then Client. Each pass takes a
// strip from what remains, so top and bottom strips span the full width and side strips only the
// height left between them. Hidden controls take no space, controls aligned None are not moved,
// and each aligned control contributes only its model width or height.
void ControlMirror::LayOutAligned(const TWinControl& container, QSize size) {
    QRect area(0, 0, size.width(), size.height());
    for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (const TControl* control : container.Controls()) {
            QWidget* widget = Find(*control);
            if (widget == nullptr || control->Align() != pass || !control->Visible()) {
                continue;
            }
            const int w = control->Width();
            const int h = control->Height();
            QRect place = area;
            switch (pass) {
            case TAlign::Top:
                place.setHeight(h);
                area.setTop(area.top() + h);
                break;
            case TAlign::Bottom:
                // QRect's bottom is top + height - 1, hence the + 1. In a 400x300 area with a Top
                // strip of 20 and a Bottom strip of 30, the bottom control starts at 299 + 1 - 30
                // = 270, and the area then covers rows 20 to 269.
                place.setTop(area.bottom() + 1 - h);
                area.setBottom(area.bottom() - h);
                break;
            case TAlign::Left:
                place.setWidth(w);
                area.setLeft(area.left() + w);
                break;
            case TAlign::Right:
                // The same arithmetic runs across: with the area's right edge at 399, a Right
                // control 50 wide starts at 350 and the area ends at 349.
                place.setLeft(area.right() + 1 - w);
                area.setRight(area.right() - w);
                break;
            // A Client control takes all that is left; several Client controls would all get the
            // same rectangle.
            case TAlign::Client:
            case TAlign::None:
                break;
            }
            widget->setGeometry(place);
        }
    }
}

} // namespace ostrevan::ui::qt
