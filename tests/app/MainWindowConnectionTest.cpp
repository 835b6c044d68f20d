// The end of the program and the connection: the main window closes a usable connection
// through the driver after the settings are written, and touches no driver without one.
// Runs beside the recording fake driver libraries.
#include "FakeDriverState.h"
#include "app/Hlavni.h"
#include "driver/KXDxxx.h"
#include "support/HeadlessApplication.h"
#include "support/SettingsFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

class MainWindowConnection : public testsupport::HeadlessApplicationTest {
protected:
    // Each test starts with an empty record of fake driver calls and events.
    void SetUp() override { fake::Reset(); }

    TForm1& Start() {
        window = application.CreateForm<TForm1>();
        window->Show();
        return *window;
    }
    // Opens a connection the way the connection dialog leaves it in the program data.
    void Connect(std::uint8_t type) {
        // Fails the test through ASSERT_EQ if DriverInit reports an error; the reset at the end
        // drops the Init call, so a test records only what closing does.
        TData& data = *window->Data();
        std::uint32_t handle = 0;
        ASSERT_EQ(DriverInit(type, handle, data.DriverParams), 0);
        data.InterfaceType = type;
        data.Handle = handle;
        data.Connected = 1;
        fake::Reset();
    }
    std::vector<std::string> DriverOperations() const {
        // Indexed by call.Operation, so the order must match the fake's operation numbers; a Done
        // call from KXD330 becomes "KXD330_Done".
        static const char* const names[] = {"Version", "Init", "SetConfig", "GetConfig",
                                            "Send",    "Done", "Error"};
        std::vector<std::string> operations;
        for (const FakeCall& call : fake::Calls()) {
            operations.push_back(std::string(call.Library) + "_" + names[call.Operation]);
        }
        return operations;
    }

    testsupport::SettingsFolder settings;
    TForm1* window = nullptr;
};

TEST_F(MainWindowConnection, ClosingWithAUsableConnectionClosesItAfterSavingTheSettings) {
    Start();
    Connect(4);
    // A non-zero result from Done must not stop the program from closing.
    fake::Script().DoneResult = 5; // ignored
    const std::uint32_t handle = window->Data()->Handle;

    // HandleInput returns true only when the click raised no error.
    ASSERT_TRUE(application.HandleInput([&] { window->Konec2->Click(); }));

    EXPECT_TRUE(std::filesystem::exists(settings.IniPath()));
    EXPECT_EQ(DriverOperations(), (std::vector<std::string>{"KXD330_Done"}));
    // Done must receive the handle that DriverInit gave, read from the data before closing.
    EXPECT_EQ(fake::CallsOf(kFakeDone).at(0).Args[0], handle);
    EXPECT_EQ(fake::Events(), (std::vector<std::string>{"unload KXD330"}));
}

TEST_F(MainWindowConnection, ClosingWithoutAUsableConnectionTouchesNoDriver) {
    struct Case {
        const char* Name;
        std::uint8_t Connected;
        std::uint32_t Handle;
    };
    // Only a set flag together with a non-zero handle makes a connection usable; either half alone
    // must not reach the driver.
    for (const Case& c : {Case{"never connected", 0, 0}, Case{"flag without handle", 1, 0},
                          Case{"handle without flag", 0, 0x1234}}) {
        SCOPED_TRACE(c.Name);
        fake::Reset();
        // A new main window for every case, after its own reset of the fake record.
        Start();
        window->Data()->Connected = c.Connected;
        window->Data()->Handle = c.Handle;

        ASSERT_TRUE(application.HandleInput([&] { window->Konec2->Click(); }));

        EXPECT_TRUE(std::filesystem::exists(settings.IniPath()));
        EXPECT_TRUE(fake::Calls().empty());
        EXPECT_TRUE(fake::Events().empty());
    }
}

TEST_F(MainWindowConnection, AnUnwritableSettingsFileLeavesTheConnectionOpen) {
    Start();
    Connect(0);
    // A regular file where the settings file's folder should be: not even root can write.
    const std::string notAFolder = settings.Folder() / "not-a-folder";
    // A plain file with the folder's name makes every write beneath it fail, whatever the
    // process's permissions.
    std::FILE* blocker = std::fopen(notAFolder.c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    settings.PointAt(notAFolder + "/Ostrevan.ini");

    // False: writing the settings raised an error, and Done must not run before a successful save,
    // so the connection stays usable.
    EXPECT_FALSE(application.HandleInput([&] { window->Konec2->Click(); }));
    EXPECT_TRUE(fake::Calls().empty());
    ASSERT_NE(window->Data(), nullptr);
    EXPECT_TRUE(ConnectionUsable(*window->Data()));

    // Pointing back at the original settings path makes it writable again, so the second close
    // saves and then calls Done in the KXDCOM library that type 0 opened.
    settings.PointAt(settings.IniPath());
    ASSERT_TRUE(application.HandleInput([&] { window->Konec2->Click(); }));
    EXPECT_EQ(DriverOperations(), (std::vector<std::string>{"KXDCOM_Done"}));
}

} // namespace
} // namespace ostrevan
