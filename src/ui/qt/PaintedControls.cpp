/*
 * Paints the classic-look controls that have no native Qt widget here: bevelled panels, group-box
 * frames, bevel lines, status bars and images, plus a label that reports clicks. Each widget
 * stores what its setter receives and calls update(), so all drawing happens in paintEvent from
 * that stored state. DrawEdge and DrawCut are shared helpers that draw nested one-pixel rings of
 * light and shadow taken from the palette.
 */
#include "ui/qt/PaintedControls.h"

#include <QMouseEvent>
#include <QPainter>

namespace ostrevan::ui::qt {

namespace {

// A classic 3D edge: light on the top and left and shadow on the bottom and right for a
// raised edge, the other way round for a sunken one.
void DrawEdge(QPainter& painter, const QRect& rect, bool raised, int width, const QPalette& pal) {
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor topLeft = raised ? light : shadow;
    const QColor bottomRight = raised ? shadow : light;
    QRect r = rect;
    // Each ring shrinks the rectangle by one pixel on every side; drawing stops early once the
    // rectangle is too small for another ring.
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

QRect DrawCut(QPainter& painter, const QRect& rect, TBevelCut cut, int width, const QPalette& pal) {
    if (cut == TBevelCut::None) {
        return rect;
    }
    DrawEdge(painter, rect, cut == TBevelCut::Raised, width, pal);
    // Returns the area inside the edge. For a 100x50 panel with a raised outer cut and a lowered
    // inner cut, both of width 2, the inside starts at (4,4) and is 92x42.
    return rect.adjusted(width, width, -width, -width);
}

} // namespace

PanelWidget::PanelWidget(QWidget* parent) : QWidget(parent) {}

void PanelWidget::SetEdges(TBevelCut outer, TBevelCut inner, int width) {
    outer_ = outer;
    inner_ = inner;
    edgeWidth_ = width;
    update();
}

void PanelWidget::SetCaption(const QString& caption, Qt::Alignment alignment) {
    caption_ = caption;
    alignment_ = alignment;
    update();
}

void PanelWidget::SetBackground(std::optional<QColor> color) {
    background_ = color;
    update();
}

void PanelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Filled first so the edges and caption draw over it; with no model color the palette's Window
    // color is used.
    painter.fillRect(rect(), background_.value_or(palette().color(QPalette::Window)));
    QRect inside = DrawCut(painter, rect(), outer_, edgeWidth_, palette());
    inside = DrawCut(painter, inside, inner_, edgeWidth_, palette());
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        // The caption keeps two pixels from the inner edge on each side.
        painter.drawText(inside.adjusted(2, 0, -2, 0), static_cast<int>(alignment_), caption_);
    }
}

GroupBoxWidget::GroupBoxWidget(QWidget* parent) : QWidget(parent) {}

void GroupBoxWidget::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void GroupBoxWidget::paintEvent(QPaintEvent*) {
    constexpr int kCaptionLeft = 8;
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The frame starts half a text line down so the caption sits across its top edge.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    // A dark rectangle and a light one offset by one pixel give the etched line.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (caption_.isEmpty()) {
        return;
    }
    const QSize text = metrics.size(Qt::TextShowMnemonic, caption_);
    const QRect area(kCaptionLeft, 0, text.width() + 2, text.height());
    // The caption's background covers the frame line behind the text.
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                     caption_);
}

BevelWidget::BevelWidget(QWidget* parent) : QWidget(parent) {}

void BevelWidget::SetShape(TBevelShape shape, TBevelStyle style) {
    shape_ = shape;
    style_ = style;
    update();
}

void BevelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool raised = style_ == TBevelStyle::Raised;
    const QColor first = palette().color(raised ? QPalette::Light : QPalette::Dark);
    const QColor second = palette().color(raised ? QPalette::Dark : QPalette::Light);
    const QRect r = rect();
    auto line = [&painter](QPoint from, QPoint to, const QColor& color) {
        painter.setPen(color);
        painter.drawLine(from, to);
    };
    switch (shape_) {
    case TBevelShape::TopLine:
        line(r.topLeft(), r.topRight(), first);
        line(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1), second);
        break;
    case TBevelShape::BottomLine:
        line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), first);
        line(r.bottomLeft(), r.bottomRight(), second);
        break;
    case TBevelShape::LeftLine:
        line(r.topLeft(), r.bottomLeft(), first);
        line(r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0), second);
        break;
    case TBevelShape::RightLine:
        line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), first);
        line(r.topRight(), r.bottomRight(), second);
        break;
    case TBevelShape::Box:
        DrawEdge(painter, r, raised, 1, palette());
        break;
    case TBevelShape::Frame:
        DrawEdge(painter, r, raised, 1, palette());
        // Frame is two rings: the outer one in the given style, the inner one in the opposite
        // style.
        DrawEdge(painter, r.adjusted(1, 1, -1, -1), !raised, 1, palette());
        break;
    }
}

StatusBarWidget::StatusBarWidget(QWidget* parent) : QWidget(parent) {}

void StatusBarWidget::SetPanels(std::vector<Panel> panels) {
    panels_ = std::move(panels);
    update();
}

// Each panel starts where the widths before it end, and the last panel stretches to the widget's
// right edge. With panel widths 100 and 150 and a 400-wide bar, the third panel starts at 250 and
// spans 150, drawn 148 wide.
QRect StatusBarWidget::PanelRect(int index) const {
    constexpr int kGap = 2;
    int left = 0;
    for (int i = 0; i < index; ++i) {
        left += panels_[static_cast<std::size_t>(i)].Width;
    }
    const bool last = index == static_cast<int>(panels_.size()) - 1;
    const int span = last ? width() - left : panels_[static_cast<std::size_t>(index)].Width;
    // The two-pixel gap is taken from the top and from each panel's right side.
    return QRect(left, kGap, span - kGap, height() - kGap);
}

void StatusBarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    for (int i = 0; i < static_cast<int>(panels_.size()); ++i) {
        const Panel& panel = panels_[static_cast<std::size_t>(i)];
        const QRect area = PanelRect(i);
        // Painting stops at the first panel with no room left.
        if (area.width() <= 0) {
            break;
        }
        if (panel.Bevel != TStatusPanelBevel::None) {
            DrawEdge(painter, area, panel.Bevel == TStatusPanelBevel::Raised, 1, palette());
        }
        painter.setPen(palette().color(QPalette::WindowText));
        // Clipped inside the edge so long text cannot paint over it or over the next panel.
        painter.setClipRect(area.adjusted(1, 1, -1, -1));
        painter.drawText(area.adjusted(2, 0, -2, 0),
                         static_cast<int>(panel.Alignment | Qt::AlignVCenter), panel.Text);
        painter.setClipping(false);
    }
}

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
    // Plain text, so markup in a caption shows literally.
    setTextFormat(Qt::PlainText);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the label, so dragging out
    // before release cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick) {
        OnClick();
    }
}

ImageWidget::ImageWidget(QWidget* parent) : QWidget(parent) {}

void ImageWidget::SetPicture(const QImage& image, bool stretch, bool center) {
    image_ = image;
    stretch_ = stretch;
    center_ = center;
    update();
}

void ImageWidget::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    if (stretch_) {
        painter.drawImage(rect(), image_);
        return;
    }
    QPoint at(0, 0);
    if (center_) {
        // Offsets can be negative: an image larger than the widget is cropped equally on both
        // sides. A 60-wide image in a 100-wide widget starts at x = 20.
        at = QPoint((width() - image_.width()) / 2, (height() - image_.height()) / 2);
    }
    painter.drawImage(at, image_);
}

} // namespace ostrevan::ui::qt
