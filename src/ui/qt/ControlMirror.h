// Keeps one native widget per control of the model and copies every property change into
// it; wires the widget's user signals back to the model's input methods.
#pragma once

#include "ui/Backend.h"
#include "ui/Controls.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <unordered_map>

namespace ostrevan::ui::qt {

class ControlMirror {
public:
    ControlMirror() = default;
    ControlMirror(const ControlMirror&) = delete;
    ControlMirror& operator=(const ControlMirror&) = delete;

    // Creates the widget of control inside container, and those of the controls it holds.
    QWidget* Build(TControl& control, QWidget* container);
    // The widget of a control; null when it has none (yet).
    QWidget* Find(const TComponent& control) const;
    // Moves a built control into another container widget (null destroys its widget).
    void Reparent(TControl& control, QWidget* container);
    void Apply(TControl& control, Property property);
    // Destroys the control's widget, if any.
    void Forget(const TComponent& control);

    // Chains the focus order of a form's controls as its tab lists give it.
    void ApplyTabOrder(const TWinControl& form);
    // Places the aligned children of container against a client area of another size than
    // the model's (a resized main window), without touching the model.
    void LayOutAligned(const TWinControl& container, QSize area);

private:
    QWidget* Create(TControl& control, QWidget* container);
    void ApplyAll(TControl& control);
    void ApplyGeometry(TControl& control, QWidget& widget);
    void ApplyText(TControl& control, QWidget& widget);
    void ApplyFont(TControl& control, QWidget& widget);
    void ApplyPalette(TControl& control, QWidget& widget);
    void ApplyAppearance(TControl& control, QWidget& widget);
    void ApplyState(TControl& control, QWidget& widget, Property property);
    // After user input: the model may have refused or changed the value the widget shows.
    void Resync(TControl* control, Property property);

    std::unordered_map<const TComponent*, QPointer<QWidget>> widgets_;
};

} // namespace ostrevan::ui::qt
