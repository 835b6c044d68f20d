// The connection dialog on the headless backend, beside the recording fake driver libraries:
// the program data it works on, the driver calls it made, and what Panel1 showed on screen.
#pragma once

#include "ScriptedReplies.h"

#include "data/Dekl.h"
#include "dialogs/Pripojeni.h"
#include "driver/KXDxxx.h"
#include "support/HeadlessApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ostrevan {

// Readable failures for whole-record comparisons.
inline void PrintTo(const TData& data, std::ostream* out) {
    *out << "{type " << int{data.InterfaceType} << ", address " << int{data.ModuleAddress}
         << ", rate " << data.BaudRate << ", parity " << int{data.Parity} << ", base "
         << data.IsaBaseAddress << ", port " << int{data.ComPort} << ", ip \"" << data.IpAddress
         << "\", udp " << data.UdpPort << "/" << data.UdpTimeout << ", ipv " << data.IpVersion
         << ", euart " << data.EuartIndex << ", status \"" << data.StatusText << "\", handle "
         << data.Handle << ", connected " << int{data.Connected} << ", name \"" << data.ModuleName
         << "\", firmware " << data.FirmwareVersion << ", params";
    for (std::int32_t slot : data.DriverParams) {
        *out << ' ' << slot;
    }
    *out << '}';
}

namespace dialogtest {

// "KXDCOM_Init", "KXDCOM_Error 7", "KXDCOM_Send 2" (the Param), "KXDCOM_Done", ...
inline std::string Describe(const FakeCall& call) {
    static const std::array<const char*, 7> kNames{"Version", "Init", "SetConfig", "GetConfig",
                                                   "Send",    "Done", "Error"};
    std::string text =
        std::string(call.Library) + "_" + kNames.at(static_cast<std::size_t>(call.Operation));
    if (call.Operation == kFakeError) {
        text += " " + std::to_string(call.Args[0]);
    }
    if (call.Operation == kFakeSend) {
        text += " " + std::to_string(SendParam(call));
    }
    return text;
}

class PripojeniTest : public testsupport::HeadlessApplicationTest {
public: // the rows of case tables act on the fixture
    void SetUp() override {
        fake::Reset();
        ResetData(&data);
        fake::SetCallHook([this](const FakeCall& call) {
            paintsAtCall.push_back(Panel1Paints().size());
            if (call.Operation == kFakeSend) {
                const int param = SendParam(call);
                if (param >= 0 && param < 3) {
                    ScriptSendReply(call, replies[static_cast<std::size_t>(param)]);
                }
            }
        });
        form.reset(ui::CreateForm<TFormPripojeni>(&application));
        form->SetData(&data);
    }

    void TearDown() override {
        fake::SetCallHook(nullptr);
        form.reset();
        if (ConnectionUsable(data)) {
            DriverDone(data.InterfaceType, data.Handle);
        }
    }

    // A fresh dialog, shown as the main window shows it (FormShow runs).
    void Open() {
        form.reset(ui::CreateForm<TFormPripojeni>(&application));
        form->SetData(&data);
        form->Show();
    }
    void ChooseInterface(int type) { form->ComboBox2->UserSelect(type); }
    void Press() { form->Button1->Click(); }
    std::string Panel() const { return form->Panel1->Caption(); }

    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const FakeCall& call : fake::Calls()) {
            names.push_back(Describe(call));
        }
        return names;
    }
    // Texts that reached the screen through an explicit repaint of Panel1.
    std::vector<std::string> Panel1Paints() const {
        EXPECT_EQ(backend.PaintCount(), backend.Paints().size())
            << "the backend no longer holds every repaint of this test";
        std::vector<std::string> texts;
        for (const auto& paint : backend.Paints()) {
            if (paint.Control == form->Panel1) {
                texts.push_back(paint.Text);
            }
        }
        return texts;
    }

    // The module answers "ABCD", "EFGH", "1.25" unless a test says otherwise.
    std::array<IdentReply, 3> replies{IdentReply{0, {'A', 'B', 'C', 'D'}},
                                      IdentReply{0, {'E', 'F', 'G', 'H'}},
                                      IdentReply{0, {'1', '.', '2', '5'}}};
    TData data;
    std::unique_ptr<TFormPripojeni> form;
    // Panel1 repaints already made when each driver call arrived.
    std::vector<std::size_t> paintsAtCall;
};

} // namespace dialogtest
} // namespace ostrevan
