// A running application on the headless backend, as a test fixture: forms can be created,
// shown modally through ModalScript, timers advanced, error boxes and shell requests read.
#pragma once

#include "ui/Forms.h"
#include "ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevan::testsupport {

class HeadlessApplicationTest : public ::testing::Test {
protected:
    // The texts of a status bar's first panel as each repaint put them on the screen.
    std::vector<std::string> StatusPaints(const ui::TControl* bar) const {
        EXPECT_EQ(backend.PaintCount(), backend.Paints().size())
            << "the backend no longer holds every repaint of this test";
        std::vector<std::string> texts;
        for (const auto& paint : backend.Paints()) {
            if (paint.Control == bar && !paint.Panels.empty()) {
                texts.push_back(paint.Panels[0]);
            }
        }
        return texts;
    }

    ui::HeadlessBackend backend;
    ui::TApplication application{backend};
};

} // namespace ostrevan::testsupport
