/*
 * Sets up four components: a panel whose client area shrinks by its bevels, a timer, an image and
 * a bevel. The timer tells the backend only about transitions of Active, so TimerStarted and
 * TimerStopped come in matching pairs. The image and bevel setters just store a value and report
 * it through Changed.
 */
#include "ui/ExtCtrls.h"

namespace ostrevan::ui {

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 41);
}

// The bevel setters realign, because ClientRect depends on the bevels.
void TPanel::SetBevelOuter(TBevelCut bevel) {
    if (bevel != bevelOuter_) {
        bevelOuter_ = bevel;
        Changed(Property::Appearance);
        Realign();
    }
}

void TPanel::SetBevelInner(TBevelCut bevel) {
    if (bevel != bevelInner_) {
        bevelInner_ = bevel;
        Changed(Property::Appearance);
        Realign();
    }
}

void TPanel::SetBevelWidth(int width) {
    if (width != bevelWidth_) {
        bevelWidth_ = width;
        Changed(Property::Appearance);
        Realign();
    }
}

void TPanel::SetAlignment(TAlignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        Changed(Property::Appearance);
    }
}

// Each bevel that is not None takes bevelWidth_ from every side. With the defaults (outer Raised,
// inner None, width 1) a 185x41 panel gives {1, 1, 183, 39}; with both bevels set and width 2 the
// edge is 4, giving {4, 4, 177, 33}.
TRect TPanel::ClientRect() const {
    const int edge = (bevelOuter_ != TBevelCut::None ? bevelWidth_ : 0) +
                     (bevelInner_ != TBevelCut::None ? bevelWidth_ : 0);
    return {edge, edge, Width() - 2 * edge, Height() - 2 * edge};
}

// With the defaults (enabled, 1000 ms) the timer is Active here, so it starts when it is created.
TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    if (Active()) {
        CurrentBackend().TimerStarted(*this);
    }
}

// Stops only a timer that is running, keeping starts and stops paired.
TTimer::~TTimer() {
    if (Active()) {
        CurrentBackend().TimerStopped(*this);
    }
}

void TTimer::SetEnabled(bool enabled) {
    const bool wasActive = Active();
    enabled_ = enabled;
    Restart(wasActive);
}

// A running timer is stopped and then started again, so the new interval takes effect. An interval
// of 0 or less leaves it stopped, because Active requires a positive interval.
void TTimer::SetInterval(int milliseconds) {
    if (milliseconds == interval_) {
        return;
    }
    const bool wasActive = Active();
    if (wasActive) {
        CurrentBackend().TimerStopped(*this);
    }
    interval_ = milliseconds;
    Restart(false);
}

// Tells the backend only when Active flips; otherwise it does nothing.
void TTimer::Restart(bool wasActive) {
    if (wasActive && !Active()) {
        CurrentBackend().TimerStopped(*this);
    } else if (!wasActive && Active()) {
        CurrentBackend().TimerStarted(*this);
    }
}

// A tick that arrives while the timer is inactive does nothing.
void TTimer::Tick() {
    if (Active() && OnTimer) {
        OnTimer();
    }
}

TImage::TImage(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 105, 105);
}

// Reports a change without comparing the old and new pictures.
void TImage::SetPicture(TBitmap picture) {
    picture_ = std::move(picture);
    Changed(Property::Picture);
}

void TImage::SetStretch(bool stretch) {
    if (stretch != stretch_) {
        stretch_ = stretch;
        Changed(Property::Picture);
    }
}

void TImage::SetCenter(bool center) {
    if (center != center_) {
        center_ = center;
        Changed(Property::Picture);
    }
}

void TImage::SetTransparent(bool transparent) {
    if (transparent != transparent_) {
        transparent_ = transparent;
        Changed(Property::Picture);
    }
}

TBevel::TBevel(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
    if (shape != shape_) {
        shape_ = shape;
        Changed(Property::Appearance);
    }
}

void TBevel::SetStyle(TBevelStyle style) {
    if (style != style_) {
        style_ = style;
        Changed(Property::Appearance);
    }
}

} // namespace ostrevan::ui
