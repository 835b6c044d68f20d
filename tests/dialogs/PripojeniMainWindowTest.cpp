// The connection dialog opened from the main window's menu: the status bar it leaves behind.
#include "PripojeniFixture.h"

#include "app/Hlavni.h"
#include "support/SettingsFolder.h"

namespace ostrevan::dialogtest {
namespace {

// The window is created and shown before each test, and `fake::Reset` runs first so the driver
// fake starts every test without earlier calls or scripts.
class PripojeniFromMainWindow : public testsupport::HeadlessApplicationTest {
protected:
    void SetUp() override {
        fake::Reset();
        window = application.CreateForm<TForm1>();
        window->Show();
    }
    void TearDown() override {
        // The call hook a test installs can capture that test's locals by reference. It is cleared
        // before `Close`, which still reaches the driver when it closes it.
        fake::SetCallHook(nullptr);
        window->Close(); // writes the settings into the test's folder and closes the driver
    }

    // "&Připojení" with the operator acting inside the dialog; true when it was shown.
    bool Connect(const std::function<void(TFormPripojeni&)>& act) {
        bool shown = false;
        backend.ModalScript = [&](ui::TForm& form) {
            auto& dialog = dynamic_cast<TFormPripojeni&>(form);
            shown = dialog.Data() == window->Data();
            act(dialog);
            dialog.Button2->Click();
            EXPECT_FALSE(dialog.Visible()) << "Cancel closes the dialog";
        };
        EXPECT_TRUE(application.HandleInput([this] { window->Pipojen1->Click(); }));
        return shown;
    }
    // Collects the captions of status panels 0, 1 and 2, in that order.
    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < 3; ++i) {
            texts.push_back(window->StatusBar1->Panel(i).Text());
        }
        return texts;
    }

    testsupport::SettingsFolder settings;
    TForm1* window = nullptr;
};

TEST_F(PripojeniFromMainWindow, StatusBarShowsTheModuleAndAFailedAttemptKeepsIt) {
    // The hook answers each identification `_Send` by its Param. Param 0 gives "QV-8", param 1
    // gives "17A " and param 2 gives the version "2.10". The expected module text " Modul  QV-817A
    // v.2.10" is therefore the first two replies joined and then the version.
    IdentReply version{0, {'2', '.', '1', '0'}};
    fake::SetCallHook([&version](const FakeCall& call) {
        if (call.Operation == kFakeSend) {
            const int param = SendParam(call);
            ScriptSendReply(
                call,
                param == 2
                    ? version
                    : IdentReply{0, param == 0 ? std::array<std::uint8_t, 4>{'Q', 'V', '-', '8'}
                                               : std::array<std::uint8_t, 4>{'1', '7', 'A', ' '}});
        }
    });
    // Address 5 is typed and combo item 5 is chosen before `Button1` connects. The expected status
    // bar pairs that item with 19200Bd.
    ASSERT_TRUE(Connect([](TFormPripojeni& dialog) {
        dialog.Edit1->UserEdit("5");
        dialog.ComboBox1->UserSelect(5);
        dialog.Button1->Click();
    }));
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{" Modul  QV-817A  v.2.10", " Adresa  5",
                                                       " Rychlost  19200Bd"}));

    // From now on the fake's init returns 3. The second attempt fails and its caption carries code
    // 3.
    fake::Script().InitResult = 3;
    std::string failure;
    ASSERT_TRUE(Connect([&failure](TFormPripojeni& dialog) {
        EXPECT_EQ(dialog.Panel1->Caption(), "V pořádku") << "the last success, as stored";
        dialog.Edit1->UserEdit("9");
        dialog.Button1->Click();
        failure = dialog.Panel1->Caption();
    }));
    EXPECT_EQ(failure, "Chyba inicializace připojení - KXDCOM chyba 3");
    // The failed attempt leaves all three panels exactly as the successful one set them. It also
    // records the connection as not connected.
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{" Modul  QV-817A  v.2.10", " Adresa  5",
                                                       " Rychlost  19200Bd"}));
    EXPECT_EQ(window->Data()->Connected, 0);
}

} // namespace
} // namespace ostrevan::dialogtest
