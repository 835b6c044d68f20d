// The restart, immediate output and status register dialogs on the headless backend,
// connected through the recording fake COM library to the tests' fake module.
#pragma once

#include "FakeComConnection.h"
#include "FakeModule.h"

#include "data/Dekl.h"
#include "driver/KXDxxx.h"
#include "support/HeadlessApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ostrevan::dialogtest {

inline constexpr std::uint8_t kLiveModuleAddress = 23;

// The output write of a word, as the module must receive it.
inline RequestSeen OutputWrite(std::uint32_t word) {
    return {kLiveModuleAddress,
            0x01,
            0x40,
            {0, static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
             static_cast<int>((word >> 16) & 0xFF), static_cast<int>(word >> 24)}};
}

class LiveDialogTest : public testsupport::HeadlessApplicationTest, public FakeModule {
protected:
    LiveDialogTest() : FakeModule(kLiveModuleAddress) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectFakeCom(data, kLiveModuleAddress));
        Attach();
    }

    void TearDown() override {
        Detach();
        DisconnectFakeCom(data);
    }

    void Disconnect() { data.Connected = 0; }

    TData data;
};

// One of these dialogs, shown over the connected program data for each test.
template <class Form> class LiveFormTest : public LiveDialogTest {
protected:
    void SetUp() override {
        LiveDialogTest::SetUp();
        form.reset(ui::CreateForm<Form>(&application));
        form->SetData(&data);
        form->Show();
    }
    void TearDown() override {
        form.reset();
        LiveDialogTest::TearDown();
    }
    std::string Status() const { return form->StatusBar1->Panel(0).Text(); }

    std::unique_ptr<Form> form;
};

} // namespace ostrevan::dialogtest
