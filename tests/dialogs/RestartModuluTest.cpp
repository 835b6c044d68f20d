// The module restart dialog: the one restart request per press, and its outcome.
#include "LiveFixture.h"

#include "dialogs/RestartModulu.h"

namespace ostrevan::dialogtest {
namespace {

// The single request every press of `Button1` sends to `kLiveModuleAddress`. Each press is
// compared whole against it.
const RequestSeen kRestart{kLiveModuleAddress, 0x01, 0xFF, {0, 0x5A, 0xA5, 0x3C, 0xC3}};

using RestartModuluTest = LiveFormTest<TFormRestartModulu>;

TEST_F(RestartModuluTest, OpensOnCancelWithTheQuestionInABoldLargerFont) {
    // Focus starts on `Button2`, the button that closes the dialog. Opening the dialog also paints
    // no status and sends no request.
    EXPECT_EQ(form->ActiveControl(), form->Button2);
    EXPECT_EQ(form->Label1->Caption(), "Opravdu chcete restartovat modul?");
    EXPECT_TRUE(form->Label1->Font().Bold);
    EXPECT_GT(form->Label1->Font().Size, form->Font().Size);
    EXPECT_FALSE(form->Button1->Font().Bold);
    EXPECT_LT(form->Button1->Left(), form->Button2->Left());
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(requests.empty()) << "opening sends nothing";
}

TEST_F(RestartModuluTest, EachPressSendsOneRestartAndTheDialogStaysOpen) {
    // The fixture's data is copied so the test can check that restarting changes nothing about the
    // recorded connection.
    const TData before = data;
    form->Button1->Click();
    form->Button1->Click();
    EXPECT_EQ(requests, std::vector<RequestSeen>(2, kRestart));
    EXPECT_EQ(Status(), " Modul restartován.");
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(data == before) << "the connection stays recorded as initialised";

    // The third request fails. That press sends exactly one request and paints the failure text
    // after the two success paints.
    failRequests = {3};
    form->Button1->Click();
    EXPECT_EQ(requests.size(), 3u) << "a failure is not repeated";
    EXPECT_EQ(StatusPaints(form->StatusBar1),
              (std::vector<std::string>{" Modul restartován.", " Modul restartován.",
                                        " KXDCOM chyba 7"}));

    form->Button2->Click();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(requests.size(), 3u) << "Cancel sends nothing";
}

TEST_F(RestartModuluTest, WithoutAConnectionNothingIsSent) {
    // Without a connection the press stops before any request and only paints the message.
    Disconnect();
    form->Button1->Click();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(Status(), " Připojení k modulu není inicializováno.");
}

} // namespace
} // namespace ostrevan::dialogtest
