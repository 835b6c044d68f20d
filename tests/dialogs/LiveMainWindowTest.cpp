// The restart, immediate output and status register dialogs opened from the main window's
// menu: a new instance per opening, owned by the main window, on its program data, shown
// modally and destroyed when the run ends.
#include "LiveFixture.h"

#include "app/Hlavni.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"
#include "support/SettingsFolder.h"

#include <functional>
#include <typeinfo>

namespace ostrevan::dialogtest {
namespace {

// Fixture: a main window whose program data is pointed at the connection that
// LiveDialogTest::SetUp already opened to the fake module, so any dialog opened from its menu
// talks to that module.
class LiveFromMainWindow : public LiveDialogTest {
protected:
    void SetUp() override {
        LiveDialogTest::SetUp();
        window = application.CreateForm<TForm1>();
        window->Show();
        // Without these three fields the window's data would look unconnected and the dialogs
        // would send nothing; the handle is shared, not a second connection.
        TData& windowData = *window->Data();
        windowData.Handle = data.Handle;
        windowData.Connected = 1;
        windowData.ModuleAddress = kLiveModuleAddress;
    }
    void TearDown() override {
        window->Data()->Connected = 0; // the fixture closes the connection
        window->Close();
        LiveDialogTest::TearDown();
    }

    // Opens the dialog of a menu item with the operator acting inside; the form it ran.
    const ui::TForm* Open(ui::TMenuItem* item, const std::function<void(ui::TForm&)>& act) {
        const ui::TForm* shown = nullptr;
        // ModalScript runs in place of the modal loop, and `shown` is captured by reference, so
        // the returned pointer is only for comparison against null after the run, never for use.
        backend.ModalScript = [&](ui::TForm& form) {
            shown = &form;
            EXPECT_TRUE(form.Modal());
            EXPECT_EQ(form.Owner(), window);
            act(form);
        };
        // The owner's component count must be the same after the run: a dialog still owned by the
        // window would raise it by one.
        const int owned = window->ComponentCount();
        EXPECT_TRUE(application.HandleInput([item] { item->Click(); }));
        EXPECT_EQ(window->ComponentCount(), owned) << "the dialog is destroyed after its run";
        return shown;
    }

    testsupport::SettingsFolder settings;
    TForm1* window = nullptr;
};

// Each menu item must run a modal dialog owned by the window, and that dialog must work on the
// window's own TData, compared by pointer.
TEST_F(LiveFromMainWindow, EachMenuItemRunsItsDialogOnTheProgramData) {
    struct Row {
        ui::TMenuItem* Item;
        const std::type_info& Type;
        // dynamic_cast to a reference throws std::bad_cast if the item opened another dialog type,
        // which fails the test.
        std::function<TData*(ui::TForm&)> DataOf;
    };
    const std::vector<Row> rows{
        {window->RestartModulu1, typeid(TFormRestartModulu),
         [](ui::TForm& f) { return dynamic_cast<TFormRestartModulu&>(f).Data(); }},
        {window->OkamDOUT1, typeid(TForm9),
         [](ui::TForm& f) { return dynamic_cast<TForm9&>(f).Data(); }},
        {window->Statusregistr1, typeid(TForm15),
         [](ui::TForm& f) { return dynamic_cast<TForm15&>(f).Data(); }},
    };
    for (const Row& row : rows) {
        TData* seen = nullptr;
        const ui::TForm* form = Open(row.Item, [&](ui::TForm& f) { seen = row.DataOf(f); });
        // ASSERT stops the loop if the script never ran, i.e. no modal run happened for this item.
        ASSERT_NE(form, nullptr) << row.Type.name();
        EXPECT_EQ(seen, window->Data()) << row.Type.name();
    }
    EXPECT_EQ(window->RestartModulu1->Caption(), "Restart modulu");
    EXPECT_EQ(window->OkamDOUT1->Caption(), "Digitální výstupy");
    EXPECT_EQ(window->Statusregistr1->Caption(), "Status registr");
}

// A running-one test started with Button3 and left by closing the frame must stop its timer with
// the dialog, and the next instance must start from scratch.
TEST_F(LiveFromMainWindow, AnOutputDialogLeftRunningOpensIdleNextTime) {
    Open(window->OkamDOUT1, [this](ui::TForm& f) {
        auto& dialog = dynamic_cast<TForm9&>(f);
        dialog.Button3->Click();
        backend.AdvanceClock(1500);
        // The operator leaves with the frame's close button while the test runs.
    });
    // The running-one walks a single set bit: 1, 2, then 4; OutputWrite(4), for example, carries D
    // = {0, 4, 0, 0, 0}, the word split low byte first.
    EXPECT_EQ(requests, (std::vector<RequestSeen>{OutputWrite(1), OutputWrite(2), OutputWrite(4)}));
    // Five more seconds after the close would add writes if the dialog's timer had outlived it.
    backend.AdvanceClock(5000);
    EXPECT_EQ(requests.size(), 3u) << "no write after the close";

    Open(window->OkamDOUT1, [this](ui::TForm& f) {
        auto& dialog = dynamic_cast<TForm9&>(f);
        EXPECT_EQ(dialog.Button3->Caption(), "Start  \"Běžící 1\"");
        EXPECT_EQ(dialog.OutputWord(), 0u);
        EXPECT_FALSE(RunningActive);
        dialog.Button3->Click();
        backend.AdvanceClock(500);
        dialog.Button2->Click();
    });
    // The last write is 1 again, not 8, so the new instance did not continue the walk where the
    // first one stopped.
    EXPECT_EQ(requests.back(), OutputWrite(1)) << "the new test begins at DOUT0";
}

// The status register dialog polls the module while open; closing it with Button1 must end the
// polling.
TEST_F(LiveFromMainWindow, TheStatusMonitorStopsPollingWithItsDialog) {
    Open(window->Statusregistr1, [this](ui::TForm& f) {
        backend.AdvanceClock(1000);
        dynamic_cast<TForm15&>(f).Button1->Click();
    });
    EXPECT_EQ(requests.size(), 2u);
    backend.AdvanceClock(5000);
    EXPECT_EQ(requests.size(), 2u);
    // No active timer left shows the poll timer was stopped, not only made idle.
    EXPECT_EQ(backend.ActiveTimerCount(), 0);
}

} // namespace
} // namespace ostrevan::dialogtest
