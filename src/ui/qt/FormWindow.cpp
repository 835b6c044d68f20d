/*
 * Lays out a form's native window as an optional menu bar across the top and a client widget
 * filling the rest, and recomputes both on every size or menu change. Close requests and Enter or
 * Escape keys that nothing took go to callbacks instead of being handled by Qt.
 */
#include "ui/qt/FormWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace ostrevan::ui::qt {

FormWindow::FormWindow(QWidget* owner) : QWidget(owner), client_(new QWidget(this)) {
    client_->setObjectName("client");
}

void FormWindow::SetMenuBar(QMenuBar* bar) {
    delete menuBar_;
    menuBar_ = bar;
    if (menuBar_ != nullptr) {
        menuBar_->setParent(this);
        menuBar_->show();
    }
    PlaceChildren();
}

int FormWindow::MenuBarHeight() const {
    // Asks for the height at the window's width, because a menu bar's height can depend on its
    // width.
    return menuBar_ != nullptr ? menuBar_->heightForWidth(width()) : 0;
}

void FormWindow::SetClientSize(QSize size, bool fixed) {
    const QSize window(size.width(),
                       size.height() +
                           (menuBar_ != nullptr ? menuBar_->heightForWidth(size.width()) : 0));
    if (fixed) {
        setFixedSize(window);
    } else {
        // Clears the limits an earlier fixed size set; they would otherwise block resize.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(window);
    }
    PlaceChildren();
}

void FormWindow::PlaceChildren() {
    const int barHeight = MenuBarHeight();
    if (menuBar_ != nullptr) {
        menuBar_->setGeometry(0, 0, width(), barHeight);
    }
    client_->setGeometry(0, barHeight, width(), height() - barHeight);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The event is ignored before the callback runs, so the frame leaves the window open whatever
    // the callback does.
    event->ignore();
    if (OnCloseRequest) {
        OnCloseRequest();
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool dialogKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    if (dialogKey && OnDialogKey && OnDialogKey(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceChildren();
    if (OnClientResized) {
        OnClientResized(client_->size());
    }
}

} // namespace ostrevan::ui::qt
