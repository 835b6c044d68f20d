// The program data connected through the recording fake COM library (Torlink-2 form) to a
// module at a given address, with the fake's record emptied of the connecting calls so that a
// test sees only what the dialog sends.
#pragma once

#include "FakeDriverState.h"

#include "data/Dekl.h"
#include "driver/KXDxxx.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ostrevan::dialogtest {

// Call through ASSERT_NO_FATAL_FAILURE: a failed connection must stop the fixture's SetUp.
inline void ConnectFakeCom(TData& data, std::uint8_t moduleAddress) {
    fake::Reset();
    ResetData(&data);
    std::uint32_t handle = 0;
    ASSERT_EQ(DriverInit(kInterfaceCom, handle, data.DriverParams), 0);
    data.Handle = handle;
    data.Connected = 1;
    data.ModuleAddress = moduleAddress;
    fake::Reset();
}

inline void DisconnectFakeCom(const TData& data) {
    std::uint32_t handle = data.Handle;
    DriverDone(kInterfaceCom, handle);
}

} // namespace ostrevan::dialogtest
