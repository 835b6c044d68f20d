// The controls that Qt has no widget for with the same look: a panel with raised or
// sunken edges and a caption, a group frame, a bevel line or frame, a status bar of fixed-width
// panels, a label that takes clicks, check boxes and radio buttons that take clicks in their whole
// bounds. They paint themselves from plain values the mirror sets.
#pragma once

#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ostrevan::ui::qt {

class PanelWidget : public QWidget {
public:
    explicit PanelWidget(QWidget* parent);

    void SetEdges(TBevelCut outer, TBevelCut inner, int width);
    void SetCaption(const QString& caption, Qt::Alignment alignment);
    void SetBackground(std::optional<QColor> color);
    const QString& Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelCut outer_ = TBevelCut::Raised;
    TBevelCut inner_ = TBevelCut::None;
    int edgeWidth_ = 1;
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    std::optional<QColor> background_;
};

// A group frame drawn the classic way: an etched line whose top runs through the middle of
// the caption, so that controls placed a little below the caption stand inside it.
class GroupBoxWidget : public QWidget {
public:
    explicit GroupBoxWidget(QWidget* parent);
    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

class BevelWidget : public QWidget {
public:
    explicit BevelWidget(QWidget* parent);
    void SetShape(TBevelShape shape, TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = TBevelShape::Box;
    TBevelStyle style_ = TBevelStyle::Lowered;
};

class StatusBarWidget : public QWidget {
public:
    struct Panel {
        QString Text;
        int Width = 0;
        TStatusPanelBevel Bevel = TStatusPanelBevel::Lowered;
        Qt::Alignment Alignment = Qt::AlignLeft;
    };

    explicit StatusBarWidget(QWidget* parent);
    void SetPanels(std::vector<Panel> panels);
    const std::vector<Panel>& Panels() const { return panels_; }
    // Where panel index stands; the last panel takes what remains of the width.
    QRect PanelRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Panel> panels_;
};

class ClickableLabel : public QLabel {
public:
    explicit ClickableLabel(QWidget* parent);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A check box or radio button that takes a click anywhere in its bounds, not only on the
// box and the text.
template <class Button> class WholeAreaButton : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& position) const override {
        return this->rect().contains(position);
    }
};
using CheckBoxWidget = WholeAreaButton<QCheckBox>;
using RadioButtonWidget = WholeAreaButton<QRadioButton>;

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent);
    void SetPicture(const QImage& image, bool stretch, bool center);
    const QImage& Picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool stretch_ = false;
    bool center_ = false;
};

} // namespace ostrevan::ui::qt
