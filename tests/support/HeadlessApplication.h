// A running application on the headless backend, as a test fixture: forms can be created,
// shown modally through ModalScript, timers advanced, error boxes and shell requests read.
#pragma once

#include "ui/Forms.h"
#include "ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

namespace ostrevan::testsupport {

class HeadlessApplicationTest : public ::testing::Test {
protected:
    ui::HeadlessBackend backend;
    ui::TApplication application{backend};
};

} // namespace ostrevan::testsupport
