// Status bar with panels.
#pragma once

#include "ui/Controls.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrevan::ui {

class TStatusBar;

enum class TStatusPanelBevel { None, Lowered, Raised };

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar& bar) : bar_(bar) {}

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel bevel);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

private:
    TStatusBar& bar_;
    std::string text_;
    int width_ = 50;
    TStatusPanelBevel bevel_ = TStatusPanelBevel::Lowered;
    TAlignment alignment_ = TAlignment::LeftJustify;
};

// A bar along the bottom edge of its form (Align Bottom), divided into panels from the
// left; the last panel takes what remains of the width.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel& Panel(int index) { return *panels_.at(index); }
    const TStatusPanel& Panel(int index) const { return *panels_.at(index); }
    TStatusPanel& AddPanel();
    void ClearPanels();

    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool sizeGrip);

private:
    friend class TStatusPanel;
    void PanelChanged() { Changed(Property::Panels); }

    std::vector<std::unique_ptr<TStatusPanel>> panels_;
    bool sizeGrip_ = true;
};

} // namespace ostrevan::ui
