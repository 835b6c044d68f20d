// Forms and the application on the headless backend: modal runs, closing (refused,
// abandoned by an error, retried), the main form ending the program, the error box, timers
// on the virtual clock, repaints and pending messages.
#include "support/HeadlessApplication.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrevan::ui {
namespace {

using testsupport::HeadlessApplicationTest;

class Forms : public HeadlessApplicationTest {};

TEST_F(Forms, ShowModalReturnsTheResultOnceTheFormIsClosed) {
    std::unique_ptr<TForm> dialog(CreateForm<TForm>(&application));
    dialog->SetCaption(" Dialog");
    auto* ok = Make<TButton>(dialog.get(), dialog.get());
    ok->SetModalResult(mrOk);
    std::vector<std::string> events;
    dialog->OnShow = [&] { events.push_back("show"); };
    dialog->OnClose = [&](TCloseAction&) { events.push_back("close"); };
    ok->OnClick = [&] { events.push_back("click"); };

    // Each case runs its script while the dialog is shown modally and names the result ShowModal
    // must return; a plain Close gives mrCancel, the same as the frame's close button.
    struct Case {
        std::function<void(TForm&)> script;
        int result;
    };
    const std::vector<Case> cases{
        {[&](TForm&) { ok->Click(); }, mrOk},
        {[](TForm& form) { form.Close(); }, mrCancel},
        {nullptr, mrCancel}, // no script: the frame's close button
    };
    // Every case reuses one dialog, so each run must leave it hidden and not modal for the next;
    // the events are cleared so that front and back refer to this run only.
    for (const Case& c : cases) {
        events.clear();
        backend.ModalScript = [&](TForm& shown) {
            EXPECT_EQ(&shown, dialog.get());
            EXPECT_TRUE(shown.Visible());
            EXPECT_TRUE(shown.Modal());
            if (c.script) {
                c.script(shown);
            }
        };
        EXPECT_EQ(dialog->ShowModal(), c.result);
        EXPECT_FALSE(dialog->Visible());
        EXPECT_FALSE(dialog->Modal());
        // Only the ends of the list are checked: in the click case "click" lies between "show" and
        // "close".
        EXPECT_EQ(events.front(), "show");
        EXPECT_EQ(events.back(), "close");
    }
    // The backend records each modal run by the form's caption, so the three cases leave three
    // equal entries.
    EXPECT_EQ(backend.ModalRuns(), std::vector<std::string>(3, " Dialog"));
}

TEST_F(Forms, AModalFormThatRefusesToCloseStaysOpenUntilItAgrees) {
    std::unique_ptr<TForm> dialog(CreateForm<TForm>(&application));
    bool mayClose = false;
    dialog->OnCloseQuery = [&](bool& canClose) { canClose = mayClose; };
    // The first Close is refused by OnCloseQuery: the form stays visible and ModalResult stays
    // mrNone. Once mayClose is set, the second Close ends the run with mrCancel.
    backend.ModalScript = [&](TForm& form) {
        form.Close();
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.ModalResult(), mrNone);
        mayClose = true;
        form.Close();
    };
    EXPECT_EQ(dialog->ShowModal(), mrCancel);

    mayClose = false;
    backend.ModalScript = nullptr;
    // A null script stands for the frame's close button, which OnCloseQuery refuses here. The run
    // ends with logic_error instead, and the form is still hidden afterwards.
    EXPECT_THROW(dialog->ShowModal(), std::logic_error); // a test would hang otherwise
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(Forms, AnErrorWhileShownPassesOnWithTheFormHidden) {
    std::unique_ptr<TForm> dialog(CreateForm<TForm>(&application));
    // An exception thrown inside the modal run leaves ShowModal unchanged, but only after the form
    // has been hidden and its modal state cleared.
    backend.ModalScript = [](TForm&) { throw std::runtime_error("broken"); };
    EXPECT_THROW(dialog->ShowModal(), std::runtime_error);
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->Modal());

    // A form that is already visible cannot be run modally.
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), std::logic_error); // already visible
}

TEST_F(Forms, ClosingTheMainFormEndsTheProgramUnlessOnCloseFails) {
    // The first form made through the application becomes MainForm; the second one does not
    // replace it.
    TForm* main = application.CreateForm<TForm>();
    application.CreateForm<TForm>();
    ASSERT_EQ(application.MainForm(), main);
    application.SetTitle("Title");
    int attempts = 0;
    // Only the first close attempt fails, which lets the test watch both a failed close and the
    // retry.
    main->OnClose = [&](TCloseAction&) {
        if (++attempts == 1) {
            throw std::runtime_error("Unable to write to /x/Ostrevan.ini");
        }
    };
    backend.MainLoopScript = [&](TApplication& app) {
        EXPECT_TRUE(main->Visible());
        // The failing close ends in the error box, captioned with the application's title, and
        // HandleInput returns false. The main form stays visible and the program keeps running.
        // The second close succeeds, and HandleInput returns true.
        EXPECT_FALSE(app.HandleInput([&] { main->Close(); }));
        EXPECT_TRUE(main->Visible());
        EXPECT_FALSE(app.Terminated());
        EXPECT_TRUE(app.HandleInput([&] { main->Close(); }));
    };

    // Run returns once the loop script has finished, and by then the successful close has
    // terminated the application.
    application.Run();

    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(main->Visible());
    // Only the first, failed attempt produced an error box.
    ASSERT_EQ(backend.ErrorBoxes().size(), 1U);
    EXPECT_EQ(backend.ErrorBoxes()[0].Title, "Title");
    EXPECT_EQ(backend.ErrorBoxes()[0].Message, "Unable to write to /x/Ostrevan.ini");
}

TEST_F(Forms, WhileADialogRunsModallyOnlyItTakesInput) {
    TForm* main = application.CreateForm<TForm>();
    auto* mainButton = Make<TButton>(main, main);
    auto* menu = Make<TMainMenu>(main);
    auto* command = Make<TMenuItem>(main);
    menu->Items().Add(command);
    std::unique_ptr<TForm> dialog(CreateForm<TForm>(main));
    auto* dialogButton = Make<TButton>(dialog.get(), dialog.get());
    std::vector<std::string> clicks;
    mainButton->OnClick = [&] { clicks.push_back("main"); };
    command->OnClick = [&] { clicks.push_back("menu"); };
    dialogButton->OnClick = [&] { clicks.push_back("dialog"); };

    // While the dialog is modal, clicks on the main form's button and on its menu item never reach
    // their handlers; only the dialog's button does. After ShowModal returns, the same two clicks
    // do reach their handlers, which gives the order dialog, main, menu.
    backend.ModalScript = [&](TForm&) {
        EXPECT_EQ(application.ModalForm(), dialog.get());
        mainButton->Click();
        command->Click();
        dialogButton->Click();
    };
    dialog->ShowModal();
    mainButton->Click();
    command->Click();

    EXPECT_EQ(clicks, (std::vector<std::string>{"dialog", "main", "menu"}));
    EXPECT_EQ(application.ModalForm(), nullptr);
}

TEST_F(Forms, OnCreateRunsOnceWhenTheFormIsMade) {
    struct Counted : TForm {
        explicit Counted(TComponent* owner, int& created) : TForm(owner) {
            // The handler is attached inside the constructor, so it can only run after
            // construction has finished; Show does not run it a second time.
            OnCreate = [&created] { ++created; };
        }
    };
    int created = 0;
    std::unique_ptr<Counted> form(CreateForm<Counted>(&application, created));
    form->Show();
    EXPECT_EQ(created, 1);
}

// Each test starts with a form and a 500 ms timer on it. Each tick records the virtual clock's
// time in ticks. form is declared before timer because MakeTimer needs the form when the members
// are initialised.
class Timers : public HeadlessApplicationTest {
protected:
    std::unique_ptr<TForm> form{CreateForm<TForm>(&application)};
    TTimer* timer = MakeTimer(500);
    std::vector<std::int64_t> ticks;

    // The timer is owned by the form, so destroying the form takes the timer with it.
    TTimer* MakeTimer(int interval) {
        auto* made = Make<TTimer>(form.get());
        made->SetInterval(interval);
        made->OnTimer = [this] { ticks.push_back(backend.Now()); };
        return made;
    }
};

TEST_F(Timers, TickOnTheVirtualClockOnlyWhileEnabled) {
    // Clock trace: after 499 ms no tick has come; after 1001 ms more, at 1500, the ticks at 500,
    // 1000 and 1500 are in.
    backend.AdvanceClock(499);
    EXPECT_TRUE(ticks.empty());
    backend.AdvanceClock(1001);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{500, 1000, 1500}));

    timer->SetEnabled(false);
    // Disabled from 1500 to 3500, the timer records nothing.
    backend.AdvanceClock(2000);
    EXPECT_EQ(ticks.size(), 3U);

    // Re-enabled at 3500, the next tick is due at 4000; advancing 600 ms to 4100 adds exactly that
    // tick.
    timer->SetEnabled(true); // counts again from now
    backend.AdvanceClock(600);
    EXPECT_EQ(ticks.back(), 4000);

    // The interval changes at 4100, so the next tick is due 100 ms later, at 4200, and not on any
    // earlier schedule.
    timer->SetInterval(100); // a new interval restarts the count
    backend.AdvanceClock(100);
    EXPECT_EQ(ticks.back(), 4200);
}

TEST_F(Timers, TimersInterleaveByDueTimeAndStopWithTheirForm) {
    std::vector<int> order;
    timer->OnTimer = [&] { order.push_back(500); };
    MakeTimer(300)->OnTimer = [&] { order.push_back(300); };
    // Due times up to 1000 ms: 300, 500, 600, 900 and 1000. At 1000 only the 500 ms timer is due,
    // because the 300 ms timer's next tick falls at 1200.
    backend.AdvanceClock(1000);
    EXPECT_EQ(order, (std::vector<int>{300, 500, 300, 300, 500}));

    // Destroying the form stops both timers, so later time on the clock brings no ticks.
    form.reset();
    EXPECT_EQ(backend.ActiveTimerCount(), 0);
    backend.AdvanceClock(5000);
    EXPECT_EQ(order.size(), 5U);
}

TEST_F(Timers, AFailingTickGoesToTheErrorBoxAndTheTimerGoesOn) {
    timer->OnTimer = [this] {
        ticks.push_back(backend.Now());
        throw std::runtime_error("tick failed");
    };
    // Each of the two ticks in 1000 ms throws and gets its own error box, and the failure does not
    // stop the timer.
    backend.AdvanceClock(1000);
    EXPECT_EQ(ticks.size(), 2U);
    EXPECT_EQ(backend.ErrorBoxes().size(), 2U);
}

TEST_F(Timers, AHandlerThatStopsItsTimerEndsTheTicks) {
    // The first tick, at 500, disables its own timer, so nothing follows in the rest of the 5000
    // ms.
    timer->OnTimer = [this] {
        ticks.push_back(backend.Now());
        timer->SetEnabled(false);
    };
    backend.AdvanceClock(5000);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{500}));
}

TEST_F(Forms, RepaintPaintsTheStatusBarAtOnceWithItsCurrentTexts) {
    std::unique_ptr<TForm> form(CreateForm<TForm>(&application));
    auto* bar = Make<TStatusBar>(form.get(), form.get());
    bar->AddPanel().SetText(" Probíhá");
    bar->AddPanel();
    // A Repaint records the panel texts as they are at that moment. A later SetText alone adds no
    // paint, and a panel without text is recorded as an empty string.
    bar->Repaint();
    bar->Panel(0).SetText(" Hotovo"); // not painted until the next repaint

    ASSERT_EQ(backend.Paints().size(), 1U);
    EXPECT_EQ(backend.Paints()[0].Control, bar);
    EXPECT_EQ(backend.Paints()[0].Panels, (std::vector<std::string>{" Probíhá", ""}));
}

// A program that repaints on every module request runs for days: the record keeps only the
// latest repaints, in order, and counts the rest.
TEST_F(Forms, TheRecordOfRepaintsKeepsTheLatestAndCountsThemAll) {
    // PaintCount counts every repaint, but Paints holds only the last kPaintsKept. The first entry
    // kept therefore shows the text kRepaints - kPaintsKept + 1, and each entry after it is one
    // higher.
    std::unique_ptr<TForm> form(CreateForm<TForm>(&application));
    auto* bar = Make<TStatusBar>(form.get(), form.get());
    bar->AddPanel();
    constexpr int kRepaints = 100000;
    for (int i = 1; i <= kRepaints; ++i) {
        bar->Panel(0).SetText(std::to_string(i));
        bar->Repaint();
    }

    EXPECT_EQ(backend.PaintCount(), std::uint64_t{kRepaints});
    ASSERT_EQ(backend.Paints().size(), HeadlessBackend::kPaintsKept);
    const int oldestKept = kRepaints - static_cast<int>(HeadlessBackend::kPaintsKept) + 1;
    for (std::size_t i = 0; i < backend.Paints().size(); ++i) {
        EXPECT_EQ(backend.Paints()[i].Panels,
                  std::vector<std::string>{std::to_string(oldestKept + static_cast<int>(i))});
    }
}

TEST_F(Forms, ProcessMessagesLetsTheTestActInTheMiddleOfAHandler) {
    std::unique_ptr<TForm> form(CreateForm<TForm>(&application));
    auto* cancel = Make<TButton>(form.get(), form.get());
    bool cancelled = false;
    cancel->OnClick = [&] { cancelled = true; };
    // ProcessMessages calls the backend's OnProcessMessages hook, which here clicks the cancel
    // button the way a user could while a long handler pumps messages.
    backend.OnProcessMessages = [&] { cancel->Click(); };

    application.ProcessMessages();

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(backend.ProcessMessagesCount(), 1);
}

TEST_F(Forms, ShellRequestsAreRecordedWithTheirOwner) {
    std::unique_ptr<TForm> form(CreateForm<TForm>(&application));
    const ShellRequest request{"open", "https://www.example.com/", "", "", ShowCommand::Normal};
    // The owner may be null. The backend records the requests and the owners in two lists, in call
    // order.
    application.ShellOpen(nullptr, request);
    application.ShellOpen(form.get(), request);
    EXPECT_EQ(backend.ShellRequests(), (std::vector<ShellRequest>{request, request}));
    EXPECT_EQ(backend.ShellOwners(), (std::vector<const TForm*>{nullptr, form.get()}));
}

} // namespace
} // namespace ostrevan::ui
