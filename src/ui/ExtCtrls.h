// Panel, timer, picture and separator line.
#pragma once

#include "ui/Controls.h"

namespace ostrevan::ui {

enum class TBevelCut { None, Lowered, Raised };

// A container with edges, a background colour and a caption of its own (a status panel).
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    // Where the caption stands.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TRect ClientRect() const override;

private:
    TBevelCut bevelOuter_ = TBevelCut::Raised;
    TBevelCut bevelInner_ = TBevelCut::None;
    int bevelWidth_ = 1;
    TAlignment alignment_ = TAlignment::Center;
};

// Runs OnTimer every Interval ms while Enabled, on the user-interface thread, from the
// moment it is created (Enabled by default) until it is disabled or destroyed; destroying
// a form destroys its timers. A tick is skipped rather than queued while the thread is busy.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    // Ticking: enabled with a positive interval.
    bool Active() const { return enabled_ && interval_ > 0; }
    // One tick, as the backend delivers it: runs OnTimer when the timer is active.
    void Tick();

    TNotifyEvent OnTimer;

private:
    void Restart(bool wasActive);

    bool enabled_ = true;
    int interval_ = 1000;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);

    const TBitmap& Picture() const { return picture_; }
    void SetPicture(TBitmap picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

private:
    TBitmap picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

enum class TBevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine };
enum class TBevelStyle { Lowered, Raised };

// A line or frame drawn with a sunken or raised edge.
class TBevel : public TControl {
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

private:
    TBevelShape shape_ = TBevelShape::Box;
    TBevelStyle style_ = TBevelStyle::Lowered;
};

} // namespace ostrevan::ui
