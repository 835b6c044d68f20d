// A running application on the Qt backend, with the settings file in a fresh folder, and
// the means to act inside a modal run the way a user would: a poll that waits for the modal
// window and then acts on it.
#pragma once

#include "support/SettingsFolder.h"
#include "ui/Forms.h"
#include "ui/qt/QtBackend.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ostrevan::gui {

class GuiTest : public ::testing::Test {
protected:
    // Once a modal window (a modal form or a message box) is up, runs act on it until act
    // says it was the one it waited for. The trigger that opens it usually blocks in the modal
    // run, so the act must be armed first.
    void OnceModalAppears(std::function<bool(QWidget& modal)> act) {
        auto& poll = polls_.emplace_back(std::make_unique<QTimer>());
        poll->setInterval(10);
        QObject::connect(poll.get(), &QTimer::timeout, poll.get(),
                         [timer = poll.get(), act = std::move(act)] {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (modal == nullptr || !modal->isVisible()) {
                                 return;
                             }
                             if (act(*modal)) {
                                 timer->stop();
                             }
                         });
        poll->start();
    }

    // Waits (with a generous safety limit, not a timing check) until the window is exposed.
    static void WaitUntilShown(QWidget* window) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    testsupport::SettingsFolder settings;
    ui::qt::QtBackend backend;
    ui::TApplication application{backend};

private:
    // Gone before the application, so that no poll outlives what it refers to.
    std::vector<std::unique_ptr<QTimer>> polls_;
};

} // namespace ostrevan::gui
