// The native window of a form: an optional menu bar on top and the client area below it,
// in which the form's controls stand at the model's pixel positions. The window never closes
// itself: a close request from the frame goes to the model, which hides the form.
#pragma once

#include <QMenuBar>
#include <QWidget>

#include <functional>

namespace ostrevan::ui::qt {

class FormWindow : public QWidget {
public:
    explicit FormWindow(QWidget* owner);

    QWidget* Client() const { return client_; }
    QMenuBar* MenuBar() const { return menuBar_; }
    // Replaces the menu bar (null for none); the window takes ownership.
    void SetMenuBar(QMenuBar* bar);
    // Sizes the window so that the client area is exactly this large.
    void SetClientSize(QSize size, bool fixed);
    int MenuBarHeight() const;

    std::function<void()> OnCloseRequest;
    // Enter or Escape that no control took; true when a button handled it.
    std::function<bool(int key)> OnDialogKey;
    std::function<void(QSize client)> OnClientResized;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceChildren();

    QMenuBar* menuBar_ = nullptr;
    QWidget* client_;
};

} // namespace ostrevan::ui::qt
