/*
 * Status bar and panel setters. A panel holds a reference to its bar and reports each actual
 * change through it as one Panels property change, so the backend rereads the panel list. Each
 * setter compares first, so storing the same value sends nothing.
 */
#include "ui/ComCtrls.h"

namespace ostrevan::ui {

void TStatusPanel::SetText(const std::string& text) {
    if (text != text_) {
        text_ = text;
        bar_.PanelChanged();
    }
}

void TStatusPanel::SetWidth(int width) {
    if (width != width_) {
        width_ = width;
        bar_.PanelChanged();
    }
}

void TStatusPanel::SetBevel(TStatusPanelBevel bevel) {
    if (bevel != bevel_) {
        bevel_ = bevel;
        bar_.PanelChanged();
    }
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        bar_.PanelChanged();
    }
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 19);
    SetAlign(TAlign::Bottom);
}

TStatusPanel& TStatusBar::AddPanel() {
    // The panel keeps a reference to this bar; panels_ owns it, so it goes with the bar.
    panels_.push_back(std::make_unique<TStatusPanel>(*this));
    PanelChanged();
    return *panels_.back();
}

void TStatusBar::ClearPanels() {
    panels_.clear();
    PanelChanged();
}

void TStatusBar::SetSizeGrip(bool sizeGrip) {
    if (sizeGrip != sizeGrip_) {
        sizeGrip_ = sizeGrip;
        Changed(Property::Appearance);
    }
}

} // namespace ostrevan::ui
