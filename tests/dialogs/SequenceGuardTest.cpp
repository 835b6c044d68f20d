// The guard that keeps a dialog to one module sequence at a time: a second click and the
// closing that arrive while the sequence lets pending messages run.
#include "dialogs/SequenceGuard.h"
#include "support/HeadlessApplication.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrevan {
namespace {

class SequenceGuardTest : public testsupport::HeadlessApplicationTest {
protected:
    void SetUp() override {
        form.reset(ui::CreateForm<ui::TForm>(&application));
        button = ui::Make<ui::TButton>(form.get(), form.get());
        guard.HoldOpen(*form);
        // A sequence of two requests with pending messages between them.
        button->OnClick = [this] {
            if (guard.Busy()) {
                return;
            }
            SequenceGuard::Running running(guard);
            log.push_back("request 1");
            application.ProcessMessages();
            log.push_back("request 2");
        };
    }

    std::unique_ptr<ui::TForm> form;
    ui::TButton* button = nullptr;
    SequenceGuard guard;
    std::vector<std::string> log;
};

TEST_F(SequenceGuardTest, BusyForTheScopeAndAnInnerScopeLeavesTheOuterBusy) {
    EXPECT_FALSE(guard.Busy());
    {
        SequenceGuard::Running outer(guard);
        {
            SequenceGuard::Running inner(guard);
            EXPECT_TRUE(guard.Busy());
        }
        EXPECT_TRUE(guard.Busy());
    }
    EXPECT_FALSE(guard.Busy());
}

TEST_F(SequenceGuardTest, DuringASequenceItIsBusyAndACloseLeavesTheFormOpen) {
    bool busyInside = false;
    bool stillShownInside = false;
    backend.OnProcessMessages = [&] {
        busyInside = guard.Busy();
        button->Click();
        form->Close();
        stillShownInside = form->Visible();
    };
    backend.ModalScript = [&](ui::TForm&) { button->Click(); };

    EXPECT_EQ(form->ShowModal(), ui::mrCancel); // closed by the script's end, after the sequence
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(stillShownInside);
    EXPECT_EQ(log, (std::vector<std::string>{"request 1", "request 2"}));
    EXPECT_FALSE(form->Visible());
}

TEST_F(SequenceGuardTest, AnEarlierCloseQueryIsStillAskedWhenNoSequenceRuns) {
    auto* other = ui::CreateForm<ui::TForm>(&application);
    int asked = 0;
    other->OnCloseQuery = [&](bool& canClose) {
        ++asked;
        canClose = false;
    };
    SequenceGuard otherGuard;
    otherGuard.HoldOpen(*other);
    other->Show();
    {
        SequenceGuard::Running running(otherGuard);
        other->Close();
    }
    EXPECT_EQ(asked, 0);
    other->Close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(other->Visible());
}

} // namespace
} // namespace ostrevan
