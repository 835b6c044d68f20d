// A test that runs beside the recording fake driver libraries: each test starts from a fresh
// script and record, and leaves no library loaded behind for the next one.
#pragma once

#include "FakeDriverState.h"
#include "driver/KXDxxx.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fake {

class FakeDriverTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        std::uint32_t handle = 0;
        ostrevan::DriverDone(0, handle);
    }

    // A connection of the type opened through the binding; the calls it took are forgotten.
    static std::uint32_t Open(std::uint8_t type) {
        std::uint32_t handle = 0;
        EXPECT_EQ(ostrevan::DriverInit(type, handle, ostrevan::DriverParamBlock{}), 0);
        Reset();
        return handle;
    }
};

} // namespace fake
